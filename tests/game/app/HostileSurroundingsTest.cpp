// The game program under a process limit, as a shared machine or a sandbox
// sets one, each start on its own Xvfb: whatever threads cannot be started,
// the game shows its first frame or ends with status 1 at once, and a close
// request still ends it. The kernel does not hold the superuser to the limit,
// so the game runs as a user of its own that has no other process (a user
// id without an account), in a copy of its folder made that user's.
#include "tests/game/app/GameProcessSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace corvado {
namespace hostilesurroundings {
namespace {

using test::CGameProcess;
using test::Clock;
using test::SGameStart;
using test::programName;
using test::secondsSince;

// What a start under the limit may take, by the measure.
const double firstFrameSeconds = 20.0;
const double closeSeconds = 5.0;

size_t count(const std::string& log, const std::string& text)
{
    size_t found = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++found;
    return found;
}

class HostileSurroundings : public test::CGameStartTest {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "runs the game as another user, which needs root";
        test::CGameStartTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(startScreen(1024, 768));
        folder = folderWith({programName, "assets.qca"});
        // The leak checker stops the world from a thread of its own at the
        // exit, which the limit refuses as well.
        const char* const sanitizer = std::getenv("ASAN_OPTIONS");
        setVariable("ASAN_OPTIONS", std::string(sanitizer ? sanitizer : "") + (sanitizer && *sanitizer ? ":" : "") +
                                        "detect_leaks=0");
        setVariable("HOME", root);
        unsetVariable("LP_NUM_THREADS");
    }

    // A user id that runs nothing now, so that the limit counts the game's
    // threads alone.
    static uid_t idleUser(uid_t from)
    {
        for (uid_t uid = from; uid < from + 100; ++uid)
            if (test::tasksOfUser(uid) == 0)
                return uid;
        return 0;
    }

    // The game under --nproc=limit as user, its scratch folders made the user's.
    CGameProcess& startLimited(unsigned limit, uid_t user)
    {
        EXPECT_EQ(0, lchown(root.c_str(), user, user));
        for (const test::fs::directory_entry& entry : test::fs::recursive_directory_iterator(root))
            EXPECT_EQ(0, lchown(entry.path().c_str(), user, user)) << entry.path();
        // A window id left by the last start would be taken for this one's.
        std::error_code ignored;
        test::fs::remove(dataFolder() + "/" + test::lockFileName, ignored);
        const std::string id = std::to_string(user);
        SGameStart how;
        how.prefix = {"prlimit", "--nproc=" + std::to_string(limit), "setpriv", "--reuid=" + id, "--regid=" + id,
                      "--clear-groups"};
        how.logThroughPipe = true;
        return startGame(folder, how);
    }

    // True once the window shows a picture (not one colour), within the time;
    // false when the game ended first or nothing was drawn.
    bool waitForFirstFrame(CGameProcess& game, u64& window, double seconds)
    {
        const Clock::time_point start = Clock::now();
        while (secondsSince(start) < seconds && game.isRunning()) {
            if (!window)
                window = waitForWindow(game);
            test::SRgbImage frame;
            if (window && game.isRunning() && client->readWindow(window, frame) && !frame.isEmpty()) {
                for (u32 pixel : frame.pixels)
                    if (pixel != frame.pixels.front())
                        return true;
            }
            test::pause();
        }
        return false;
    }

    std::string folder;
};

// At every limit the game either draws or ends, and a drawing game ends
// within seconds of the close request. Threads the software rasteriser cannot
// start make it draw on the game's own thread; sound that cannot start is no
// damage of the archive.
TEST_F(HostileSurroundings, UnderAProcessLimitTheGameDrawsOrEndsAndAnswersTheCloseRequestUnderXvfb)
{
    uid_t user = 61000;
    for (unsigned limit : {1u, 3u, 6u}) {
        SCOPED_TRACE("--nproc=" + std::to_string(limit));
        user = idleUser(user + 1);
        ASSERT_NE(0u, user) << "no idle user id";
        CGameProcess& game = startLimited(limit, user);
        u64 window = 0;
        const Clock::time_point start = Clock::now();
        const bool drawn = waitForFirstFrame(game, window, firstFrameSeconds);
        if (!drawn) {
            ASSERT_TRUE(game.waitForExit(firstFrameSeconds - secondsSince(start)))
                << "neither a frame nor an end\n" << game.log();
            EXPECT_EQ(1, game.exitStatus()) << game.log();
            EXPECT_EQ(1u, count(game.log(), "Failed to initialize game")) << game.log();
            continue;
        }
        ASSERT_TRUE(client->sendCloseRequest(window));
        const Clock::time_point asked = Clock::now();
        ASSERT_TRUE(game.waitForExit(closeSeconds)) << "the close request was not answered\n" << game.log();
        EXPECT_LT(secondsSince(asked), closeSeconds);
        EXPECT_EQ(0, game.exitStatus()) << game.log();
        const std::string log = game.log();
        EXPECT_EQ(0u, count(log, "the archive may be damaged")) << log;
        expectCleanLog(game);
    }
}

// Told to start rasteriser threads that cannot start, no driver can draw: the
// start ends at once with status 1 instead of waiting on them for ever.
TEST_F(HostileSurroundings, RasteriserThreadsThatCannotStartEndTheStartWithStatusOneUnderXvfb)
{
    const uid_t user = idleUser(61200);
    ASSERT_NE(0u, user) << "no idle user id";
    setVariable("LP_NUM_THREADS", "4");
    CGameProcess& game = startLimited(3, user);
    ASSERT_TRUE(game.waitForExit(firstFrameSeconds)) << "the start-up waited\n" << game.log();
    EXPECT_EQ(1, game.exitStatus()) << game.log();
    const std::string log = game.log();
    EXPECT_EQ(1u, count(log, "The threads the software rasteriser is told to start cannot be started")) << log;
    EXPECT_EQ(1u, count(log, "Failed to initialize game")) << log;
}

} // namespace
} // namespace hostilesurroundings
} // namespace corvado
