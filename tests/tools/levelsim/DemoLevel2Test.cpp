// The short demo level "levels/level2" headless: every place is bound and
// nothing breaks, gets dirty or completes by itself; three campings built by
// commands complete it within its scores time. (The levelsim program runs it
// for five seeds in LevelsimProgramTest.cpp.)
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingType.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GGameMessage.h"
#include "game/model/GLevelConfiguration.h"
#include "tests/tools/levelsim/LevelRunFixture.h"
#include "tools/levelsim/GLevelRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

using namespace corvado;

class ShortDemoLevel : public levelsimtest::LevelRunFixture {
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp returns only from that function. The macro makes
        // this one stop too, so the test body is skipped.
        ASSERT_NO_FATAL_FAILURE(LevelRunFixture::SetUp());
        // Set after the base SetUp, so that nothing it puts into options can replace the level.
        options.level = "level2";
    }

    // The steps of the messages of these kinds, at the level or above it.
    static std::vector<u32> stepsOf(const GLevelRunner& runner, std::initializer_list<s32> kinds, bool atLevel)
    {
        // Steps keep the order in which the messages were recorded, which lets callers take front
        // and back as first and last. No match gives an empty vector.
        std::vector<u32> found;
        for (const SRecordedMessage& message : runner.getMessages())
            for (s32 kind : kinds)
                if (message.type == kind && message.atLevel == atLevel)
                    found.push_back(message.step);
        return found;
    }
};

TEST_F(ShortDemoLevel, BindsEveryPlaceAndNothingBreaksOrGetsDirty)
{
    GLevelRunner runner;
    ASSERT_TRUE(runner.load(options));
    EXPECT_TRUE(runner.checkData());
    GGameLevelScene* level = runner.getLevel();
    ASSERT_NE(nullptr, level->getLevelConfiguration());
    EXPECT_EQ(core::stringw(L"2"), level->getLevelConfiguration()->name);
    EXPECT_EQ(150, level->getLevelConfiguration()->levelTime);
    ASSERT_EQ(3u, level->getBuildingCount());
    for (u32 i = 0; i < level->getBuildingCount(); ++i) {
        const GBuildingNode* place = level->getBuilding(i);
        EXPECT_EQ(level, place->getLevel());
        EXPECT_EQ(level->getLevelConfiguration(), place->getLevelConfiguration());
        ASSERT_NE(nullptr, place->getBuildingType());
        EXPECT_EQ(CStringId("BuildingPlace"), place->getBuildingType()->name);
        EXPECT_TRUE(place->isOwnedByThePlayer());
    }
    // The time is in milliseconds, so this runs 120 s, inside the level time of 150 checked above.
    runner.run(120000);
    // stepsOf returns one side per call, so both are asked to show that no such request was
    // recorded anywhere.
    for (bool atLevel : {true, false})
        EXPECT_EQ(std::vector<u32>(),
                  stepsOf(runner, {EGM_BROKEN_BUILDING_REQUEST, EGM_DIRTY_BUILDING_REQUEST}, atLevel));
    EXPECT_EQ(std::vector<u32>(), stepsOf(runner, {EGM_LEVEL_COMPLETED}, false)) << "nothing built, nothing won";
    EXPECT_EQ(std::vector<std::string>(), errors);
}

TEST_F(ShortDemoLevel, ThreeCampingsAndTheirIncomeCompleteItWithinItsScoresTime)
{
    // The script has to be in options before load, which is what receives them.
    options.scriptFile = std::string(QUORVANE_LEVELSIM_FIXTURES) + "/Level2Campings.script";
    GLevelRunner runner;
    ASSERT_TRUE(runner.load(options));
    runner.run(150000);
    const std::vector<u32> constructed = stepsOf(runner, {EGM_BUILDING_CONSTRUCTED}, false);
    const std::vector<u32> completed = stepsOf(runner, {EGM_LEVEL_COMPLETED}, false);
    // These two counts are fatal because back and front below are undefined on an empty vector.
    ASSERT_EQ(3u, constructed.size());
    ASSERT_EQ(1u, completed.size());
    // back is the third camping's step. Equal steps are allowed, as completion may be recorded in
    // the very step that finishes the building.
    EXPECT_LE(constructed.back(), completed.front()) << "the money comes after the third camping";
    // Turns the step number into milliseconds; completion at exactly 150 s would already fail.
    EXPECT_LT(completed.front() * GLevelRunner::stepMs, 150u * 1000u);
    u32 campings = 0;
    // Each comparison adds 1 or 0, so the sum counts the places that ended as "Camping1" and
    // confirms the construction messages against the level itself.
    for (u32 i = 0; i < runner.getLevel()->getBuildingCount(); ++i)
        campings += runner.getLevel()->getBuilding(i)->getBuildingType()->name == CStringId("Camping1");
    EXPECT_EQ(3u, campings);
    EXPECT_EQ(std::vector<std::string>(), errors);
}

} // namespace
} // namespace quorvane
