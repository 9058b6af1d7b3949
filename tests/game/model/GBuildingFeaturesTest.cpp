// Active features of buildings on a level built in code, at 50 ms ticks:
// their clocks, boosts and messages, their icons and the restore on cancel.
#include "game/model/GBuildingNode.h"

#include "game/model/GGameMessages.h"
#include "game/model/GUpgradesConfiguration.h"
#include "tests/game/model/LevelFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvane {
namespace {

using namespace corvado;
using fixtures::EconomyLevel;

// Both times are in milliseconds. Without a featureType the list stays empty, so the feature runs
// its clock with no BoostIncome entry to pay for.
GBuildingFeature makeFeature(s32 duration, s32 recharge, const char* featureType = nullptr)
{
    GBuildingFeature feature;
    feature.durationTime = duration;
    feature.rechargeTime = recharge;
    if (featureType)
        feature.featureTypes.push_back(CStringId(featureType));
    return feature;
}

// A service of Type 1 with a serve area over the hotels beside it.
GBuildingType featureType(const char* name, std::initializer_list<GBuildingFeature> features, s32 kind = 1)
{
    GBuildingType type;
    type.name = CStringId(name);
    type.level = 1;
    type.type = kind;
    // The area is 600 wide, so a hotel placed 150 to the side lies inside it. The payment tests
    // depend on that.
    type.serveArea = core::vector2df(600.f, 200.f);
    // The two incomes differ so that a payment shows which one was used: 3 guests at 8 x 0.25 give
    // 6, at 5 x 0.25 they would give 3.75.
    type.serveIncome = 5.f;
    type.serveBoostedIncome = 8.f;
    for (const GBuildingFeature& feature : features)
        type.activeFeatures.push_back(feature);
    return type;
}

// The game messages offered to the level, with the time they came.
class FeatureMessages : public IEventHandler {
public:
    // Sorts the messages into one list for each kind. The type number must be checked before the
    // cast, because only the income message carries an amount.
    bool handleMessage(CEvent* msg) override
    {
        if (msg->getType() == EGM_BUILDING_INCOME)
            incomes.push_back({now, static_cast<GBuildingIncomeMessage*>(msg)->amount});
        else if (msg->getType() == EGM_FEATURE_ENDED)
            ended.push_back(now);
        else if (msg->getType() == EGM_BUILDING)
            ready.push_back(now);
        // False leaves the message unconsumed, so the level still handles it and listening does
        // not change the course of a test.
        return false;
    }
    struct SIncome {
        u32 at;
        f32 amount;
        // Comparing floats exactly is enough here: products such as 3 x 8 x 0.25 have no rounding
        // error.
        bool operator==(const SIncome& o) const { return at == o.at && amount == o.amount; }
    };
    // The test's own clock in milliseconds. run() moves it, so a message that comes outside run()
    // gets the time of the last tick.
    u32 now = 0;
    std::vector<SIncome> incomes;
    std::vector<u32> ended;
    std::vector<u32> ready;
};

// Fixture that drives one building by hand and notes the messages of the level. A test places its
// buildings, calls show(), then listen() if it wants messages, and moves time with run().
class BuildingFeatures : public EconomyLevel {
protected:
    ~BuildingFeatures() override
    {
        // The members die after this body, so the journal is still alive when the level lets go of
        // it. This also runs for tests that did not call listen().
        if (level)
            level->removePreHandler(messages.get());
    }
    void listen() { level->addPreHandler(messages.get()); }
    void run(GBuildingNode* building, u32 ticks)
    {
        for (u32 i = 0; i < ticks; ++i) {
            // The clock moves before the tick, so a message sent during the first tick is stamped
            // 50 and one from tick 200 is stamped 10000.
            messages->now += 50;
            tick(building);
        }
    }
    // A free upgrade that unlocks the second feature of type.
    CSharedRef<GLevelUpgradeEffects> effectsUnlocking(const char* type)
    {
        // FeatureIndex counts from 1 while activateFeature() counts from 0: the "2" here is the
        // feature at index 1.
        const std::string upgrades = std::string("<UpgradesConfiguration><Upgrade><Name Value=\"Free\"/>"
                                                 "<Price Value=\"0\"/><Level Value=\"0\"/>"
                                                 "<AllowsBuildingFeature Building=\"") +
                                     type + "\" FeatureIndex=\"2\"/></Upgrade></UpgradesConfiguration>";
        CSharedRef<GUpgradesConfiguration> catalogue(new GUpgradesConfiguration());
        // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that
        // returns void.
        EXPECT_TRUE(catalogue->load(fixtures::readerFor(upgrades).get()));
        CSharedRef<GLevelUpgradeEffects> effects(new GLevelUpgradeEffects());
        effects->collect(catalogue.get(), nullptr, 0, core::array<CStringId>());
        return effects;
    }

