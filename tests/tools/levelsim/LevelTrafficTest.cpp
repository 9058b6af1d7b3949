// The demo level's neutral cars and timed building work through the headless
// runner: cars spawned from the "NeutralCar" paths drive to their ends under
// "CargosNode" alike for one seed, and a construction, an upgrade and a
// repair run to their ends on the demo templates.
#include "engine/core/ControlNode.h"
#include "engine/core/SceneManager.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingType.h"
#include "game/model/GBuildingsConfiguration.h"
#include "game/model/GConstructionOperation.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GGameMessage.h"
#include "game/model/GWorkersOperation.h"
#include "game/nodes/GCarNode.h"
#include "game/nodes/GLevelPaths.h"
#include "tests/tools/levelsim/LevelRunFixture.h"
#include "tests/tools/levelsim/RunApart.h"
#include "tools/levelsim/GLevelRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quorvane {
namespace {

using namespace corvado;

// Both kinds of run last this long, the ones apart and the one in this process. Their traces are
// compared as whole strings, so a different length on either side would fail the test. At 10 ms a
// step it makes 6000 steps.
const u32 trafficRunMs = 60000;

// One line per car under the cargos node: its name and position.
std::string carSpots(const GGameLevelScene* level)
{
    std::string spots;
    // A level without a cargos node gives an empty string, the same as one with no car on the
    // road; the loop's condition guards the null.
    const BaseNode* cargos = level->getCargosNode();
    for (u32 i = 0; cargos && i < cargos->getChildCount(); ++i) {
        const BaseNode* car = cargos->getChild(i);
        if (!nodeCast<GCarNode>(car))
            continue;
        // Three decimals make two runs differ once a car is off by about a thousandth of a unit.
        // The lines follow the order of the children, so cars added in another order change the
        // text too.
        char line[128];
        std::snprintf(line, sizeof line, "%s %.3f %.3f\n", car->getName().getString().c_str(), car->getPosition().X,
                      car->getPosition().Y);
        spots += line;
    }
    return spots;
}

class LevelTraffic : public levelsimtest::LevelRunFixture {
protected:
    void SetUp() override
    {
        // A failed ASSERT in the base SetUp returns from that function alone. The wrapper makes
        // this one return as well, instead of going on without a scratch home.
        ASSERT_NO_FATAL_FAILURE(LevelRunFixture::SetUp());
        options.level = "level1";
        options.seed = 1;
    }

