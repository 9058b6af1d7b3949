// Serving and feature operations started by the level's commands, stepped by
// the level's clock: their bars, their ends and what the level makes of them.
#include "game/model/GServeOperation.h"

#include "engine/widgets/ProgressBarNode.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GGameMessages.h"
#include "tests/game/model/LevelFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorvane {
namespace {

using namespace corvado;
using namespace fixtures;

// Both kind and service are plain numbers. The tests below pair a provider's service 4 with a
// waiting building's condition 4.
GBuildingType serviceType(const char* name, s32 kind, s32 service)
{
    GBuildingType type;
    type.name = CStringId(name);
    type.level = 1;
    type.type = kind;
    type.providedService = service;
    return type;
}

// Holds what an operation needs before it can start: the node named "CargosNode" and a template
// for the bar over a building. Both are set up in the constructor, so a test only places its
// buildings, calls start() and then steps the level.
class ShortOperations : public EconomyLevel {
protected:
    ShortOperations()
    {
        addChild(built.level.get(), "CargosNode", new BaseNode(built.key, built.level.get()));
        CSharedRef<ProgressBarNode> bar(new ProgressBarNode(CContentKey(), nullptr, nullptr));
        bar->setName(CStringId("ProgressBarOverBuilding"));
        EXPECT_TRUE(stage.templates->addTemplate(bar.get()));
    }
    // Messages still queued are delivered here, while the effects and the base's level exist;
    // members and bases are destroyed only after this body.
    ~ShortOperations() override { stage.deliver(); }

    // Shown on a level that is never won, so that its clock runs.
    void start(const std::string& objectives = "")
    {
        // The member keeps a reference, so the effects outlive start(), which hands show() only a
        // raw pointer.
        effects = CSharedRef<GLevelUpgradeEffects>(new GLevelUpgradeEffects());
        CSharedRef<GLevelConfiguration> config = makeConfiguration(objectives);
        // A test that brings its own objectives must include one that stays unmet, since none is
        // added then.
        if (config->objectives.getCount() == 0)
            addUnmetObjective(*config);
        show(config.get(), effects.get());
        stage.deliver();
        // Messages caused by showing the level are dropped, so that later counts hold only what
        // the operations send.
        stage.received->ids.clear();
    }
    // Returns -1 for a null or for a node that is no progress bar; it can't be mistaken for the 0
    // or 0.5 the tests expect.
    static f32 barValue(const BaseNode* bar)
    {
        const ProgressBarNode* progress = nodeCast<ProgressBarNode>(bar);
        return progress ? progress->getValue() : -1.f;
    }
    // Steps until a message of id reaches the stage; the step it came at, or 0.
    u32 stepsUntil(s32 id, u32 limit)
    {
        // Counting starts at 1 so that 0 can mean the limit ran out. A message of this id already
        // in the log ends the loop at step 1, so callers need a log without it.
        for (u32 i = 1; i <= limit; ++i) {
            stage.step(level);
            stage.deliver();
            if (stage.received->count(id) > 0)
                return i;
        }
        return 0;
    }

