// The game idling as a player leaves it: the game program of the build's run
// folder is started as a child process on a private Xvfb (with a player
// already made, the null sound backend, a fresh per-user folder), and once a
// screen has shown and settled nobody touches it for 20 s. Two screens: the
// main menu, whose town moves for as long as it is shown, and the options
// screen opened from it with a click, in front of the menu, which has slid
// out of sight and keeps running. Prints for each the CPU time of the whole
// game process (every thread, the software OpenGL driver's too), of its main
// thread alone and of the X server against the wall time, and the frames the
// game drew (it reports each frame shown on a pipe), how many of them were
// drawn in regions and how much of the window those held.
#include "bench/support/BenchSupport.h"
#include "bench/support/GameChild.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/os/CSingleInstanceGuard.h"
#include "engine/platform/os/OsPaths.h"
#include "game/app/GGameIdentity.h"
#include "tests/support/X11TestClient.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

using namespace corvado;

namespace {

constexpr double defaultIdleSeconds = 20.0;
// After its first frame a screen's entering transition and fades end.
constexpr double settleSeconds = 3.0;
constexpr double screenLimitSeconds = 60.0;
const char* const menuScreen = "MainMenu";
const char* const optionsScreen = "Options";
// The menu's options button.
constexpr s32 optionsButtonX = 512;
constexpr s32 optionsButtonY = 400;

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

// A click on the game's window at (x, y).
bool clickAt(s32 x, s32 y)
{
    test::X11TestClient client;
    const u64 window = gameWindow();
    return window && client.connect() && client.hasXTest() && client.movePointerTo(window, x, y) &&
           client.pressButton(1, true) && client.pressButton(1, false);
}

// Starts the game, brings it to screen (open, when given, leads there from
// the settled menu) and lets it settle, then counts the frames and CPU for
// idleSeconds. False when the screen never showed.
bool measureIdle(const std::string& game, const test::XvfbServer& server, const char* screen, const char* title,
                 double idleSeconds, const std::function<bool()>& open = {})
{
    bench::CGameChild child;
    const bool shown = child.start(game) && waitForSettled(child, menuScreen) &&
                       (!open || (open() && waitForSettled(child, screen)));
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
                "game process %.2f %% of one core (main thread %.2f %%, the driver's drawing threads %.2f %%, "
                "the other threads, sound among them, %.2f %%), X server %.2f %%, %.2f frames a second "
                "(%llu frames, %llu of them drawn in regions, %.1f %% of the window on average)%s\n",
                title, wall, 100.0 * gameUsed / wall, 100.0 * (threadNow.main - threadCpu.main) / wall,
                100.0 * (threadNow.drawing - threadCpu.drawing) / wall,
                100.0 * (threadNow.other - threadCpu.other) / wall, 100.0 * serverUsed / wall,
                double(frames) / wall, static_cast<unsigned long long>(frames),
                static_cast<unsigned long long>(partialFrames),
                partialFrames ? 100.0 * double(partialPixels) / double(partialFrames) / (1024.0 * 768.0) : 0.0,
                otherScreen ? "; ANOTHER SCREEN WAS SHOWN" : "");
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
    const bool measured =
        measureIdle(game, server, menuScreen, "main menu", idleSeconds) &&
        measureIdle(game, server, optionsScreen, "options screen", idleSeconds,
                    [] { return clickAt(optionsButtonX, optionsButtonY); });
    IDevice::Instance().closeDevice();
    return measured ? 0 : 1;
}
