/*
 * Exercises a profile manager end to end against real files in a temporary folder. A fixture
 * redirects the data folders there and supplies a file system whose settings, including the
 * store's XOR key, come from the test. Tests fill a manager, save it, read the store's bytes
 * straight from disk, then load them through a second manager that stands for the next start of
 * the game. Others plant a damaged, oversized or unopenable store first and check what loading
 * logs, which players result and what the first save does to the old bytes. A derived fixture adds
 * player defaults, to check how a player's own values and the defaults combine in memory and on
 * disk.
 */
#include "engine/platform/profiles/CProfileManager.h"

#include "engine/core/CPropertyDataInt.h"
#include "engine/core/CPropertyDataString.h"
#include "engine/core/CPropertyDataStringW.h"
#include "engine/platform/files/CVirtualFile.h"
#include "engine/platform/files/IFileSystem.h"
#include "tests/engine/platform/files/TestFiles.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace corvado;
using corvado::test::CFileSizeLimit;
using corvado::testing::CLogCapture;
using corvado::testing::CTempFolder;

namespace {

namespace fs = std::filesystem;

// Repeats the key over the bytes from offset 0, so with key "abc" byte 4 takes key[4 % 3] = 'b'.
// XOR undoes itself, so the same call makes a store to plant and decodes one read from disk. It is
// written apart from CProfileManager::xorCopy so that the two can be compared.
std::string xorWith(const std::string& bytes, const std::string& key)
{
    std::string out = bytes;
    // The key test in the loop condition comes before the modulo, which would otherwise divide by
    // zero for an empty key; the bytes then come back as they were.
    for (size_t i = 0; i < out.size() && !key.empty(); ++i)
        out[i] = static_cast<char>(out[i] ^ key[i % key.size()]);
    return out;
}

// The per-user and common data folders in a fresh folder (through the XDG
// variables, restored afterwards), a file system whose profile key the test
// chooses, and a manager over it.
class CProfileManagerTest : public ::testing::Test {
protected:
    // The order matters: the variables are redirected before the file system is created, so it
    // cannot pick up the real data folders, and the manager comes last because restart() hands it
    // that file system.
    void SetUp() override
    {
        for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
            const char* value = std::getenv(name);
            // An unset variable and one set to nothing both give an empty value here, so the flag
            // records which it was and TearDown can unset the former.
            saved.push_back({name, value ? std::string(value) : std::string(), value != nullptr});
        }
        setenv("XDG_DATA_HOME", temp.at("data").c_str(), 1);
        setenv("XDG_DATA_DIRS", temp.at("shared").c_str(), 1);
        // Only the root of the common data is created. The Publisher/Title folder under it stays
        // absent until a test makes it, which GlobalProfileHasItsOwnStore depends on.
        fs::create_directories(temp.path() + "/shared");
        files = CSharedRef<IFileSystem>(createFileSystem());
        // The lambda reads key_ through this at the time of the call, not a copy taken here, so a
        // test can assign key_ in its body and a later manager sees the new key.
        files->setSettingReader([this](const c8* key) {
            const std::string name(key);
            if (name == "PublisherName")
                return core::stringc("Publisher");
            if (name == "TitleName")
                return core::stringc("Title");
            if (name == "ProfilesCryptKey")
                return core::stringc(key_.c_str());
            // Settings the tests have no use for answer with an empty string.
            return core::stringc();
        });
        manager = restart();
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the manager and the file system
        // still exist while the variables are put back.
        for (const auto& variable : saved) {
            if (variable.present)
                setenv(variable.name.c_str(), variable.value.c_str(), 1);
            else
                unsetenv(variable.name.c_str());
        }
    }

    // A manager as at the next start of the game, before load.
    CSharedRef<CProfileManager> restart()
    {
        // The new manager shares nothing with the fixture's one except the file system, so
        // whatever it holds after load() must have come from disk. Its defaults are empty too: a
        // test that needs them fills them again before loading.
        CSharedRef<CProfileManager> made(new CProfileManager);
        made->setFileSystem(files.get());
        return made;
    }

    // These two are relative to the temporary folder, as temp.read and temp.write take them, while
    // userFolder() is a full path for direct file system calls. "Publisher" and "Title" are the
    // answers of the setting reader in SetUp.
    std::string userStore() const { return "data/Publisher/Title/profile.dat"; }
    std::string commonStore() const { return "shared/Publisher/Title/profile.dat"; }
    std::string userFolder() const { return temp.path() + "/data/Publisher/Title"; }

    // Takes the document as plain text and stores it under the current key_, so a test must set
    // key_ before calling this.
    void writeUserStore(const std::string& plain)
    {
        // Asking for the folder also brings it into being; the FIFO test relies on the same call,
        // since mkfifo does not create parent folders.
        ASSERT_FALSE(files->getUserDataFolder().empty());
        temp.write(userStore(), xorWith(plain, key_));
    }

    // A result of 1 after a save means the store is alone, with neither a temporary file nor a
    // .bad copy beside it. The folder must exist already, because directory_iterator throws on a
    // missing one.
    size_t entriesInUserFolder() const
    {
        size_t count = 0;
        for (const auto& entry : fs::directory_iterator(userFolder())) {
            (void)entry;
            ++count;
        }
        return count;
    }

    struct SVariable {
        std::string name;
        std::string value;
        bool present;
    };
    // Members are destroyed in reverse order of declaration: the manager goes first, then the file
    // system it uses, then key_, which the setting reader refers to, and the temporary folder
    // after them. Moving temp or key_ below files would break that.
    std::vector<SVariable> saved;
    CTempFolder temp;
    std::string key_;
    CSharedRef<IFileSystem> files;
    CSharedRef<CProfileManager> manager;
};

// The UTF-8 byte order mark followed by the XML declaration. Tests look for it at offset 0 of a
// decoded store and put it in front of the documents they make by hand.
const char* const header = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// "taken: <new name>" or "nameless: <new name>" per renamed player logged.
std::vector<std::string> renamesIn(const CLogCapture& log)
{
    // Entries keep the order of the log, so a test can compare the whole list with the order of
    // the players in the store. Other log lines are skipped.
    std::vector<std::string> out;
    for (const auto& line : log.lines) {
        if (line.text == "A stored player whose name was taken is kept as")
            out.push_back("taken: " + line.hint);
        else if (line.text == "A stored player without a name is kept as")
            out.push_back("nameless: " + line.hint);
    }
    return out;
}

} // namespace

