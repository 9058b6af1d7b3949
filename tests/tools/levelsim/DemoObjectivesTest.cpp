// The demo level's objectives through the headless runner: all four are
// read, their lines follow the running level, and while nothing commands the
// level its buildings send nothing of their own.
#include "engine/core/TextUtils.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GGameMessage.h"
#include "game/model/GLevelConfiguration.h"
#include "game/model/GObjectiveList.h"
#include "tests/support/ScratchHome.h"
#include "tools/levelsim/GLevelRunner.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

using namespace corvado;

TEST(DemoObjectives, FourAreReadAndTheirLinesFollowTheLevel)
{
    test::CScratchHome scratch;
    ASSERT_TRUE(scratch.make());
    SLevelRunOptions demo;
    demo.assetsFolder = QUORVANE_SOURCE_ASSETS;
    demo.level = "level1";
    demo.seed = 1;
    GLevelRunner runner;
    ASSERT_TRUE(runner.load(demo));
    runner.run(21000);
    GGameLevelScene* level = runner.getLevel();
    const GObjectiveList& objectives = level->getLevelConfiguration()->objectives;
    ASSERT_EQ(4u, objectives.getCount());

    const struct {
        const char* line;
        const char* info;
        bool complete;
    } expected[] = {
        // Four days of the camping's income on the money of the start.
        {"$8,400/$25,000", "%Obj_Level1_Goal1%", false},
        {"$600/$2,300", "Reach a daily income of $2,300", false},
        {"8/32", "Have 32 guests", false},
        // The player's camping on Place4.
        {"1/4", "%Obj_Level1_Goal4%", false},
    };
    for (u32 i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        GObjective* objective = objectives.getObjective(i);
        EXPECT_EQ(expected[i].line, std::string(toUtf8(objective->fillPanelLine(*level)).c_str()));
        EXPECT_EQ(expected[i].info, std::string(toUtf8(objective->getInfoText(true)).c_str()));
        EXPECT_EQ(expected[i].complete, objective->isComplete(*level));
    }

    for (const SRecordedMessage& message : runner.getMessages()) {
        EXPECT_NE(EGM_BUILDING_INCOME, message.type) << message.step;
        EXPECT_NE(EGM_FEATURE_ENDED, message.type) << message.step;
        EXPECT_NE(EGM_BUILDING, message.type) << message.step;
    }
    // Nothing of the town goes up for sale; nobody asks for the player's.
    for (const CStringId& cue : runner.getCues()) {
        EXPECT_NE(CStringId("ForSale"), cue);
        EXPECT_NE(CStringId("BuyRequest"), cue);
    }
}

} // namespace
} // namespace quorvane
