#include "game/model/GGameLevelScene.h"

#include "engine/core/CNodeFactory.h"
#include "engine/core/CRandom.h"
#include "game/model/GGameMessages.h"
#include "tests/game/model/LevelFixture.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace corvado;
using fixtures::CueLog;
using fixtures::LevelBuilder;
using fixtures::LevelStage;
using fixtures::LogCapture;
using fixtures::makeConfiguration;
using fixtures::makeType;
using fixtures::RecordingResolver;

// A level shown by a stage's manager, its clock stepped by hand.
class LevelClock : public ::testing::Test {
protected:
    // A fixture that wants to see which content the level asks for passes its own resolver here;
    // the other tests run with a null one.
    explicit LevelClock(IContentResolver* content = nullptr) : built(content) {}

    // Binds the built level, sets it up with the given or a default configuration and returns a
    // bare pointer. The level itself is held by built and the stage, so the pointer is good only
    // until a test lets go of those.
    GGameLevelScene* show(GLevelConfiguration* config = nullptr)
    {
        // The default configuration is a temporary that lives to the end of this statement, so the
        // member has to take its share here; a bare pointer carried to the next line would dangle.
        configuration = CSharedRef<GLevelConfiguration>::share(config ? config : makeConfiguration().get());
        // A won level's clock stands.
        if (configuration->objectives.getCount() == 0)
            fixtures::addUnmetObjective(*configuration);
        GGameLevelScene* level = built.bind();
        // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and so
        // compiles only in a void function.
        EXPECT_TRUE(level->setUp(nullptr, configuration.get(), nullptr, nullptr, stage.manager.get()));
        return level;
    }
    // One step is 20 ms of level time, so step(50) is a second. The count is a number of steps,
    // not milliseconds.
    void step(u32 count = 1)
    {
        for (u32 i = 0; i < count; ++i)
            stage.step(built.level.get());
    }
    // What reached the manager since the last call.
    int delivered(s32 id)
    {
        // Messages are queued, so the queue has to run before the count is read. The clearing
        // below forgets the messages of all ids, not just the one asked for: asking for one id
        // throws away what arrived under another.
        stage.deliver();
        const int count = stage.received->count(id);
        stage.received->ids.clear();
        return count;
    }

    CueLog cues;
    LevelStage stage;
    LevelBuilder built;
    // Shared with the level, so a test can change modifierValues between steps, and can still look
    // at the configuration after the level has dropped it.
    CSharedRef<GLevelConfiguration> configuration;
};

// A day length of 1 means one second, while the clock adds 0.02 per step. The test checks the last
// step before the end, the step that reaches it, and then a second day without income.
TEST_F(LevelClock, ADayEndsOnTheStepThatReachesDayLength)
{
    CSharedRef<GLevelConfiguration> config = makeConfiguration();
    config->dayLength = 1;
    GGameLevelScene* level = show(config.get());
    // Asked for its side effect: it empties the queue and the record, so messages from the set-up
    // are not counted below.
    delivered(EGM_DAY_ENDED);
    level->money = 100.f;
    level->dailyIncome = 250.f;
    // The same f32 sum as the clock's.
    u32 steps = 0;
    // 0.02 has no exact binary form, so the running sum may reach 1 one addition earlier or later
    // than 1000 / 20 suggests. Adding up the same way gives the clock's own step count; a literal
    // 50 would rest on the rounding.
    for (f32 timer = 0.f; timer < 1.f; timer += 20 * 0.001f)
        ++steps;
    step(steps - 1);
    EXPECT_EQ(0, delivered(EGM_DAY_ENDED));
    EXPECT_EQ(100.f, level->money);
    step();
    EXPECT_EQ(1, delivered(EGM_DAY_ENDED));
    EXPECT_EQ(0.f, level->dayTimer) << "the next day starts at 0";
    EXPECT_EQ(350.f, level->money);
    EXPECT_EQ(1, cues.count("Income"));
    EXPECT_EQ(f32(steps * 20), level->levelTime);

    level->dailyIncome = 0.f;
    // The same step count holds for the second day because dayTimer went back to exactly 0 and did
    // not keep the surplus of the first.
    step(steps);
    EXPECT_EQ(1, delivered(EGM_DAY_ENDED)) << "the day ends without income too";
    EXPECT_EQ(1, cues.count("Income")) << "but no income sound plays";
}