    // The cars of every step of a run in a child process.
    std::string carsOfARunApart() const
    {
        // The text returned by the lambda is all that comes back from the child. A failed load
        // returns words that no trace can equal, so it shows up in the test's comparison.
        return levelsimtest::runApart([this] {
            GLevelRunner runner;
            if (!runner.load(options))
                return std::string("not loaded");
            std::string trace;
            for (u32 ms = 0; ms < trafficRunMs; ms += GLevelRunner::stepMs) {
                runner.step();
                // The dash closes each step, even one without cars. Two empty steps give "-\n-\n",
                // so a car that appears one step later in another run changes the trace.
                trace += carSpots(runner.getLevel()) + "-\n";
            }
            return trace;
        });
    }
};

TEST_F(LevelTraffic, NeutralCarsDriveToTheirPathsEndsAlikeForOneSeed)
{
    // Before this process draws a number, so that every run starts alike.
    const std::string apart = carsOfARunApart();
    // Nothing has been drawn here since the first run apart, so this one starts from the same
    // generator state; the two must agree with each other as well as with the run below.
    const std::string again = carsOfARunApart();

    GLevelRunner runner;
    ASSERT_TRUE(runner.load(options));
    GGameLevelScene* level = runner.getLevel();
    BaseNode* cargos = level->getCargosNode();
    ASSERT_NE(nullptr, cargos);
    std::vector<core::vector2df> ends;
    for (const GLevelPath* path : level->getLevelPaths()->getCarPathsFor(CStringId("NeutralCar"))) {
        ASSERT_LE(2u, path->points.size());
        ends.push_back(core::vector2df(path->points.getLast().x, path->points.getLast().y));
    }
    ASSERT_EQ(2u, ends.size());

    std::map<std::string, u32> spawned;
    // Holding a reference keeps a car alive after the level drops it, so its last position can
    // still be read. It also keeps its address from being reused by a new car, which the lookup by
    // pointer would take for a known one.
    std::vector<CSharedRef<GCarNode>> driving;
    u32 arrived = 0;
    std::string trace;
    for (u32 ms = 0; ms < trafficRunMs; ms += GLevelRunner::stepMs) {
        runner.step();
        // Taken straight after the step, in the same form as in the child, or the strings could
        // not match.
        trace += carSpots(level) + "-\n";
        for (u32 i = 0; i < cargos->getChildCount(); ++i) {
            GCarNode* car = nodeCast<GCarNode>(cargos->getChild(i));
            if (!car || std::any_of(driving.begin(), driving.end(),
                                    [car](const CSharedRef<GCarNode>& held) { return held.get() == car; }))
                continue;
            ++spawned[car->getName().getString().c_str()];
            driving.push_back(CSharedRef<GCarNode>::share(car));
        }
        // A car without a parent has been taken off the cargos node. The iterator moves on by
        // itself for a car still driving; otherwise erase returns the next one.
        for (auto held = driving.begin(); held != driving.end();) {
            if ((*held)->getParent()) {
                ++held;
                continue;
            }
            // Left only where its path ends.
            const core::vector3df at = (*held)->getPosition();
            // The end of either path will do, since a car does not tell here which one it took. An
            // end at 100, 50 accepts 100.4, 49.6 but not 100.6, 50.
            EXPECT_TRUE(std::any_of(ends.begin(), ends.end(), [&at](const core::vector2df& end) {
                return std::abs(at.X - end.X) < 0.5f && std::abs(at.Y - end.Y) < 0.5f;
            })) << (*held)->getName().getString().c_str() << " left at " << at.X << ", " << at.Y;
            ++arrived;
            held = driving.erase(held);
        }
    }
    EXPECT_EQ(std::set<std::string>({"LevelCar", "LevelTruck"}),
              [&spawned] {
                  std::set<std::string> names;
                  for (const auto& entry : spawned)
                      names.insert(entry.first);
                  return names;
              }());
    // A crossing of 1144 units at 70 to 80 a second takes some 15 s.
    EXPECT_LT(2u, arrived);
    const std::vector<CStringId>& cues = runner.getCues();
    EXPECT_NE(cues.end(), std::find(cues.begin(), cues.end(), CStringId("GameCar")));
    EXPECT_EQ(trace, apart) << "the same seed, the same cars at every step";
    EXPECT_EQ(trace, again);
    EXPECT_EQ(std::vector<std::string>(), errors);
}

// A construction, an upgrade with the star and a repair, each set up as a
// command would and run on the level's clock until the level releases it.
TEST_F(LevelTraffic, TimedWorkRunsToItsEndOnTheDemoTemplates)
{
    GLevelRunner runner;
    ASSERT_TRUE(runner.load(options));
    GGameLevelScene* level = runner.getLevel();
    GBuildingNode* place = nullptr;
    for (u32 i = 0; i < level->getBuildingCount(); ++i)
        if (level->getBuilding(i)->getName() == CStringId("Place1"))
            place = level->getBuilding(i);
    ASSERT_NE(nullptr, place);
    TemplateCollectionNode* templates = runner.getSceneManager()->getTemplateCollection();
    ASSERT_NE(nullptr, templates);
    GLevelPath* road = level->getLevelPaths()->getRandomPath(CStringId("Place1"));
    ASSERT_NE(nullptr, road);

    // Steps until the level has let the operation go; the steps taken.
    const auto runOut = [&runner](const GBuildingOperation* operation) {
        for (u32 steps = 1; steps <= 6000; ++steps) {
            runner.step();
            if (operation->getReferenceCount() == 1)
                return steps;
        }
        return 0u;
    };
    // The building messages that reached the level from the index from on.
    const auto sentSince = [&runner](size_t from) {
        std::vector<s32> types;
        const std::vector<SRecordedMessage>& messages = runner.getMessages();
        for (size_t i = from; i < messages.size(); ++i)
            if (messages[i].atLevel && messages[i].type >= EGM_BUILDING_CONSTRUCTED &&
                messages[i].type <= EGM_OPERATION_DONE)
                types.push_back(messages[i].type);
        return types;
    };

    // The order matters: the second pass upgrades the place that the first one has built up.
    for (const char* built : {"Camping1", "Camping2"}) {
        SCOPED_TRACE(built);
        const GBuildingType* found = level->getBuildingsConfiguration()->findType(CStringId(built));
        ASSERT_NE(nullptr, found);
        // The operation gets a copy of its own, so the type in the level's configuration stays as
        // it is.
        const CSharedRef<GBuildingType> type(new GBuildingType(*found));
        const size_t before = runner.getMessages().size();
        // Saved before the type is set, while the place is still as it was.
        place->saveState();
        place->setBuildingType(type.get(), false);
        CSharedRef<GConstructionOperation> operation(new GConstructionOperation(
            level, place, type.get(), level->getCargosNode(), templates, road, 10.f, 1));
        level->addOperation(operation.get());
        place->setOperation(EBO_CONSTRUCTION, operation.get());
        ASSERT_NE(nullptr, operation->getHelicopter()) << "the demo's helicopter";
        ASSERT_NE(nullptr, operation->getBus()) << "the demo's bus";
        // The flight ends over the place, where the helicopter unloads.
        BaseNode* helicopter = operation->getHelicopter();
        const CSharedRef<BaseNode> heldHelicopter = CSharedRef<BaseNode>::share(helicopter);
        EXPECT_TRUE(helicopter->getPosition().equals(operation->getFlightStart(), 0.5f));
        // The limit counts the runner's steps since the load, both passes together. It keeps a
        // flight that never ends from hanging the test; the position check below then tells where
        // the helicopter stopped.
        while (operation->getHelicopterState() < 4 && runner.getStepCount() < 100000)
            runner.step();
        EXPECT_TRUE(helicopter->getPosition().equals(operation->getFlightTarget(), 0.5f))
            << helicopter->getPosition().X << ", " << helicopter->getPosition().Y;
        // Counts from the end of the flight on. The check against the build time is therefore
        // strict: 1500 steps are 15000 ms, and these alone must cover it, without the flight.
        const u32 steps = runOut(operation.get());
        EXPECT_NE(0u, steps) << "completed within 60 s";
        EXPECT_LE(type->buildTime, static_cast<f32>(steps * GLevelRunner::stepMs));
        EXPECT_EQ(CStringId(built), place->getTemplateName());
        EXPECT_EQ(std::vector<s32>({EGM_BUILDING_CONSTRUCTED, EGM_OPERATION_DONE}), sentSince(before));
        // The level's was the last other reference: what it cloned goes with it.
        operation.reset();
        // The test still holds the helicopter itself, so this shows that it was taken off the
        // cargos node, not that it was destroyed.
        EXPECT_EQ(nullptr, level->getCargosNode()->findChild(CStringId("Helicopter"), 1));
        EXPECT_EQ(nullptr, level->getCargosNode()->findChild(CStringId("Bus"), 1));
        EXPECT_EQ(nullptr, level->getCargosNode()->findChild(CStringId("LevelStarEffect"), 1));
        EXPECT_EQ(nullptr, place->findChild(CStringId("Construction"), 1));
    }

    // Taken before the place is broken: the list expected below has just two messages, so breaking
    // it must not add one of the counted types.
    const size_t before = runner.getMessages().size();
    place->setCondition(EBC_BROKEN);
    CSharedRef<GRepairOperation> repair(
        new GRepairOperation(level, place, level->getCargosNode(), templates, road, 5.f, 1));
    level->addOperation(repair.get());
    place->setOperation(EBO_WORK, repair.get());
    ASSERT_NE(nullptr, repair->getBus());
    // Looked for before any step has run: the bar hangs under the place as soon as the operation
    // is set, and must be gone once the repair is released.
    EXPECT_NE(nullptr, place->findChild(CStringId("ProgressBarOverBuilding"), 1)) << "the demo's bar";
    EXPECT_NE(0u, runOut(repair.get())) << "repaired within 60 s";
    EXPECT_EQ(std::vector<s32>({EGM_BUILDING_REPAIRED, EGM_OPERATION_DONE}), sentSince(before));
    repair.reset();
    EXPECT_EQ(nullptr, level->getCargosNode()->findChild(CStringId("Bus"), 1));
    EXPECT_EQ(nullptr, place->findChild(CStringId("ProgressBarOverBuilding"), 1));
    EXPECT_EQ(std::vector<std::string>(), errors);
}

} // namespace
} // namespace quorvane