    CSharedRef<FeatureMessages> messages{new FeatureMessages()};
};

// Follows one boosted feature through its whole cycle: idle 0, active 1, recharging 2 and back to
// 0, with a breakdown in the middle of the recharge.
TEST_F(BuildingFeatures, ABoostPaysAtAQuarterThenEachThirdAndAtTheEndThenRecharges)
{
    const GBuildingType cafe = featureType("Cafe", {makeFeature(10000, 2000, "BoostIncome")});
    GBuildingType hotel;
    hotel.name = CStringId("Hotel1");
    hotel.level = 1;
    hotel.guestsCount = 3;
    GBuildingNode* building = place("Cafe", cafe);
    place("Hotel", hotel, 150.f, 0.f);
    show();
    listen();
    building->activateFeature(0);
    EXPECT_EQ(1, building->getFeatureState(0));
    // 200 ticks of 50 ms are exactly the duration of 10000. The first payment falls on the tick
    // after 2500. A third is 3333 ms and counts from the last payment: 2550 + 3333 = 5883 gives
    // the tick 5900, and 5900 + 3333 = 9233 gives 9250. The next would fall past the end, where
    // the last payment comes instead.
    run(building, 200);
    // 3 guests x 8 x 0.25.
    const std::vector<FeatureMessages::SIncome> paid = {{2550, 6.f}, {5900, 6.f}, {9250, 6.f}, {10000, 6.f}};
    EXPECT_EQ(paid, messages->incomes);
    EXPECT_EQ(std::vector<u32>{10000}, messages->ended) << "one 4107";
    EXPECT_EQ(2, building->getFeatureState(0));
    // The progress starts again from 0 with the recharge; it does not stay at the 1 of an ended
    // duration.
    EXPECT_FLOAT_EQ(0.f, building->getFeatureProgress(0));

    // 20 ticks are 1000 of the 2000 ms of recharge, hence 0.5.
    run(building, 20);
    EXPECT_FLOAT_EQ(0.5f, building->getFeatureProgress(0));
    building->setCondition(EBC_BROKEN);
    run(building, 100);
    EXPECT_FLOAT_EQ(0.5f, building->getFeatureProgress(0)) << "the clock stands while it does not work";
    building->setCondition(EBC_NONE);
    run(building, 20);
    // 1000 ms of the recharge before the breakdown, 5000 standing, 1000 after.
    EXPECT_EQ(std::vector<u32>{17000}, messages->ready) << "one 4105 after the recharge";
    EXPECT_EQ(0, building->getFeatureState(0));
    // Still the four payments and the one end from before: the recharge pays nothing and its end
    // is reported by the other message.
    EXPECT_EQ(4u, messages->incomes.size());
    EXPECT_EQ(1u, messages->ended.size());
}

// Both features last 100 ms and recharge for 100 ms, so two ticks carry a feature from one step to
// the next.
TEST_F(BuildingFeatures, TheBuildingAndTheIconPlayEachStepAndADemolitionStopsTheFeature)
{
    const GBuildingType cafe = featureType("Cafe", {makeFeature(100, 100), makeFeature(100, 100)});
    GBuildingNode* building = place("Cafe", cafe);
    BaseNode* look = fixtures::addChild(building, "Look", new BaseNode(CContentKey(), building));
    fixtures::addStates(look, {"Feature1", "Feature1Stop", "Feature2"});
    show();
    const BaseNode* fill = overlay(building, "Feature1Icon")->getChild(0);
    // A node that has not played anything yet has no current state; the empty id stands for that.
    const auto stateOf = [](const BaseNode* node) {
        return node->getCurrentState() ? node->getCurrentState()->getName() : CStringId();
    };
    EXPECT_EQ(CStringId(), stateOf(fill));
    building->setBuildingType(&cafe, false);
    EXPECT_EQ(CStringId("Ready"), stateOf(fill)) << "a new type shows its features ready";
    building->activateFeature(0);
    EXPECT_EQ(CStringId("Feature1"), stateOf(look));
    EXPECT_EQ(CStringId("Active"), stateOf(fill));
    // The second tick reaches 100 ms: the look plays the stop state and the icon's fill changes to
    // the recharge in the same tick.
    run(building, 2);
    EXPECT_EQ(CStringId("Feature1Stop"), stateOf(look));
    EXPECT_EQ(CStringId("Recharging"), stateOf(fill));
    run(building, 2);
    EXPECT_EQ(CStringId("Ready"), stateOf(fill));

    building->activateFeature(1);
    EXPECT_EQ(CStringId("Feature2"), stateOf(look));
    // The second feature is still active here, so the demolition meets two running features at
    // once. The look has no Feature2Stop, which leaves Feature1Stop as the state that can show the
    // stop.
    building->activateFeature(0);
    building->setOperation(EBO_DEMOLITION, nullptr);
    EXPECT_EQ(CStringId("Feature1Stop"), stateOf(look)) << "the active features stop";
    EXPECT_EQ(1, building->getFeatureState(0)) << "the records stay";
    EXPECT_EQ(1, building->getFeatureState(1));
}

// The end message is left out only when both conditions meet, Type 3 and the feature operation.
// The other two rows change one of them each and still expect the message.
TEST_F(BuildingFeatures, AFeatureRunAsAnOperationEndsWithoutTheBuildingsReport)
{
    const struct {
        const char* what;
        s32 kind;
        s32 operationState;
        size_t ended;
    } cases[] = {
        {"Type 3, idle", 3, EBO_NONE, 1},
        {"Type 3, feature operation", 3, EBO_FEATURE, 0},
        {"Type 1, feature operation", 1, EBO_FEATURE, 1},
    };
    for (const auto& c : cases)
        place(c.what, featureType("Station", {makeFeature(100, 100)}, c.kind));
    show();
    listen();
    for (u32 i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].what);
        // The index in the level follows the order of placing, so building i belongs to row i.
        GBuildingNode* building = level->getBuilding(i);
        // A building of Type 3 is unfinished after its type is set, and its feature clock would
        // stand. The condition is cleared before the activation.
        building->setCondition(EBC_NONE);
        building->setOperation(cases[i].operationState, nullptr);
        building->activateFeature(0);
        // One journal serves the three rows, so the count has to start from nothing for each.
        messages->ended.clear();
        run(building, 2);
        EXPECT_EQ(2, building->getFeatureState(0));
        EXPECT_EQ(cases[i].ended, messages->ended.size());
    }
}

