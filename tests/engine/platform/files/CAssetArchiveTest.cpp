/*
 * Tests the asset archive from both ends: with archives made by the real packer, run as a separate
 * program, and with archives put together byte by byte in memory. Both kinds go through
 * CAssetArchive::create or are mounted through CFileSystem, and are then read by name with
 * readEntry, which turns a refused open into "<null>" so that results compare as strings. The
 * fixture's folder carries the data between the steps: input in "in", the packer's result in
 * out.qca. Bad archives are judged by a null result and the number of errors logged.
 */
#include "engine/platform/files/CAssetArchive.h"

#include "engine/core/CSharedRef.h"
#include "engine/platform/files/CFileSystem.h"
#include "engine/platform/files/CMemoryReadFile.h"
#include "engine/platform/files/IFileArchive.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/core/IXMLReader.h"
#include "engine/platform/files/XMLFactory.h"
#include "tests/engine/platform/files/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef QUORVANE_PACKER_PATH
#error "tools/CMakeLists.txt passes the packer's path to this test"
#endif

using namespace corvado;
using corvado::testing::CLogCapture;
using corvado::testing::CTempFolder;

namespace {

// Seven bytes without a zero byte, so it can be passed as a C string. Seven does not divide the 16
// byte header, so counting the key from byte 0 instead of byte 16 would start at 16 % 7 = 2 and
// give wrong bytes.
const char* const sevenKey = "K3y!\x7f\x01Z";

struct SRawEntry {
    std::string name;
    std::string data;
};

// Writes the lowest byte first on any host and drops what does not fit: 0x1234 in 4 bytes gives 34
// 12 00 00.
void putLe(std::string& out, unsigned long value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// An archive written by hand, directory in the given order, for what the
// packer never writes.
std::string rawArchive(const std::vector<SRawEntry>& entries, const std::string& key)
{
    // The layout is a 16 byte header, the data of the entries, then the directory. The header
    // holds the magic, the directory's offset, the entry count and a zero word. A directory record
    // holds the name's length in 2 bytes, the name, and the data's offset and size in 4 bytes
    // each.
    std::string data;
    std::string directory;
    for (const SRawEntry& entry : entries) {
        putLe(directory, entry.name.size(), 2);
        directory += entry.name;
        // Offsets count from the start of the file, and data does not hold this entry's bytes yet.
        // For a first entry "M" and a second "CD" they are 16 and 17.
        putLe(directory, 16 + data.size(), 4);
        putLe(directory, entry.data.size(), 4);
        data += entry.data;
    }
    // A length of 4 takes in the literal's closing zero as the fourth byte of the magic.
    std::string bytes("QCA", 4);
    putLe(bytes, 16 + data.size(), 4);
    putLe(bytes, entries.size(), 4);
    putLe(bytes, 0, 4);
    bytes += data + directory;
    // The header stays plain and the key starts at byte 16, so a key of seven bytes begins again
    // at byte 23. An empty key ends the loop before % could divide by zero.
    for (size_t i = 16; !key.empty() && i < bytes.size(); ++i)
        bytes[i] ^= key[(i - 16) % key.size()];
    return bytes;
}

// A file of size bytes that holds head at its start and tail at its end,
// zeros between: a huge archive without the memory.
class CSparseFile : public IReadFile {
public:
    CSparseFile(const std::string& headBytes, long fileSize, const std::string& tailBytes)
        : head(headBytes), tail(tailBytes), size(fileSize)
    {
    }
    s32 read(void* buffer, u32 sizeToRead) override
    {
        // Cut to what is left, so a read at the end gives 0.
        const long count = std::min<long>(sizeToRead, size - pos);
        u8* out = static_cast<u8*>(buffer);
        for (long i = 0; i < count; ++i, ++pos) {
            // Negative before the tail begins: with a size of 100 and a tail of 10 bytes, position
            // 89 gives -1 and position 90 gives 0. Where head and tail overlap, head wins.
            const long fromTail = pos - (size - static_cast<long>(tail.size()));
            out[i] = pos < static_cast<long>(head.size()) ? head[pos] : fromTail >= 0 ? tail[fromTail] : 0;
        }
        return static_cast<s32>(count);
    }
    bool seek(long finalPos, bool relativeMovement) override
    {
        const long target = relativeMovement ? pos + finalPos : finalPos;
        // The end itself is a valid position. A refused seek leaves pos where it was.
        if (target < 0 || target > size)
            return false;
        pos = target;
        return true;
    }
    long getSize() const override { return size; }
    long getPos() const override { return pos; }
    const core::stringc& getFileName() const override { return name; }

private:
    std::string head;
    std::string tail;
    long size;
    long pos = 0;
    core::stringc name = "huge.qca";
};

// Gives null when create refuses the bytes. The caller owns the result, which is why the tests
// wrap it in a CSharedRef at once.
CAssetArchive* archiveOver(const std::string& bytes, const std::string& key)
{
    u8* copy = new u8[bytes.size() + 1];
    std::copy(bytes.begin(), bytes.end(), copy);
    // The backslash in the name is deliberate input: the archive is expected to report it as
    // "assets/test.qca".
    CSharedRef<IReadFile> file(new CMemoryReadFile(copy, static_cast<long>(bytes.size()), "assets\\test.qca", true));
    // The key goes in with its length. Both ignore flags are off here, so a test of those flags
    // has to call create itself.
    return CAssetArchive::create(file.get(), core::stringc(key.c_str(), static_cast<u32>(key.size())), false, false);
}

// Every node the XML reader reports, one line each: type, name or text, and
// the attributes in order.
std::wstring xmlNodes(IReadFile* file)
{
    CSharedRef<IXMLReader> reader(createXMLReader(file));
    std::wstring out;
    // A file for which no reader could be made gives an empty string, the same as a document
    // without nodes.
    while (reader && reader->read()) {
        out += std::to_wstring(reader->getNodeType()) + L" " + reader->getNodeName().c_str();
        for (u32 i = 0; i < reader->getAttributeCount(); ++i)
            out += std::wstring(L" ") + reader->getAttributeName(static_cast<s32>(i)).c_str() + L"=" +
                   reader->getAttributeValue(static_cast<s32>(i)).c_str();
        out += L"\n";
    }
    return out;
}

std::wstring xmlNodes(const std::string& bytes)
{
    // The file reads the string's own bytes without taking them over, which holds because the
    // string lives until the nodes are collected.
    CSharedRef<IReadFile> file(new CMemoryReadFile(bytes.data(), static_cast<long>(bytes.size()), "doc.xml", false));
    return xmlNodes(file.get());
}

// The byte order mark in UTF-8, three bytes long.
const std::string utf8Mark = "\xEF\xBB\xBF";

std::string readEntry(IFileArchive& archive, const char* name)
{
    CSharedRef<IReadFile> file(archive.openFile(name));
    // Stands for a missing name and for a refused entry alike, so a test that must tell them apart
    // also asks findFile().
    if (!file)
        return "<null>";
    std::string bytes(static_cast<size_t>(file->getSize()), '\0');
    file->read(&bytes[0], static_cast<u32>(bytes.size()));
    return bytes;
}

// The archive with its entry count lowered by less.
std::string withCountLess(std::string bytes, u32 less)
{
    // The count lies in bytes 8 to 11 of the plain header, so this works on an enciphered archive
    // too. Each byte passes through u8, as a negative char would spread its sign over the upper
    // bits. The top byte is widened to u32 before its shift, to keep it out of an int's sign bit.
    const u32 count = static_cast<u8>(bytes[8]) | static_cast<u8>(bytes[9]) << 8 | static_cast<u8>(bytes[10]) << 16 |
                      static_cast<u32>(static_cast<u8>(bytes[11])) << 24;
    for (u32 i = 0; i < 4; ++i)
        bytes[8 + i] = static_cast<char>(((count - less) >> (8 * i)) & 0xff);
    return bytes;
}

// The helpers build on each other through the temporary folder: writeInput() fills "in", pack() or
// packWithKey() turns it into out.qca, and mountPacked() reads that file with the key it was
// packed with.
class CAssetArchiveTest : public ::testing::Test {
protected:
    // Runs the packer over folder "in"; keyArguments are passed as they stand.
    int pack(const std::string& keyArguments, const std::string& environment = "")
    {
        // The variable is unset first, so that a key in the tester's own environment cannot stand
        // in for one the call leaves out. What environment holds is set for the packer alone. The
        // packer's output is thrown away, so a test sees only the exit status.
        const std::string command = "unset QUORVANE_ASSETS_KEY; " + environment + " '" QUORVANE_PACKER_PATH "' '" + temp.path() + "/in' '" +
                                    temp.path() + "/out.qca' " + keyArguments + " > /dev/null 2>&1";
        return std::system(command.c_str());
    }

    int packWithKey(const std::string& key)
    {
        // The newline is not part of the key: the archive opens with the bare key afterwards. The
        // temporary stream closes at the end of this statement, so the file is complete before the
        // packer starts.
        std::ofstream(temp.path() + "/key", std::ios::binary) << key << "\n";
        return pack("--key-file '" + temp.path() + "/key'");
    }

    CAssetArchive* mountPacked(const std::string& key)
    {
        return archiveOver(temp.read("out.qca"), key);
    }

    // Names whose order in the folders differs from their order as names.
    void writeInput()
    {
        for (const auto& entry : inputs)
            temp.write("in/" + entry.name, entry.data);
    }

    CTempFolder temp;
    // As bytes, '-' (0x2d) and '.' (0x2e) come before '/' (0x2f), so the order by name is "a-b",
    // "a.txt", "a/z.txt", while a walk through folders keeps those of "a" together. "B.png" is
    // long enough to run through the key many times, and "a-b" starts with a zero byte, hence its
    // explicit length.
    const std::vector<SRawEntry> inputs = {
        {"zeta.txt", "last"},        {"a/z.txt", "in a folder"},         {"a.txt", "beside the folder"},
        {"B.png", std::string(5000, 'B')}, {"b.png", "lower"},            {"empty.dat", ""},
        {"a/deeper/x.xml", "<x/>"},  {"a-b", std::string("\0\x01\x02", 3)},
    };
};

} // namespace

TEST_F(CAssetArchiveTest, PackerOutputIsFoundByBisectionWithAndWithoutKey)
{
    writeInput();
    for (const std::string& key : {std::string(), std::string(sevenKey)}) {
        SCOPED_TRACE(key.size());
        // Packing without a key has to be asked for with --empty-key, since the packer fails when
        // it is given no key source.
        ASSERT_EQ(0, key.empty() ? pack("--empty-key") : packWithKey(key));
        CSharedRef<CAssetArchive> archive(mountPacked(key));
        ASSERT_TRUE(archive);
        EXPECT_STREQ("qca", archive->getTypeName());
        EXPECT_EQ(core::stringc("assets/test.qca"), archive->getArchiveName());
        ASSERT_EQ(inputs.size(), archive->getFileCount());
        for (const SRawEntry& entry : inputs) {
            SCOPED_TRACE(entry.name);
            EXPECT_NE(-1, archive->findFile(entry.name.c_str()));
            if (!entry.data.empty()) {
                EXPECT_EQ(entry.data, readEntry(*archive, entry.name.c_str()));
            }
        }
        // Size 0: found, but it does not open, so the next archive is asked.
        EXPECT_EQ("<null>", readEntry(*archive, "empty.dat"));
        // A backslash in the name asked for counts as a slash.
        EXPECT_EQ("in a folder", readEntry(*archive, "a\\z.txt"));
        EXPECT_EQ(-1, archive->findFile("missing"));

        // Looks for an entry's text in the raw file: it must be there without a key and must not
        // be there with one.
        const std::string raw = temp.read("out.qca");
        const bool plain = raw.find("beside the folder") != std::string::npos;
        EXPECT_EQ(key.empty(), plain);
    }
}

TEST_F(CAssetArchiveTest, PackerTakesTheKeyFromTheEnvironmentOnly)
{
    writeInput();
    EXPECT_NE(0, pack(""));                    // no key source at all
    EXPECT_NE(0, pack("--key " + std::string("secret"))); // not on the command line
    // The variable goes to the packer as its only key source, and the archive must then open with
    // that same key.
    ASSERT_EQ(0, pack("", "QUORVANE_ASSETS_KEY=fromenv"));
    CSharedRef<CAssetArchive> archive(mountPacked("fromenv"));
    ASSERT_TRUE(archive);
    EXPECT_EQ("last", readEntry(*archive, "zeta.txt"));
}

TEST_F(CAssetArchiveTest, ReaderSortsAnUnsortedDirectory)
{
    // Bisecting this order as it stands would miss names. For "b" the middle is "a", so the search
    // goes right to "z/y", then left, and ends without reaching "b" in the last place.
    const std::vector<SRawEntry> unsorted = {{"m", "M"}, {"c\\d", "CD"}, {"a", "A"}, {"z/y", "ZY"}, {"b", "B"}};
    CSharedRef<CAssetArchive> archive(archiveOver(rawArchive(unsorted, sevenKey), sevenKey));
    ASSERT_TRUE(archive);
    for (const SRawEntry& entry : unsorted)
        EXPECT_EQ(entry.data, readEntry(*archive, entry.name.c_str())) << entry.name;
    // Stored with a backslash and found with a slash, so names are brought to one form before they
    // are sorted.
    EXPECT_EQ("CD", readEntry(*archive, "c/d"));
    // Strictly less, so two equal neighbours would fail as well.
    for (u32 i = 1; i < archive->getFileCount(); ++i)
        EXPECT_TRUE(archive->getFileEntry(i - 1)->name < archive->getFileEntry(i)->name);
}

// The looked-up name is lowered (ignoreCase) and cut to its file name
// (ignorePaths); the stored names are compared as stored, byte for byte.
TEST_F(CAssetArchiveTest, LookupsFollowTheIgnoreFlagsExactly)
{
    const std::string bytes = rawArchive(
        {{"Scenes/Menu.xml", "menu"}, {"scenes/other.xml", "other"}, {"top.png", "top"}, {"Upper.png", "upper"}}, "");
    // With both flags "X/TOP.png" turns into "top.png" and is found, while "x/upper.png" turns
    // into "upper.png", which is not the stored "Upper.png". The cut also falls after a colon, as
    // "a\\b:Upper.png" shows.
    const struct {
        bool ignoreCase;
        bool ignorePaths;
        const char* name;
        const char* found;
    } cases[] = {
        {false, false, "Scenes/Menu.xml", "menu"},
        {false, false, "scenes\\other.xml", "other"},
        {false, false, "scenes/menu.xml", "<null>"},   // another letter case is another name
        {false, false, "SCENES/OTHER.XML", "<null>"},
        {false, false, "menu.xml", "<null>"},
        {true, false, "SCENES/OTHER.XML", "other"},    // lowered, and stored in lower case
        {true, false, "Scenes/Menu.xml", "<null>"},    // lowered, but stored with capitals
        {true, false, "Upper.png", "<null>"},
        {true, false, "TOP.PNG", "top"},
        {false, true, "some/folder/top.png", "top"},  // cut to "top.png", stored so
        {false, true, "other.xml", "<null>"},         // stored inside a folder
        {false, true, "a\\b:Upper.png", "upper"},
        {true, true, "X/TOP.png", "top"},
        {true, true, "x/upper.png", "<null>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " case " << c.ignoreCase << " paths " << c.ignorePaths);
        // Built here and not with archiveOver(), which passes false for both flags.
        u8* copy = new u8[bytes.size()];
        std::copy(bytes.begin(), bytes.end(), copy);
        CSharedRef<IReadFile> file(new CMemoryReadFile(copy, static_cast<long>(bytes.size()), "test.qca", true));
        CSharedRef<CAssetArchive> archive(CAssetArchive::create(file.get(), "", c.ignoreCase, c.ignorePaths));
        ASSERT_TRUE(archive);
        CLogCapture log;
        EXPECT_EQ(c.found, readEntry(*archive, c.name));
        EXPECT_EQ(std::string(c.found) != "<null>", archive->findFile(c.name) >= 0);
        // A lookup that fell back on another letter case would log this line, so the count must
        // stay 0 for hits and misses alike.
        EXPECT_EQ(0u, log.count("File found under a name that differs in letter case"));
    }
}

TEST_F(CAssetArchiveTest, WrongKeyAndBadHeadersAreErrors)
{
    writeInput();
    ASSERT_EQ(0, packWithKey(sevenKey));
    const std::string good = temp.read("out.qca");
    // Each case spoils one thing. The header is not enciphered, so its fields can be replaced in
    // place: bytes 4 to 7 hold the directory's offset, 8 to 11 the count. An offset of 0x7fffffff
    // lies past the end, and 4 lies inside the header. The last two cases hold the reader to the
    // rule that the directory ends exactly where the file does.
    struct SCase {
        const char* what;
        std::string bytes;
        std::string key;
    } cases[] = {
        {"wrong key", good, "Wr0ngK!"},
        {"key off by one byte", good, "K3y!\x7f\x01Y"},
        {"no key", good, ""},
        {"magic", "QCB" + good.substr(3), sevenKey},
        {"too short", good.substr(0, 15), sevenKey},
        {"directory past the end", good.substr(0, 4) + std::string("\xff\xff\xff\x7f", 4) + good.substr(8), sevenKey},
        {"directory inside the header", good.substr(0, 4) + std::string("\x04\0\0\0", 4) + good.substr(8), sevenKey},
        {"count beyond the file", good.substr(0, 8) + std::string("\xff\xff\xff\xff", 4) + good.substr(12), sevenKey},
        {"count one short: the directory ends before the file", withCountLess(good, 1), sevenKey},
        {"bytes after the directory", good + "\x01", sevenKey},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CLogCapture log;
        // The temporary reference releases an archive that was made against expectation, so a
        // failing case does not leak it.
        EXPECT_FALSE(CSharedRef<CAssetArchive>(archiveOver(c.bytes, c.key)));
        // Exactly one, so a refusal is neither silent nor reported again by a second check.
        EXPECT_EQ(1u, log.errors());
        for (const auto& line : log.lines)
            EXPECT_EQ(std::string::npos, line.text.find(sevenKey)) << "the key is never logged";
    }
}

TEST_F(CAssetArchiveTest, TruncatedOrCorruptedArchivesFailCleanly)
{
    writeInput();
    ASSERT_EQ(0, packWithKey(sevenKey));
    const std::string good = temp.read("out.qca");
    // Starts with an empty file and goes up to one byte short. The directory comes last, so each
    // cut takes away some of it, and none of these lengths may open.
    for (size_t length = 0; length < good.size(); ++length) {
        CLogCapture log;
        EXPECT_FALSE(CSharedRef<CAssetArchive>(archiveOver(good.substr(0, length), sevenKey))) << length;
        EXPECT_EQ(1u, log.errors()) << length;
    }
    for (size_t at = 0; at < good.size(); ++at) {
        std::string bytes = good;
        // Turns over one bit in one byte at a time. The outcome is not checked, because a change
        // inside an entry's data goes unnoticed while one in the directory can make the archive
        // fail. What counts is that creating it and opening its entries comes back.
        bytes[at] ^= 0x80;
        CLogCapture log;
        CSharedRef<CAssetArchive> archive(archiveOver(bytes, sevenKey));
        for (u32 i = 0; archive && i < archive->getFileCount(); ++i)
            CSharedRef<IReadFile>(archive->openFile(static_cast<s32>(i)));
    }
}

TEST_F(CAssetArchiveTest, UnsafeNamesAreLeftOut)
{
    // Made before the archive, since the names are checked while it is being created.
    CLogCapture log;
    CSharedRef<CAssetArchive> archive(archiveOver(
        rawArchive({{"../up", "u"}, {"/abs", "a"}, {"C:\\x", "c"}, {"in\\..\\..\\out", "o"}, {"ok", "k"}}, sevenKey),
        sevenKey));
    ASSERT_TRUE(archive);
    // Four of the five names are left out: a parent folder, an absolute path, a drive letter, and
    // a path that climbs higher than it went down, written with backslashes. The archive itself
    // still opens with the fifth.
    EXPECT_EQ(4u, log.count("Unsafe name in archive left out"));
    EXPECT_EQ(1u, archive->getFileCount());
    EXPECT_EQ("k", readEntry(*archive, "ok"));
}

TEST_F(CAssetArchiveTest, EntriesLargerThanTheLimitAreLeftOut)
{
    // One byte over the limit, the smallest size that has to be left out.
    const long dataSize = maxArchiveEntrySize + 1;
    const long directoryOffset = 16 + dataSize;
    std::string directory;
    for (const char* name : {"huge.xml", "ok.txt"}) {
        putLe(directory, std::strlen(name), 2);
        directory += name;
        // Both records point to offset 16, so the small entry is the first two bytes of the large
        // one, and entries that overlap are accepted.
        putLe(directory, 16, 4);
        putLe(directory, std::string(name) == "ok.txt" ? 2 : static_cast<unsigned long>(dataSize), 4);
    }
    std::string header("QCA", 4);
    putLe(header, static_cast<unsigned long>(directoryOffset), 4);
    putLe(header, 2, 4);
    putLe(header, 0, 4);
    // These two bytes follow the 16 byte header and so land at offset 16, where both entries
    // start.
    header += "ok";
    // The size is the directory's offset plus its length, so the tail begins exactly where the
    // header says the directory is. The data between is produced as zeros on reading.
    CSharedRef<IReadFile> file(new CSparseFile(header, directoryOffset + static_cast<long>(directory.size()), directory));
    CLogCapture log;
    CSharedRef<CAssetArchive> archive(CAssetArchive::create(file.get(), "", false, false));
    ASSERT_TRUE(archive);
    EXPECT_EQ(1u, log.count("Asset archive entry too large, left out"));
    EXPECT_EQ(-1, archive->findFile("huge.xml"));
    // The entry beside the large one still opens, so the limit costs a single entry and not the
    // archive.
    EXPECT_EQ("ok", readEntry(*archive, "ok.txt"));
}

TEST_F(CAssetArchiveTest, MountedThroughTheFileSystemWithTheKeySetting)
{
    writeInput();
    ASSERT_EQ(0, packWithKey(sevenKey));
    CSharedRef<CFileSystem> fileSystem(new CFileSystem);
    // Set before mounting, because the directory is enciphered and cannot be read without the key.
    fileSystem->setSettingReader([](const c8* key) {
        return core::stringc(std::string(key) == "AssetsCryptKey" ? sevenKey : "");
    });
    IFileArchive* archive = fileSystem->addFileArchive(temp.at("out.qca"), false, false);
    ASSERT_NE(nullptr, archive);
    CSharedRef<IReadFile> file(fileSystem->createAndOpenFile("a/deeper/x.xml"));
    ASSERT_TRUE(file);
    EXPECT_EQ(core::stringc("a/deeper/x.xml"), file->getFileName());
    // An entry of size 0 exists by name, yet the next call gives no file for it.
    EXPECT_TRUE(fileSystem->existFile("empty.dat", true));
    EXPECT_EQ(nullptr, fileSystem->createAndOpenFile("empty.dat"));

    // The same bytes under another name are recognised by their content.
    temp.write("assets.bin", temp.read("out.qca"));
    IFileArchive* again = fileSystem->addFileArchive(temp.at("assets.bin"), false, false);
    ASSERT_NE(nullptr, again);
    EXPECT_STREQ("qca", again->getTypeName());
}

// A large entry is looked at, deciphered, before it is read whole: one whose
// start the head check refuses is not opened; small entries and entries it
// accepts open as before, and without a check the refused one opens too.
TEST_F(CAssetArchiveTest, ALargeEntryWhoseStartIsRefusedIsNotRead)
{
    // Two MiB, large enough for the head check to be asked, while the 11 bytes of "small.ogg" are
    // not.
    const std::string large(2 * 1024 * 1024, 'x');
    temp.write("sounds.qca",
               rawArchive({{"noise.ogg", large}, {"song.ogg", "OggS" + large}, {"small.ogg", "not a sound"}}, sevenKey));
    CSharedRef<CFileSystem> fileSystem(new CFileSystem);
    fileSystem->setSettingReader([](const c8* key) {
        return core::stringc(std::string(key) == "AssetsCryptKey" ? sevenKey : "");
    });
    IFileArchive* archive = fileSystem->addFileArchive(temp.at("sounds.qca"), false, false);
    ASSERT_NE(nullptr, archive);
    std::vector<u32> seen;
    // The check writes to seen through a reference, so it must not be called once seen is gone.
    // The count is tested before four bytes are taken from the buffer.
    fileSystem->setHeadCheck([&](const u8* bytes, u32 count) {
        seen.push_back(count);
        return count >= 4 && std::string(reinterpret_cast<const char*>(bytes), 4) == "OggS";
    });
    CLogCapture log;
    EXPECT_EQ("<null>", readEntry(*archive, "noise.ogg"));
    EXPECT_EQ(1u, log.count("Archive entry is not of the kind asked for, not read"));
    EXPECT_EQ("OggS" + large, readEntry(*archive, "song.ogg"));
    EXPECT_EQ("not a sound", readEntry(*archive, "small.ogg"));
    // Two calls, for "noise.ogg" and "song.ogg", each with a full head. "small.ogg" opened without
    // being asked about, although its start would have been refused.
    EXPECT_EQ((std::vector<u32>{IFileSystem::headCheckBytes, IFileSystem::headCheckBytes}), seen);

    fileSystem->setHeadCheck(nullptr);
    EXPECT_EQ(large, readEntry(*archive, "noise.ogg"));
}

// A document in UTF-8 beyond ASCII is stored with the mark, so that it reads
// as written; every other file, a Latin-1 document among them, as it is.
TEST_F(CAssetArchiveTest, TheMarkGoesBeforeADocumentInUtf8BeyondAscii)
{
    // The unmarked cases each have their own reason. In "Latin.xml" a lone E9 is not valid UTF-8,
    // and "Cut.xml" ends after the first byte of a pair. "Marked.xml" has its mark already and
    // must not get a second one, and the picture is valid UTF-8 but no document. "Font.QFNT" shows
    // that the extension counts in capitals too.
    const struct {
        const char* name;
        std::string bytes;
        bool marked;
        const wchar_t* text; // the element's text as read; null: not a document
    } cases[] = {
        {"strings/Cafe.xml", "<s>Caf\xC3\xA9 \xE2\x82\xAC</s>", true, L"Caf\u00e9 \u20ac"},
        {"scenes/Menu.qscn", "<s>Gr\xC3\xBCn</s>", true, L"Gr\u00fcn"},
        {"fonts/Font.QFNT", "<s>\xC3\xA9</s>", true, L"\u00e9"},
        {"strings/Latin.xml", "<s>Caf\xE9</s>", false, L"Caf\u00e9"},
        {"strings/Marked.xml", utf8Mark + "<s>Caf\xC3\xA9</s>", false, L"Caf\u00e9"},
        {"strings/Plain.xml", "<s>Cafe</s>", false, L"Cafe"},
        {"strings/Cut.xml", "<s>Caf\xC3", false, nullptr},
        {"images/Picture.png", "\xC3\xA9 not a document", false, nullptr},
    };
    for (const auto& c : cases)
        temp.write(std::string("in/") + c.name, c.bytes);
    ASSERT_EQ(0, packWithKey(sevenKey));
    CSharedRef<CAssetArchive> archive(mountPacked(sevenKey));
    ASSERT_TRUE(archive);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.marked ? utf8Mark + c.bytes : c.bytes, readEntry(*archive, c.name));
        if (!c.text)
            continue;
        CSharedRef<IReadFile> entry(archive->openFile(c.name));
        // An element, its text and the element's end, one line each. The mark must not show up in
        // the text.
        EXPECT_EQ(std::wstring(L"1 s\n3 ") + c.text + L"\n2 s\n", xmlNodes(entry.get()));
    }
}