// The countdown falls by 20 per step: 40, 20, 0, then below zero, where the goods arrive and the
// field is set to -1. That makes -1 the mark for no delivery, while 0 still means one on its way.
TEST_F(LevelClock, DeliveriesArriveOnceTheCountdownIsBelowZero)
{
    GGameLevelScene* level = show();
    delivered(EGM_LEVEL_CHANGED);
    level->materials = 1.f;
    level->materialsDeliveryCountdown = 40.f;
    level->materialsInDelivery = 5.f;
    step(2);
    EXPECT_EQ(0.f, level->materialsDeliveryCountdown) << "exactly 0 has not arrived yet";
    EXPECT_EQ(1.f, level->materials);
    EXPECT_EQ(0, delivered(EGM_LEVEL_CHANGED));
    step();
    EXPECT_EQ(-1.f, level->materialsDeliveryCountdown);
    EXPECT_EQ(6.f, level->materials);
    EXPECT_EQ(1, cues.count("MaterialsDelivered"));
    EXPECT_EQ(2, delivered(EGM_LEVEL_CHANGED)) << "the recalculation's and the clock's";
    // The countdown now stands at -1, which is below zero as well, so the clock has to tell an
    // idle countdown from one that has just run out, or the five materials would come again on
    // this step.
    step();
    EXPECT_EQ(6.f, level->materials) << "a delivery arrives once";

    level->freeWorkers = 2;
    level->totalWorkers = 5;
    level->workersDeliveryCountdown = 10.f;
    level->workersInDelivery = 3;
    // 10 - 20 is below zero, so a single step is enough. The three trained workers join both
    // counts: 2 + 3 free and 5 + 3 in total.
    step();
    EXPECT_EQ(5, level->freeWorkers);
    EXPECT_EQ(8, level->totalWorkers);
    EXPECT_EQ(-1.f, level->workersDeliveryCountdown);
    EXPECT_EQ(1, cues.count("WorkersTrained"));
    EXPECT_EQ(2, delivered(EGM_LEVEL_CHANGED));
}

// The factor multiplies the time taken off per step, so a larger one shortens the wait. From 90,
// factor 1 takes 20 a step and passes zero on the 5th, factor 2 takes 40 and needs 3, and factor
// 0.5 takes 10 and needs 10.
TEST_F(LevelClock, DeliveryTimeModifiersScaleTheWait)
{
    GGameLevelScene* level = show();
    const struct {
        f32 factor;
        u32 steps;
    } cases[] = {{1.f, 5}, {2.f, 3}, {0.5f, 10}};
    for (const auto& row : cases) {
        configuration->modifierValues.materialDeliveryTimeM = row.factor;
        configuration->modifierValues.workerDeliveryTimeM = row.factor;
        level->materialsDeliveryCountdown = 90.f;
        level->workersDeliveryCountdown = 90.f;
        step(row.steps - 1);
        // One step early the countdown must still be zero or more. With factor 0.5 it is exactly 0
        // after nine steps, which is the case that tells "below zero" from "zero or below".
        EXPECT_LE(0.f, level->materialsDeliveryCountdown) << row.factor;
        EXPECT_LE(0.f, level->workersDeliveryCountdown) << row.factor;
        step();
        EXPECT_EQ(-1.f, level->materialsDeliveryCountdown) << row.factor;
        EXPECT_EQ(-1.f, level->workersDeliveryCountdown) << row.factor;
    }
}