TEST_F(BuildingFeatures, ActivationNeedsAnIdleRecordAndAnIndexPastThemIsRecharging)
{
    GBuildingNode* building = place("Cafe", featureType("Cafe", {makeFeature(1000, 1000)}));
    show();
    // The building has one feature, so index 1 has no record. It reads as recharging with full
    // progress, a state from which nothing can be started.
    EXPECT_EQ(2, building->getFeatureState(1));
    EXPECT_FLOAT_EQ(1.f, building->getFeatureProgress(1));
    EXPECT_FLOAT_EQ(1.f, building->getFeatureProgress(0)) << "idle";
    building->activateFeature(1);
    // Activating a missing index must not add a record for it.
    EXPECT_EQ(1u, building->getFeatureStates().size());

    building->activateFeature(0);
    run(building, 10);
    building->activateFeature(0);
    EXPECT_EQ(500, building->getFeatureStates()[0].timeLeftMs) << "active: no restart";
    // Ten of the twelve ticks use up the 500 ms that are left, the other two already belong to the
    // recharge. The value is read before the refused activation and must be the same after it.
    run(building, 12);
    ASSERT_EQ(2, building->getFeatureState(0));
    const s32 left = building->getFeatureStates()[0].timeLeftMs;
    building->activateFeature(0);
    EXPECT_EQ(2, building->getFeatureState(0)) << "recharging: no start";
    EXPECT_EQ(left, building->getFeatureStates()[0].timeLeftMs);

    // Without a level and a configuration the clock stands.
    CSharedRef<GBuildingNode> loose(new GBuildingNode(CContentKey(), nullptr, nullptr));
    loose->setBuildingType(building->getBuildingType(), false);
    loose->setOwned(true);
    // Makes sure that the building itself would work. The clock below then stands for want of a
    // level and a configuration, and not because of the owner or the condition.
    ASSERT_TRUE(loose->isOperational());
    loose->activateFeature(0);
    loose->updateFeatures(50);
    EXPECT_EQ(1000, loose->getFeatureStates()[0].timeLeftMs);
}

