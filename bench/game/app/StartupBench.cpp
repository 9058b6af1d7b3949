// The game's start-up as a player pays it, on a private Xvfb with the demo
// assets: the game program is started as a child process (with a player
// already made, the null sound backend, a fresh per-user folder) and reports,
// through a pipe, each screen's first frame once shown (copied to the window
// under the software rasteriser, else swapped); the clock runs from
// just before the exec. Measured to the first frame of the logos and to the
// first frame of the main menu (which includes the logos' own display time).
// The peer, in the same run and taking turns with the game: this program
// started again as a bare Irrlicht OpenGL window that clears and swaps once.
// Prints the median and range of each and the ratio of the medians.
#include "bench/support/BenchSupport.h"
#include "bench/support/GameChild.h"
#include "engine/platform/device/IDevice.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

using namespace corvado;

namespace {

constexpr u32 defaultRuns = 5;
// Generous: a start that has not shown the menu by then counts as failed.
constexpr double limitSeconds = 60.0;
const char* const bareWindowArgument = "--bare-window";
const char* const menuScreen = "MainMenu";

// The peer: a window, one cleared frame swapped, its time reported.
int runBareWindow(int fd)
{
    irr::SIrrlichtCreationParameters parameters;
    parameters.DriverType = video::EDT_OPENGL;
    parameters.WindowSize = core::dimension2d<u32>(1024, 768);
    parameters.Bits = 32;
    irr::IrrlichtDevice* device = irr::createDeviceEx(parameters);
    if (!device)
        return 1;
    device->run();
    video::IVideoDriver* driver = device->getVideoDriver();
    driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
    driver->endScene();
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const std::string line = "bare " + std::to_string(int64_t(now.tv_sec) * 1000000000 + now.tv_nsec) + "\n";
    const bool written = ::write(fd, line.data(), line.size()) == ssize_t(line.size());
    device->drop();
    return written ? 0 : 1;
}

struct SReport {
    double firstFrame = -1; // seconds from the exec to the first frame
    double menu = -1;       // to the first frame of the main menu
    std::string firstScreen;
};

// Starts program with args and reads its frames until stopAt is shown (the
// first frame when empty); then ends it.
SReport runChild(const std::string& program, const std::vector<std::string>& args, const char* stopAt)
{
    SReport report;
    bench::CGameChild child;
    if (!child.start(program, args))
        return report;
    child.readUntil(
        [&](const std::string& screen, double at) {
            if (report.firstFrame < 0) {
                report.firstFrame = at;
                report.firstScreen = screen;
            }
            if (*stopAt && screen != stopAt)
                return false;
            report.menu = at;
            return true;
        },
        limitSeconds);
    return report;
}

struct SSeries {
    std::vector<double> values;
    double median() const
    {
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
    double lowest() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
    double highest() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
    void print(const char* what) const
    {
        std::printf("  %-34s median %7.0f ms (%.0f to %.0f ms, %zu runs)\n", what, 1e3 * median(), 1e3 * lowest(),
                    1e3 * highest(), values.size());
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], bareWindowArgument) == 0) {
        const char* fd = std::getenv("QUORVANE_FRAME_REPORT_FD");
        return runBareWindow(fd ? std::atoi(fd) : -1);
    }
    // The runs of each side: the first argument, else 5.
    const u32 runs = argc > 1 ? u32(std::max(1, std::atoi(argv[1]))) : defaultRuns;
    const std::string game = QUORVANE_BENCH_RUN_DIR "/quorvane";
    test::XvfbServer server;
    if (!bench::prepareGameRun(server, game, "Start-up benchmark"))
        return 0;
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 1;
    self[length] = '\0';

    SSeries bare, logos, menu;
    std::string firstScreen;
    u32 failed = 0;
    for (u32 run = 0; run < runs; ++run) {
        const SReport peer = runChild(self, {bareWindowArgument}, "");
        if (peer.firstFrame >= 0)
            bare.values.push_back(peer.firstFrame);
        const SReport started = runChild(game, {}, menuScreen);
        if (started.firstFrame < 0 || started.menu < 0) {
            ++failed;
            continue;
        }
        firstScreen = started.firstScreen;
        logos.values.push_back(started.firstFrame);
        menu.values.push_back(started.menu);
    }
    std::printf("Start-up from exec, OpenGL on Xvfb, %u runs a side taking turns:\n", runs);
    bare.print("bare Irrlicht window, first swap");
    logos.print(("game, first frame (" + firstScreen + ")").c_str());
    menu.print("game, first main menu frame");
    std::printf("  first logo frame / bare window %.2f; %u game runs did not reach the menu\n",
                bare.median() > 0 ? logos.median() / bare.median() : 0.0, failed);
    IDevice::Instance().closeDevice();
    return failed == runs ? 1 : 0;
}