// Phase 0 is paused and not complete, phase 1 complete and not paused, so each reason is seen to
// stop the clock by itself. Three steps drive the traffic on by 60 ms while level time, day timer
// and countdown stay put.
TEST_F(LevelClock, PausedOrWonOnlyTheTrafficMoves)
{
    GGameLevelScene* level = show();
    level->setLevelPaths(nullptr);
    level->materialsDeliveryCountdown = 10.f;
    for (int phase = 0; phase < 2; ++phase) {
        level->setPaused(phase == 0);
        level->completed = phase == 1;
        // Won: complete with no hint left.
        level->hintText = L"";
        const u64 driven = level->getCarTraffic()->getDrivenMs();
        step(3);
        EXPECT_EQ(driven + 60, level->getCarTraffic()->getDrivenMs()) << phase;
        EXPECT_EQ(0.f, level->levelTime) << phase;
        EXPECT_EQ(0.f, level->dayTimer) << phase;
        EXPECT_EQ(10.f, level->materialsDeliveryCountdown) << phase;
    }
    // A hint on a complete level means that something still blocks the win, so the clock has to
    // run: one step gives 20 ms and takes the delivery from 10 past zero.
    level->hintText = L"%GamePlay_CompleteHintMoney%";
    step();
    EXPECT_EQ(20.f, level->levelTime) << "complete but blocked: the level runs on";
    EXPECT_EQ(-1.f, level->materialsDeliveryCountdown);
}

// Counts its updates; may end another operation, or add one, during its update.
class ClockFakeOperation : public GBuildingOperation {
public:
    explicit ClockFakeOperation(GGameLevelScene* owner) : level(owner) {}

    f32 getProgress() const override { return 0.5f; }
    bool update(u32) override
    {
        // The count goes up before it is compared with lifetime, and a false result tells the
        // level that the operation is finished. With a lifetime of 1 the first update gives 1 < 1,
        // so the operation leaves in that same step.
        ++updates;
        if (ends) {
            // Runs while the level is walking its operations, which is the case under test. The
            // pointer is cleared afterwards so that the release happens once; the addition below
            // works the same way, and comes second, so the newcomer is added to the shortened
            // list.
            level->releaseOperation(ends);
            ends = nullptr;
        }
        if (adds) {
            level->addOperation(adds);
            adds = nullptr;
        }
        return updates < lifetime;
    }

    GGameLevelScene* level;
    int updates = 0;
    int lifetime = 1000;
    // Both are bare pointers that keep nothing alive: the test has to hold the operations itself.
    GBuildingOperation* ends = nullptr;
    GBuildingOperation* adds = nullptr;
};

// Changes the list of operations in the middle of a step. Operation 0 is released after its turn
// and operation 4 moves into its slot, which the walk has already passed, yet 4 must still get its
// one update. The count afterwards is 5 - 1 released - 1 finished + 1 added = 4.
TEST_F(LevelClock, EveryOperationIsUpdatedOncePerStep)
{
    GBuildingNode* place = built.addPlace("Place1");
    GGameLevelScene* level = show();
    std::vector<CSharedRef<ClockFakeOperation>> ops;
    for (int i = 0; i < 5; ++i) {
        ops.emplace_back(new ClockFakeOperation(level));
        level->addOperation(ops.back().get());
    }
    CSharedRef<ClockFakeOperation> late(new ClockFakeOperation(level));
    // The third ends the first, already updated: the last takes its slot.
    ops[2]->ends = ops[0].get();
    ops[2]->adds = late.get();
    place->setOperation(EBO_WORK, ops[0].get());
    ops[3]->lifetime = 1;

    step();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(1, ops[i]->updates) << i;
    EXPECT_EQ(0, late->updates) << "added during the step: from the next one on";
    EXPECT_EQ(nullptr, place->getOperation()) << "the released operation's record is cleared";
    ASSERT_EQ(4u, level->getOperationCount()) << "ops 1, 2, 4 and the late one";
    step();
    for (int i : {1, 2, 4})
        EXPECT_EQ(2, ops[i]->updates) << i;
    EXPECT_EQ(1, ops[3]->updates) << "finished operations leave";
    EXPECT_EQ(1, late->updates);
    // One reference is the test's own, so neither the level nor the building still holds an
    // operation that was released or has finished.
    EXPECT_EQ(1, ops[0]->getReferenceCount());
    EXPECT_EQ(1, ops[3]->getReferenceCount());
}