    CSharedRef<GLevelUpgradeEffects> effects;
};

TEST_F(ShortOperations, ServingShowsItsBarAndEndsAtTheStepPastTwoSeconds)
{
    const GBuildingType garage = serviceType("Garage", 1, 4);
    const GBuildingType hotel = serviceType("Hotel1", 0, 0);
    GBuildingNode* provider = place("P1", garage);
    GBuildingNode* waiting = place("P2", hotel, 200.f);
    start();
    // Set before the request so that a serving scaled by this factor would miss the half-full bar
    // expected below.
    configuration->modifierValues.buildTimeM = 4.f;
    waiting->setCondition(4);
    ASSERT_TRUE(level->serveRequest(waiting));
    ASSERT_EQ(EBO_SERVING, provider->getOperationState());
    // The cast relies on the EBO_SERVING check above it. The request names only the waiting
    // building, yet the operation is recorded on the provider.
    auto* serving = static_cast<GServeOperation*>(provider->getOperation());
    // Held: the operation lets it go at its end.
    const CSharedRef<BaseNode> bar = CSharedRef<BaseNode>::share(serving->getProgressBar());
    ASSERT_NE(nullptr, bar.get());
    EXPECT_EQ(provider, bar->getParent());
    EXPECT_EQ(0.f, barValue(bar.get()));

    provider->finishOperation();
    EXPECT_EQ(serving, provider->getOperation()) << "a cancel changes nothing";
    // Fifty steps fill half of a two-second serving, so a step is 20 ms and the hundredth fills
    // the bar.
    for (int i = 0; i < 50; ++i)
        stage.step(level);
    EXPECT_FLOAT_EQ(0.5f, barValue(bar.get())) << "BuildTimeM does not scale the serving";
    // The 51 steps here follow the 50 above. The end comes one step after the two seconds are
    // full, not on the step that fills them.
    EXPECT_EQ(51u, stepsUntil(EGM_BUILDING, 60)) << "step 101 in all";
    EXPECT_EQ(nullptr, bar->getParent());
    EXPECT_EQ(EBO_NONE, provider->getOperationState()) << "the level cleared it on 4105";
    EXPECT_EQ(EBC_NONE, waiting->getCondition());
}

// A feature that has recharged (4105 with no operation) leaves what the
// building records: a running serving, or another feature's operation. The
// serving's own end (4105 naming it) still clears it.
TEST_F(ShortOperations, AReadyFeatureLeavesTheRunningOperationRecorded)
{
    // Three ticks must pass the 100 ms of running but not the further 200 ms of recharging, and
    // five more must pass the rest. The half-full bar after ten ticks in the next test puts a tick
    // at about 50 ms: 150 ms, then 400 ms.
    GBuildingFeature quick;
    quick.durationTime = 100;
    quick.rechargeTime = 200;
    // Long enough that its operation is still running when the last line of the test looks at it.
    GBuildingFeature slow;
    slow.durationTime = 100000;
    slow.rechargeTime = 100000;
    GBuildingType garage = serviceType("Garage", 1, 4);
    garage.activeFeatures.push_back(quick);
    GBuildingType shop = serviceType("Shop", 3, 0);
    // The order gives the indices used below: 0 is the slow feature that the case starts as an
    // operation, 1 the quick one that recharges beside it.
    shop.activeFeatures.push_back(slow);
    shop.activeFeatures.push_back(quick);
    GBuildingNode* serving = place("P1", garage);
    GBuildingNode* featured = place("P2", shop, 200.f);
    GBuildingNode* waiting = place("P3", serviceType("Hotel1", 0, 0), 400.f);
    featured->setCondition(EBC_NONE);
    start();
    const struct {
        const char* what;
        GBuildingNode* building;
        u32 quickIndex;
        s32 state;
        // Run only once the quick feature is recharging, so that the operation is already recorded
        // when the feature becomes ready.
        std::function<bool()> begin;
    } cases[] = {
        {"a serving", serving, 0, EBO_SERVING,
         [&] {
             waiting->setCondition(4);
             return level->serveRequest(waiting);
         }},
        {"another feature", featured, 1, EBO_FEATURE, [&] { return level->startFeature(featured, 0); }},
    };
    // The cases share one level and their order counts: the serving begun in the first is still
    // running during the second and is run out after the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.building->activateFeature(c.quickIndex);
        tick(c.building, 3);
        ASSERT_EQ(2, c.building->getFeatureState(c.quickIndex)) << "recharging";
        ASSERT_TRUE(c.begin());
        ASSERT_EQ(c.state, c.building->getOperationState());
        GBuildingOperation* running = c.building->getOperation();
        stage.deliver();
        // Cleared after the operation has begun, so the single EGM_BUILDING counted below is the
        // one sent when the feature becomes ready.
        stage.received->ids.clear();
        tick(c.building, 5);
        stage.deliver();
        ASSERT_EQ(0, c.building->getFeatureState(c.quickIndex)) << "ready";
        EXPECT_EQ(1, stage.received->count(EGM_BUILDING));
        EXPECT_EQ(c.state, c.building->getOperationState());
        EXPECT_EQ(running, c.building->getOperation());
    }
    stage.received->ids.clear();
    // The full 101 steps are still ahead, because tick() moved only the buildings and not the
    // level's clock that drives the serving.
    EXPECT_EQ(101u, stepsUntil(EGM_BUILDING, 120)) << "the serving's own end";
    EXPECT_EQ(EBO_NONE, serving->getOperationState());
    EXPECT_EQ(EBO_FEATURE, featured->getOperationState());
}