// Every shipped document with text beyond ASCII is UTF-8 and reads from the
// packed assets node for node as the same document read as UTF-8.
TEST_F(CAssetArchiveTest, EveryShippedDocumentReadsItsTextAsWritten)
{
    namespace fs = std::filesystem;
    const fs::path source(QUORVANE_SOURCE_ASSETS);
    const std::string command = "unset QUORVANE_ASSETS_KEY; '" QUORVANE_PACKER_PATH "' '" + source.string() + "' '" +
                                temp.path() + "/assets.qca' --empty-key > /dev/null 2>&1";
    ASSERT_EQ(0, std::system(command.c_str()));
    CSharedRef<CAssetArchive> archive(archiveOver(temp.read("assets.qca"), ""));
    ASSERT_TRUE(archive);
    u32 documents = 0;
    u32 beyondAscii = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source)) {
        // Compared in lower case as it stands, so a document with an extension in capitals is not
        // counted here.
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".xml" && extension != ".qscn" && extension != ".qfnt"))
            continue;
        ++documents;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string bytes = text.str();
        // ASCII reads the same with or without the mark, so such a document is counted and not
        // compared. The cast matters where char is signed, since a byte from 0x80 up would be
        // negative and pass as smaller.
        if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<u8>(c) < 0x80; }))
            continue;
        ++beyondAscii;
        // Relative to the packed folder and with forward slashes, which is how the archive names
        // its entries.
        const std::string name = fs::relative(entry.path(), source).generic_string();
        SCOPED_TRACE(name);
        // The mark tells the reader that the source is UTF-8. Without it the text could be taken
        // for Latin-1, and the comparison would have a wrong text to go by.
        if (bytes.compare(0, 3, utf8Mark) != 0)
            bytes = utf8Mark + bytes;
        CSharedRef<IReadFile> packed(archive->openFile(name.c_str()));
        ASSERT_TRUE(packed);
        const std::wstring asWritten = xmlNodes(bytes);
        EXPECT_EQ(asWritten, xmlNodes(packed.get()));
        // Read as UTF-8, no character is one the decoder could not place.
        EXPECT_EQ(std::wstring::npos, asWritten.find(L'\xfffd'));
    }
    // Lower bounds, so that the test cannot pass by finding nothing to compare, for instance with
    // a wrong source folder. 101 documents are enough, 100 are not.
    EXPECT_LT(100u, documents);
    EXPECT_LE(3u, beyondAscii) << "the fonts at least";
}