TEST_F(LevelClock, AFinishedOperationLeavesNoRecordOnItsBuilding)
{
    GBuildingNode* place = built.addPlace("Place1");
    GGameLevelScene* level = show();
    CSharedRef<ClockFakeOperation> op(new ClockFakeOperation(level));
    // Two updates: the first gives 1 < 2 and the operation stays on its building, the second gives
    // 2 < 2 and it leaves both the level and the building's record.
    op->lifetime = 2;
    level->addOperation(op.get());
    place->setOperation(EBO_WORK, op.get());
    step();
    EXPECT_EQ(op.get(), place->getOperation());
    step();
    EXPECT_EQ(nullptr, place->getOperation());
    EXPECT_EQ(0u, level->getOperationCount());
    EXPECT_EQ(1, op->getReferenceCount());
}

// ---- Money letters -------------------------------------------------------------------

class MoneyLetters : public LevelClock {
protected:
    GGameLevelScene* showWithLetters()
    {
        CSharedRef<GLevelConfiguration> config = makeConfiguration();
        GGameLevelScene* level = show(config.get());
        // After the set-up's recalculation, which resets the modifiers.
        config->modifierValues.canReceiveMoneyLetters = true;
        return level;
    }
    // Sends a letter request straight to the level, past the queue, and returns whether the level
    // consumed it. That is no sign of a letter: a request without a candidate is consumed too.
    // Empty lists leave types and places open.
    bool request(GGameLevelScene* level, const core::array<CStringId>& types = {},
                 const core::array<CStringId>& places = {})
    {
        // Both ranges have equal ends, which takes the chance out of the letter; the second one
        // makes it last 1000 ms.
        CSharedRef<CEvent> msg(new GLetterRequestMessage(types, places, core::vector2df(10.f, 10.f),
                                                         core::vector2df(1000.f, 1000.f)));
        return level->handleMessage(msg.get());
    }
};

TEST_F(MoneyLetters, AWorkingBuildingGetsALetter)
{
    stage.addLetterTemplate();
    GBuildingNode* place = built.addWorkingPlace("Place1");
    GGameLevelScene* level = showWithLetters();
    EXPECT_TRUE(request(level));
    ASSERT_EQ(1u, level->getMoneyLetterCount());
    BaseNode* node = level->getMoneyLetterNode(0);
    GMoneyLetter* letter = level->getMoneyLetter(0);
    EXPECT_EQ(place, node->getParent());
    EXPECT_TRUE(node->isVisible());
    EXPECT_TRUE(node->isInternal());
    EXPECT_EQ(static_cast<IReferenceCounted*>(letter), node->getUserData());
    EXPECT_EQ(place, letter->building);
    EXPECT_EQ(1000, letter->duration);
    EXPECT_EQ(100, letter->amount) << "no income yet: the hundred on top";
    EXPECT_EQ(letter, level->findMoneyLetter(place));
    EXPECT_FALSE(place->getWantFocus());
    EXPECT_EQ(1, cues.count("MoneyLetter"));

    step();
    EXPECT_EQ(20, letter->elapsed);
    EXPECT_EQ(1u, level->getMoneyLetterCount());
}

