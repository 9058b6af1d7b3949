// The game idling as a player leaves it: the game program of the build's run
// folder is started as a child process on a private Xvfb (with a player
// already made, the null sound backend, a fresh per-user folder), led to a
// screen with clicks where it takes them, and once the screen has shown and
// settled nobody touches it for 20 s. The screens: the main menu, whose town
// moves for as long as it is shown; the options screen opened from it, in
// front of the menu, which has slid out of sight and keeps running; the map;
// the play screen of level 1 with its tutorial's first hint waiting, and of
// level 1 running without the tutorial; the auction waiting for its first
// click, and running after it. Prints for each the CPU time of the whole game
// process (every thread, the software OpenGL driver's too), of its main
// thread, its drawing threads and the others, and of the X server against the
// wall time, and the frames the game drew (it reports each frame shown on a
// pipe), how many of them were drawn in regions and how much of the window
// those held, with the goal of each screen and the load average.
#include "bench/support/BenchSupport.h"
#include "bench/support/GameChild.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/os/CSingleInstanceGuard.h"
#include "engine/platform/os/OsPaths.h"
#include "engine/platform/profiles/CProfileProperties.h"
#include "game/app/GGameIdentity.h"
#include "tests/support/PreparedPlayer.h"
#include "tests/support/X11TestClient.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace corvado;