// Sends names that are awkward for XML through a save and a load, both as player names and as
// ordinary string values, since the name is an attribute of the profile while the value sits in
// its parameters.
TEST_F(CProfileManagerTest, PlayerNamesAndValuesRoundTrip)
{
    // Between them the names hold quotes, non-ASCII letters, a line feed, a carriage return with
    // line feed, all the markup characters, a tab, and a character beyond U+FFFF.
    const wchar_t* names[] = {
        L"Anna \"the\" Great", L"J\u00fcrgen M\u00f6\u00dfner", L"two\nlines", L"cr\r\nlf", L"<&>'", L"tab\tbed",
        L"\u65e5\u672c\U0001F600",
    };
    const u32 count = sizeof(names) / sizeof(names[0]);
    for (u32 i = 0; i < count; ++i) {
        ASSERT_TRUE(manager->addProfile(names[i]));
        // Each player stores its own index, so players read back in another order would show up as
        // wrong numbers and not only as wrong names.
        manager->getProfile(i)->setInt("LevelIndex", static_cast<s32>(i));
        manager->getProfile(i)->set("LevelName", CPropertyDataStringW::create(names[i]));
    }
    manager->commonProfile->setBool("FullScreen", true);
    manager->setActiveProfile(2);
    ASSERT_TRUE(manager->save());

    // The writer escaped what would break the markup.
    const std::string plain = temp.read(userStore());
    EXPECT_EQ(0u, plain.find(header));
    EXPECT_NE(std::string::npos, plain.find("Name=\"Anna &quot;the&quot; Great\""));
    // An XML parser turns a literal line break inside an attribute into a space, so it has to be
    // written as a character reference to survive. This is player 2, the one made active, hence
    // the Active attribute on the same element.
    EXPECT_NE(std::string::npos, plain.find("Name=\"two&#xA;lines\" Active=\"true\""));
    EXPECT_NE(std::string::npos, plain.find("Name=\"cr&#xD;&#xA;lf\""));
    EXPECT_NE(std::string::npos, plain.find("Name=\"&lt;&amp;&gt;&apos;\""));

    CSharedRef<CProfileManager> again = restart();
    EXPECT_TRUE(again->load());
    ASSERT_EQ(count, again->getProfileCount());
    for (u32 i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(core::stringw(names[i]), again->getProfile(i)->getName());
        EXPECT_EQ(static_cast<s32>(i), again->getProfile(i)->getInt("LevelIndex"));
        EXPECT_EQ(core::stringw(names[i]), propertyToStringW(again->getProfile(i)->get("LevelName")));
        // Loaded profiles must point at the manager that loaded them, since onChanged() saves
        // through the owner.
        EXPECT_EQ(again.get(), again->getProfile(i)->getOwner());
    }
    EXPECT_EQ(again->getProfile(2), again->activeProfile);
    EXPECT_TRUE(again->commonProfile->getBool("FullScreen"));
}

