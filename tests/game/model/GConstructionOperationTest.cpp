/*
 * Runs a construction from the first delivery to the done message, in steps of 20 ms. The fixture
 * registers whichever templates a test wants, placeBeingBuilt() makes a place with its old type
 * and remembers the target type, and start() then applies that type and hands the operation to the
 * level and the building. Vehicle and star animations are ended by hand through messages to the
 * cargos node, so a test decides when a delivery is over. Messages that reach the stage are
 * recorded, and the tests compare them with what was built, cancelled or given back.
 */
#include "game/model/GConstructionOperation.h"

#include "engine/core/CEventNode.h"
#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataVector3d.h"
#include "engine/core/CRandom.h"
#include "engine/core/KeyFrame.h"
#include "engine/core/SPropertyDescriptor.h"
#include "engine/widgets/BaseProgressBarNode.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GGameMessages.h"
#include "game/nodes/GPathMovableNode.h"
#include "tests/game/model/LevelFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace quorvane {
namespace {

using namespace corvado;
using namespace fixtures;

// A state whose two-key KeyFrame "Mover" runs a long time.
State* addMoverState(BaseNode* node, const char* name)
{
    // The node takes its own reference in addState(), so the returned raw pointer is good as long
    // as the node keeps the state.
    CSharedRef<State> state(new State(CStringId(name)));
    CSharedRef<KeyFrame> mover(new KeyFrame());
    mover->setName(CStringId("Mover"));
    CSharedRef<CProperties> bag(new CProperties());
    bag->addVector3d("Position", core::vector3df());
    mover->setPropertyBag(bag.get());
    // Two keys at 0 and 100000 ms are enough to be given new times and positions later. Left as
    // they are, they outlast the 40000 ms that runOut() covers by default, so such a state ends
    // only when a test says so.
    mover->addKeyFrame(0, -1, 0, {CPropertyDataVector3d::create(core::vector3df())});
    mover->addKeyFrame(100000, -1, 0, {CPropertyDataVector3d::create(core::vector3df(1.f, 0.f, 0.f))});
    state->addAnimator(mover.get());
    node->addState(state.get());
    return state.get();
}

// A building place under construction with the operation's templates; the
// level's answers are false, so its messages reach the stage's log.
class ConstructionLevel : public EconomyLevel {
protected:
    // The materials and workers of every done message that reaches the stage.
    class DoneLog : public IEventHandler {
    public:
        // Keeps a reference to the fixture's list, not a list of its own, so the list has to
        // outlive this handler.
        explicit DoneLog(std::vector<std::pair<f32, s32>>& into) : seen(into) {}
        bool handleMessage(CEvent* msg) override
        {
            if (msg->getType() == EGM_OPERATION_DONE) {
                const auto* doneMsg = static_cast<GOperationDoneMessage*>(msg);
                // The two values are copied out, so nothing here depends on the message after the
                // call.
                seen.emplace_back(doneMsg->materials, doneMsg->workers);
            }
            // False lets the message travel on to the other handlers; this one only listens.
            return false;
        }
        std::vector<std::pair<f32, s32>>& seen;
    };
    ConstructionLevel() : doneLog(new DoneLog(done))
    {
        stage.manager->addPreHandler(doneLog.get());
        addChild(built.level.get(), "CargosNode", new BaseNode(built.key, built.level.get()));
    }
    // This runs before the base class is taken down, so the stage and the level still exist while
    // the operation goes and the handler is removed.
    ~ConstructionLevel() override
    {
        operation.reset();
        stage.manager->removePreHandler(doneLog.get());
    }

    // Each template group is one bit, so tests can combine them with |; the last value is 1 + 2 +
    // 4 + 8.
    enum ETemplates : u32 {
        ET_HELICOPTER = 1,
        ET_BUS = 2,
        ET_CONSTRUCTION = 4,
        ET_STAR = 8,
        ET_ALL = 15,
    };