TEST_F(ShortOperations, AFeatureEndsItsOperationOnceWithOneMessageCountedOnce)
{
    GBuildingType shop = serviceType("Shop", 3, 0);
    GBuildingFeature feature;
    feature.durationTime = 1000;
    feature.rechargeTime = 1000;
    shop.activeFeatures.push_back(feature);
    GBuildingNode* building = place("P1", shop);
    // Built and restored.
    building->setCondition(EBC_NONE);
    // The money goal can't be reached, which keeps the level running. The second objective, index
    // 1, counts actions of number 5, and its panel line should go from 1/5 to 2/5 over the two
    // cases.
    start("<Objectives><Objective Type=\"Money\" Value=\"1e30\"/>"
          "<Objective Type=\"TypedHistoryActionsCount\" Action=\"5\" Value=\"5\"/></Objectives>");
    const struct {
        const char* what;
        bool early;
    } cases[] = {{"to its end", false}, {"stopped early", true}};
    u32 ended = 0;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // The second case finds the feature still recharging from the first and has to wait until
        // it is ready.
        while (building->getFeatureState(0) != 0)
            tick(building);
        ASSERT_TRUE(level->startFeature(building, 0));
        ASSERT_EQ(EBO_FEATURE, building->getOperationState());
        GBuildingOperation* running = building->getOperation();
        const CSharedRef<BaseNode> bar =
            CSharedRef<BaseNode>::share(static_cast<GFeatureOperation*>(running)->getProgressBar());
        ASSERT_NE(nullptr, bar.get());
        building->finishOperation();
        EXPECT_EQ(running, building->getOperation()) << "a cancel changes nothing";
        tick(building, 10);
        stage.step(level);
        // The tolerance covers the extra time of the level step, which advances the building
        // beyond its ten ticks.
        EXPECT_NEAR(0.5f, barValue(bar.get()), 0.06f) << "the level clock ticks the building too";
        if (testCase.early)
            building->setBuildingType(&shop, true);
        else
            tick(building, 10);
        // The feature has already stopped on the building; the operation is cleared only when the
        // level steps next.
        ASSERT_NE(1, building->getFeatureState(0));
        stage.step(level);
        EXPECT_EQ(EBO_NONE, building->getOperationState());
        EXPECT_EQ(nullptr, bar->getParent());
        // Runs on well past the end, through the recharge too, so that a second message or a
        // second history entry would show in the counts.
        tick(building, 40);
        for (int i = 0; i < 5; ++i)
            stage.step(level);
        ++ended;
        stage.deliver();
        // The log is not cleared between the cases, so the expected count is the running total: 1,
        // then 2.
        EXPECT_EQ(static_cast<int>(ended), stage.received->count(EGM_FEATURE_ENDED));
        EXPECT_EQ(ended, level->getDealHistory().size());
        EXPECT_EQ(L"" + std::to_wstring(ended) + L"/5",
                  std::wstring(configuration->objectives.getObjective(1)->fillPanelLine(*level).c_str()));
    }
}

} // namespace
} // namespace quorvane
