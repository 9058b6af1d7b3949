/*
 * Runs the operations that workers carry out on a building (repair, cleaning, demolition,
 * restoration and the wait for a service), with and without a bus that has to arrive first. The
 * fixture builds one working building; start() then creates an operation and records it with the
 * level and the building. The tests mostly call update() on the operation in steps of 20 ms, so
 * that times turn into exact step counts. They then compare the messages that reached the stage,
 * in order, with the state left on the building.
 */
#include "game/model/GWorkersOperation.h"

#include "engine/core/CEventNode.h"
#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataVector3d.h"
#include "engine/core/KeyFrame.h"
#include "engine/widgets/BaseProgressBarNode.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GGameMessages.h"
#include "game/nodes/GPathMovableNode.h"
#include "tests/game/model/LevelFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorvane {
namespace {

using namespace corvado;
using namespace fixtures;

// A working building of RepairTime 2000, BuildTime 1000 and DestroyTime
// 1000 on a level with a "CargosNode"; the level's answers are false, so the
// messages reach the stage's log.
class WorkersLevel : public EconomyLevel {
protected:
    WorkersLevel() { addChild(built.level.get(), "CargosNode", new BaseNode(built.key, built.level.get())); }
    // Releases the operation before the other members and the base's level go.
    ~WorkersLevel() override { operation.reset(); }

    // The order matters: the picture template and the type exist before the building is placed,
    // the workers text is added before the level is shown, and the condition is set last. The type
    // is kept in a member so that it outlives this call.
    GBuildingNode* building(s32 condition = EBC_NONE)
    {
        stage.addPictureTemplate("Hotel1");
        type = makeType("Hotel1", 1);
        type->repairTime = 2000.f;
        type->buildTime = 1000.f;
        type->destroyTime = 1000.f;
        type->destroyWorkersCost = 3;
        GBuildingNode* made = place("Place1", *type, 500.f, 300.f);
        // A workers text of the building's own, where the test finds it.
        addChild(made, "WorkersText", new TextNode(built.key, made, nullptr));
        show();
        made->setCondition(condition);
        return made;
    }
    // A bus template whose "MovingFrom" runs long, and a path of length.
    GLevelPath* busAndPath(f32 length)
    {
        // The template is registered once for each stage; later calls only make a new path.
        if (stage.templates->findTemplate(CStringId("Bus")))
            return pathOf(length);
        CSharedRef<GPathMovableNode> bus(new GPathMovableNode(CContentKey(), nullptr, nullptr));
        bus->setName(CStringId("Bus"));
        CSharedRef<State> leaving(new State(CStringId("MovingFrom")));
        CSharedRef<KeyFrame> frames(new KeyFrame());
        CSharedRef<CProperties> bag(new CProperties());
        bag->addVector3d("Position", core::vector3df());
        frames->setPropertyBag(bag.get());
        frames->addKeyFrame(0, -1, 0, {CPropertyDataVector3d::create(core::vector3df())});
        frames->addKeyFrame(100000, -1, 0, {CPropertyDataVector3d::create(core::vector3df())});
        leaving->addAnimator(frames.get());
        bus->addState(leaving.get());
        EXPECT_TRUE(stage.templates->addTemplate(bus.get()));
        return pathOf(length);
    }
    // A straight path of two points. The member keeps it alive while a bus drives on it, and the
    // next call replaces it, so an operation using the old path should be done by then.
    GLevelPath* pathOf(f32 length)
    {
        path = CSharedRef<GLevelPath>(new GLevelPath());
        path->points.push_back({0.f, 0.f, 0.f, 0.f});
        path->points.push_back({length, 0.f, 0.f, 0.f});
        return path.get();
    }
    // Records the new operation in three places: the fixture's reference, the level and the
    // building. The raw pointer returned is good while the fixture's reference holds it. Any
    // earlier operation should first be taken from the level with releaseOperation().
    template <class Operation, class... Args>
    Operation* start(GBuildingNode* on, s32 operationState, Args... args)
    {
        auto* made = new Operation(level, on, level->getCargosNode(), stage.templates.get(), args...);
        operation = CSharedRef<GBuildingOperation>(made);
        level->addOperation(made);
        on->setOperation(operationState, made);
        return made;
    }
    // Gives the number of updates up to and including the one that returns false, or -1 if the
    // limit is reached first.
    int runOut(int limit = 2000)
    {
        for (int i = 1; i <= limit; ++i)
            if (!operation->update(20))
                return i;
        return -1;
    }
    void busEnded(GBusOperation* op, const char* state)
    {
        CSharedRef<CEventNodeChildStateEnded> msg(new CEventNodeChildStateEnded(op->getBus(), CStringId(state)));
        level->getCargosNode()->handleMessage(msg.get());
    }
    // Keeps only the ids from EGM_BUILDING_CONSTRUCTED to EGM_OPERATION_DONE, in the order
    // received, so the tests can compare sequence as well as content.
    std::vector<s32> messages() const
    {
        std::vector<s32> ids;
        for (s32 id : stage.received->ids)
            if (id >= EGM_BUILDING_CONSTRUCTED && id <= EGM_OPERATION_DONE)
                ids.push_back(id);
        return ids;
    }
    // Also false when the building has no such text, so a false alone doesn't prove that a text
    // was hidden.
    bool workersShown(GBuildingNode* on) const
    {
        const BaseNode* text = on->findChild(CStringId("WorkersText"), 1);
        return text && text->isVisible();
    }

