// Runs the device's frame loop (its 10 ms steps, as the game sets them) for a
// fixed stretch of wall time on an idle screen: the demo's second scene, a
// flat background and a line of text that never change, drawn with OpenGL
// into the device's window on a private Xvfb. Prints the process's CPU time
// against the wall time, the frames drawn and the loop's passes per second:
// a loop that sleeps while nothing is due stays far below one core. A second
// run with nothing drawn shows what the loop itself costs.
#include "bench/support/BenchSupport.h"
#include "engine/core/BaseNode.h"
#include "engine/core/CEngineLog.h"
#include "engine/core/CEventSystem.h"
#include "engine/core/CSharedRef.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/IEventHandler.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/device/CDeviceClock.h"
#include "engine/platform/device/CIrrDeviceLinux.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/device/SCreationParameters.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/graphics/AtlasTextureCollection.h"

#include <benchmark/benchmark.h>
#include <irrlicht/irrlicht.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace corvado;

namespace {

constexpr double RUN_SECONDS = 5.0;
const char* const scenePath = "scenes/DemoSecondScene.qscn";


// The application's part of the frame: on each repaint message the scene
// begins, the screen's scene manager draws its tree, the scene ends.
class CRenderPass : public IEventHandler {
public:
    explicit CRenderPass(SceneManager* screen) : manager(screen) { setEventMask(EEC_FLOW); }
    bool handleMessage(CEvent* msg) override
    {
        if (msg->getType() != EET_REPAINT)
            return false;
        ++frames;
        video::IVideoDriver* driver = IDevice::Instance().videoDriver;
        if (!drawing || !driver)
            return false;
        driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
        manager->render(driver);
        driver->endScene();
        return false;
    }

    SceneManager* manager; // the screen, which outlives the pass
    bool drawing = true;
    u64 frames = 0;
};

struct SFigures {
    double wallSeconds = 0, processSeconds = 0, threadSeconds = 0;
    u64 frames = 0, passes = 0;
    bool active = false;
};

struct SScreen {
    CSharedRef<CContentManager> content;
    CSharedRef<CTimersManager> queueClock;
    CSharedRef<SceneManager> manager;
    CSharedRef<CRenderPass> pass;
    std::vector<CSharedRef<IContent>> held; // the atlas the scene's pictures come from
    std::string folder;
    std::string document;
    std::map<std::string, SFigures> figures;
};

SScreen screen;

// Made before the device singleton, so it stops after the device has gone at
// exit: the device keeps its X connection until then.
test::XvfbServer server;


// The device's own loop (what run does), for RUN_SECONDS of wall time.
SFigures runLoop(bool drawing)
{
    CIrrDeviceLinux& device = static_cast<CIrrDeviceLinux&>(IDevice::Instance());
    screen.pass->drawing = drawing;
    SFigures result;
    const u64 framesBefore = screen.pass->frames;
    const double wallStart = bench::clockSeconds(CLOCK_MONOTONIC);
    const double processStart = bench::clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double threadStart = bench::clockSeconds(CLOCK_THREAD_CPUTIME_ID);
    device.startFrameLoop();
    while (bench::clockSeconds(CLOCK_MONOTONIC) - wallStart < RUN_SECONDS) {
        if (!device.runOnePass())
            break;
        ++result.passes;
    }
    result.wallSeconds = bench::clockSeconds(CLOCK_MONOTONIC) - wallStart;
    result.processSeconds = bench::clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
    result.threadSeconds = bench::clockSeconds(CLOCK_THREAD_CPUTIME_ID) - threadStart;
    result.frames = screen.pass->frames - framesBefore;
    result.active = device.isWindowActive();
    return result;
}

void runIdle(benchmark::State& state, bool drawing, const char* name)
{
    SFigures figures;
    for (auto _ : state) {
        figures = runLoop(drawing);
        state.SetIterationTime(figures.wallSeconds);
    }
    state.counters["cpu_pct"] = 100.0 * figures.processSeconds / figures.wallSeconds;
    state.counters["main_pct"] = 100.0 * figures.threadSeconds / figures.wallSeconds;
    state.counters["fps"] = double(figures.frames) / figures.wallSeconds;
    state.counters["passes_per_s"] = double(figures.passes) / figures.wallSeconds;
    screen.figures[name] = figures;
}

void BM_IdleFrameLoopDrawing(benchmark::State& state)
{
    runIdle(state, true, "drawing");
}

void BM_IdleFrameLoopNothingDrawn(benchmark::State& state)
{
    runIdle(state, false, "bare");
}

BENCHMARK(BM_IdleFrameLoopDrawing)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleFrameLoopNothingDrawn)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The screen as the game sets it up: a content manager over the asset folder,
// a scene manager whose queue runs on a timers manager, the scene made current.
bool makeScreen()
{
    IDevice& device = IDevice::Instance();
    device.framePeriodMs = 10;
    device.frameStepMs = 10;
    if (!device.fileSystem->addFileArchive(core::stringc(screen.folder.c_str()), false, false)) {
        std::printf("Idle frame loop benchmark: %s could not be mounted\n", screen.folder.c_str());
        return false;
    }
    screen.content = CSharedRef<CContentManager>(device.createContentManager());
    screen.queueClock = CSharedRef<CTimersManager>(device.createTimersManager());
    screen.manager = CSharedRef<SceneManager>(device.createSceneManager());
    screen.manager->setTimersManager(screen.queueClock.get());
    screen.pass = CSharedRef<CRenderPass>(new CRenderPass(screen.manager.get()));
    device.addMessageReceiver(screen.pass.get(), 0);
    device.addMessageReceiver(screen.content.get(), 1);
    device.addMessageReceiver(screen.queueClock.get(), 2);
    device.addMessageReceiver(screen.manager.get(), 2);
    if (IContent* atlas = screen.content->getContentByPath(atlasTextureCollectionContentType,
                                                               core::stringc("atlases/MainMenu.xml"), false))
            screen.held.push_back(CSharedRef<IContent>(atlas));
    CSharedRef<BaseNode> root(screen.content->getSceneNode(core::stringc(screen.document.c_str()), false));
    SceneNode* scene = nodeCast<SceneNode>(root.get());
    if (!scene || !screen.manager->setScene(scene)) {
        std::printf("Idle frame loop benchmark: %s is no scene\n", screen.document.c_str());
        return false;
    }
    // Let the entering transition end, so that nothing changes any more.
    CIrrDeviceLinux& linuxDevice = static_cast<CIrrDeviceLinux&>(device);
    linuxDevice.startFrameLoop();
    const double start = bench::clockSeconds(CLOCK_MONOTONIC);
    while (bench::clockSeconds(CLOCK_MONOTONIC) - start < 1.0 && linuxDevice.runOnePass()) {
    }
    return !screen.manager->isInTransition(scene);
}

