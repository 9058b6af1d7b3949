// The game idling on its main menu, as a player leaves it: the game program of
// the build's run folder is started as a child process on a private Xvfb
// (with a player already made, the null sound backend, a fresh per-user
// folder), and once its main menu has shown and settled nobody touches it
// for 20 s. Prints the CPU time of the whole game process (every thread, the
// software OpenGL driver's too), of its main thread alone and of the X server
// against the wall time, and the frames the game drew (it reports each
// swapped frame on a pipe).
#include "bench/support/BenchSupport.h"
#include "bench/support/GameChild.h"
#include "engine/platform/device/IDevice.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace corvado;

namespace {

constexpr double defaultIdleSeconds = 20.0;
// After its first frame the menu's entering transition and fades end.
constexpr double settleSeconds = 3.0;
constexpr double menuLimitSeconds = 60.0;
const char* const menuScreen = "MainMenu";

} // namespace

int main(int argc, char** argv)
{
    // The idle stretch in seconds: the first argument, else 20.
    const double idleSeconds = argc > 1 && std::atof(argv[1]) > 0 ? std::atof(argv[1]) : defaultIdleSeconds;
    const std::string game = QUORVANE_BENCH_RUN_DIR "/quorvane";
    test::XvfbServer server;
    if (!bench::prepareGameRun(server, game, "Idle frame loop benchmark"))
        return 0;

    bench::CGameChild child;
    double menuAt = -1;
    const bool menu = child.start(game) && child.readUntil(
                                               [&](const std::string& screen, double at) {
                                                   if (screen == menuScreen && menuAt < 0)
                                                       menuAt = at;
                                                   return menuAt >= 0 && at - menuAt >= settleSeconds;
                                               },
                                               menuLimitSeconds);
    if (!menu) {
        std::printf("Idle frame loop benchmark failed: the game did not show its main menu\n");
        IDevice::Instance().closeDevice();
        return 1;
    }
    // The settled menu may draw nothing for a while: the wait starts now.
    const double gameCpu = bench::processCpuSeconds(child.pid());
    const double mainCpu = bench::mainThreadCpuSeconds(child.pid());
    const double serverCpu = bench::processCpuSeconds(server.processId());
    const double wallStart = bench::monotonicSeconds();
    u64 frames = 0;
    bool otherScreen = false;
    child.readUntil(
        [&](const std::string& screen, double) {
            ++frames;
            otherScreen = otherScreen || screen != menuScreen;
            return false;
        },
        wallStart - child.startSeconds + idleSeconds);
    const double wall = bench::monotonicSeconds() - wallStart;
    const double gameUsed = bench::processCpuSeconds(child.pid()) - gameCpu;
    const double mainUsed = bench::mainThreadCpuSeconds(child.pid()) - mainCpu;
    const double serverUsed = bench::processCpuSeconds(server.processId()) - serverCpu;
    child.stop();

    std::printf("Idle main menu, the game program on Xvfb (OpenGL, 1024x768), %.1f s after the menu settled: "
                "game process %.2f %% of one core (main thread %.2f %%, the driver's threads the rest), X server %.2f %%, "
                "%.2f frames a second (%llu frames)%s\n",
                wall, 100.0 * gameUsed / wall, 100.0 * mainUsed / wall, 100.0 * serverUsed / wall, double(frames) / wall,
                static_cast<unsigned long long>(frames), otherScreen ? "; ANOTHER SCREEN WAS SHOWN" : "");
    IDevice::Instance().closeDevice();
    return 0;
}