    CSharedRef<GBuildingType> type;
    CSharedRef<GLevelPath> path;
    CSharedRef<GBuildingOperation> operation;
};

TEST_F(WorkersLevel, RepairWithoutAPathShowsTheWorkersAtOnceAndEndsOnTime)
{
    for (const f32 factor : {1.f, 0.5f}) {
        SCOPED_TRACE(factor);
        stage.received->ids.clear();
        // The level exists from the second round on, and its building is used again; building()
        // would place another.
        GBuildingNode* on = level ? level->getBuilding(0) : building(EBC_BROKEN);
        on->setCondition(EBC_BROKEN);
        level->getLevelConfiguration()->modifierValues.buildTimeM = factor;
        start<GRepairOperation>(on, EBO_WORK, nullptr, 10.f, 2);
        EXPECT_TRUE(operation->update(20));
        EXPECT_TRUE(workersShown(on));
        // The factor works as a speed: 2000 ms in steps of 20 take 100 updates at 1, and twice as
        // many at 0.5. The 1 added is the update made above.
        EXPECT_EQ(factor == 1.f ? 100 : 200, 1 + runOut());
        EXPECT_EQ((std::vector<s32>{EGM_BUILDING_REPAIRED, EGM_OPERATION_DONE}), messages());
        EXPECT_FALSE(workersShown(on));
        level->releaseOperation(operation.get());
    }
}

// A cleaning cancelled in its work, in its ending step, one step before the
// bus arrives: dirty again, no workers shown, one done message and no 4103.
TEST_F(WorkersLevel, CancelledCleaningGivesBackAndStaysDirty)
{
    struct SCase {
        const char* name;
        bool withBus;
        // Updates of 20 ms made before the cancel: 50 are 1000 ms and 99 are 1980 ms. The bus case
        // starts from 0 and is moved by the loop below.
        int stepsBefore;
    } cases[] = {{"mid-work", false, 50}, {"ending step", false, 99}, {"before the bus", true, 0}};
    GBuildingNode* on = building(EBC_DIRTY);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        stage.received->ids.clear();
        on->setCondition(EBC_DIRTY);
        auto* cleaning = start<GCleanOperation>(on, EBO_WORK, c.withBus ? busAndPath(141.f) : nullptr, 10.f, 2);
        int steps = c.stepsBefore;
        if (c.withBus) {
            ASSERT_NE(nullptr, cleaning->getBus());
            // 140 a second: 141 units take 51 steps; cancel one step before.
            while (cleaning->getBus()->workingPath.size() >= 2 && steps < 49) {
                operation->update(20);
                ++steps;
            }
            // After 49 steps of 2.8 units the bus has covered 137.2 of the 141, so it is still
            // under way.
            EXPECT_EQ(1, cleaning->getState());
        } else {
            for (int i = 0; i < steps; ++i)
                ASSERT_TRUE(operation->update(20));
        }
        on->finishOperation();
        EXPECT_EQ(EBC_DIRTY, on->getCondition());
        EXPECT_FALSE(workersShown(on));
        EXPECT_EQ(nullptr, on->getOperation());
        // From here on the operation must stay finished: another update and two more calls to
        // finish may not send a second message or change the building.
        EXPECT_FALSE(operation->update(20));
        on->finishOperation();
        cleaning->finish();
        EXPECT_EQ((std::vector<s32>{EGM_OPERATION_DONE}), messages());
        level->releaseOperation(operation.get());
        operation.reset();
    }
}