namespace {

constexpr double defaultIdleSeconds = 20.0;
// After its first frame a screen's entering transition and fades end.
constexpr double settleSeconds = 3.0;
constexpr double screenLimitSeconds = 60.0;
const char* const menuScreen = "MainMenu";

// A click at (x, y) of the design screen, then the screen it leads to (or
// stays on).
struct SClick {
    s32 x;
    s32 y;
    const char* screen;
};

// The centres of the buttons the roads click: the menu's options and new
// game buttons, the map's play button, the objectives' OK, the auction's
// first lot.
const SClick optionsClick{512, 400, "Options"};
const SClick newGameClick{512, 260, "MapScene"};
// A player who has completed no location goes from there to the first level.
const SClick newGameToLevelClick{512, 260, "LevelObjectives"};
const SClick mapToAuctionClick{856, 718, "MiniGameAuction"};
const SClick objectivesOkClick{512, 572, "GamePlay"};
const SClick firstLotClick{202, 335, "MiniGameAuction"};

struct SScreen {
    const char* title;
    // The screen measured.
    const char* screen;
    // The player the game starts with.
    quorvane::testing::PlayerValues player;
    // From the settled menu, each click after the screen before has settled.
    std::vector<SClick> road;
    double goalPercent;
};

void newPlayer(CProfileProperties& player)
{
    quorvane::testing::setNewPlayerWithoutTutorials(player);
}

// The first location completed: the menu's new game opens the map.
void mapPlayer(CProfileProperties& player)
{
    quorvane::testing::setNewPlayerWithoutTutorials(player);
    player.setInt("MaxUnlockedLevelIndex", 0);
    player.setInt("LevelIndex", 0);
}

// Before the first level with its tutorial due.
void tutorialPlayer(CProfileProperties& player)
{
    quorvane::testing::setNewPlayerWithoutTutorials(player);
    player.setBool("ShowTutorialOn", true);
    player.setInt("ShowTutorialLevel", -1);
}

// Locations 0 to 5 completed, the auction (location 7) chosen.
void auctionPlayer(CProfileProperties& player)
{
    quorvane::testing::setNewPlayerWithoutTutorials(player);
    player.setInt("MaxUnlockedLevelIndex", 6);
    player.setInt("LevelIndex", 7);
}

// Waits until screen has shown for settleSeconds.
bool waitForSettled(bench::CGameChild& child, const char* screen)
{
    double shownAt = -1;
    return child.readUntil(
        [&](const std::string& name, double at) {
            if (name == screen && shownAt < 0)
                shownAt = at;
            return shownAt >= 0 && at - shownAt >= settleSeconds;
        },
        bench::monotonicSeconds() - child.startSeconds + screenLimitSeconds);
}

// The game's window as its instance lock holds it; 0 when not known.
u64 gameWindow()
{
    core::stringc folder = osGetUserDataHome();
    folder += "/";
    folder += quorvane::gameIdentity::publisher;
    folder += "/";
    folder += quorvane::gameIdentity::title;
    const CSingleInstanceGuard running(quorvane::gameIdentity::instanceLockName, folder.c_str());
    return running.isAnotherInstanceRunning() ? running.getRunningInstanceWindow() : 0;
}

// A click on the game's window at (x, y): the pointer moves there, rests,
// then the button goes down and up.
bool clickAt(s32 x, s32 y)
{
    test::X11TestClient client;
    const u64 window = gameWindow();
    if (!window || !client.connect() || !client.hasXTest() || !client.movePointerTo(window, x, y))
        return false;
    ::usleep(100000);
    return client.pressButton(1, true) && client.pressButton(1, false);
}

// Starts the game with the screen's player, follows its road from the
// settled menu, lets the screen settle, then counts the frames and CPU for
// idleSeconds. False when the screen never showed.
bool measureIdle(const std::string& game, const test::XvfbServer& server, const SScreen& measured,
                 double idleSeconds)
{
    const char* screen = measured.screen;
    const char* title = measured.title;
    if (!quorvane::testing::writePreparedPlayer(IDevice::Instance(), quorvane::testing::preparedPlayerName,
                                                measured.player)) {
        std::printf("Idle frame loop benchmark failed: the player for the %s could not be written\n", title);
        return false;
    }
    bench::CGameChild child;
    bool shown = child.start(game) && waitForSettled(child, menuScreen);
    for (const SClick& click : measured.road) {
        shown = shown && clickAt(click.x, click.y) && waitForSettled(child, click.screen);
    }
    shown = shown && waitForSettled(child, screen);
    if (!shown) {
        std::printf("Idle frame loop benchmark failed: the game did not show its %s\n", title);
        return false;
    }
    // A settled still screen may draw nothing for a while: the wait starts now.
    const double gameCpu = bench::processCpuSeconds(child.pid());
    const bench::SThreadCpu threadCpu = bench::threadCpuSeconds(child.pid());
    const double serverCpu = bench::processCpuSeconds(server.processId());
    const double wallStart = bench::monotonicSeconds();
    u64 frames = 0;
    u64 partialFrames = 0;
    u64 partialPixels = 0;
    bool otherScreen = false;
    child.readUntil(
        [&](const std::string& name, double) {
            ++frames;
            if (const u64 pixels = child.getLastFramePixels()) {
                ++partialFrames;
                partialPixels += pixels;
            }
            otherScreen = otherScreen || name != screen;
            return false;
        },
        wallStart - child.startSeconds + idleSeconds);
    const double wall = bench::monotonicSeconds() - wallStart;
    const double gameUsed = bench::processCpuSeconds(child.pid()) - gameCpu;
    const bench::SThreadCpu threadNow = bench::threadCpuSeconds(child.pid());
    const double serverUsed = bench::processCpuSeconds(server.processId()) - serverCpu;
    child.stop();

    std::printf("Idle %s, the game program on Xvfb (OpenGL, 1024x768), %.1f s after it settled: "
                "game process %.2f %% of one core (goal %.0f %%; main thread %.2f %%, the driver's drawing threads "
                "%.2f %%, the other threads, sound among them, %.2f %%), X server %.2f %%, %.2f frames a second "
                "(%llu frames, %llu of them drawn in regions, %.1f %% of the window on average), load %.1f%s\n",
                title, wall, 100.0 * gameUsed / wall, measured.goalPercent, 100.0 * (threadNow.main - threadCpu.main) / wall,
                100.0 * (threadNow.drawing - threadCpu.drawing) / wall,
                100.0 * (threadNow.other - threadCpu.other) / wall, 100.0 * serverUsed / wall,
                double(frames) / wall, static_cast<unsigned long long>(frames),
                static_cast<unsigned long long>(partialFrames),
                partialFrames ? 100.0 * double(partialPixels) / double(partialFrames) / (1024.0 * 768.0) : 0.0,
                bench::loadAverage(), otherScreen ? "; ANOTHER SCREEN WAS SHOWN" : "");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The idle stretch in seconds: the first argument, else 20.
    const double idleSeconds = argc > 1 && std::atof(argv[1]) > 0 ? std::atof(argv[1]) : defaultIdleSeconds;
    const std::string game = QUORVANE_BENCH_RUN_DIR "/quorvane";
    test::XvfbServer server;
    if (!bench::prepareGameRun(server, game, "Idle frame loop benchmark"))
        return 0;
    // The goals hold pinned to two cores on a quiet machine (the menu's
    // standing goal is 2 %); the options screen has none of its own.
    const SScreen screens[] = {
        {"main menu", menuScreen, newPlayer, {}, 5.0},
        {"options screen", "Options", newPlayer, {optionsClick}, 5.0},
        {"map", "MapScene", mapPlayer, {newGameClick}, 3.0},
        {"play screen, level 1 with its first hint waiting", "GamePlay", tutorialPlayer,
         {newGameToLevelClick, objectivesOkClick}, 10.0},
        {"play screen, level 1 running without the tutorial", "GamePlay", newPlayer,
         {newGameToLevelClick, objectivesOkClick}, 20.0},
        {"auction waiting for its first click", "MiniGameAuction", auctionPlayer, {newGameClick, mapToAuctionClick},
         12.0},
        {"auction running", "MiniGameAuction", auctionPlayer, {newGameClick, mapToAuctionClick, firstLotClick}, 12.0},
    };
    bool measured = true;
    for (const SScreen& screen : screens) {
        // The first argument after the seconds picks screens by a word of their title.
        if (argc > 2 && std::string(screen.title).find(argv[2]) == std::string::npos)
            continue;
        measured = measureIdle(game, server, screen, idleSeconds) && measured;
    }
    IDevice::Instance().closeDevice();
    return measured ? 0 : 1;
}