// With a duration of 0 a quarter of it is 0 as well, so the first tick passes the quarter and the
// end together and both payments fall due.
TEST_F(BuildingFeatures, ADurationOf0EndsOnTheNextTickAndPaysTwice)
{
    GBuildingType hotel;
    hotel.name = CStringId("Hotel1");
    hotel.level = 1;
    hotel.guestsCount = 2;
    GBuildingNode* building = place("Cafe", featureType("Cafe", {makeFeature(0, 1000, "BoostIncome")}));
    place("Hotel", hotel, 150.f, 0.f);
    show();
    listen();
    building->activateFeature(0);
    run(building, 1);
    EXPECT_EQ(2, building->getFeatureState(0));
    EXPECT_FLOAT_EQ(0.f, building->getFeatureProgress(0));
    EXPECT_EQ(2u, messages->incomes.size()) << "the quarter and the end in one tick";
    const BaseNode* fill = overlay(building, "Feature1Icon")->getChild(0);
    // At progress 0 the fill has its whole height of 26. The division by a duration of 0 must not
    // leak into the icon.
    EXPECT_EQ(core::vector3df(28.f, 26.f, 0.f), fill->getBounds()) << "progress 0";
}

TEST_F(BuildingFeatures, TheIconsShowWhatIsUnlockedOnAWorkingBuildingOfThePlayers)
{
    stage.addPictureTemplate("Cafe");
    const GBuildingType two = featureType("Cafe", {makeFeature(1000, 1000), makeFeature(1000, 1000)});
    // Same name and features as the first type, so the Type number is the one thing that can hide
    // the icons at the end.
    GBuildingType agency = two;
    agency.type = 5;
    GBuildingNode* building = place("Cafe", two);
    CSharedRef<GLevelUpgradeEffects> effects = effectsUnlocking("Cafe");
    show(nullptr, effects.get());
    const BaseNode* first = overlay(building, "Feature1Icon");
    const BaseNode* second = overlay(building, "Feature2Icon");
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    building->updateFeatureIcons();
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(core::vector3df(10.f, 0.f, 0.f), first->getPosition());
    EXPECT_EQ(core::vector3df(50.f, 0.f, 0.f), second->getPosition());

    // The upgrade now names another building, so nothing unlocks the second feature of Cafe. The
    // first needs no unlocking.
    level->setUpgradeEffects(effectsUnlocking("Other").get());
    building->updateFeatureIcons();
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(second->isVisible()) << "the second only when unlocked";
    // Midway between the two places used above: (10 + 50) / 2 = 30.
    EXPECT_EQ(core::vector3df(30.f, 0.f, 0.f), first->getPosition()) << "alone: midway";

    // The three calls up to the change of owner act on the icons by themselves, with no
    // updateFeatureIcons() between them.
    building->setWorkersText(2);
    EXPECT_FALSE(first->isVisible()) << "the workers text shows";
    building->setWorkersText(0);
    EXPECT_TRUE(first->isVisible());
    building->setOwned(false);
    EXPECT_FALSE(first->isVisible()) << "another owner's";
    building->setOwned(true);
    building->setBuildingType(&agency, false);
    building->updateFeatureIcons();
    EXPECT_FALSE(first->isVisible()) << "Type 5";
}