    void addTemplates(u32 which)
    {
        // The helicopter has a state for each flight leg, and the two children for the load it
        // carries.
        if (which & ET_HELICOPTER) {
            CSharedRef<GPathMovableNode> helicopter(new GPathMovableNode(CContentKey(), nullptr, nullptr));
            helicopter->setName(CStringId("Helicopter"));
            addMoverState(helicopter.get(), "MovingTo");
            addMoverState(helicopter.get(), "MovingFrom");
            addChild(helicopter.get(), "Cargo", new BaseNode(CContentKey(), helicopter.get()));
            addChild(helicopter.get(), "CargoShadow", new BaseNode(CContentKey(), helicopter.get()));
            ASSERT_TRUE(stage.templates->addTemplate(helicopter.get()));
        }
        if (which & ET_BUS) {
            CSharedRef<GPathMovableNode> bus(new GPathMovableNode(CContentKey(), nullptr, nullptr));
            bus->setName(CStringId("Bus"));
            // The bus has no "MovingTo" state: it reaches the building by driving its path, and
            // only its leaving is an animation.
            addMoverState(bus.get(), "MovingFrom");
            ASSERT_TRUE(stage.templates->addTemplate(bus.get()));
        }
        if (which & ET_CONSTRUCTION) {
            CSharedRef<BaseNode> picture(new BaseNode(CContentKey()));
            picture->setName(CStringId("Construction"));
            addChild(picture.get(), "ProgressBar", new BaseProgressBarNode(CContentKey(), picture.get(), nullptr));
            ASSERT_TRUE(stage.templates->addTemplate(picture.get()));
            CSharedRef<BaseNode> cargo(new BaseNode(CContentKey()));
            cargo->setName(CStringId("Cargo"));
            ASSERT_TRUE(stage.templates->addTemplate(cargo.get()));
        }
        if (which & ET_STAR) {
            CSharedRef<BaseNode> star(new BaseNode(CContentKey()));
            star->setName(CStringId("LevelStarEffect"));
            // The animated state sits on a child and not on the star itself, which is why the
            // tests report its end with childrenEnded().
            BaseNode* glow = addChild(star.get(), "Glow", new BaseNode(CContentKey(), star.get()));
            addMoverState(glow, "Activate");
            ASSERT_TRUE(stage.templates->addTemplate(star.get()));
        }
    }

    // A place showing "Hotel<from>" (with a row of three stars) given the
    // type "Hotel<to>" with BuildTime 5000, as the upgrade command leaves it.
    GBuildingNode* placeBeingBuilt(s32 from, s32 to, f32 x = 500.f, f32 y = 300.f, s32 kind = 0)
    {
        // Registers a picture for both types, such as "Hotel1" and "Hotel2" for an upgrade from 1
        // to 2, so that the place can show the old one, then the new one, and the old one again
        // after a cancel.
        for (s32 levelNo : {from, to}) {
            const std::string name = "Hotel" + std::to_string(levelNo);
            CSharedRef<BaseNode> picture(new BaseNode(CContentKey()));
            picture->setName(CStringId(name.c_str()));
            addChild(picture.get(), "Picture", new SpriteNode(CContentKey(), picture.get(), nullptr));
            BaseNode* row = addChild(picture.get(), "StarIcons", new BaseNode(CContentKey(), picture.get()));
            for (const char* star : {"Star1", "Star2", "Star3"})
                addChild(row, star, new SpriteNode(CContentKey(), row, nullptr));
            // Not wrapped in ASSERT_TRUE as elsewhere, since that macro can't be used in a
            // function that returns a value.
            stage.templates->addTemplate(picture.get());
        }
        const CSharedRef<GBuildingType> old = makeType(("Hotel" + std::to_string(from)).c_str(), from, kind);
        // Only remembered here; the place is made with the old type, and start() switches it over.
        target = makeType(("Hotel" + std::to_string(to)).c_str(), to, kind);
        target->buildTime = 5000;
        GBuildingNode* made = place("Place1", *old, x, y);
        // An unusual condition is set so that the cancel test can see the former one come back.
        made->setCondition(EBC_DIRTY);
        return made;
    }