// XML 1.0 cannot hold control characters: the store drops them, so that it
// stays a well-formed document for any reader, and the rest reads back.
TEST_F(CProfileManagerTest, ControlCharactersInValuesAreDroppedFromTheStore)
{
    // The first literal is split because a hex escape takes every hex digit that follows: "\x01b"
    // would be the single character 0x1B. In the second case only the escape character goes and
    // the printable "[31m" stays. Tab and line feed are legal in XML, so the last case comes back
    // whole.
    const struct {
        const wchar_t* stored;
        const wchar_t* readBack;
    } cases[] = {
        {L"a\x01" L"b", L"ab"},
        {L"\x1B[31mred\x1B[0m", L"[31mred[0m"},
        {L"bell\x07;\x0B;\x0C", L"bell;;"},
        {L"keeps\ttab and\nbreak", L"keeps\ttab and\nbreak"},
    };
    ASSERT_TRUE(manager->addProfile(L"Ann"));
    for (u32 i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        manager->getProfile(0)->set(("Value" + std::to_string(i)).c_str(), CPropertyDataStringW::create(cases[i].stored));
    manager->setActiveProfile(0);
    ASSERT_TRUE(manager->save());

    const std::string plain = temp.read(userStore());
    // The cast matters where char is signed: the bytes of the byte order mark are above 0x7F and
    // would compare as negative, so below 0x20.
    for (char c : plain)
        EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
            << "byte " << static_cast<int>(c);
    CSharedRef<CProfileManager> again = restart();
    ASSERT_TRUE(again->load());
    ASSERT_EQ(1u, again->getProfileCount());
    for (u32 i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(core::stringw(cases[i].readBack),
                  propertyToStringW(again->getProfile(0)->get(("Value" + std::to_string(i)).c_str())))
            << i;
}

// Checks the copy on its own, through in-memory files, with a length that is a multiple of neither
// the block size nor the key length.
TEST_F(CProfileManagerTest, XorKeyRunsOnAcrossBlocks)
{
    std::string plain(10000, '\0');
    // The pattern repeats every 256 bytes, which shares no factor with the three-byte key, so a
    // shifted key position cannot go unnoticed. At 4096 the value is 28673 mod 256 = 1, which
    // gives 1 ^ 'b' = 'c'; a key restarted at the block would give 1 ^ 'a' instead.
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<char>(i * 7 + 1);
    CSharedRef<CVirtualFile> source(new CVirtualFile("in"));
    CSharedRef<CVirtualFile> target(new CVirtualFile("out"));
    ASSERT_EQ(static_cast<s32>(plain.size()), source->write(plain.data(), static_cast<u32>(plain.size())));
    // Writing leaves the position at the end, so the source is rewound for the copy to find its
    // bytes. The target is rewound below for the same reason.
    source->seek(0);
    ASSERT_TRUE(CProfileManager::xorCopy(source.get(), target.get(), "abc"));

    std::string copied(plain.size(), '\0');
    target->seek(0);
    ASSERT_EQ(static_cast<s32>(plain.size()), target->read(&copied[0], static_cast<u32>(copied.size())));
    EXPECT_EQ(xorWith(plain, "abc"), copied);
    // Byte 4096 starts the second block and takes key byte 4096 mod 3 = 1.
    EXPECT_EQ(static_cast<char>(plain[4096] ^ 'b'), copied[4096]);

    // The same operation decrypts; an empty key copies unchanged.
    for (const char* key : {"abc", ""}) {
        SCOPED_TRACE(key);
        CSharedRef<CVirtualFile> back(new CVirtualFile("back"));
        target->seek(0);
        ASSERT_TRUE(CProfileManager::xorCopy(target.get(), back.get(), key));
        std::string restored(plain.size(), '\0');
        back->seek(0);
        back->read(&restored[0], static_cast<u32>(restored.size()));
        // The input of both rounds is the encrypted data: "abc" brings the original back, while
        // the empty key hands over the encrypted bytes as they are.
        EXPECT_EQ(key[0] ? plain : copied, restored);
    }
}

TEST_F(CProfileManagerTest, StoreIsXoredWithTheProfileKey)
{
    key_ = "abc";
    // A value long enough that the document passes several 4096-byte blocks.
    const core::stringw longText(std::wstring(9000, L'x').c_str());
    ASSERT_TRUE(manager->addProfile(L"Anna"));
    manager->getProfile(0)->set("Scores", CPropertyDataStringW::create(longText));
    ASSERT_TRUE(manager->save());

    const std::string raw = temp.read(userStore());
    ASSERT_GT(raw.size(), 9000u);
    EXPECT_NE(0u, raw.find("<?xml"));
    const std::string plain = xorWith(raw, key_);
    EXPECT_EQ(0u, plain.find(header));
    // The closing tag and its line feed are 11 + 1 = 12 bytes. Finding them at the very end shows
    // that the key stayed in step to the last byte and that nothing follows the document.
    EXPECT_EQ(plain.size() - 12, plain.rfind("</Profiles>\n"));

    CSharedRef<CProfileManager> again = restart();
    again->load();
    ASSERT_EQ(1u, again->getProfileCount());
    EXPECT_EQ(longText, propertyToStringW(again->getProfile(0)->get("Scores")));

    // Another key reads garbage: that is a corrupt file, not players.
    key_ = "xyz";
    CLogCapture log;
    CSharedRef<CProfileManager> wrongKey = restart();
    // load() returns true although the store was unusable. The outcome shows in the log and in the
    // empty player list, so callers cannot take the result as proof that players were read.
    EXPECT_TRUE(wrongKey->load());
    EXPECT_EQ(0u, wrongKey->getProfileCount());
    EXPECT_EQ(1u, log.count("Profile file is corrupt or truncated"));
    // The key itself is never logged.
    for (const auto& line : log.lines)
        EXPECT_EQ(std::string::npos, (line.text + line.hint).find("xyz"));
}

// A save must either replace the whole store or leave the old one untouched, and a failed save
// must keep the players in memory so that a later one can succeed.
TEST_F(CProfileManagerTest, FailedSaveKeepsTheOldFile)
{
    ASSERT_TRUE(manager->addProfile(L"Anna"));
    ASSERT_TRUE(manager->save());
    const std::string before = temp.read(userStore());

    const core::stringw longText(std::wstring(4000, L'y').c_str());
    ASSERT_TRUE(manager->addProfile(L"Bert"));
    manager->getProfile(1)->set("Scores", CPropertyDataStringW::create(longText));
    CLogCapture log;
    {
        // The second player adds a value of 4000 characters, far more than the 100 spare bytes, so
        // writing breaks off part way. The block ends the limit before the later saves.
        CFileSizeLimit limit(before.size() + 100);
        EXPECT_FALSE(manager->save());
        // A change reported by a profile goes through its manager's save and returns the same
        // failure.
        EXPECT_FALSE(manager->getProfile(1)->onChanged());
    }
    EXPECT_GE(log.errors(), 1u);
    EXPECT_EQ(before, temp.read(userStore()));
    EXPECT_EQ(1u, entriesInUserFolder()); // no temporary file left behind

    // A store that cannot be replaced at all (its name taken by a folder).
    fs::remove(temp.path() + "/" + userStore());
    // With a folder under the store's name the new file cannot be moved into place, so this save
    // fails at replacing the store and not for lack of room.
    fs::create_directories(temp.path() + "/" + userStore());
    EXPECT_FALSE(manager->save());
    EXPECT_TRUE(fs::is_directory(temp.path() + "/" + userStore()));
    fs::remove(temp.path() + "/" + userStore());

    // The same manager saves once the obstacle is gone, which shows that neither failure dropped a
    // player or a value.
    EXPECT_TRUE(manager->save());
    CSharedRef<CProfileManager> again = restart();
    again->load();
    ASSERT_EQ(2u, again->getProfileCount());
    EXPECT_EQ(longText, propertyToStringW(again->getProfile(1)->get("Scores")));
}

// Runs several kinds of damage through the same checks: one log entry, nothing taken over from the
// file, and the bytes on disk unchanged by loading.
TEST_F(CProfileManagerTest, CorruptStoreIsLoggedAndLeftOnDisk)
{
    // SoundOn is false here, while the loop below sets its default to true. The common profile
    // comes before both cuts, so a loader that kept what it had read up to the damage would be
    // caught with the value false.
    const std::string good = std::string(header) +
                             "<Profiles>\n<CommonProfile>\n<Parameters>\n<bool Name=\"SoundOn\" Value=\"false\" />\n"
                             "</Parameters>\n</CommonProfile>\n<Profile Name=\"Anna\" Active=\"true\">\n<Parameters>\n"
                             "<int Name=\"LevelIndex\" Value=\"4\" />\n</Parameters>\n</Profile>\n</Profiles>\n";
    // 300 elements nested in each other, to go past the depth the reader accepts.
    std::string deep = std::string(header) + "<Profiles><Profile Name=\"Deep\"><Parameters>";
    for (int i = 0; i < 300; ++i)
        deep += "<properties Name=\"n\">";
    // "another root" is well-formed XML, so it is turned down for its root element and not for its
    // syntax.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut inside a profile", good.substr(0, good.find("<int"))},
        {"cut before the root closes", good.substr(0, good.rfind("</Profiles>"))},
        {"not XML", "\x01\x02\xff\xfe garbage \x80\x81"},
        {"another root", std::string(header) + "<Other><Profile Name=\"X\"/></Other>"},
        {"nested too deeply", deep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeUserStore(c.bytes);
        CSharedRef<CProfileManager> loaded = restart();
        loaded->commonDefaults->setBool("SoundOn", true);
        CLogCapture log;
        EXPECT_TRUE(loaded->load());
        EXPECT_EQ(1u, log.count("Profile file is corrupt or truncated"));
        // As if there were no store: no players, the common profile from its defaults.
        EXPECT_EQ(0u, loaded->getProfileCount());
        EXPECT_EQ(nullptr, loaded->activeProfile);
        EXPECT_TRUE(loaded->commonProfile->getBool("SoundOn"));
        EXPECT_EQ(c.bytes, temp.read(userStore()));
    }

    // Only a save replaces the corrupt file.
    ASSERT_TRUE(manager->addProfile(L"New"));
    ASSERT_TRUE(manager->save());
    CSharedRef<CProfileManager> again = restart();
    again->load();
    ASSERT_EQ(1u, again->getProfileCount());

    // The control case: the uncut document loads without an error, so the failures above come from
    // the cuts and not from the document they were made of.
    writeUserStore(good);
    CSharedRef<CProfileManager> fine = restart();
    CLogCapture log;
    fine->load();
    EXPECT_EQ(0u, log.errors());
    ASSERT_EQ(1u, fine->getProfileCount());
    EXPECT_EQ(4, fine->getProfile(0)->getInt("LevelIndex"));
    EXPECT_FALSE(fine->commonProfile->getBool("SoundOn"));
}

// A missing store is the normal first start. The two single loads report false because there was
// nothing to read, but load() as a whole succeeds and no error is logged.
TEST_F(CProfileManagerTest, MissingStoreLeavesDefaults)
{
    manager->commonDefaults->setInt("SoundVolume", 80);
    CLogCapture log;
    EXPECT_FALSE(manager->loadProfiles());
    EXPECT_FALSE(manager->loadGlobal());
    EXPECT_TRUE(manager->load());
    EXPECT_EQ(0u, log.errors());
    EXPECT_EQ(0u, manager->getProfileCount());
    EXPECT_EQ(80, manager->commonProfile->getInt("SoundVolume"));
    // The default's value object is shared, not copied.
    EXPECT_EQ(manager->commonDefaults->get("SoundVolume"), manager->commonProfile->get("SoundVolume"));
}

// A player whose name is empty or was read before is kept under a new name,
// logged once; the store as it was is kept as profile.dat.bad by the first
// save, which writes the new names.
TEST_F(CProfileManagerTest, LoadKeepsEveryPlayerRenamingTakenAndEmptyNamesAndTheLastActive)
{
    // Both defaults are set before loading. A stored LevelIndex wins over the 1 given here, and a
    // player stored without one shows 1.
    manager->playerDefaults->setInt("LevelIndex", 1);
    manager->playerDefaults->setBool("ShowTutorialOn", true);
    // Active appears on Anna and later on Bert, and the last "true" wins. Dora's LevelIndex lies
    // under an Other element, not directly in her own Parameters, so the 8 is not hers.
    const std::string store = std::string(header) +
                   "<Profiles>\n"
                   "\t<Profile Name=\"Anna\" Active=\"true\">\n\t\t<Parameters>\n"
                   "\t\t\t<int Name=\"LevelIndex\" Value=\"5\" />\n\t\t</Parameters>\n\t</Profile>\n"
                   "\t<Profile Name=\"Anna\"><Parameters><int Name=\"LevelIndex\" Value=\"9\" /></Parameters></Profile>\n"
                   "\t<Profile><Parameters><int Name=\"LevelIndex\" Value=\"7\" /></Parameters></Profile>\n"
                   "\t<Profile Name=\"\"><Parameters /></Profile>\n"
                   "\t<Profile Name=\"Bert\" Active=\"true\"><Parameters /></Profile>\n"
                   "\t<Profile Name=\"Anna\" />\n"
                   "\t<Profile Name=\"Anna (3)\" />\n"
                   "\t<Profile Name=\"Dora\" Active=\"false\"><Other><Parameters><int Name=\"LevelIndex\" Value=\"8\" />"
                   "</Parameters></Other></Profile>\n"
                   "</Profiles>\n";
    writeUserStore(store);
    CLogCapture log;
    EXPECT_TRUE(manager->loadProfiles());
    EXPECT_EQ(0u, log.errors());
    // The third Anna becomes "Anna (4)": 2 went to the second one, and 3 belongs to a player that
    // comes later in the file and keeps its name. So a new name must avoid all the stored names,
    // not only those read so far. Nameless players are numbered from "Player" in the same way.
    const struct {
        const wchar_t* name;
        s32 level;
    } expected[] = {{L"Anna", 5}, {L"Anna (2)", 9}, {L"Player", 7}, {L"Player (2)", 1},
                    {L"Bert", 1}, {L"Anna (4)", 1}, {L"Anna (3)", 1}, {L"Dora", 1}};
    ASSERT_EQ(8u, manager->getProfileCount());
    for (u32 i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(core::stringw(expected[i].name), manager->getProfile(i)->getName());
        EXPECT_EQ(expected[i].level, manager->getProfile(i)->getInt("LevelIndex"));
        // Defaults added after the file was written fill what it lacks.
        EXPECT_TRUE(manager->getProfile(i)->getBool("ShowTutorialOn"));
    }
    EXPECT_EQ(manager->find(L"Bert"), manager->activeProfile);
    const std::vector<std::string> renames = {"taken: Anna (2)", "nameless: Player", "nameless: Player (2)",
                                              "taken: Anna (4)"};
    EXPECT_EQ(renames, renamesIn(log));

    ASSERT_TRUE(manager->save());
    EXPECT_EQ(1u, log.count("Profile file kept as"));
    // The copy holds the store's raw bytes as they were before the load, with the double names
    // still in them.
    EXPECT_EQ(xorWith(store, key_), temp.read(userStore() + ".bad"));
    ASSERT_TRUE(manager->save());
    EXPECT_EQ(1u, log.count("Profile file kept as")) << "kept once";

    log.lines.clear();
    CSharedRef<CProfileManager> again = restart();
    ASSERT_TRUE(again->loadProfiles());
    ASSERT_EQ(8u, again->getProfileCount());
    // The new names were written by the save, so the second load finds no clash and renames
    // nobody.
    EXPECT_EQ(core::stringw(L"Anna (4)"), again->getProfile(5)->getName());
    EXPECT_TRUE(renamesIn(log).empty());
}

// A stored name longer than the name field allows (a hand-made or damaged
// store) is cut to the field's bound, once logged; a name at the bound stays.
TEST_F(CProfileManagerTest, AStoredNameLongerThanTheBoundIsCutOnLoad)
{
    // Three lengths are tried: far over the bound, exactly at it, and one character over. Only the
    // two that are over may be logged as cut.
    const std::string atBound(CProfileManager::maxNameLength, 'b');
    writeUserStore(std::string(header) + "<Profiles>\n"
                   "<Profile Name=\"" + std::string(100000, 'a') + "\" Active=\"true\"><Parameters>"
                   "<int Name=\"LevelIndex\" Value=\"5\" /></Parameters></Profile>\n"
                   "<Profile Name=\"" + atBound + "\" />\n"
                   "<Profile Name=\"" + std::string(CProfileManager::maxNameLength, 'c') + "d\" />\n"
                   "</Profiles>\n");
    CLogCapture log;
    ASSERT_TRUE(manager->loadProfiles());
    ASSERT_EQ(3u, manager->getProfileCount());
    EXPECT_EQ(core::stringw(std::string(CProfileManager::maxNameLength, 'a').c_str()),
              manager->getProfile(0)->getName());
    EXPECT_EQ(5, manager->getProfile(0)->getInt("LevelIndex"));
    // Cutting the name must not cost the player its values or its active mark.
    EXPECT_EQ(manager->getProfile(0), manager->activeProfile);
    EXPECT_EQ(core::stringw(atBound.c_str()), manager->getProfile(1)->getName());
    EXPECT_EQ(core::stringw(std::string(CProfileManager::maxNameLength, 'c').c_str()),
              manager->getProfile(2)->getName());
    EXPECT_EQ(2u, log.count("Stored player name too long, cut to"));
    EXPECT_EQ(0u, log.errors());
}

TEST_F(CProfileManagerTest, GlobalProfileHasItsOwnStore)
{
    // The all-users folder is only used where it is there already.
    EXPECT_FALSE(manager->saveGlobal());
    EXPECT_FALSE(fs::exists(temp.path() + "/shared/Publisher"));
    fs::create_directories(temp.path() + "/shared/Publisher/Title");
    manager->globalProfile->setString("Installed", "yes");
    ASSERT_TRUE(manager->addProfile(L"Anna"));
    EXPECT_TRUE(manager->globalProfile->onChanged());
    // Adding a player does not save by itself, and a change to the global profile writes only the
    // common store, so the user's store does not exist yet.
    EXPECT_FALSE(fs::exists(temp.path() + "/" + userStore()));
    const std::string global = temp.read(commonStore());
    EXPECT_NE(std::string::npos, global.find("<GlobalProfile>"));
    EXPECT_EQ(std::string::npos, global.find("Anna"));

    // The common profile lives in the user's store together with the players, so its change writes
    // Anna out; the global value stays out of that file.
    EXPECT_TRUE(manager->commonProfile->onChanged());
    EXPECT_NE(std::string::npos, temp.read(userStore()).find("Anna"));
    EXPECT_EQ(std::string::npos, temp.read(userStore()).find("Installed"));

    // The default sets are not stored: reporting a change on one, or passing one or null to
    // saveProfile, returns false.
    EXPECT_FALSE(manager->commonDefaults->onChanged());
    EXPECT_FALSE(manager->saveProfile(manager->playerDefaults.get()));
    EXPECT_FALSE(manager->saveProfile(nullptr));

    CSharedRef<CProfileManager> again = restart();
    again->load();
    EXPECT_EQ(core::stringc("yes"), again->globalProfile->getString("Installed"));
    EXPECT_EQ(1u, again->getProfileCount());
}

// Covers adding, finding, activating and removing in memory. Indexes are positions in the order of
// adding and shift when a player is removed.
TEST_F(CProfileManagerTest, PlayerListOperations)
{
    manager->playerDefaults->setInt("LevelIndex", 2);
    EXPECT_TRUE(manager->addProfile(L"Anna"));
    EXPECT_TRUE(manager->addProfile(L"Bert"));
    EXPECT_TRUE(manager->addProfile(L"Cleo"));
    EXPECT_FALSE(manager->addProfile(L"Bert"));
    EXPECT_FALSE(manager->addProfile(L""));
    EXPECT_TRUE(manager->addProfile(L"bert")); // names compare exactly
    EXPECT_EQ(4u, manager->getProfileCount());
    EXPECT_EQ(nullptr, manager->activeProfile);
    EXPECT_EQ(2, manager->find(L"Cleo")->getInt("LevelIndex"));
    EXPECT_EQ(nullptr, manager->find(L"Dora"));
    // With four players the valid indexes are 0 to 3; one past the end gives null.
    EXPECT_EQ(nullptr, manager->getProfile(4));

    manager->setActiveProfile(1);
    EXPECT_EQ(manager->find(L"Bert"), manager->activeProfile);
    // An index out of range is not ignored: it clears the active player. This is a way to have
    // none active.
    manager->setActiveProfile(4);
    EXPECT_EQ(nullptr, manager->activeProfile);

    // Removing any profile, active or not, leaves none active.
    manager->setActiveProfile(1);
    // Takes a reference of its own, so the profile outlives its removal from the list and its
    // owner can still be looked at.
    CSharedRef<CProfileProperties> kept = CSharedRef<CProfileProperties>::share(manager->getProfile(2));
    manager->removeProfile(2);
    EXPECT_EQ(nullptr, manager->activeProfile);
    EXPECT_EQ(3u, manager->getProfileCount());
    // "bert" was at index 3 and moved down to 2 when Cleo left, so indexes held from before a
    // removal no longer fit.
    EXPECT_EQ(core::stringw(L"bert"), manager->getProfile(2)->getName());
    manager->removeProfile(7);
    EXPECT_EQ(3u, manager->getProfileCount());
    // A removed profile no longer saves through the manager.
    EXPECT_EQ(nullptr, kept->getOwner());
    EXPECT_FALSE(kept->onChanged());

    // Nor does a profile that outlives its manager.
    CSharedRef<CProfileProperties> held = CSharedRef<CProfileProperties>::share(manager->getProfile(0));
    // Drops the last reference to the manager. Its profiles must have their owner cleared then, or
    // onChanged() on the one still held would go through a dangling pointer.
    manager.reset();
    EXPECT_EQ(nullptr, held->getOwner());
    EXPECT_FALSE(held->onChanged());
}

// Only pointers are compared. The shared manager is not given the test's file system, so nothing
// is loaded or saved through it here.
TEST_F(CProfileManagerTest, InstanceIsOneManager)
{
    CProfileManager& first = CProfileManager::Instance();
    EXPECT_EQ(&first, &CProfileManager::Instance());
    EXPECT_EQ(&first, first.commonProfile->getOwner());
    EXPECT_NE(manager.get(), &first);
}

// A store of many players loads in one pass: each name is looked up once, not
// searched for among those read so far (the figure for 200,000 players is
// ProfileLoadBench's).
TEST_F(CProfileManagerTest, ManyPlayersLoadInFileOrderWithTheCopiesOfANameNumbered)
{
    const u32 players = 20000;
    std::string text = std::string(header) + "<Profiles>\n";
    // A second "Player 0" follows the players 0, 1000, 2000 and so on up to 19000, which makes 20
    // copies and 20020 players in all.
    for (u32 i = 0; i < players; ++i) {
        text += "<Profile Name=\"Player " + std::to_string(i) + "\"" + (i == players / 2 ? " Active=\"true\"" : "") +
                "><Parameters><int Name=\"LevelIndex\" Value=\"" + std::to_string(i % 50) +
                "\" /></Parameters></Profile>\n";
        if (i % 1000 == 0)
            text += "<Profile Name=\"Player 0\"><Parameters /></Profile>\n";
    }
    writeUserStore(text + "</Profiles>\n");
    ASSERT_TRUE(manager->loadProfiles());
    // Every twentieth of the copies of "Player 0" follows its own player.
    const u32 copies = players / 1000;
    ASSERT_EQ(players + copies, manager->getProfileCount());
    // Turns a player's number into its index by adding the copies that stand before it. Player 1
    // has one before it, so index 2. Player 1000 is followed by its copy, not preceded by it, so
    // the last term takes one off: 1000 + 1 + 1 - 1 = 1001.
    auto at = [&](u32 i) { return manager->getProfile(i + i / 1000 + 1 - (i % 1000 == 0 ? 1 : 0)); };
    for (u32 i : {0u, 1u, 999u, 1000u, players / 2, players - 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(core::stringw(("Player " + std::to_string(i)).c_str()), at(i)->getName());
        EXPECT_EQ(static_cast<s32>(i % 50), at(i)->getInt("LevelIndex"));
    }
    EXPECT_EQ(core::stringw(L"Player 0 (2)"), manager->getProfile(1)->getName());
    // Index 20000 + 20 - 1000 = 19020 lies right behind player 19000, at 19019. It is the
    // twentieth copy, and as numbering starts at 2 it is called 21.
    EXPECT_EQ(core::stringw(L"Player 0 (21)"), manager->getProfile(players + copies - 1000)->getName());
    EXPECT_EQ(at(players / 2), manager->activeProfile);
}

// Players that are there before a load keep their places and their names; a
// store that fails part way adds none and leaves the active one as it was.
TEST_F(CProfileManagerTest, ALoadAppendsToThePlayersThereOnlyWhenTheStoreReadsWhole)
{
    ASSERT_TRUE(manager->addProfile(L"Old"));
    manager->setActiveProfile(0);
    const std::string store = std::string(header) +
                              "<Profiles>\n<Profile Name=\"New\" Active=\"true\"><Parameters /></Profile>\n"
                              "<Profile Name=\"Old\"><Parameters><int Name=\"LevelIndex\" Value=\"3\" /></Parameters>"
                              "</Profile>\n<Profile Name=\"Last\"><Parameters /></Profile>\n</Profiles>\n";
    // Only the closing root tag is missing, so every player in the file is complete, yet none may
    // be added: the list changes only after the whole document has been read.
    writeUserStore(store.substr(0, store.rfind("</Profiles>")));
    EXPECT_FALSE(manager->loadProfiles());
    ASSERT_EQ(1u, manager->getProfileCount());
    EXPECT_EQ(core::stringw(L"Old"), manager->getProfile(0)->getName());
    // The cut file marks "New" as active, and that mark must not take effect either.
    EXPECT_EQ(manager->getProfile(0), manager->activeProfile);

    writeUserStore(store);
    EXPECT_TRUE(manager->loadProfiles());
    ASSERT_EQ(4u, manager->getProfileCount());
    const wchar_t* names[] = {L"Old", L"New", L"Old (2)", L"Last"};
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(core::stringw(names[i]), manager->getProfile(i)->getName());
    // The stored "Old" comes under a new name: the player there keeps its own values.
    EXPECT_EQ(nullptr, manager->getProfile(0)->get("LevelIndex").get());
    EXPECT_EQ(3, manager->getProfile(2)->getInt("LevelIndex"));
    // This time the store was read whole, so its active mark replaces the choice made before the
    // load.
    EXPECT_EQ(manager->getProfile(1), manager->activeProfile);
}

// Only names of the save's own pattern beside the store go, at the start.
TEST_F(CProfileManagerTest, TemporaryFilesOfInterruptedSavesAreRemovedAtTheStart)
{
    ASSERT_FALSE(files->getUserDataFolder().empty());
    // The pattern is a dot, the name of the store or of its .bad copy, a dot, two numbers joined
    // by a hyphen, and ".tmp".
    const char* leftovers[] = {".profile.dat.4242-0.tmp", ".profile.dat.7-12.tmp", ".profile.dat.bad.99-1.tmp"};
    // Each of these misses the pattern in one way: no numbers, no leading dot, another file's
    // name, a longer ending, a letter where the number belongs, and an unrelated file.
    const char* others[] = {".profile.dat.tmp", "profile.dat.4242-0.tmp", ".other.dat.1-0.tmp",
                            ".profile.dat.12-0.tmpx", ".profile.dat.x-0.tmp", "notes.txt"};
    for (const char* name : leftovers)
        temp.write(std::string("data/Publisher/Title/") + name, "half a save");
    for (const char* name : others)
        temp.write(std::string("data/Publisher/Title/") + name, "kept");
    CLogCapture log;
    // The clean-up is part of load(), for the manager already existed when the files were planted.
    // There is no store here, so it does not depend on one being found.
    EXPECT_TRUE(manager->load());
    EXPECT_EQ(3u, log.count("Removed a temporary file of an interrupted save"));
    for (const char* name : leftovers)
        EXPECT_FALSE(fs::exists(userFolder() + "/" + name)) << name;
    for (const char* name : others)
        EXPECT_TRUE(fs::exists(userFolder() + "/" + name)) << name;
}

// Players in a store that no longer reads are not lost to the first save: it
// keeps the old bytes as profile.dat.bad (one copy, the latest).
TEST_F(CProfileManagerTest, AnUnreadableStoreIsKeptAsBadBeforeTheFirstSaveReplacesIt)
{
    const std::string first = std::string(header) + "<Profiles>\n<Profile Name=\"Anna\"><Parameters>";
    const std::string second = std::string(header) + "<Profiles>\n<Profile Name=\"Bert\"><Param";
    // The second round writes another corrupt store while the first round's .bad file is still
    // there, so the copy has to be replaced by the newer bytes.
    for (const std::string& corrupt : {first, second}) {
        writeUserStore(corrupt);
        CSharedRef<CProfileManager> loaded = restart();
        loaded->load();
        EXPECT_EQ(0u, loaded->getProfileCount());
        ASSERT_TRUE(loaded->addProfile(L"New"));
        // Capturing starts after the load, so the counts below cover only what the saves log.
        CLogCapture log;
        ASSERT_TRUE(loaded->save());
        EXPECT_EQ(1u, log.count("Unreadable profile file kept as"));
        EXPECT_EQ(xorWith(corrupt, key_), temp.read(userStore() + ".bad"));
        // Kept once: the next save replaces only the store.
        ASSERT_TRUE(loaded->save());
        EXPECT_EQ(0u, log.count("Could not keep the old profile file: it is not replaced"));
        EXPECT_EQ(xorWith(corrupt, key_), temp.read(userStore() + ".bad"));
        CSharedRef<CProfileManager> again = restart();
        again->load();
        ASSERT_EQ(1u, again->getProfileCount());
    }
}

// A store far beyond the limit (made by hand: the game writes none) is refused
// unread, and kept aside by the first save as an unreadable one is.
TEST_F(CProfileManagerTest, AStoreAbove32MiBIsRefusedUnreadAndKeptAside)
{
    writeUserStore(std::string(header) + "<Profiles>\n<Profile Name=\"Anna\"><Parameters /></Profile>\n</Profiles>\n");
    // Stretches a valid store with zero bytes to 33554433, one above the limit. The message
    // expected below is the one for size, not the one for corruption, which shows that the size
    // was judged before the content.
    ASSERT_EQ(0, truncate((temp.path() + "/" + userStore()).c_str(), 32L * 1024 * 1024 + 1));
    CLogCapture log;
    manager->load();
    EXPECT_EQ(0u, manager->getProfileCount());
    EXPECT_EQ(1u, log.count("Profile file is too large"));
    ASSERT_TRUE(manager->addProfile(L"New"));
    ASSERT_TRUE(manager->save());
    EXPECT_EQ(1u, log.count("Unreadable profile file kept as"));
}

// A FIFO in the store's place is neither read (the start would wait for ever)
// nor replaced, since nothing of it could be kept.
TEST_F(CProfileManagerTest, AFifoInPlaceOfTheStoreIsRefusedAndNotReplaced)
{
    // Makes sure that the user folder exists, since mkfifo needs its parent.
    ASSERT_FALSE(files->getUserDataFolder().empty());
    const std::string store = temp.path() + "/" + userStore();
    ASSERT_EQ(0, mkfifo(store.c_str(), 0600));
    CLogCapture log;
    // Opening a FIFO for reading normally blocks until someone writes to it, so this call
    // returning at all is part of the check.
    EXPECT_TRUE(manager->load());
    EXPECT_EQ(1u, log.count("Not a regular file, not read"));
    ASSERT_TRUE(manager->addProfile(L"Anna"));
    // Refusing the save leaves the new player in memory only; the FIFO must still be there
    // afterwards.
    EXPECT_FALSE(manager->save());
    EXPECT_EQ(1u, log.count("The profile file that could not be opened stays: it is not replaced"));
    EXPECT_EQ(fs::file_type::fifo, fs::status(store).type());
}

// The writer's bound is the reader's: a store of exactly the largest size
// saves and reads back, one byte more is not written and the old one stays.
TEST_F(CProfileManagerTest, AStoreAtTheReadLimitIsSavedAndReadBackAndALargerOneIsNotWritten)
{
    key_ = "key";
    ASSERT_TRUE(manager->addProfile(L"Anna"));
    manager->getProfile(0)->setString("Scores", "x");
    ASSERT_TRUE(manager->save());
    // Measures the store with a value of one character. Everything around the value therefore
    // takes this size minus one, and the value can be sized to hit the limit exactly.
    const long oneCharacter = static_cast<long>(temp.read(userStore()).size());
    const long limit = CProfileManager::maxStoreBytes;
    // If the store with one character took 300 bytes, 299 of them surround the value, so limit -
    // 300 + 1 characters fill it up. The letter 'a' takes one byte and needs no escaping, so
    // characters and bytes agree.
    const std::string atLimit(static_cast<size_t>(limit - oneCharacter + 1), 'a');
    manager->getProfile(0)->setString("Scores", atLimit.c_str());
    ASSERT_TRUE(manager->save());
    const std::string stored = temp.read(userStore());
    ASSERT_EQ(limit, static_cast<long>(stored.size()));

    CSharedRef<CProfileManager> again = restart();
    again->load();
    ASSERT_EQ(1u, again->getProfileCount());
    EXPECT_EQ(core::stringc(atLimit.c_str()), again->getProfile(0)->getString("Scores"));

    CLogCapture log;
    // The loaded manager holds the largest value that fits, so one more letter is the smallest
    // step over the limit.
    again->getProfile(0)->setString("Scores", (atLimit + "a").c_str());
    bool toldOfTheFailure = false;
    again->setSaveFailedCallback([&] { toldOfTheFailure = true; });
    EXPECT_FALSE(again->save());
    EXPECT_TRUE(toldOfTheFailure);
    EXPECT_EQ(1u, log.count("The profile file would be too large to read again: it is not saved"));
    EXPECT_EQ(stored, temp.read(userStore()));
    EXPECT_EQ(1u, entriesInUserFolder());
}

namespace {

// A start over a store that is there but does not open: logged by name, no
// player, and the first save neither replaces it nor keeps a copy. Empty when
// all went so, else what did not.
std::string startOverAStoreThatDoesNotOpen(IFileSystem* files, const std::string& store)
{
    // Findings are returned as text instead of raised through EXPECT because one caller runs this
    // in a forked child, where a recorded test failure would be lost to the parent.
    CLogCapture log;
    CSharedRef<CProfileManager> manager(new CProfileManager);
    manager->setFileSystem(files);
    manager->load();
    if (manager->getProfileCount() != 0)
        return "players read";
    size_t named = 0;
    // Adds 1 for a line that has both the message and the store's full path, so a message naming
    // another file does not count.
    for (const auto& line : log.lines)
        named += line.text == "Could not open profile file" && line.hint == store;
    if (named != 1)
        return "the store was not named once";
    bool told = false;
    manager->setSaveFailedCallback([&] { told = true; });
    // Adding the player has to work and the save has to fail; either going the other way ends the
    // check.
    if (!manager->addProfile(L"New") || manager->save())
        return "the first save went through";
    if (!told)
        return "the failed save was not told";
    if (log.count("The profile file that could not be opened stays: it is not replaced") != 1)
        return "the refusal was not logged";
    if (fs::exists(store + ".bad"))
        return "a copy was made";
    return std::string();
}

} // namespace

// A folder in the store's place binds every user.
TEST_F(CProfileManagerTest, AFolderInPlaceOfTheStoreIsLoggedAndNotReplaced)
{
    ASSERT_FALSE(files->getUserDataFolder().empty());
    const std::string store = temp.path() + "/" + userStore();
    // The inner folder makes the store's name a folder with content, and finding it afterwards
    // shows that nothing was cleared away.
    fs::create_directories(store + "/inside");
    EXPECT_EQ("", startOverAStoreThatDoesNotOpen(files.get(), store));
    EXPECT_TRUE(fs::is_directory(store + "/inside"));
}

// A store the player may not read. Root reads it anyway, so as root the
// start runs in a child process as the user "nobody" (65534).
TEST_F(CProfileManagerTest, AStoreThePlayerMayNotReadIsLoggedAndNotReplaced)
{
    key_ = "key";
    ASSERT_TRUE(manager->addProfile(L"Anna"));
    ASSERT_TRUE(manager->save());
    const std::string store = temp.path() + "/" + userStore();
    const std::string before = temp.read(userStore());
    // Takes away all permissions, so a user other than root can neither read nor write the file,
    // though its folder still allows entries to be renamed.
    ASSERT_EQ(0, chmod(store.c_str(), 0));
    if (geteuid() != 0) {
        EXPECT_EQ("", startOverAStoreThatDoesNotOpen(files.get(), store));
    } else {
        const uid_t nobody = 65534;
        // The child has to reach and write the folders as "nobody"; if they still belonged to
        // root, the save could fail for want of access to the folder and not because of the store.
        // The iteration leaves out the top folder itself, so that follows separately.
        for (const auto& entry : fs::recursive_directory_iterator(temp.path()))
            ASSERT_EQ(0, lchown(entry.path().c_str(), nobody, nobody));
        ASSERT_EQ(0, lchown(temp.path().c_str(), nobody, nobody));
        // The pipe carries the helper's text from the child to the parent, as the two share no
        // memory after the fork.
        int pipeEnds[2];
        ASSERT_EQ(0, pipe(pipeEnds));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            std::string result = "could not become nobody";
            // The group is changed first, because the process has no right to change it once it
            // has given up root. If either call fails, the text set above is sent and the parent
            // reports it.
            if (setgid(nobody) == 0 && setuid(nobody) == 0)
                result = startOverAStoreThatDoesNotOpen(files.get(), store);
            const ssize_t written = write(pipeEnds[1], result.data(), result.size());
            // _exit leaves without running destructors or the test framework's own ending, so the
            // child does not remove the temporary folder that the parent still uses.
            _exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
        }
        // The parent must close its own writing end, or the loop below would never see the end of
        // the data and would wait for ever.
        close(pipeEnds[1]);
        std::string result;
        char buffer[256];
        // Reads until the child's end is closed, and only then waits for its exit, so the child
        // cannot be stuck writing while the parent waits.
        for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            result.append(buffer, static_cast<size_t>(got));
        close(pipeEnds[0]);
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ("", result);
    }
    // Gives the owner access again so that the bytes can be compared; they must be those of the
    // first save.
    ASSERT_EQ(0, chmod(store.c_str(), 0600));
    EXPECT_EQ(before, temp.read(userStore()));
}

// Players read what they lack from the player defaults; what a player is
// given stays its own, and the store reads as if each held every default.
class CProfileDefaultsTest : public CProfileManagerTest {
protected:
    // The base goes first because it creates the manager that the defaults are put into.
    void SetUp() override
    {
        CProfileManagerTest::SetUp();
        fillDefaults(*manager);
    }

    // Takes the manager as a parameter so that one made by restart() can be given the same
    // defaults. The order of these four lines counts: tests check it both by index and in the
    // saved bytes.
    static void fillDefaults(CProfileManager& target)
    {
        target.playerDefaults->setBool("SoundOn", true);
        target.playerDefaults->setInt("LevelIndex", -1);
        target.playerDefaults->setString("Scores", "");
        target.playerDefaults->setFloat("MusicVolume", 50.f);
    }

    // Anna holds two keys of her own (one a default, one not), Bert none.
    void writeTwoPlayers()
    {
        // Anna's Extra comes before her LevelIndex, while among the defaults LevelIndex comes
        // second. The two orders differ on purpose for the checks on how own keys and defaults are
        // joined.
        writeUserStore(std::string(header) +
                       "<Profiles>\n<CommonProfile>\n<Parameters>\n</Parameters>\n</CommonProfile>\n"
                       "<Profile Name=\"Anna\" Active=\"true\">\n<Parameters>\n"
                       "<int Name=\"Extra\" Value=\"3\" />\n<int Name=\"LevelIndex\" Value=\"5\" />\n"
                       "</Parameters>\n</Profile>\n"
                       "<Profile Name=\"Bert\">\n<Parameters />\n</Profile>\n"
                       "</Profiles>\n");
    }
};

// Looks at the same two players by name and by index: a default counts as present in a player
// although the player holds no entry for it.
TEST_F(CProfileDefaultsTest, APlayerWithoutAKeyReadsTheDefault)
{
    writeTwoPlayers();
    ASSERT_TRUE(manager->load());
    ASSERT_EQ(2u, manager->getProfileCount());
    CProfileProperties& anna = *manager->getProfile(0);
    CProfileProperties& bert = *manager->getProfile(1);
    EXPECT_EQ(5, anna.getInt("LevelIndex"));
    EXPECT_EQ(-1, bert.getInt("LevelIndex"));
    EXPECT_TRUE(bert.getBool("SoundOn"));
    // Compares the value objects themselves: a default is shared with the player, not copied.
    EXPECT_EQ(manager->playerDefaults->get("MusicVolume"), bert.get("MusicVolume"));
    // indexOf gives a position for a default too, and a negative number for a key that neither the
    // player nor the defaults have.
    EXPECT_LE(0, bert.indexOf("Scores"));
    EXPECT_GT(0, bert.indexOf("Extra"));
    EXPECT_FALSE(bert.get("Extra"));
    // Walked by index, a player is its own entries, then the defaults it lacks.
    const char* annaNames[] = {"Extra", "LevelIndex", "SoundOn", "Scores", "MusicVolume"};
    // Two own entries and the three defaults Anna lacks; LevelIndex counts once because her own
    // entry hides the default. Bert has none of his own, so he shows exactly the four defaults.
    ASSERT_EQ(5u, anna.getCount());
    for (u32 i = 0; i < 5; ++i)
        EXPECT_EQ(core::stringc(annaNames[i]), anna.getNameAt(i)) << i;
    EXPECT_EQ(4u, bert.getCount());
    EXPECT_EQ(core::stringc("LevelIndex"), bert.getNameAt(1));
    EXPECT_EQ(-1, propertyCast<CPropertyDataInt>(bert.getAt(1))->getValue());
}

TEST_F(CProfileDefaultsTest, AValueSetOnOnePlayerChangesNeitherTheDefaultsNorTheOthers)
{
    writeTwoPlayers();
    ASSERT_TRUE(manager->load());
    ASSERT_TRUE(manager->addProfile(L"Cleo"));
    CProfileProperties& bert = *manager->getProfile(1);
    CProfileProperties& cleo = *manager->getProfile(2);
    // Overrides by name on two different players, so that a value written into the shared defaults
    // would show up in the other player or in Anna.
    bert.setBool("SoundOn", false);
    bert.setInt("LevelIndex", 7);
    cleo.setFloat("MusicVolume", 10.f);
    EXPECT_FALSE(bert.getBool("SoundOn"));
    EXPECT_EQ(7, bert.getInt("LevelIndex"));
    EXPECT_TRUE(manager->playerDefaults->getBool("SoundOn"));
    EXPECT_EQ(-1, manager->playerDefaults->getInt("LevelIndex"));
    EXPECT_TRUE(manager->getProfile(0)->getBool("SoundOn"));
    EXPECT_TRUE(cleo.getBool("SoundOn"));
    EXPECT_EQ(-1, cleo.getInt("LevelIndex"));
    EXPECT_EQ(manager->playerDefaults->get("MusicVolume"), bert.get("MusicVolume"));
    // Cleo's value is now an object of her own, while Bert, who set no volume, still shares the
    // default's.
    EXPECT_NE(manager->playerDefaults->get("MusicVolume"), cleo.get("MusicVolume"));
    // A value set by index stays the player's too.
    bert.setAt(static_cast<u32>(bert.indexOf("Scores")), CPropertyDataString::create("1;2"));
    EXPECT_EQ(core::stringc("1;2"), bert.getString("Scores"));
    EXPECT_EQ(core::stringc(""), manager->playerDefaults->getString("Scores"));
    // The keys keep the places they had: set in place, not appended.
    EXPECT_EQ(core::stringc("SoundOn"), bert.getNameAt(0));
    EXPECT_EQ(core::stringc("LevelIndex"), bert.getNameAt(1));
    // Three of the four keys are now his own and the count is still four, so an override replaces
    // the default in the walk instead of adding to it.
    EXPECT_EQ(4u, bert.getCount());
}

// What a load and a save write: every player with its own keys, then the
// defaults it lacks in their order; loaded and saved again, the same bytes.
TEST_F(CProfileDefaultsTest, ASaveWritesEveryDefaultAndALoadAndSaveKeepTheBytes)
{
    writeTwoPlayers();
    ASSERT_TRUE(manager->load());
    ASSERT_TRUE(manager->addProfile(L"Cleo"));
    // Cleo was added and not loaded, and LevelIndex is the only value set on her. Her entry in the
    // expected text below still stands second, after SoundOn, in the place of the default.
    manager->getProfile(2)->setInt("LevelIndex", 2);
    ASSERT_TRUE(manager->save());
    const std::string saved = temp.read(userStore());
    // Irrlicht's writer indents by depth with tabs.
    const auto player = [](const std::string& start, const std::string& values) {
        return "\t" + start + "\n\t\t<Parameters>\n" + values + "\t\t</Parameters>\n\t</Profile>\n";
    };
    const auto value = [](const std::string& element) { return "\t\t\t" + element + " />\n"; };
    // The last two defaults stand at the end for all three players, so they are shared by the
    // expected blocks below. Floats are written with six decimals.
    const std::string defaults = value("<string Name=\"Scores\" Value=\"\"") +
                                 value("<float Name=\"MusicVolume\" Value=\"50.000000\"");
    const std::string soundOn = value("<bool Name=\"SoundOn\" Value=\"true\"");
    // Anna was loaded with keys of her own, so those lead and the defaults she lacks follow.
    // Bert's and Cleo's blocks keep the order of the defaults.
    const std::string expected =
        std::string(header) + "<Profiles>\n\t<CommonProfile>\n\t\t<Parameters>\n\t\t</Parameters>\n\t</CommonProfile>\n" +
        player("<Profile Name=\"Anna\" Active=\"true\">", value("<int Name=\"Extra\" Value=\"3\"") +
                                                             value("<int Name=\"LevelIndex\" Value=\"5\"") + soundOn +
                                                             defaults) +
        player("<Profile Name=\"Bert\">", soundOn + value("<int Name=\"LevelIndex\" Value=\"-1\"") + defaults) +
        player("<Profile Name=\"Cleo\">", soundOn + value("<int Name=\"LevelIndex\" Value=\"2\"") + defaults) +
        "</Profiles>\n";
    EXPECT_EQ(expected, saved);

    CSharedRef<CProfileManager> again = restart();
    // A new manager has no player defaults, so they are filled in before loading, as at a real
    // start. The saved store already holds every default for each player, so nothing may be added
    // or moved on the second save.
    fillDefaults(*again);
    ASSERT_TRUE(again->load());
    ASSERT_TRUE(again->save());
    EXPECT_EQ(saved, temp.read(userStore()));
}
