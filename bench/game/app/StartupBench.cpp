// The game's start-up, in process, on a private Xvfb with the demo assets:
// 1. the wall time from making the application object to its first frame of
//    the logos screen (construct, init with the player's video options, then
//    the device's frame passes until a repaint has drawn the logos scene);
// 2. the CPU time of the intro's twelve loading steps, each called directly
//    on an intro scene in the screen's scene manager, so none of the screens'
//    own waits (the 60 ms step clock, the bar's fifty ticks) is counted.
// Both figures are printed on one line each, with the steps one by one.
#include "bench/support/BenchSupport.h"
#include "engine/core/BaseNode.h"
#include "engine/core/CEngineLog.h"
#include "engine/core/CEventSystem.h"
#include "engine/core/CSharedRef.h"
#include "engine/core/IEventHandler.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/device/CDeviceClock.h"
#include "engine/platform/device/CIrrDeviceLinux.h"
#include "engine/platform/device/IDevice.h"
#include "game/app/GGameApplication.h"
#include "game/app/GIntroScene.h"
#include "game/app/GLogosScene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace corvado;
using namespace quorvane;

namespace {

// Generous: a start that has not drawn the logos by then counts as failed.
constexpr double FIRST_FRAME_LIMIT_SECONDS = 30.0;


bool isFolder(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Made before the device singleton, so it stops after the device has gone at
// exit: the device keeps its X connection until then.
test::XvfbServer server;


// After the application (priority 0) has drawn a frame, notes whether the
// screen showed the logos scene.
class CFirstLogoWatch : public IEventHandler {
public:
    explicit CFirstLogoWatch(GGameApplication* game) : application(game) { setEventMask(EEC_FLOW); }
    bool handleMessage(CEvent* msg) override
    {
        if (msg->getType() != EET_REPAINT || seen)
            return false;
        SceneManager* screen = application->screenSceneManager.get();
        if (screen && nodeCast<GLogosScene>(screen->getCurrentScene()))
            seen = true;
        return false;
    }

    GGameApplication* application; // the device's receivers hold it longer than this watch
    bool seen = false;
};

struct SStartup {
    GGameApplication* application = nullptr; // one reference, dropped at the end of main
    double constructSeconds = 0, initSeconds = 0, firstFrameSeconds = 0;
    u32 passes = 0;
    bool reached = false;
    double stepCpuMs[GIntroScene::stepCount] = {};
    double stepWallMs[GIntroScene::stepCount] = {};
    double stepsCpuMs = 0, stepsThreadMs = 0, stepsWallMs = 0;
    bool stepsRan = false;
    bool introFromDocument = false;
};

SStartup startup;

const char* const stepNames[GIntroScene::stepCount] = {
    "node classes",  "sound pack",          "buildings atlas",    "environment atlases",
    "mini-game atlases", "main menu atlas", "game menu atlas",    "menu atlases",
    "screen collections", "level collections", "configurations", "comics configuration",
};

void BM_StartToFirstLogoFrame(benchmark::State& state)
{
    for (auto _ : state) {
        const double start = bench::clockSeconds(CLOCK_MONOTONIC);
        startup.application = new GGameApplication();
        const double constructed = bench::clockSeconds(CLOCK_MONOTONIC);
        if (!startup.application->init()) {
            state.SkipWithError("init failed");
            return;
        }
        const double initialised = bench::clockSeconds(CLOCK_MONOTONIC);
        CSharedRef<CFirstLogoWatch> watch(new CFirstLogoWatch(startup.application));
        IDevice& device = IDevice::Instance();
        device.addMessageReceiver(watch.get(), 1);
        // The frame loop that run() is, pass by pass, so that it can stop at the frame.
        CIrrDeviceLinux& loop = static_cast<CIrrDeviceLinux&>(device);
        loop.startFrameLoop();
        while (!watch->seen && bench::clockSeconds(CLOCK_MONOTONIC) - start < FIRST_FRAME_LIMIT_SECONDS &&
               loop.runOnePass())
            ++startup.passes;
        const double drawn = bench::clockSeconds(CLOCK_MONOTONIC);
        device.removeMessageReceiver(watch.get());
        startup.reached = watch->seen;
        if (!startup.reached) {
            state.SkipWithError("the logos scene was never drawn");
            return;
        }
        startup.constructSeconds = constructed - start;
        startup.initSeconds = initialised - constructed;
        startup.firstFrameSeconds = drawn - start;
        state.SetIterationTime(startup.firstFrameSeconds);
    }
    state.counters["construct_ms"] = startup.constructSeconds * 1e3;
    state.counters["init_ms"] = startup.initSeconds * 1e3;
    state.counters["passes"] = startup.passes;
}

// The intro as its document makes it, else a bare one; either way made current
// on the screen, where the real one runs its steps.
CSharedRef<GIntroScene> makeIntro()
{
    GGameApplication& game = *startup.application;
    CSharedRef<BaseNode> root(game.contentManager->getSceneNode(GIntroScene::documentPath, false));
    CSharedRef<GIntroScene> intro = CSharedRef<GIntroScene>::share(nodeCast<GIntroScene>(root.get()));
    startup.introFromDocument = bool(intro);
    if (!intro)
        intro = CSharedRef<GIntroScene>(
            new GIntroScene(CContentKey(game.contentManager.get(), "bench/intro"), nullptr, nullptr));
    if (!game.screenSceneManager->setScene(intro.get()))
        return CSharedRef<GIntroScene>();
    return intro;
}

void BM_IntroLoadingSteps(benchmark::State& state)
{
    if (!startup.reached) {
        state.SkipWithError("the start did not reach the logos");
        return;
    }
    for (auto _ : state) {
        CSharedRef<GIntroScene> intro = makeIntro();
        if (!intro) {
            state.SkipWithError("no intro scene could be shown");
            return;
        }
        const double cpuStart = bench::clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double threadStart = bench::clockSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double wallStart = bench::clockSeconds(CLOCK_MONOTONIC);
        for (u32 i = 0; i < GIntroScene::stepCount; ++i) {
            const double stepCpu = bench::clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
            const double stepWall = bench::clockSeconds(CLOCK_MONOTONIC);
            (intro.get()->*GIntroScene::loadingSteps[i].run)();
            startup.stepCpuMs[i] = (bench::clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - stepCpu) * 1e3;
            startup.stepWallMs[i] = (bench::clockSeconds(CLOCK_MONOTONIC) - stepWall) * 1e3;
        }
        startup.stepsCpuMs = (bench::clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart) * 1e3;
        startup.stepsThreadMs = (bench::clockSeconds(CLOCK_THREAD_CPUTIME_ID) - threadStart) * 1e3;
        startup.stepsWallMs = (bench::clockSeconds(CLOCK_MONOTONIC) - wallStart) * 1e3;
        startup.stepsRan = true;
        state.SetIterationTime(startup.stepsCpuMs / 1e3);
        startup.application->screenSceneManager->setScene(nullptr);
    }
    state.counters["cpu_ms"] = startup.stepsCpuMs;
    state.counters["main_thread_ms"] = startup.stepsThreadMs;
    state.counters["wall_ms"] = startup.stepsWallMs;
}

BENCHMARK(BM_StartToFirstLogoFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntroLoadingSteps)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A fresh per-user data folder and runtime folder, so no earlier profile or
// running instance changes the start.
bool makeUserFolders()
{
    char data[] = "/tmp/quorvane-startup-XXXXXX";
    if (!::mkdtemp(data))
        return false;
    const std::string runtime = std::string(data) + "/runtime";
    const std::string share = std::string(data) + "/share";
    if (::mkdir(runtime.c_str(), 0700) != 0 || ::mkdir(share.c_str(), 0700) != 0)
        return false;
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("XDG_DATA_HOME", share.c_str(), 1);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The game finds "assets" and "assets.qca" in its working folder: the
    // build's run folder when it has been made, else the source tree's assets.
    const std::string folder = isFolder(QUORVANE_BENCH_RUN_DIR "/assets") ? QUORVANE_BENCH_RUN_DIR
                                                                          : QUORVANE_BENCH_SOURCE_DIR;
    if (::chdir(folder.c_str()) != 0 || !makeUserFolders()) {
        std::printf("Start-up benchmark failed: no working folder %s or no user folders\n", folder.c_str());
        return 1;
    }
    if (!test::XvfbServer::isInstalled()) {
        std::printf("Start-up benchmark skipped: Xvfb is not installed\n");
        return 0;
    }
    if (!server.start()) {
        std::printf("Start-up benchmark skipped: %s\n", server.error().c_str());
        return 0;
    }
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    CEngineLog::Instance().setSink(bench::logOnce);
    // The device (NULL driver, no window) is made before the clock starts, as
    // the entry point's static start-up does.
    IDevice::Instance();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (startup.reached)
        std::printf("start-up: first logo frame %.0f ms after the application object was made (construct %.1f ms, "
                    "init %.0f ms, then %u frame passes), OpenGL on Xvfb\n",
                    startup.firstFrameSeconds * 1e3, startup.constructSeconds * 1e3, startup.initSeconds * 1e3,
                    startup.passes);
    if (startup.stepsRan) {
        for (u32 i = 0; i < GIntroScene::stepCount; ++i)
            std::printf("  intro step %2u %-20s cpu %7.2f ms, wall %7.2f ms\n", i, stepNames[i], startup.stepCpuMs[i],
                        startup.stepWallMs[i]);
        std::printf("intro loading steps: cpu %.1f ms (main thread %.1f ms), wall %.1f ms for the twelve steps, "
                    "without the screens' waits (%s intro)\n",
                    startup.stepsCpuMs, startup.stepsThreadMs, startup.stepsWallMs,
                    startup.introFromDocument ? "document" : "bare");
    }
    std::printf("(working folder %s, %u error lines logged)\n", folder.c_str(), bench::errorLines);

    // The window goes while its server still runs; the device, which holds
    // the application as a receiver, goes at exit.
    IDevice::Instance().closeDevice();
    if (startup.application)
        startup.application->drop();
    return startup.reached && startup.stepsRan ? 0 : 1;
}