void releaseScreen()
{
    if (!screen.manager)
        return;
    IDevice& device = IDevice::Instance();
    screen.manager->setScene(nullptr);
    for (IEventHandler* receiver : std::vector<IEventHandler*>{screen.pass.get(), screen.content.get(),
                                                              screen.queueClock.get(), screen.manager.get()})
        device.removeMessageReceiver(receiver);
    screen.manager.reset();
    screen.queueClock.reset();
    screen.pass.reset();
    screen.held.clear();
    screen.content->clearCache();
    screen.content.reset();
}

void printFigures(const char* what, const SFigures& f)
{
    std::printf("idle frame loop%s: cpu/wall = %.1f %% (main thread %.1f %%), %.1f frames per second, %.0f passes per "
                "second, %.1f s wall, window %s\n",
                what, 100.0 * f.processSeconds / f.wallSeconds, 100.0 * f.threadSeconds / f.wallSeconds,
                double(f.frames) / f.wallSeconds, double(f.passes) / f.wallSeconds, f.wallSeconds,
                f.active ? "active" : "INACTIVE");
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    screen.folder = QUORVANE_BENCH_ASSETS_DIR;
    screen.document = scenePath;
    if (!bench::startOpenGLDevice(server, "Idle frame loop benchmark"))
        return 0;
    IDevice& device = IDevice::Instance();
    const bool ready = makeScreen();
    if (ready) {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        auto drawing = screen.figures.find("drawing");
        if (drawing != screen.figures.end())
            printFigures("", drawing->second);
        auto bare = screen.figures.find("bare");
        if (bare != screen.figures.end())
            printFigures(", nothing drawn", bare->second);
        std::printf("(%s, OpenGL on Xvfb, 1024x768, 10 ms steps, %u error lines logged)\n", screen.document.c_str(),
                    bench::errorLines);
    }
    releaseScreen();
    // The window goes while its server still runs; the device itself goes at exit.
    device.closeDevice();
    return ready ? 0 : 1;
}
