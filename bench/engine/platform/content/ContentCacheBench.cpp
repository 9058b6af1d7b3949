// Fetches the demo menu screen's scene document through a content manager
// with the engine's own processors, on the device's OpenGL driver under a
// private Xvfb (the document's pictures become real textures). A first load
// (a content manager that has never seen the document: the XML read, every
// node made, the fonts and sounds it names loaded) is set against a cached
// fetch (the cached tree handed out as a clone), and the two times and their
// ratio are printed on one line. The first load includes the atlas (its
// pictures decoded and made textures) and the particle collection that the
// screen needs, which the game loads before it opens the menu; its part is
// printed too. The files themselves come from the system's file cache.
#include "bench/support/BenchSupport.h"
#include "bench/support/SummaryReporter.h"
#include "engine/core/BaseNode.h"
#include "engine/core/CEngineLog.h"
#include "engine/core/CSharedRef.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/device/SCreationParameters.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/graphics/AtlasTextureCollection.h"
#include "engine/platform/particles/ParticleCollection.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace corvado;

namespace {

const char* const documentPath = "scenes/DemoMenuScene.qscn";

struct SBench {
    std::string folder;       // mounted as the asset folder
    std::string document;     // fetched from it
    u32 nodes = 0;            // nodes of one fetched tree
};

SBench cache;
double preloadMicroseconds = 0; // of the last first load

// Made before the device singleton, so it stops after the device has gone at
// exit: the device keeps its X connection until then.
test::XvfbServer server;


u32 countNodes(const BaseNode* node)
{
    u32 count = 1;
    for (u32 i = 0; i < node->getChildCount(); ++i)
        count += countNodes(node->getChild(i));
    return count;
}

double microsecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

BaseNode* fetch(CContentManager& content)
{
    return content.getSceneNode(core::stringc(cache.document.c_str()), false);
}

// What the game has loaded before it opens the menu screen (the intro's
// steps): the atlas whose frames the document names and the particle
// collection of its emitters. Held while the document is fetched.
std::vector<CSharedRef<IContent>> preload(CContentManager& content)
{
    std::vector<CSharedRef<IContent>> held;
    const struct {
        u32 type;
        const char* path;
    } collections[] = {
        {atlasTextureCollectionContentType, "atlases/MainMenu.xml"},
        {particleCollectionContentType, "scenes/ParticleCollection.xml"},
    };
    for (const auto& c : collections)
        if (IContent* loaded = content.getContentByPath(c.type, core::stringc(c.path), false))
            held.push_back(CSharedRef<IContent>(loaded));
    return held;
}

// Each round a new content manager, so nothing the screen needs is cached
// (its textures belong to the manager's content and go with it); making the
// manager and dropping what it loaded go outside the timed part.
void BM_FirstLoad(benchmark::State& state)
{
    IDevice& device = IDevice::Instance();
    for (auto _ : state) {
        CSharedRef<CContentManager> content(device.createContentManager());
        const auto start = std::chrono::steady_clock::now();
        const std::vector<CSharedRef<IContent>> held = preload(*content);
        preloadMicroseconds = microsecondsSince(start);
        CSharedRef<BaseNode> tree(fetch(*content));
        state.SetIterationTime(microsecondsSince(start) / 1e6);
        if (!tree) {
            state.SkipWithError("the document did not load");
            break;
        }
        cache.nodes = countNodes(tree.get());
    }
}

// One manager that has loaded the document once; each round hands out a clone.
void BM_CachedFetch(benchmark::State& state)
{
    CSharedRef<CContentManager> content(IDevice::Instance().createContentManager());
    const std::vector<CSharedRef<IContent>> held = preload(*content);
    CSharedRef<BaseNode> warm(fetch(*content));
    if (!warm) {
        state.SkipWithError("the document did not load");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CSharedRef<BaseNode> tree(fetch(*content));
        state.SetIterationTime(microsecondsSince(start) / 1e6);
        if (!tree) {
            state.SkipWithError("the cached document was not handed out");
            break;
        }
    }
    content->clearCache();
}

BENCHMARK(BM_FirstLoad)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_CachedFetch)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cache.folder = QUORVANE_BENCH_ASSETS_DIR;
    cache.document = documentPath;
    if (!bench::startOpenGLDevice(server, "Content cache benchmark"))
        return 0;
    IDevice& device = IDevice::Instance();
    if (!device.getFileSystem()->addFileArchive(core::stringc(cache.folder.c_str()), false, false)) {
        std::printf("Content cache benchmark failed: %s could not be mounted\n", cache.folder.c_str());
        return 1;
    }

    bench::CSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double first = reporter.microseconds["BM_FirstLoad"];
    const double cached = reporter.microseconds["BM_CachedFetch"];
    std::printf("content cache: first load %.0f us (of it the atlas and particle collection %.0f us in the last "
                "round), cached fetch %.1f us, ratio %.1f (%s, %u nodes, OpenGL on Xvfb, %u error lines logged)\n",
                first, preloadMicroseconds, cached, cached > 0 ? first / cached : 0.0, cache.document.c_str(),
                cache.nodes, bench::errorLines);

    // The window goes while its server still runs; the device itself goes at exit.
    device.closeDevice();
    return bench::errorLines == 0 && first > 0 && cached > 0 ? 0 : 1;
}
