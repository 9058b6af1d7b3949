// One weather node holding its 2048 live particles, which wobble, spin and
// follow three-key timelines, on the device's OpenGL driver under a private
// Xvfb. Times the particle timer's 30 ms tick (the update and the emission
// cut at the full array) alone and with the rebuild of the quads a frame
// asks for after it, and prints the second as a share of the tick's period
// (goal: under 3 %); then draws the node in frames of
// the device's quad batch and prints its draw calls a frame (goal: 1) and
// the time the frame spends mapping the quads into screen space.
#include "bench/support/BenchSupport.h"
#include "bench/support/SummaryReporter.h"
#include "engine/core/CSharedRef.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/platform/graphics/CQuadBatch.h"
#include "engine/platform/graphics/TextureContent.h"
#include "game/nodes/GWeatherParticlesNode.h"

#include <benchmark/benchmark.h>

#include <irrlicht/irrlicht.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace corvado;
using quorvane::GWeatherParticlesNode;
using quorvane::SWeatherSettings;

namespace {

constexpr u32 tickMs = 30;

// Made before the device singleton, so it stops after the device has gone at
// exit: the device keeps its X connection until then.
test::XvfbServer server;

CSharedRef<AtlasTexture> picture;
CSharedRef<GWeatherParticlesNode> weather;
u32 drawCallsPerFrame = 0;

double microsecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// A 4 x 24 streak made a texture of the device's driver.
bool makePicture()
{
    video::IVideoDriver* driver = IDevice::Instance().getVideoDriver();
    if (!driver)
        return false;
    video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(4, 24));
    if (!image)
        return false;
    image->fill(video::SColor(160, 220, 230, 255));
    video::ITexture* texture = driver->addTexture("WeatherParticlesBench", image);
    image->drop();
    if (!texture)
        return false;
    CSharedRef<TextureContent> content(new TextureContent(CContentKey(), "WeatherParticlesBench", texture, {4, 24}));
    picture = CSharedRef<AtlasTexture>(
        new AtlasTexture(CContentKey(), content.get(), core::rectf(0.f, 0.f, 1.f, 1.f), {0, 0}, {0, 0}));
    return true;
}

// Rain that lives long enough to keep the array full, with every part of a
// particle's update at work.
void makeWeather()
{
    weather = CSharedRef<GWeatherParticlesNode>(new GWeatherParticlesNode(CContentKey(), nullptr, nullptr));
    SWeatherSettings settings;
    settings.lifetimeRange = core::vector2df(600000.f, 900000.f);
    settings.particlesPerSecond = 5000;
    settings.angularVelocityRange = core::vector2df(-90.f, 90.f);
    settings.wobbleRange = core::vector2df(4.f, 12.f);
    settings.wobblePeriodRange = core::vector2df(800.f, 1600.f);
    settings.scaleX = {{0.f, 0.8f}, {0.5f, 1.2f}, {1.f, 1.f}};
    settings.scaleY = {{0.f, 1.f}, {0.3f, 1.4f}, {1.f, 0.6f}};
    settings.alpha = {{0.f, 0.f}, {0.1f, 0.9f}, {1.f, 0.f}};
    weather->setSettings(settings);
    weather->setAtlasTexture(picture.get());
    while (weather->getParticleCount() < GWeatherParticlesNode::particleCapacity)
        weather->onTimer(tickMs);
}

// The tick, and with it (quads) the rebuild a frame asks for after it.
void runTicks(benchmark::State& state, bool quads)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        weather->onTimer(tickMs);
        if (quads)
            benchmark::DoNotOptimize(weather->getMesh().getVertices().const_pointer());
        state.SetIterationTime(microsecondsSince(start) / 1e6);
        if (weather->getParticleCount() != GWeatherParticlesNode::particleCapacity) {
            state.SkipWithError("the array is not full");
            break;
        }
    }
}

void BM_Tick(benchmark::State& state) { runTicks(state, false); }
void BM_TickWithQuads(benchmark::State& state) { runTicks(state, true); }

// One frame: the node alone through the device's quad batch; the time is
// the node's drawing call (mapping and handing over), the draw calls the
// batch's count for the frame.
void BM_Frame(benchmark::State& state)
{
    IDevice& device = IDevice::Instance();
    video::IVideoDriver* driver = device.getVideoDriver();
    CQuadBatch* batch = device.getQuadBatch();
    for (auto _ : state) {
        driver->beginScene(true, false, video::SColor(255, 0, 0, 0));
        batch->startFrame();
        batch->begin();
        batch->resetStatistics();
        const auto start = std::chrono::steady_clock::now();
        weather->renderWith(batch);
        state.SetIterationTime(microsecondsSince(start) / 1e6);
        batch->end();
        drawCallsPerFrame = batch->getStatistics().drawCalls;
        driver->endScene();
    }
}

BENCHMARK(BM_Tick)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_TickWithQuads)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_Frame)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!bench::startOpenGLDevice(server, "Weather particles benchmark"))
        return 0;
    if (!makePicture()) {
        std::printf("Weather particles benchmark failed: no texture\n");
        return 1;
    }
    makeWeather();
    bench::CSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double update = reporter.microseconds["BM_Tick"];
    const double tick = reporter.microseconds["BM_TickWithQuads"];
    const double frame = reporter.microseconds["BM_Frame"];
    const double share = tick / (tickMs * 1000.0) * 100.0;
    std::printf("weather particles: %u live, a %u ms tick with its quads %.1f us = %.2f %% of its period (goal under "
                "3 %%; the tick alone %.1f us), %u draw call(s) a frame (goal 1), the node's drawing call %.1f us "
                "(OpenGL on Xvfb, %u error lines logged); load average %.1f\n",
                weather->getParticleCount(), tickMs, tick, share, update, drawCallsPerFrame, frame, bench::errorLines,
                bench::loadAverage());
    weather = CSharedRef<GWeatherParticlesNode>();
    picture = CSharedRef<AtlasTexture>();
    // The window goes while its server still runs; the device itself goes at exit.
    IDevice::Instance().closeDevice();
    return bench::errorLines == 0 && tick > 0 && drawCallsPerFrame == 1 ? 0 : 1;
}