TEST_F(WorkersLevel, DemolitionWithABusKeepsThePictureUntilItArrives)
{
    GBuildingNode* on = building();
    auto* demolition = start<GDestroyOperation>(on, EBO_DEMOLITION, busAndPath(140.f));
    // Ten steps move the bus 28 of the 140 units, so the work can't have begun and the building
    // still shows its own picture.
    for (int i = 0; i < 10; ++i)
        operation->update(20);
    EXPECT_EQ(CStringId("Hotel1"), on->getTemplateName());
    // From state 3 on the workers are at work and the empty place has replaced the picture.
    while (demolition->getState() < 3)
        ASSERT_TRUE(operation->update(20));
    EXPECT_EQ(CStringId("BuildingPlace"), on->getTemplateName());
    EXPECT_TRUE(workersShown(on));
    EXPECT_GT(runOut(), 0);
    EXPECT_EQ((std::vector<s32>{EGM_BUILDING_DESTROYED, EGM_OPERATION_DONE}), messages());
}

TEST_F(WorkersLevel, DemolitionCancelBringsBackTheTypeAndOnlyTheWorkers)
{
    GBuildingNode* on = building(EBC_DIRTY);
    // Saved while the building is still a dirty Hotel1, which is the type and condition expected
    // back after the cancel.
    on->saveState();
    const CSharedRef<GBuildingType> empty = makeType("BuildingPlace", 0);
    start<GDestroyOperation>(on, EBO_DEMOLITION, nullptr);
    // The test itself turns the building into an empty place, so that the cancel has something to
    // undo.
    on->setBuildingType(empty.get(), false);
    on->setCondition(EBC_NONE);
    for (int i = 0; i < 5; ++i)
        operation->update(20);
    on->finishOperation();
    EXPECT_EQ(CStringId("Hotel1"), on->getBuildingType()->name);
    EXPECT_EQ(CStringId("Hotel1"), on->getTemplateName());
    EXPECT_EQ(EBC_DIRTY, on->getCondition());
    EXPECT_FALSE(operation->update(20));
    EXPECT_EQ((std::vector<s32>{EGM_OPERATION_DONE}), messages());
}

