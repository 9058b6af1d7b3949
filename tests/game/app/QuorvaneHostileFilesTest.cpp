// The game program started over damaged or hostile files, as a player's
// machine may hold them, each on its own Xvfb: every start ends in a clear
// error or goes on safely, within seconds, and a close request still ends it
// cleanly. A file beside the program overrides the one in the archive.
#include "tests/engine/platform/files/ZipTestWriter.h"
#include "tests/engine/platform/graphics/ImageFileBytes.h"
#include "tests/game/app/GameProcessSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace corvado {
namespace {

using test::CGameProcess;
using test::SGameStart;
using test::Clock;
using test::exitSeconds;
using test::lockFileName;
using test::menuSeconds;
using test::programName;
using test::secondStartSeconds;
using test::secondsSince;
using testing::pixmapWrappingItsSize;
using testing::pngClaiming;
using testing::putLe;

// A ZIP of one deflated entry, "logos/Logos.xml", whose stream really
// inflates to copies x 64 MiB of spaces (the stated size): a small file that
// would take gigabytes.
std::string zipBomb(u32 copies)
{
    const std::string spaces(64 * 1024 * 1024, ' ');
    z_stream stream = {};
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    std::string piece(deflateBound(&stream, static_cast<uLong>(spaces.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(spaces.data()));
    stream.avail_in = static_cast<uInt>(spaces.size());
    stream.next_out = reinterpret_cast<Bytef*>(&piece[0]);
    stream.avail_out = static_cast<uInt>(piece.size());
    deflate(&stream, Z_FULL_FLUSH);
    piece.resize(stream.total_out);
    deflateEnd(&stream);
    // Byte-aligned pieces that refer back only to spaces chain into one stream.
    std::string data;
    for (u32 i = 0; i < copies; ++i)
        data += piece;
    data += std::string("\x03\x00", 2); // an empty final block

    const std::string name = "logos/Logos.xml";
    const unsigned long size = static_cast<unsigned long>(spaces.size()) * copies;
    auto header = [&](std::string& out, bool central) {
        putLe(out, central ? 0x02014b50 : 0x04034b50, 4);
        if (central)
            putLe(out, 20, 2);
        putLe(out, 20, 2);
        putLe(out, 0, 2);
        putLe(out, 8, 2);
        putLe(out, 0, 4);
        putLe(out, 0, 4); // the checksum matters to nothing that reads this far
        putLe(out, data.size(), 4);
        putLe(out, size, 4);
        putLe(out, name.size(), 2);
        putLe(out, 0, 2);
        if (central) {
            putLe(out, 0, 2);
            putLe(out, 0, 2);
            putLe(out, 0, 2);
            putLe(out, 0, 4);
            putLe(out, 0, 4);
        }
        out += name;
    };
    std::string zip;
    header(zip, false);
    zip += data;
    const size_t directory = zip.size();
    header(zip, true);
    const size_t directorySize = zip.size() - directory;
    putLe(zip, 0x06054b50, 4);
    putLe(zip, 0, 4);
    putLe(zip, 1, 2);
    putLe(zip, 1, 2);
    putLe(zip, directorySize, 4);
    putLe(zip, directory, 4);
    putLe(zip, 0, 2);
    return zip;
}

class QuorvaneHostileFiles : public test::CGameStartTest {
protected:
    static void write(const std::string& path, const std::string& bytes)
    {
        test::fs::create_directories(test::fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    static void replaceIn(const std::string& path, const std::string& from, const std::string& to)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string content = text.str();
        const size_t at = content.find(from);
        ASSERT_NE(std::string::npos, at) << path;
        content.replace(at, from.size(), to);
        write(path, content);
    }

    static size_t count(const std::string& log, const std::string& text)
    {
        size_t found = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++found;
        return found;
    }

    // A start that must end by itself with status 1 and the start-up's
    // failure, within the time.
    void expectFailedStartUp(CGameProcess& game)
    {
        ASSERT_TRUE(game.waitForExit(exitSeconds)) << "the start-up stalled\n" << game.log();
        EXPECT_EQ(1, game.exitStatus()) << game.log();
        EXPECT_EQ(1u, count(game.log(), "Failed to initialize game")) << game.log();
        expectCleanLog(game);
    }
};

TEST_F(QuorvaneHostileFiles, ImagesWithImpossibleSizesAsCursorLogoAndAtlasPageAreRefusedUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(startScreen(1024, 768));
    const std::string folder = folderWith({programName, "assets.qca"});
    // The pixel count of 65536 x 65536 wraps 32 bits.
    write(folder + "/scenes/images/Cursor.png", pngClaiming(65536, 65536));
    write(folder + "/logos/Logo1.png", pngClaiming(65536, 65536));
    write(folder + "/logos/Logo2.png", pixmapWrappingItsSize());
    write(folder + "/atlases/MainMenu.png", pixmapWrappingItsSize());
    CGameProcess& game = startGame(folder);
    const u64 window = waitForWindow(game);
    ASSERT_NE(0u, window) << game.log();
    // On past the logos and the intro to the menu, without its pictures.
    ASSERT_TRUE(waitForLog(game, "Loaded scene node: scenes/MainMenuScene.qscn", menuSeconds)) << game.log();
    const std::string log = game.log();
    EXPECT_NE(std::string::npos, log.find("Image size refused: scenes/images/Cursor.png: 65536x65536")) << log;
    EXPECT_NE(std::string::npos, log.find("Image size refused: logos/Logo1.png: 65536x65536")) << log;
    EXPECT_NE(std::string::npos, log.find("Image size refused: logos/Logo2.png: 21846x65536")) << log;
    EXPECT_NE(std::string::npos, log.find("Image size refused: atlases/MainMenu.png: 21846x65536")) << log;
    closeAndExpectCleanEnd(game, window);
}

TEST_F(QuorvaneHostileFiles, AZipBombInPlaceOfTheArchiveIsLeftOutAndACloseRequestIsAnsweredAtOnceUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(startScreen(1024, 768));
    // The logos list only in the archive: a ZIP whose list inflates to 1.5 GB.
    const std::string folder = folderWith({programName, "assets"});
    test::fs::remove(folder + "/assets/logos/Logos.xml");
    write(folder + "/assets.qca", zipBomb(24));
    const Clock::time_point started = Clock::now();
    CGameProcess& game = startGame(folder);
    const u64 window = waitForWindow(game);
    ASSERT_NE(0u, window) << game.log();
    EXPECT_LT(secondsSince(started), 20.0) << "the start waited for the archive";
    EXPECT_NE(std::string::npos, game.log().find("ZIP entry too large, left out")) << game.log();

    ASSERT_TRUE(client->sendCloseRequest(window));
    const Clock::time_point asked = Clock::now();
    ASSERT_TRUE(game.waitForExit(exitSeconds)) << game.log();
    EXPECT_LT(secondsSince(asked), 5.0);
    EXPECT_EQ(0, game.exitStatus()) << game.log();
    expectCleanLog(game);
}

TEST_F(QuorvaneHostileFiles, AnUnreadableMainMenuEndsTheStartUpOnceWithStatusOneUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(startScreen(1024, 768));
    const std::string folder = folderWith({programName, "assets"});
    write(folder + "/assets/scenes/MainMenuScene.qscn", "<?xml version=\"1.0\"?>\n<SceneNode Type=\"SceneNode\"><Pro");
    CGameProcess& game = startGame(folder);
    expectFailedStartUp(game);
    EXPECT_EQ(1u, count(game.log(), "The main menu did not load; the start-up ends")) << game.log();
}

TEST_F(QuorvaneHostileFiles, AMisspeltIntroClassEndsTheStartUpWithStatusOneUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(startScreen(1024, 768));
    const std::string folder = folderWith({programName, "assets"});
    replaceIn(folder + "/assets/scenes/IntroScene.qscn", "ClassOverride=\"GIntroScene\"",
              "ClassOverride=\"GIntroScenf\"");
    CGameProcess& game = startGame(folder);
    expectFailedStartUp(game);
    const std::string log = game.log();
    EXPECT_NE(std::string::npos, log.find("Unknown ClassOverride, the node is made as its Type: Intro: GIntroScenf"))
        << log;
    EXPECT_EQ(1u, count(log, "The intro document holds no intro scene; the start-up ends")) << log;
}

// A first start opens the name entry over the player list at once: without
// it no player could be made, and the start ends as one without its menu.
TEST_F(QuorvaneHostileFiles, AFirstStartWithoutItsNameEntryEndsWithStatusOneUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(startScreen(1024, 768));
    const std::string folder = folderWith({programName, "assets"});
    test::fs::remove(folder + "/assets/scenes/SelectPlayerInputNameScene.qscn");
    CGameProcess& game = startGame(folder);
    expectFailedStartUp(game);
    EXPECT_EQ(1u, count(game.log(), "The player screens did not load; the start-up ends")) << game.log();
}

// A level document whose building places are gone could never be won: the
// level start refuses it with its line and goes back to the screen it came
// from, where the player can go on.
TEST_F(QuorvaneHostileFiles, ALevelWithoutItsBuildingPlacesGoesBackToTheMenuUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(preparePlayer());
    ASSERT_NO_FATAL_FAILURE(startScreen(1024, 768));
    if (!client->hasXTest())
        GTEST_SKIP() << "the X server has no XTEST";
    const std::string folder = folderWith({programName, "assets"});
    replaceIn(folder + "/assets/levels/level1/Level.qscn", "Value=\"Buildings\"", "Value=\"Gone\"");
    CGameProcess& game = startGame(folder);
    const u64 window = waitForWindow(game);
    ASSERT_NE(0u, window) << game.log();
    ASSERT_TRUE(waitForLog(game, "Loaded scene node: scenes/MainMenuScene.qscn", menuSeconds)) << game.log();
    // The menu slides in, then "New game" opens the first level.
    const Clock::time_point menu = Clock::now();
    while (secondsSince(menu) < 3.0 && game.isRunning())
        test::pause();
    ASSERT_TRUE(client->movePointerTo(window, 512, 260));
    ASSERT_TRUE(client->pressButton(1, true));
    ASSERT_TRUE(client->pressButton(1, false));
    client->sync();
    ASSERT_TRUE(waitForLog(game,
                           "The level document has no Buildings node; the level is not started: "
                           "levels/level1/Level.qscn",
                           menuSeconds))
        << game.log();
    ASSERT_TRUE(waitForLog(game, "Loaded scene node: scenes/LoadingLevelScene.qscn", 1.0));
    // Back on the menu the game runs on; no play screen was made.
    const Clock::time_point back = Clock::now();
    while (secondsSince(back) < 2.0 && game.isRunning())
        test::pause();
    ASSERT_TRUE(game.isRunning()) << game.log();
    EXPECT_EQ(0u, count(game.log(), "Loaded scene node: scenes/GamePlayScene.qscn")) << game.log();
    closeAndExpectCleanEnd(game, window);
}

// A launcher that stopped reading the game's log: the next log line fails,
// and the game goes on to the close request.
TEST_F(QuorvaneHostileFiles, ALogReaderThatHasGoneEndsNothingUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(startScreen(1024, 768));
    SGameStart how;
    how.stderrReaderGone = true;
    CGameProcess& game = startGame(runFolder(), how);
    const u64 window = waitForWindow(game);
    ASSERT_NE(0u, window) << "status " << game.exitStatus();
    // The logos, the intro and the menu write their lines meanwhile.
    const Clock::time_point started = Clock::now();
    while (secondsSince(started) < 6.0 && game.isRunning())
        test::pause();
    ASSERT_TRUE(game.isRunning()) << "status " << game.exitStatus();
    ASSERT_TRUE(client->sendCloseRequest(window));
    ASSERT_TRUE(game.waitForExit(exitSeconds));
    EXPECT_EQ(0, game.exitStatus());
}

// A file-size limit smaller than the profile store: the first player's save
// fails as a full disk does, told in the log and in the box, and the game
// runs on to the close request.
TEST_F(QuorvaneHostileFiles, AFileSizeLimitEndsInTheFailedSaveBoxUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(startScreen(1024, 768));
    SGameStart how;
    how.prefix = {"prlimit", "--fsize=256"};
    how.logThroughPipe = true;
    CGameProcess& game = startGame(runFolder(), how);
    const u64 window = waitForWindow(game);
    ASSERT_NE(0u, window) << game.log();
    ASSERT_TRUE(waitForLog(game, "Loaded scene node: scenes/MainMenuScene.qscn", menuSeconds)) << game.log();
    // The menu slides in and opens the name entry over the list.
    const Clock::time_point menu = Clock::now();
    while (secondsSince(menu) < 3.0 && game.isRunning())
        test::pause();
    ASSERT_TRUE(client->setInputFocus(window));
    for (const char* key : {"a", "Return"}) {
        ASSERT_TRUE(client->pressKey(key, true));
        ASSERT_TRUE(client->pressKey(key, false));
        client->sync();
        test::pause();
    }
    ASSERT_TRUE(waitForLog(game, "The player is told that the progress cannot be saved", menuSeconds)) << game.log();
    // The store is written whole at its close, where the limit strikes.
    EXPECT_NE(std::string::npos, game.log().find("Could not write file: " + dataFolder() + "/profile.dat"))
        << game.log();
    closeAndExpectCleanEnd(game, window);
}

// No thread can be started (the process limit at the user's own count, and
// the software renderer told to start none): the audio start-up fails, the
// game runs without sound and says so, and ends at the close request. The
// kernel does not hold the superuser to that limit, so as root the game runs
// as the unprivileged user "nobody", in a copy of its folder made its own.
TEST_F(QuorvaneHostileFiles, NoThreadToStartLeavesTheGameWithoutSoundUnderXvfb)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "runs the game as another user, which needs root";
    ASSERT_NO_FATAL_FAILURE(startScreen(1024, 768));
    const uid_t nobody = 65534;
    const std::string folder = folderWith({programName, "assets", "assets.qca"});
    setVariable("LP_NUM_THREADS", "0");
    // The leak checker stops the world from a thread of its own at the exit,
    // which this limit refuses as well.
    const char* const sanitizer = std::getenv("ASAN_OPTIONS");
    setVariable("ASAN_OPTIONS", std::string(sanitizer ? sanitizer : "") + (sanitizer && *sanitizer ? ":" : "") +
                                    "detect_leaks=0");
    setVariable("HOME", root);
    ASSERT_EQ(0, lchown(root.c_str(), nobody, nobody));
    for (const test::fs::directory_entry& entry : test::fs::recursive_directory_iterator(root))
        ASSERT_EQ(0, lchown(entry.path().c_str(), nobody, nobody)) << entry.path();
    SGameStart how;
    how.prefix = {"prlimit", "--nproc=" + std::to_string(test::tasksOfUser(nobody) + 1), "setpriv", "--reuid=65534",
                  "--regid=65534", "--clear-groups"};
    how.logThroughPipe = true;
    CGameProcess& game = startGame(folder, how);
    const u64 window = waitForWindow(game);
    ASSERT_NE(0u, window) << game.log();
    ASSERT_TRUE(waitForLog(game, "Loaded scene node: scenes/MainMenuScene.qscn", menuSeconds)) << game.log();
    const std::string log = game.log();
    EXPECT_EQ(1u, count(log, "Could not start a thread; the game runs without sound")) << log;
    EXPECT_EQ(std::string::npos, log.find("Using audio:")) << log;
    closeAndExpectCleanEnd(game, window);
}

// FIFOs without a writer as the profile store and as an asset: a blocking open
// would wait for ever. The store is not read, the asset comes from the archive.
TEST_F(QuorvaneHostileFiles, FifosAsTheProfileStoreAndAsAnAssetAreRefusedUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(startScreen(1024, 768));
    const std::string folder = folderWith({programName, "assets.qca"});
    test::fs::create_directories(dataFolder());
    test::fs::create_directories(folder + "/strings");
    ASSERT_EQ(0, mkfifo((dataFolder() + "/profile.dat").c_str(), 0600));
    ASSERT_EQ(0, mkfifo((folder + "/strings/Dictionary.xml").c_str(), 0600));
    CGameProcess& game = startGame(folder);
    const u64 window = waitForWindow(game);
    ASSERT_NE(0u, window) << game.log();
    ASSERT_TRUE(waitForLog(game, "Loaded scene node: scenes/IntroScene.qscn", menuSeconds)) << game.log();
    const std::string log = game.log();
    EXPECT_NE(std::string::npos, log.find("Not a regular file, not read: " + dataFolder() + "/profile.dat")) << log;
    EXPECT_NE(std::string::npos, log.find("Not a regular file, not read: strings/Dictionary.xml")) << log;
    closeAndExpectCleanEnd(game, window);
}

// One user, one data folder: a start without XDG_RUNTIME_DIR finds the one
// that has it, and ends at once.
TEST_F(QuorvaneHostileFiles, AStartWithoutTheRuntimeFolderFindsTheOneWithItUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(startScreen(1024, 768));
    CGameProcess& first = startGame(runFolder());
    const u64 window = waitForWindow(first);
    ASSERT_NE(0u, window) << first.log();
    unsetVariable("XDG_RUNTIME_DIR");
    CGameProcess& second = startGame(runFolder());
    ASSERT_TRUE(second.waitForExit(secondStartSeconds)) << "both starts run";
    EXPECT_EQ(0, second.exitStatus()) << second.log();
    EXPECT_TRUE(first.isRunning());
    closeAndExpectCleanEnd(first, window);
}

// One copy per user, also when the data folder must be made from the home up
// (a fresh account has no ~/.local) and when a folder stands where the lock
// file should be (the lock beside it is taken): the second start ends at once.
TEST_F(QuorvaneHostileFiles, ASecondStartEndsBesideABlockedLockAndOnAFreshHomeUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(startScreen(1024, 768));
    const std::string freshHome = root + "/fresh";
    const struct {
        const char* what;
        bool fresh;
        std::string lock;
    } cases[] = {
        {"a folder in the lock's way", false, dataFolder() + "/Quorvane_Game_Instance.fallback.lock"},
        {"a fresh home", true, freshHome + "/.local/share/Wendrake/Quorvane/" + lockFileName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fresh) {
            test::fs::create_directories(freshHome);
            setVariable("HOME", freshHome);
            unsetVariable("XDG_DATA_HOME");
        } else {
            test::fs::create_directories(dataFolder() + "/" + lockFileName);
        }
        CGameProcess& first = startGame(runFolder());
        const u64 window = waitForWindow(first, c.lock);
        ASSERT_NE(0u, window) << first.log();
        CGameProcess& second = startGame(runFolder());
        ASSERT_TRUE(second.waitForExit(secondStartSeconds)) << "both starts run";
        EXPECT_EQ(0, second.exitStatus()) << second.log();
        EXPECT_TRUE(first.isRunning());
        closeAndExpectCleanEnd(first, window);
    }
}

} // namespace
} // namespace corvado