// Each row breaks one rule on a place that otherwise qualifies, sends a request and then mends the
// place. The final requests show that the mended place does get a letter, so the refusals above
// came from the rows.
TEST_F(MoneyLetters, TheCandidateRulesEachGiveNoLetter)
{
    stage.addLetterTemplate();
    GBuildingNode* place = built.addWorkingPlace("Place1", "Hotel1");
    GGameLevelScene* level = showWithLetters();
    const CSharedRef<GBuildingType> working = makeType("Hotel1", 1);
    core::array<CStringId> otherTypes;
    otherTypes.push_back(CStringId("Cafe"));
    core::array<CStringId> otherPlaces;
    otherPlaces.push_back(CStringId("Place2"));
    const struct {
        const char* rule;
        // A plain function pointer takes only lambdas without captures, so the level and the
        // building are passed in.
        void (*breakRule)(GGameLevelScene*, GBuildingNode*);
        bool typesDiffer;
        bool placesDiffer;
    } cases[] = {
        {"modifier off", [](GGameLevelScene* l, GBuildingNode*) {
             l->getLevelConfiguration()->modifierValues.canReceiveMoneyLetters = false;
         }, false, false},
        {"Level 0", [](GGameLevelScene*, GBuildingNode* b) { b->setBuildingType(makeType("Hotel1", 0).get(), false); },
         false, false},
        {"Type 1", [](GGameLevelScene*, GBuildingNode* b) { b->setBuildingType(makeType("Hotel1", 1, 1).get(), false); },
         false, false},
        {"recent letter", [](GGameLevelScene*, GBuildingNode* b) { b->msSinceLastLetter = 4999; }, false, false},
        {"not operational", [](GGameLevelScene*, GBuildingNode* b) { b->setCondition(EBC_BROKEN); }, false, false},
        {"other types", [](GGameLevelScene*, GBuildingNode*) {}, true, false},
        {"other places", [](GGameLevelScene*, GBuildingNode*) {}, false, true},
    };
    for (const auto& row : cases) {
        row.breakRule(level, place);
        EXPECT_TRUE(request(level, row.typesDiffer ? otherTypes : core::array<CStringId>(),
                            row.placesDiffer ? otherPlaces : core::array<CStringId>()))
            << "consumed: " << row.rule;
        EXPECT_EQ(0u, level->getMoneyLetterCount()) << row.rule;
        // Mended for the next row.
        level->getLevelConfiguration()->modifierValues.canReceiveMoneyLetters = true;
        place->setBuildingType(working.get(), false);
        place->setCondition(EBC_NONE);
        // 5000 ms is the least age that allows a new letter, as the 4999 of the "recent letter"
        // row is refused.
        place->msSinceLastLetter = 5000;
    }
    EXPECT_EQ(0, cues.count("MoneyLetter"));

    EXPECT_TRUE(request(level));
    ASSERT_EQ(1u, level->getMoneyLetterCount()) << "all rules kept";
    // Made old enough again, so that the letter already there is the one reason left for refusing
    // the second request.
    place->msSinceLastLetter = 5000;
    EXPECT_TRUE(request(level));
    EXPECT_EQ(1u, level->getMoneyLetterCount()) << "a letter already there";
}

TEST_F(MoneyLetters, WithoutTheTemplateThereIsNoLetter)
{
    built.addWorkingPlace("Place1");
    GGameLevelScene* level = showWithLetters();
    EXPECT_TRUE(request(level));
    EXPECT_EQ(0u, level->getMoneyLetterCount());
    EXPECT_EQ(0, cues.count("MoneyLetter"));
}

// Two letters end in the same step, so taking the first out of the list must not make the level
// skip the second. Broken and dirty both count as no longer working.
TEST_F(MoneyLetters, LettersExpireTheStepAfterTheirBuildingStopsWorking)
{
    stage.addLetterTemplate();
    GBuildingNode* first = built.addWorkingPlace("Place1");
    GBuildingNode* second = built.addWorkingPlace("Place2");
    GGameLevelScene* level = showWithLetters();
    core::array<CStringId> placeList;
    for (const char* name : {"Place1", "Place2"}) {
        placeList.clear();
        // Naming one place per request decides which building gets which letter, so node 0 is
        // known to belong to the first.
        placeList.push_back(CStringId(name));
        ASSERT_TRUE(request(level, {}, placeList));
    }
    ASSERT_EQ(2u, level->getMoneyLetterCount());
    // Keeps the node alive after the level has dropped the letter, so that its missing parent can
    // be checked.
    CSharedRef<BaseNode> firstNode = CSharedRef<BaseNode>::share(level->getMoneyLetterNode(0));
    step();
    first->setCondition(EBC_BROKEN);
    second->setCondition(EBC_DIRTY);
    EXPECT_EQ(2u, level->getMoneyLetterCount()) << "until the next step";
    step();
    EXPECT_EQ(0u, level->getMoneyLetterCount()) << "both go in one step";
    for (GBuildingNode* place : {first, second}) {
        EXPECT_TRUE(place->getWantFocus());
        EXPECT_EQ(0, place->msSinceLastLetter);
        EXPECT_EQ(nullptr, level->findMoneyLetter(place));
    }
    EXPECT_EQ(nullptr, firstNode->getParent()) << "\"Disappear\" ended and the building let the node go";
}

