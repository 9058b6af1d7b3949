// Every node of the demo levels that draws tracks its drawing: the levels
// run for two minutes with their traffic, walkers and effects, and each
// frame's entries must all be tracked and tell their drawn rectangle, or a
// play-screen frame could never be skipped or drawn in regions.
#include "tests/support/DrawingTracking.h"
#include "tests/tools/levelsim/LevelRunFixture.h"

#include "engine/platform/device/IDevice.h"

#include <algorithm>
#include <set>

namespace quorvane {
namespace levelsimtest {
namespace {

using namespace corvado;

class LevelDrawingTracked : public LevelRunFixture {};

TEST_F(LevelDrawingTracked, EveryDemoLevelDrawsOnlyTrackedEntries)
{
    for (const char* name : {"level1", "level2", "level3", "level4"}) {
        SCOPED_TRACE(name);
        GLevelRunner runner;
        options.level = name;
        ASSERT_TRUE(runner.load(options));
        video::IVideoDriver* driver = IDevice::Instance().getVideoDriver();
        ASSERT_NE(nullptr, driver);
        std::set<std::string> untracked;
        u32 entries = 0;
        for (u32 i = 0; i < 12000; ++i) {
            runner.step();
            if (i % 50 == 0)
                entries = std::max(entries, test::collectUntrackedEntries(*runner.getSceneManager(), driver, untracked));
        }
        EXPECT_GT(entries, 10u) << "the level draws";
        EXPECT_EQ(std::set<std::string>(), untracked);
        EXPECT_EQ(std::vector<std::string>(), errors);
        errors.clear();
    }
}

} // namespace
} // namespace levelsimtest
} // namespace quorvane