TEST_F(WorkersLevel, RestorationRetimedWhenTheFactorChanges)
{
    GBuildingNode* on = building(EBC_UNFINISHED);
    // The picture's sprite gets a "Restoring" state with a two-key KeyFrame.
    BaseNode* picture = on->getTemplateRoot()->findChild(CStringId("Picture"));
    ASSERT_NE(nullptr, picture);
    CSharedRef<State> restoring(new State(CStringId("Restoring")));
    CSharedRef<KeyFrame> frames(new KeyFrame());
    frames->addKeyFrame(0, -1, 0, {});
    // The last key is at 5 ms only to be moved: starting the operation stretches it to the 1000 ms
    // of work.
    frames->addKeyFrame(5, -1, 0, {});
    restoring->addAnimator(frames.get());
    picture->addState(restoring.get());
    auto* restore = start<GRestoreOperation>(on, EBO_WORK, nullptr, 5.f, 2);
    EXPECT_EQ(1000u, frames->getKeyTime(1));
    for (int i = 0; i < 10; ++i)
        operation->update(20);
    // Read before the factor changes, because the new key time is worked out from what was left
    // before the step.
    const f32 before = restore->getRemaining();
    level->getLevelConfiguration()->modifierValues.buildTimeM = 2.f;
    operation->update(20);
    // 1000 - 11 x 20 = 780 ms left before the step, 740 after it: 390 ms.
    EXPECT_EQ(static_cast<u32>((before) / 2.f + 0.5f), frames->getKeyTime(1));
    // One step of 20 ms at factor 2 does 40 ms of work.
    EXPECT_FLOAT_EQ(before - 40.f, restore->getRemaining());
    level->getLevelConfiguration()->modifierValues.buildTimeM = 0.f;
    operation->update(20);
    EXPECT_FLOAT_EQ(before - 40.f, restore->getRemaining()) << "a factor of 0 stops the work";
}

TEST_F(WorkersLevel, ServiceWaitCountsFromTheBusArrivalAndEndsWhenItIsBack)
{
    GBuildingNode* on = building();
    auto* wait = start<GRequestProgressOperation>(on, EBO_WORK, busAndPath(90.f));
    ASSERT_NE(nullptr, wait->getBus());
    int steps = 0;
    // State 2 begins when the bus arrives. The steps of the drive are counted for comparison with
    // the drive back.
    while (wait->getState() < 2) {
        ASSERT_TRUE(operation->update(20));
        ++steps;
    }
    EXPECT_EQ(0.f, operation->getProgress());
    std::vector<f32> progress;
    while (wait->getState() < 4) {
        ASSERT_TRUE(operation->update(20));
        progress.push_back(operation->getProgress());
    }
    // The wait is 2000 ms, or 100 steps of 20 ms, with about one more to pass into state 4.
    EXPECT_NEAR(101, static_cast<int>(progress.size()), 1);
    EXPECT_FLOAT_EQ(1.f, progress.back());
    // The service is reported while the bus is still at the building, and EGM_OPERATION_DONE is
    // not sent for this operation.
    EXPECT_EQ((std::vector<s32>{EGM_SERVICE_RECEIVED}), messages());
    // The bus drives back; the operation ends when it is back.
    ASSERT_TRUE(operation->update(20));
    EXPECT_EQ(5, wait->getState());
    // The way back is as long as the way there, so it should take about as many steps; two are
    // allowed for rounding.
    EXPECT_GT(runOut(), steps - 2);
    // The bus is a child of the cargos node and has to be gone from it once the operation ends.
    EXPECT_EQ(0u, level->getCargosNode()->getChildCount());
}

TEST_F(WorkersLevel, APathWithoutABusTemplateCountsTheBusAsArrived)
{
    GBuildingNode* on = building(EBC_DIRTY);
    // Uses pathOf() and not busAndPath(), so no "Bus" template is registered; the fixture is new
    // for each test. An operation that waited for a bus would run into the limit and give -1.
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind);
        stage.received->ids.clear();
        if (kind == 0)
            start<GCleanOperation>(on, EBO_WORK, pathOf(500.f), 1.f, 1);
        else
            start<GRequestProgressOperation>(on, EBO_WORK, pathOf(500.f));
        EXPECT_GT(runOut(), 0);
        EXPECT_EQ(kind == 0 ? (std::vector<s32>{EGM_BUILDING_CLEANED, EGM_OPERATION_DONE})
                            : (std::vector<s32>{EGM_SERVICE_RECEIVED}),
                  messages());
        // Takes the finished operation off the level before the next round replaces the fixture's
        // reference.
        level->releaseOperation(operation.get());
    }
}

} // namespace
} // namespace quorvane
