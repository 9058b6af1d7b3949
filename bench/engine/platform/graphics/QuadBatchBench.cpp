// Draws 10,000 sprites of one texture per frame with OpenGL on a private Xvfb,
// once through the quad batch and once with one Irrlicht draw2DImage call per
// sprite, and prints the frames per second of each, their ratio and the
// batch's draw calls per frame (against ceil(quads / 1023)) on one line.
#include "engine/core/CSharedRef.h"
#include "engine/platform/graphics/C2DMaterials.h"
#include "engine/platform/graphics/CQuadBatch.h"
#include "tests/support/XvfbServer.h"

#include <benchmark/benchmark.h>
#include <irrlicht/irrlicht.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace corvado;

namespace {

constexpr u32 SPRITES = 10000;
constexpr u32 SIDE = 16;
constexpr u32 WIDTH = 1024;
constexpr u32 HEIGHT = 768;

class QuietReceiver : public irr::IEventReceiver {
public:
    bool OnEvent(const irr::SEvent& event) override { return event.EventType == irr::EET_LOG_TEXT_EVENT; }
};

struct SScene {
    irr::IrrlichtDevice* device = nullptr;
    video::IVideoDriver* driver = nullptr;
    video::ITexture* texture = nullptr;
    CSharedRef<CQuadBatch> batch;
    video::SMaterial material;
    std::vector<core::vector2df> positions;
    u32 lastDrawCalls = 0;
};

SScene scene;

bool makeScene(QuietReceiver& quiet)
{
    irr::SIrrlichtCreationParameters parameters;
    parameters.DriverType = video::EDT_OPENGL;
    parameters.WindowSize = core::dimension2d<u32>(WIDTH, HEIGHT);
    parameters.Bits = 24;
    parameters.Vsync = false;
    parameters.EventReceiver = &quiet;
    scene.device = irr::createDeviceEx(parameters);
    if (!scene.device)
        return false;
    scene.device->run();
    scene.driver = scene.device->getVideoDriver();
    video::IImage* image = scene.driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(SIDE, SIDE));
    for (u32 y = 0; y < SIDE; ++y)
        for (u32 x = 0; x < SIDE; ++x)
            image->setPixel(x, y, video::SColor((x + y) % 4 ? 255 : 128, 40 + 13 * x, 200 - 9 * y, 90));
    scene.texture = scene.driver->addTexture("sprite", image);
    image->drop();
    if (!scene.texture)
        return false;
    scene.batch = CSharedRef<CQuadBatch>(new CQuadBatch(scene.driver));
    scene.material = C2DMaterials::make(E2DMT_ALPHA_BLENDED, scene.texture);
    // A fixed scatter over the window.
    u32 seed = 12345;
    for (u32 i = 0; i < SPRITES; ++i) {
        seed = seed * 1103515245u + 12345u;
        const f32 x = f32((seed >> 8) % (WIDTH - SIDE));
        seed = seed * 1103515245u + 12345u;
        const f32 y = f32((seed >> 8) % (HEIGHT - SIDE));
        scene.positions.push_back(core::vector2df(x, y));
    }
    return true;
}

void BM_QuadBatch(benchmark::State& state)
{
    CQuadBatch& batch = *scene.batch;
    const f32 side = f32(SIDE);
    for (auto _ : state) {
        scene.driver->beginScene(true, false, video::SColor(255, 0, 0, 0));
        batch.resetStatistics();
        batch.begin();
        for (const core::vector2df& p : scene.positions)
            batch.addQuad(&scene.material, p, {p.X + side, p.Y}, {p.X + side, p.Y + side}, {p.X, p.Y + side},
                          {0, 0}, {1, 0}, {1, 1}, {0, 1}, 0.f, video::SColor(255, 255, 255, 255));
        batch.end();
        scene.lastDrawCalls = batch.getStatistics().drawCalls;
        scene.driver->endScene();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws_per_frame"] = double(scene.lastDrawCalls);
}

void BM_Draw2DImage(benchmark::State& state)
{
    const core::recti source(0, 0, s32(SIDE), s32(SIDE));
    for (auto _ : state) {
        scene.driver->beginScene(true, false, video::SColor(255, 0, 0, 0));
        for (const core::vector2df& p : scene.positions)
            scene.driver->draw2DImage(scene.texture, core::position2di(s32(p.X), s32(p.Y)), source, nullptr,
                                      video::SColor(255, 255, 255, 255), true);
        scene.driver->endScene();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws_per_frame"] = double(SPRITES);
}

BENCHMARK(BM_QuadBatch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Draw2DImage)->Unit(benchmark::kMillisecond)->UseRealTime();

class CSummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto found = run.counters.find("fps");
            if (found != run.counters.end())
                fps[run.benchmark_name()] = found->second.value;
        }
    }
    std::map<std::string, double> fps;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!test::XvfbServer::isInstalled()) {
        std::printf("Quad batch benchmark skipped: Xvfb is not installed\n");
        return 0;
    }
    test::XvfbServer server;
    if (!server.start()) {
        std::printf("Quad batch benchmark skipped: %s\n", server.error().c_str());
        return 0;
    }
    QuietReceiver quiet;
    if (!makeScene(quiet)) {
        std::printf("Quad batch benchmark skipped: no OpenGL device on %s\n", server.displayName().c_str());
        return 0;
    }
    CSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double batched = reporter.fps["BM_QuadBatch/real_time"];
    const double single = reporter.fps["BM_Draw2DImage/real_time"];
    const u32 expectedDraws = (SPRITES + CQuadBatch::MAX_INDICES / 6 - 2) / (CQuadBatch::MAX_INDICES / 6 - 1);
    std::printf("Quad batch, %u sprites of one %ux%u texture per frame, OpenGL on Xvfb: batch %.1f fps, "
                "draw2DImage %.1f fps, batch/draw2DImage %.2f; batch draw calls per frame %u (ceil(%u/1023) = %u)\n",
                SPRITES, SIDE, SIDE, batched, single, single > 0 ? batched / single : 0.0, scene.lastDrawCalls,
                SPRITES, expectedDraws);

    scene.batch.reset();
    scene.device->drop();
    server.stop();
    return 0;
}