TEST_F(MoneyLetters, ALetterRunsOutAndIsCollectedOnlyWhileThere)
{
    stage.addLetterTemplate();
    GBuildingNode* place = built.addWorkingPlace("Place1");
    GGameLevelScene* level = showWithLetters();
    ASSERT_TRUE(request(level));
    // 49 steps are 980 ms, just short of the 1000 the letter lasts. The 50th reaches 1000 exactly,
    // and that already ends it.
    step(49);
    EXPECT_EQ(1u, level->getMoneyLetterCount()) << "980 of 1000 ms";
    step();
    EXPECT_EQ(0u, level->getMoneyLetterCount());
    EXPECT_FALSE(level->collectMoneyLetter(place));

    // The expiry set the building's letter age to 0, which would refuse the next request. The
    // ObjFound count of 1 at the end shows that the expired letter made no such sound.
    place->msSinceLastLetter = 5000;
    ASSERT_TRUE(request(level));
    level->money = 50.f;
    EXPECT_TRUE(level->collectMoneyLetter(place));
    EXPECT_EQ(150.f, level->money);
    EXPECT_EQ(0u, level->getMoneyLetterCount());
    EXPECT_TRUE(place->getWantFocus());
    EXPECT_EQ(0, place->msSinceLastLetter);
    EXPECT_EQ(1, cues.count("ObjFound"));
}

// ---- Weather --------------------------------------------------------------------------

// Stands in for the particle node under its class name and keeps what it is told.
class StandInWeather : public TNodeClass<StandInWeather, BaseNode, 9149> {
public:
    static const wchar_t* staticClassName() { return L"GWeatherParticlesNode"; }
    StandInWeather(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
        : TNodeClass(key, parentNode, manager)
    {
    }
    // A key that is missing from the bag leaves the field as it was, so a later bag with just
    // "Enabled" does not wipe the file name.
    void setProperties(CProperties* bag) override
    {
        BaseNode::setProperties(bag);
        if (bag->indexOf("ConfigurationFilename") >= 0)
            configurationFile = bag->getString("ConfigurationFilename").c_str();
        if (bag->indexOf("Enabled") >= 0)
            enabled = bag->getBool("Enabled");
    }

    std::string configurationFile;
    // Starts true so that finding false after the set-up proves that the level switched the
    // emission off.
    bool enabled = true;
};

class Weather : public LevelClock {
protected:
    // The content member is constructed after the base, so the base is handed no more than its
    // address.
    Weather() : LevelClock(&content) {}

    // Equal bounds fix the length of the rain: rain(level, 100, 100) sets the weather time to 100
    // ms.
    static bool rain(GGameLevelScene* level, s32 min, s32 max)
    {
        CSharedRef<CEvent> msg(new GRainMessage(min, max));
        return level->handleMessage(msg.get());
    }