    GConstructionOperation* start(GBuildingNode* building, GLevelPath* path = nullptr)
    {
        // The order matters. show() provides the level, and saveState() has to come before the new
        // type is set, because a cancel returns to what was saved. The operation is registered
        // with the level before the building gets it.
        show();
        building->saveState();
        building->setBuildingType(target.get(), false);
        // The last two arguments are the 30 materials and 4 workers that the done message reports
        // after a cancel.
        operation = CSharedRef<GConstructionOperation>(new GConstructionOperation(
            level, building, target.get(), level->getCargosNode(), stage.templates.get(), path, 30.f, 4));
        level->addOperation(operation.get());
        building->setOperation(EBO_CONSTRUCTION, operation.get());
        return operation.get();
    }

    // Steps until the operation answers false; the steps taken (at most limit).
    int runOut(int limit = 2000)
    {
        // The answer -1 means still running after the limit, so a check for more than 0 also
        // proves that the operation ended. The default limit of 2000 steps is 40000 ms.
        for (int i = 1; i <= limit; ++i)
            if (!operation->update(20))
                return i;
        return -1;
    }

    // Sends the message that a finished state of a child would send, straight to the cargos node
    // where the vehicles live.
    void ended(BaseNode* node, const char* state)
    {
        CSharedRef<CEventNodeChildStateEnded> msg(new CEventNodeChildStateEnded(node, CStringId(state)));
        level->getCargosNode()->handleMessage(msg.get());
    }
    // The same for a state that ended on the children of a node, as with the star and its glow.
    void childrenEnded(BaseNode* node, const char* state)
    {
        CSharedRef<CEventNodeChildrenStateEnded> msg(new CEventNodeChildrenStateEnded(node, CStringId(state)));
        level->getCargosNode()->handleMessage(msg.get());
    }
    // Lands the helicopter and lets it unload and leave: its flight states
    // never end by themselves here.
    void flyThrough()
    {
        // The order has to be kept: landing first, then a few steps for the unloading, then the
        // end of the flight out. Only after that is the helicopter's delivery over.
        ended(operation->getHelicopter(), "MovingTo");
        for (int i = 0; i < 4; ++i)
            operation->update(20);
        ended(operation->getHelicopter(), "MovingFrom");
    }

    std::vector<s32> messages() const
    {
        std::vector<s32> ids;
        // Picks out the ids between the two named ones, both included, so other messages seen by
        // the stage don't disturb the comparison. This relies on the order of the enum.
        for (s32 id : stage.received->ids)
            if (id >= EGM_BUILDING_CONSTRUCTED && id <= EGM_OPERATION_DONE)
                ids.push_back(id);
        return ids;
    }