// The fill shrinks as the progress grows and the cap takes the rest: at 0.5 they are 13 and 13 of
// 26. At 1 the fill keeps a height of 3 and the cap gets 23.
TEST_F(BuildingFeatures, TheProgressShapesTheIconsFillAndCap)
{
    GBuildingNode* building = place("Cafe", featureType("Cafe", {makeFeature(1000, 1000)}));
    show();
    BaseNode* icon = overlay(building, "Feature1Icon");
    ASSERT_NE(nullptr, icon);
    const SpriteNode* fill = nodeCast<SpriteNode>(icon->getChild(0));
    const SpriteNode* cap = nodeCast<SpriteNode>(icon->getChild(1));
    const struct {
        f32 progress;
        f32 fillHeight;
        bool capShown;
    } cases[] = {{0.f, 26.f, false}, {0.5f, 13.f, true}, {1.f, 3.f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        building->showFeatureProgress(icon, c.progress);
        EXPECT_EQ(core::vector3df(28.f, c.fillHeight, 0.f), fill->getBounds());
        EXPECT_EQ(3, fill->getImageStretchY());
        EXPECT_EQ(c.capShown, cap->isVisible());
        // At progress 0 the cap has no height left and is hidden, so its shape is not checked.
        if (!c.capShown)
            continue;
        EXPECT_EQ(core::vector3df(0.f, c.fillHeight, 0.01f), cap->getPosition());
        EXPECT_EQ(core::vector3df(28.f, 26.f - c.fillHeight, 0.f), cap->getBounds());
        // The pivot moves down by the same amount as the position.
        EXPECT_EQ(core::vector2df(0.f, c.fillHeight), cap->getImagePivotPoint());
        EXPECT_EQ(3, cap->getImageStretchY());
    }
}

// A restore after saveState() turns an active feature into a recharging one, leaves a recharging
// one as it was and an idle one idle. The three features are one of each kind at the save.
TEST_F(BuildingFeatures, ACancelledOperationRechargesForTheUsedPart)
{
    const GBuildingType cafe = featureType("Cafe", {makeFeature(1000, 4000), makeFeature(0, 4000),
                                                    makeFeature(1000, 4000)});
    const GBuildingType upgrade = featureType("Cafe2", {});
    GBuildingNode* building = place("Cafe", cafe);
    show();
    building->activateFeature(0);
    building->activateFeature(1);
    // After 500 ms the first feature is halfway, while the second ended on the first tick and has
    // been recharging since.
    run(building, 10);
    ASSERT_EQ(500, building->getFeatureStates()[0].timeLeftMs);
    ASSERT_EQ(2, building->getFeatureState(1)) << "the feature of no duration ended";
    building->saveState();
    building->setBuildingType(&upgrade, false);
    // The records belong to the type: the upgrade has no features, so the saved state is the one
    // source for the restore.
    EXPECT_EQ(0u, building->getFeatureStates().size());
    building->setBuildingType(&cafe, true);
    ASSERT_EQ(3u, building->getFeatureStates().size());
    EXPECT_EQ(2, building->getFeatureState(0));
    // 500 of 1000 ms is one half, and half of the 4000 ms recharge is 2000.
    EXPECT_EQ(2000, building->getFeatureStates()[0].timeLeftMs) << "half the duration left: half the recharge";
    EXPECT_FALSE(building->getFeatureStates()[0].boosting);
    EXPECT_EQ(2, building->getFeatureState(1)) << "a recharging one keeps its record";
    EXPECT_EQ(0, building->getFeatureState(2)) << "an idle one stays idle";

    // Active with a duration of 0 at the save.
    CSharedRef<GBuildingNode> other(new GBuildingNode(CContentKey(), nullptr, nullptr));
    other->setBuildingType(&cafe, false);
    // No tick follows, so the feature is still active at the save. Its share of the duration would
    // be 0 / 0, which is why the full recharge of 4000 is taken.
    other->activateFeature(1);
    other->saveState();
    other->setBuildingType(&upgrade, false);
    other->setBuildingType(&cafe, true);
    EXPECT_EQ(2, other->getFeatureState(1));
    EXPECT_EQ(4000, other->getFeatureStates()[1].timeLeftMs) << "no duration: the full recharge";
}

// A running feature decides the cue ahead of the operation. Both features of TruckStation give the
// factory cue, while Cafe falls back to the selected cue of its type although it is in work.
TEST_F(BuildingFeatures, WhileAFeatureRunsTheSoundFollowsTheTypeName)
{
    GBuildingType station = featureType("TruckStation", {makeFeature(1000, 1000), makeFeature(1000, 1000)});
    GBuildingType cafe = featureType("Cafe", {makeFeature(1000, 1000), makeFeature(1000, 1000)});
    cafe.selectedSoundCue = CStringId("CafeSelected");
    const struct {
        const GBuildingType* type;
        u32 feature;
        const char* cue;
    } cases[] = {{&station, 0, "FeatureFactory"}, {&station, 1, "FeatureFactory"}, {&cafe, 1, "CafeSelected"}};
    for (const auto& c : cases) {
        CSharedRef<GBuildingNode> building(new GBuildingNode(CContentKey(), nullptr, nullptr));
        building->setBuildingType(c.type, false);
        building->setOperation(EBO_WORK, nullptr);
        building->activateFeature(c.feature);
        EXPECT_EQ(CStringId(c.cue), building->getSoundCue()) << c.cue << " " << c.feature;
    }
}

} // namespace
} // namespace quorvane