    RecordingResolver content;
};

TEST_F(Weather, WithoutAWeatherNodeRainDoesNothing)
{
    // Bound but not set up, so the level has no weather node. The message is consumed all the
    // same, without starting a countdown or a sound.
    GGameLevelScene* level = built.bind();
    EXPECT_TRUE(rain(level, 1000, 1000));
    EXPECT_EQ(0, level->weatherTime);
    EXPECT_EQ(0, cues.count("Rain"));
}

// Setting 1 brings rain and setting 4 snow. Every setting gets a stage and a level of its own,
// while the resolver and the cue log are shared and must be emptied, or the second round would
// find the first one's texture and sound.
TEST_F(Weather, TheStandInIsMadeOnEnteringAndRainsOrSnows)
{
    CNodeFactory::Instance().registerNodeClass<StandInWeather>();
    for (s32 setting : {1, 4}) {
        LevelStage ownStage;
        LevelBuilder ownLevel(&content);
        content.textures.clear();
        cues.cues.clear();
        CSharedRef<GLevelConfiguration> config = makeConfiguration();
        config->settingIndex = setting;
        fixtures::addUnmetObjective(*config);
        GGameLevelScene* level = ownLevel.bind();
        ASSERT_TRUE(level->setUp(nullptr, config.get(), nullptr, nullptr, ownStage.manager.get()));
        StandInWeather* weather = nodeCast<StandInWeather>(level->getWeatherNode());
        ASSERT_NE(nullptr, weather) << setting;
        EXPECT_EQ(level, weather->getParent());
        bool listed = false;
        for (u32 i = 0; i < level->getChildCount(); ++i)
            listed = listed || level->getChild(i) == weather;
        EXPECT_TRUE(listed) << "a listed child draws";
        EXPECT_EQ(core::vector3df(0.f, 0.f, 5000.f), weather->getPosition());
        EXPECT_FALSE(weather->enabled);
        const bool snow = setting == 4;
        EXPECT_EQ(snow ? "levels/common/Effects/Snow.xml" : "levels/common/Effects/Rain.xml", weather->configurationFile);
        EXPECT_EQ(std::vector<std::string>{snow ? "particles/Snow.png" : "particles/Rain.png"}, content.textures);

        EXPECT_TRUE(rain(level, 100, 100));
        EXPECT_TRUE(weather->enabled);
        EXPECT_EQ(100, level->weatherTime);
        if (snow) {
            EXPECT_TRUE(cues.cues.empty()) << "snow is silent";
        } else {
            ASSERT_EQ(1u, cues.cues.size());
            EXPECT_EQ("Rain", cues.cues[0].first);
            EXPECT_TRUE(cues.cues[0].second) << "only when it is not playing";
        }
        // The weather time counts down, then the emission goes off.
        for (int i = 0; i < 4; ++i)
            ownStage.step(level);
        // Four steps take the weather time from 100 to 20 with the emission still on; the fifth
        // reaches 0 and turns it off in that step.
        EXPECT_EQ(20, level->weatherTime);
        EXPECT_TRUE(weather->enabled);
        ownStage.step(level);
        EXPECT_EQ(0, level->weatherTime);
        EXPECT_FALSE(weather->enabled);
    }
}

// ---- Teardown ---------------------------------------------------------------------------

// A level with armed requests, a letter, buildings and an operation.
class Teardown : public MoneyLetters {
protected:
    // Leaves the level holding as much as possible before a test tears it down. A request that has
    // a manager counts as armed, and the closing step lets the operation and the letter run once.
    GGameLevelScene* showArmed()
    {
        stage.addLetterTemplate();
        place = built.addWorkingPlace("Place1");
        built.addPlace("Place2");
        CSharedRef<GLevelConfiguration> config = makeConfiguration(
            "<RandomEvents><Event Type=\"RegularLetterRequest\" FirstTimeRange=\"1000,2000\" LastTimeRange=\"900000,900000\" PeriodRange=\"1000,1000\"/>"
            "<Event Type=\"OneTimeLetterRequest\" TimeRange=\"1000,1000\"/></RandomEvents>");
        GGameLevelScene* level = show(config.get());
        config->modifierValues.canReceiveMoneyLetters = true;
        EXPECT_EQ(2u, config->randomEvents.getCount());
        EXPECT_NE(nullptr, config->randomEvents.getRequest(0)->getManager()) << "armed";
        EXPECT_TRUE(request(level));
        EXPECT_EQ(1u, level->getMoneyLetterCount());
        operation = CSharedRef<ClockFakeOperation>(new ClockFakeOperation(level));
        level->addOperation(operation.get());
        place->setOperation(EBO_WORK, operation.get());
        step();
        return level;
    }