    // Declared before the handler that refers to it, so it is constructed earlier and destroyed
    // later.
    std::vector<std::pair<f32, s32>> done;
    CSharedRef<DoneLog> doneLog;
    CSharedRef<GBuildingType> target;
    // The fixture's own reference keeps the operation readable after the building or the level has
    // let go of it.
    CSharedRef<GConstructionOperation> operation;
};

TEST(GConstructionApproach, BandsTable)
{
    // Upper left always case 2; the limits belong to the upper and left bands.
    for (u32 draw = 0; draw < 4; ++draw) {
        EXPECT_EQ(2, GConstructionOperation::approachCase(300.f, 200.f, draw));
        EXPECT_EQ(2, GConstructionOperation::approachCase(341.f, 210.f, draw));
        // The other three corners are fixed too, whatever the draw: upper right gives 0, lower
        // right 1 and lower left 3.
        EXPECT_EQ(0, GConstructionOperation::approachCase(683.f, 210.f, draw));
        EXPECT_EQ(1, GConstructionOperation::approachCase(900.f, 421.f, draw));
        EXPECT_EQ(3, GConstructionOperation::approachCase(100.f, 600.f, draw));
    }
    std::set<s32> middle;
    for (u32 draw = 0; draw < 8; ++draw)
        middle.insert(GConstructionOperation::approachCase(500.f, 300.f, draw));
    // In the middle the draw decides. Eight draws must reach all four approaches, but which draw
    // gives which is left open.
    EXPECT_EQ((std::set<s32>{0, 1, 2, 3}), middle);
}

TEST_F(ConstructionLevel, HelicopterStartsBelowRightOfAnUpperLeftTargetAndEachLegLasts3333Ms)
{
    addTemplates(ET_ALL);
    // Target (300, 200): the place stands at (196, 257).
    start(placeBeingBuilt(1, 2, 196.f, 257.f));
    // The direction is named after where the helicopter flies to: it starts below and to the
    // right, so it moves left and up.
    EXPECT_EQ("LeftUp", std::string(operation->getDirectionName().c_str()));
    const core::vector3df start = operation->getFlightStart();
    // The start is 1000 units away at 30 degrees: 1000 * cos 30 is about 866 across and 1000 * sin
    // 30 is 500 down.
    EXPECT_NEAR(300.f + 866.f, start.X, 0.5f);
    EXPECT_NEAR(200.f + 500.f, start.Y, 0.5f);
    // Key frames hold positions: each leg runs from where it starts to where it ends.
    const struct {
        const char* leg;
        core::vector3df from, to;
    } legs[] = {{"MovingTo", start, operation->getFlightTarget()},
                {"MovingFrom", operation->getFlightTarget(), operation->getFlightExit()}};
    for (const auto& row : legs) {
        auto* mover = static_cast<KeyFrame*>(
            operation->getHelicopter()->findState(CStringId(row.leg))->findAnimator(CStringId("Mover")));
        // 1000 units in 3333 ms are 300 units a second. The template's key at 100000 ms must have
        // been replaced for each leg.
        EXPECT_EQ(3333u, mover->getKeyTime(1)) << row.leg;
        EXPECT_TRUE(propertyAsVector3d(mover->getKeyValue(0)).equals(row.from, 0.01f)) << row.leg;
        EXPECT_TRUE(propertyAsVector3d(mover->getKeyValue(1)).equals(row.to, 0.01f)) << row.leg;
    }
    // One cue for the whole visit, not one for each leg.
    EXPECT_EQ(1, cues.count("Helicopter"));
}

TEST_F(ConstructionLevel, ConstructionRunsItsWorkAfterBothDeliveriesAndSendsBuiltThenDone)
{
    addTemplates(ET_ALL);
    GLevelPath* path = new GLevelPath();
    // The path is reference counted; this reference keeps it alive for the whole test while the
    // operation uses it.
    const CSharedRef<GLevelPath> held(path);
    path->points.push_back({0.f, 0.f, 0.f, 0.f});
    path->points.push_back({2000.f, 0.f, 0.f, 0.f});
    GBuildingNode* building = placeBeingBuilt(0, 1);
    start(building, path);
    ASSERT_NE(nullptr, operation->getBus());
    EXPECT_EQ(1, cues.count("Bus"));
    // "Build" ends at once here; the work still waits for the helicopter and the bus.
    for (int i = 0; i < 50; ++i)
        operation->update(20);
    EXPECT_EQ(5, operation->getConstructionState());
    // After 1000 ms the construction is still in state 5 with no work time counted, since neither
    // delivery is complete.
    EXPECT_EQ(0.f, operation->getElapsed());
    CSharedRef<CEventNodeChildrenStateEnded> build(new CEventNodeChildrenStateEnded(building, CStringId("Build")));
    building->handleMessage(build.get());
    // Reporting the end of "Build" once more must not push the construction past its wait for the
    // deliveries.
    EXPECT_EQ(5, operation->getConstructionState());
    flyThrough();
    // The bus drives 2000 units at 140 a second.
    while (operation->getBusState() < 7)
        operation->update(20);
    const CStringId postBuild1("PostBuild1");
    int steps = 0;
    while (operation->getConstructionState() < 8) {
        operation->update(20);
        ++steps;
    }
    // 5000 ms of work in steps of 20 ms are 250 steps; two are allowed for the changes of state
    // around it.
    EXPECT_NEAR(250, steps, 2);
    // The total behind the progress is 1500 larger than the work itself, so the end of the work
    // shows as 5000 / 6500, about 0.77, and not as 1.
    EXPECT_NEAR(5000.f / 6500.f, operation->getProgress(), 1e-4f);
    // The finished work waits for the bus's leaving animation.
    EXPECT_EQ(-1, runOut(100));
    // The bus's leaving state still has its long key frames and would not end within these steps,
    // so its end is reported by hand. Only then can the operation finish.
    ended(operation->getBus(), "MovingFrom");
    EXPECT_GT(runOut(), 0);
    EXPECT_EQ((std::vector<s32>{EGM_BUILDING_CONSTRUCTED, EGM_OPERATION_DONE}), messages());
    EXPECT_EQ(CStringId("Hotel1"), building->getTemplateName());
    EXPECT_EQ(nullptr, operation->getBus());
    // The level gives up its reference first and the fixture's follows; after that no vehicle may
    // be left under the cargos node.
    EXPECT_TRUE(level->releaseOperation(operation.get()));
    operation.reset();
    EXPECT_EQ(0u, level->getCargosNode()->getChildCount());
}

TEST_F(ConstructionLevel, BuildTimeFactorTwoHalvesTheWork)
{
    // Without helicopter and bus templates there are no deliveries to wait for, so the work starts
    // after a few steps.
    addTemplates(ET_CONSTRUCTION);
    start(placeBeingBuilt(0, 1));
    // Set after start(), so the factor has to be read while the operation runs and not when it is
    // made.
    level->getLevelConfiguration()->modifierValues.buildTimeM = 2.f;
    while (operation->getConstructionState() < 6)
        operation->update(20);
    // Only steps spent in state 6, the work itself, are counted: 5000 / 2 = 2500 ms, and 2500 / 20
    // = 125.
    int steps = 0;
    while (operation->getConstructionState() == 6) {
        operation->update(20);
        ++steps;
    }
    EXPECT_EQ(125, steps) << "2500 ms of level time";
}

TEST_F(ConstructionLevel, UpgradeToLevelThreePlaysTheStar)
{
    addTemplates(ET_ALL);
    GBuildingNode* building = placeBeingBuilt(2, 3);
    // No path is given, so no bus takes part and flyThrough() completes the deliveries.
    start(building);
    flyThrough();
    // The limit keeps a stuck construction from looping forever; the assertion after the loop then
    // reports it.
    for (int i = 0; i < 1000 && operation->getConstructionState() < 10; ++i)
        operation->update(20);
    ASSERT_GE(operation->getConstructionState(), 10);
    ASSERT_NE(nullptr, building->getTemplateRoot());
    BaseNode* row = building->getTemplateRoot()->findChild(CStringId("StarIcons"));
    ASSERT_NE(nullptr, row);
    EXPECT_FALSE(row->isVisible()) << "hidden at PostBuild2";
    for (int i = 0; i < 1000 && operation->getFinishState() == 0; ++i)
        ASSERT_TRUE(operation->update(20));
    // Finish state 1 is the time while the star plays, and 2 means that this part is over or was
    // skipped.
    ASSERT_EQ(1, operation->getFinishState());
    EXPECT_TRUE(row->isVisible());
    EXPECT_TRUE(row->getChild(0)->isVisible());
    // Children count from 0, so this is "Star2". It stays hidden while the effect plays and
    // appears once the effect has ended, leaving a level 3 hotel with two stars.
    EXPECT_FALSE(row->getChild(1)->isVisible());
    EXPECT_TRUE(operation->update(20));
    // Cancelling while the star plays gives nothing back a second time.
    building->finishOperation();
    // The done message went out before the star began. Finishing now must neither send a second
    // one nor bring back the old type.
    EXPECT_EQ(1u, done.size());
    EXPECT_EQ(CStringId("Hotel3"), building->getBuildingType()->name);
    childrenEnded(operation->getLevelStar(), "Activate");
    EXPECT_FALSE(operation->update(20));
    EXPECT_TRUE(row->getChild(1)->isVisible());
}

TEST_F(ConstructionLevel, LevelOneEndsWithoutTheStar)
{
    addTemplates(ET_CONSTRUCTION | ET_STAR);
    start(placeBeingBuilt(0, 1));
    EXPECT_GT(runOut(), 0);
    EXPECT_EQ(2, operation->getFinishState());
    // The star's node is there, because its template is registered, but it was never shown.
    EXPECT_FALSE(operation->getLevelStar()->isVisible());
}

TEST_F(ConstructionLevel, AnotherTypeEndsWithoutTheStar)
{
    addTemplates(ET_CONSTRUCTION | ET_STAR);
    // The levels are 2 and 3 as in the star test; only the kind differs, 1 instead of 0, and that
    // alone rules the star out.
    start(placeBeingBuilt(2, 3, 500.f, 300.f, 1));
    EXPECT_GT(runOut(), 0);
    EXPECT_EQ(2, operation->getFinishState());
}

TEST_F(ConstructionLevel, WithoutVehiclesOrPictureTheWorkRunsOnTimeAndCompletes)
{
    // No templates at all, and no cargos node's vehicles to wait for.
    GBuildingNode* building = placeBeingBuilt(0, 1);
    start(building);
    // 5000 ms of work and a few steps of the picture's states.
    EXPECT_NEAR(250, runOut(), 10);
    EXPECT_EQ((std::vector<s32>{EGM_BUILDING_CONSTRUCTED, EGM_OPERATION_DONE}), messages());
    ASSERT_EQ(1u, done.size());
    // The materials are used up by a completed construction, so 0 come back, while the 4 workers
    // are free again.
    EXPECT_EQ(0.f, done[0].first);
    EXPECT_EQ(4, done[0].second);
}

TEST_F(ConstructionLevel, AStarWithoutActivateEndsAtOnce)
{
    addTemplates(ET_CONSTRUCTION);
    CSharedRef<BaseNode> star(new BaseNode(CContentKey()));
    star->setName(CStringId("LevelStarEffect"));
    ASSERT_TRUE(stage.templates->addTemplate(star.get()));
    start(placeBeingBuilt(2, 3));
    // No end message is sent here, so the operation itself has to notice that this star has
    // nothing to play; otherwise runOut() would give -1.
    EXPECT_GT(runOut(), 0);
    EXPECT_EQ(2, operation->getFinishState());
}

TEST_F(ConstructionLevel, ABusWhoseLeavingEndsBeforeItArrivesStillLeaves)
{
    // The bus lacks "MovingFrom": its end is reported at once, on the last
    // segment, long before the bus reaches the building. The path is
    // shorter than one step.
    CSharedRef<GPathMovableNode> bus(new GPathMovableNode(CContentKey(), nullptr, nullptr));
    bus->setName(CStringId("Bus"));
    ASSERT_TRUE(stage.templates->addTemplate(bus.get()));
    GLevelPath* path = new GLevelPath();
    const CSharedRef<GLevelPath> held(path);
    path->points.push_back({0.f, 0.f, 0.f, 0.f});
    // At 140 units a second a step of 20 ms covers 2.8 units, more than the whole path of 1 unit.
    path->points.push_back({1.f, 0.f, 0.f, 0.f});
    start(placeBeingBuilt(0, 1), path);
    ASSERT_NE(nullptr, operation->getBus());
    EXPECT_GT(runOut(), 0);
    EXPECT_EQ(0u, level->getCargosNode()->getChildCount());
}

// The parameter is the number of steps taken before the cancel.
class ConstructionCancel : public ConstructionLevel, public ::testing::WithParamInterface<int> {};

// Cancelled after that many steps (the helicopter lands at step 5 and flies
// out at step 20): one done message with the materials and the workers, the
// former type and condition back, the vehicles gone at the next update, and
// late end messages change nothing.
TEST_P(ConstructionCancel, GivesEverythingBack)
{
    addTemplates(ET_ALL);
    GLevelPath* path = new GLevelPath();
    const CSharedRef<GLevelPath> held(path);
    path->points.push_back({0.f, 0.f, 0.f, 0.f});
    path->points.push_back({700.f, 0.f, 0.f, 0.f});
    GBuildingNode* building = placeBeingBuilt(1, 2);
    start(building, path);
    // These references keep the vehicles alive after the operation has dropped them, so the late
    // messages further down still have a valid sender.
    const CSharedRef<BaseNode> helicopter = CSharedRef<BaseNode>::share(operation->getHelicopter());
    const CSharedRef<BaseNode> bus = CSharedRef<BaseNode>::share(operation->getBus());
    BaseNode* construction = operation->getConstruction();
    // The flight messages come before the update of their step: a cancel after 12 steps has seen
    // the landing only, one after 22 has seen the flight out as well.
    for (int i = 0; i < GetParam(); ++i) {
        if (i == 5)
            ended(helicopter.get(), "MovingTo");
        if (i == 20)
            ended(helicopter.get(), "MovingFrom");
        ASSERT_TRUE(operation->update(20));
    }
    building->finishOperation();
    // No constructed message may appear, since the building never reached its new type.
    EXPECT_EQ((std::vector<s32>{EGM_OPERATION_DONE}), messages());
    ASSERT_EQ(1u, done.size());
    // All 30 materials return however far the work had got, in contrast to the 0 of a completed
    // construction.
    EXPECT_EQ(30.f, done[0].first);
    EXPECT_EQ(4, done[0].second);
    EXPECT_EQ(CStringId("Hotel1"), building->getTemplateName());
    EXPECT_EQ(CStringId("Hotel1"), building->getBuildingType()->name);
    EXPECT_EQ(EBC_DIRTY, building->getCondition());
    EXPECT_EQ(nullptr, building->getOperation());
    EXPECT_EQ(nullptr, operation->getConstruction());
    EXPECT_EQ(nullptr, building->findChild(CStringId("Construction"))) << construction;
    // The cancel already removed the construction picture; the helicopter is let go by this next
    // update.
    operation->update(20);
    EXPECT_EQ(nullptr, operation->getHelicopter());
    EXPECT_EQ(nullptr, helicopter->getParent());
    // Ends of states that were still running at the cancel can arrive afterwards. They must not
    // restart a leg, send another message or keep the operation alive.
    ended(helicopter.get(), "MovingTo");
    ended(helicopter.get(), "MovingFrom");
    childrenEnded(helicopter.get(), "LeftUp_Unloading");
    if (bus)
        ended(bus.get(), "MovingTo");
    EXPECT_FALSE(operation->update(20));
    EXPECT_EQ((std::vector<s32>{EGM_OPERATION_DONE}), messages());
}

// 0 to 3 stop before the landing, 6 to 12 between landing and flight out. The bus needs 700 / 140
// = 5 seconds, about 250 steps, so 22, 40 and 120 fall into the wait for it and 300 into the work
// itself.
INSTANTIATE_TEST_SUITE_P(EverySubState, ConstructionCancel, ::testing::Values(0, 1, 3, 6, 8, 12, 22, 40, 120, 300));

} // namespace
} // namespace quorvane