    GBuildingNode* place = nullptr;
    CSharedRef<ClockFakeOperation> operation;
};

TEST_F(Teardown, SceneManagerFirst)
{
    GGameLevelScene* level = showArmed();
    // A share of its own keeps the requests readable after the level has gone, so the test can see
    // that they were disarmed.
    CSharedRef<GLevelConfiguration> config = CSharedRef<GLevelConfiguration>::share(level->getLevelConfiguration());
    // The queue is emptied and the recording handler taken out while the manager still exists.
    // After the reset the level must have forgotten both the manager and its timers, as its own
    // destruction comes later.
    stage.deliver();
    stage.manager->removePreHandler(stage.received.get());
    stage.manager.reset();
    EXPECT_EQ(nullptr, level->getManager());
    EXPECT_EQ(nullptr, level->getTimersManager());
    built.level.reset();
    EXPECT_EQ(1, operation->getReferenceCount());
    EXPECT_EQ(nullptr, config->randomEvents.getRequest(0)->getManager());
}

// The copy and the level share one configuration, but its requests call the level. The copy's end
// must therefore leave them armed, while the level's change to another configuration must disarm
// them.
TEST_F(Teardown, ACopySharingTheConfigurationLeavesTheRequestsOfTheLevel)
{
    GGameLevelScene* level = showArmed();
    GRequest* request = level->getLevelConfiguration()->randomEvents.getRequest(0);
    CSharedRef<BaseNode> copy(level->clone(nullptr, nullptr));
    ASSERT_EQ(level->getLevelConfiguration(), nodeCast<GGameLevelScene>(copy.get())->getLevelConfiguration());
    copy.reset();
    EXPECT_EQ(static_cast<IEventHandler*>(level), request->getReceiver());
    EXPECT_NE(nullptr, request->getManager());

    CSharedRef<GLevelConfiguration> next = makeConfiguration();
    level->setLevelConfiguration(next.get());
    // The request is a bare pointer into the old configuration, which the fixture's own share
    // still keeps alive after the level has let it go.
    EXPECT_EQ(nullptr, request->getReceiver()) << "the configuration let go no longer calls the level";
    EXPECT_EQ(nullptr, request->getManager());
}

TEST_F(Teardown, LevelFirst)
{
    GGameLevelScene* level = showArmed();
    CSharedRef<GLevelConfiguration> config = CSharedRef<GLevelConfiguration>::share(level->getLevelConfiguration());
    // Held so that the node outlives the level and its list of post handlers can be read: a level
    // that goes must take itself off it.
    CSharedRef<ControlNode> buildingsNode = built.buildingsNode;
    // The manager's hold on its scene and the references in queued messages have to go first, or
    // resetting the builder's references would not end the level.
    stage.manager->setScene(nullptr);
    stage.deliver();
    built.buildingsNode.reset();
    built.level.reset();
    EXPECT_EQ(1, operation->getReferenceCount()) << "the level has gone";
    EXPECT_EQ(nullptr, config->randomEvents.getRequest(0)->getManager());
    EXPECT_TRUE(buildingsNode->getPostHandlers().empty());
    stage.deliver();
}

TEST_F(Teardown, AQueuedSelectionReachesABuildingWhoseLevelHasGone)
{
    // A level whose nodes post through the manager without being its scene,
    // so that nothing but the test holds it.
    CSharedRef<GBuildingNode> held = CSharedRef<GBuildingNode>::share(built.addWorkingPlace("Place1"));
    GGameLevelScene* level = built.bind();
    level->attachToScene(stage.manager.get(), level);
    CSharedRef<GLevelConfiguration> config = makeConfiguration();
    level->setLevelConfiguration(config.get());
    CSharedRef<CEvent> selected(new GBuildingSelectedMessage(held.get(), held.get()));
    // Goes into the queue instead of being handled at once. The queued message refers to the
    // building while the level above it is destroyed, so the later delivery starts at a building
    // whose level is null.
    held->postToParent(EDM_SELF_THEN_PARENTS, selected.get());
    ASSERT_EQ(1u, stage.manager->getQueuedMessageCount());
    built.buildingsNode.reset();
    built.level.reset();
    EXPECT_EQ(nullptr, held->getLevel());
    stage.deliver();
    EXPECT_EQ(0u, stage.manager->getQueuedMessageCount());
    selected.reset();
    EXPECT_EQ(1, held->getReferenceCount()) << "the buildings node went with the queue's reference";
}

} // namespace
} // namespace quorvane
