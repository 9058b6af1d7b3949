/*
 * Checks the effect nodes' arithmetic tick by tick: random draws, fades, movement, states and the
 * moment when a node removes itself. EffectStage supplies a root on a clock that the test steps by
 * hand. A test places a node, sets its ranges and times, and then calls show(), since the values
 * are drawn at the first registration; step() then delivers the ticks. Ranges with equal ends make
 * most results exact, and copies of the shared random generator show how many draws a start used.
 * EffectStateJournal stands in as a child to record the states it is given.
 */
#include "engine/core/CProperties.h"
#include "engine/core/CRandom.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/KeyFrame.h"
#include "engine/core/PropertyBinding.h"
#include "engine/core/State.h"
#include "game/nodes/GBaloonNode.h"
#include "game/nodes/GEffectNode.h"
#include "game/nodes/GFireworkNode.h"
#include "game/nodes/GLakeWaveNode.h"
#include "game/nodes/GPicEffectNode.h"
#include "game/nodes/GShieldEffectNode.h"
#include "game/nodes/GSpiralMovableNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

namespace quorvane {
namespace {

using namespace corvado;

// Keeps the names of the states it is asked to enter and never reports an end.
class EffectStateJournal : public TNodeClass<EffectStateJournal, BaseNode, ENT_GAME + 931> {
public:
    static const wchar_t* staticClassName() { return L"EffectStateJournal"; }
    using TNodeClass::TNodeClass;
    // The base class is not called, so no state really starts and none ends. A parent that waits
    // for its children to finish a state therefore goes on waiting.
    void setState(CStringId state, StateResolver, CStringId) override { states.push_back(state.getString().c_str()); }
    std::vector<std::string> states;
};

// A root on a stepped timers manager: effect nodes placed under it start at
// their first registration and tick when the test updates the clock.
class EffectStage {
public:
    // The clock is declared before the root and so exists first. The root must have it before a
    // node is registered, because without a clock an effect does not start.
    EffectStage() : clock(new CTimersManager()), root(new BaseNode(CContentKey()))
    {
        root->setStateClock(clock.get());
    }
    // The nodes leave the tree while the clock still exists, and the clock is then let go before
    // the root.
    ~EffectStage()
    {
        root->removeAllChildren();
        clock = CSharedRef<CTimersManager>();
    }

    // A new node under the root, held by the root and by the answer.
    template <class Node>
    CSharedRef<Node> place(const core::vector3df& position = core::vector3df(100.f, 200.f, 0.f))
    {
        // Besides the root's reference the test has one of its own, so a node that removed itself
        // can still be asked for its values.
        CSharedRef<Node> node(new Node(CContentKey(), root.get(), nullptr));
        node->setPosition(position);
        return node;
    }
    // One render registration of the whole tree.
    void show()
    {
        // Transforms and colours are brought up to date before the registration, which is the call
        // that starts a newly placed effect. The list itself is thrown away, as nothing is drawn.
        RenderList list;
        root->updateAbsoluteTransform();
        root->updateAbsoluteColor();
        root->registerForRender(&list);
    }
    // The same time split into more updates can give other results: step(30, 10) moves and fades a
    // node ten times, step(300) is one update.
    void step(u32 ms, u32 times = 1)
    {
        for (u32 i = 0; i < times; ++i)
            clock->update(ms);
    }
    // An effect that ended has left its parent, so this turns false on the update that removed it,
    // even though the test still holds the node.
    bool holds(const BaseNode* node) const { return node && node->getParent() == root.get(); }

    CSharedRef<CTimersManager> clock;
    CSharedRef<BaseNode> root;
};

u32 alphaOf(const BaseNode& node)
{
    return node.getTintColor().getAlpha();
}

// The draw after the given number of draws of a copy of the generator.
u32 drawAfter(CRandom copy, u32 draws)
{
    // The generator was passed by value, so the shared one does not move. With draws = 1 the first
    // draw is thrown away and the second returned. That equals the shared generator's next draw
    // exactly if the code under test used one draw.
    for (u32 i = 0; i < draws; ++i)
        copy.next();
    return copy.next();
}

// ---- Shared rules ---------------------------------------------------------------

TEST(EffectNodeDraws, RangesSaturateAndReversedRangesNeitherWrapNorLeaveTheirBounds)
{
    // Converting such values straight to s32 would be undefined in C++. NaN becomes 0, values out
    // of range stop at the nearest limit, and fractions are cut towards zero, so -3.9 gives -3.
    EXPECT_EQ(0, saturatedToS32(std::nan("")));
    EXPECT_EQ(2147483647, saturatedToS32(1e20));
    EXPECT_EQ(-2147483647 - 1, saturatedToS32(-1e20));
    EXPECT_EQ(-3, saturatedToS32(-3.9));

    CRandom::Instance().seed(77);
    EXPECT_EQ(500, drawWholeMs({500.9f, 100.f})) << "a reversed integer range answers its minimum";
    EXPECT_EQ(7, drawWholeMs({7.f, 7.f}));
    // -2000000000 less 2000000000 is -4000000000, far below the smallest s32, so the result stops
    // at that limit instead of turning positive.
    EXPECT_EQ(-2147483647 - 1, lifeLessDraw(-2000000000, {2e9f, 2e9f})) << "no wrap below the s32 range";
    for (int i = 0; i < 200; ++i) {
        // Whole draws leave out the upper end, so 100 never comes. The float draw below may touch
        // both ends, and with its ends reversed it still stays between them.
        const s32 whole = drawWholeMs({-100.f, 100.f});
        EXPECT_TRUE(whole >= -100 && whole < 100) << whole;
        const f32 reversed = drawInRange({10.f, -10.f});
        EXPECT_TRUE(reversed >= -10.f && reversed <= 10.f) << reversed;
    }
    // The fade's rounding: floor(remaining / 1000 x 255 + 0.5).
    EXPECT_EQ(128u, fadeAlpha(500));
    // 470 / 1000 x 255 = 119.85, and with 0.5 added the floor is 120. More than a second left
    // stays at 255 and a negative rest at 0.
    EXPECT_EQ(120u, fadeAlpha(470));
    EXPECT_EQ(255u, fadeAlpha(5000));
    EXPECT_EQ(0u, fadeAlpha(-10));
}

// Each class writes only what differs from its first values, reads back what
// it wrote, and its clone carries the same properties.
TEST(EffectNodeProperties, EachClassWritesItsChangedPropertiesAndItsClonesCarryThem)
{
    using Make = std::function<BaseNode*()>;
    // Each value must differ from the class's first value, or it would not be written and the
    // count below would fail. That is why the lake wave, which starts with LifeTime -1, is given
    // 0, and the picture effect gets an AnimTime of 0.
    const struct {
        const char* what;
        Make make;
        std::map<std::string, CPropertyRef> values;
    } cases[] = {
        {"balloon", [] { return new GBaloonNode(CContentKey(), nullptr, nullptr); },
         {{"WidthRange", CPropertyDataVector2d::create(core::vector2df(10.f, 20.f))},
          {"XVelocityRange", CPropertyDataVector2d::create(core::vector2df(1.f, 2.f))},
          {"YVelocityRange", CPropertyDataVector2d::create(core::vector2df(-3.f, -2.f))},
          {"YAccelRange", CPropertyDataVector2d::create(core::vector2df(4.f, 5.f))},
          {"YAccelTimeRange", CPropertyDataVector2d::create(core::vector2df(100.f, 200.f))},
          {"LifeTime", CPropertyDataInt::create(2500)}}},
        {"firework", [] { return new GFireworkNode(CContentKey(), nullptr, nullptr); },
         {{"VelocityXRange", CPropertyDataVector2d::create(core::vector2df(-10.f, 10.f))},
          {"VelocityYRange", CPropertyDataVector2d::create(core::vector2df(-300.f, -200.f))},
          {"Acceleration", CPropertyDataVector2d::create(core::vector2df(0.f, 100.f))},
          {"MoveTimeRange", CPropertyDataVector2d::create(core::vector2df(800.f, 1200.f))}}},
        {"lake wave", [] { return new GLakeWaveNode(CContentKey(), nullptr, nullptr); },
         {{"StarBlinkRange", CPropertyDataVector2d::create(core::vector2df(1000.f, 2000.f))},
          {"Velocity", CPropertyDataVector3d::create(core::vector3df(1.f, 0.f, 0.f))},
          {"LifeTime", CPropertyDataInt::create(0)}}},
        {"picture effect", [] { return new GPicEffectNode(CContentKey(), nullptr, nullptr); },
         {{"AnimTime", CPropertyDataInt::create(0)},
          {"WidthRange", CPropertyDataVector2d::create(core::vector2df(5.f, 6.f))},
          {"YVelocityRange", CPropertyDataVector2d::create(core::vector2df(-40.f, -30.f))},
          {"YAccelRange", CPropertyDataVector2d::create(core::vector2df(1.f, 1.f))},
          {"YAccelTimeRange", CPropertyDataVector2d::create(core::vector2df(0.f, 500.f))},
          {"LifeTime", CPropertyDataInt::create(3000)}}},
        {"shield effect", [] { return new GShieldEffectNode(CContentKey(), nullptr, nullptr); },
         {{"Area1Rect1Size", CPropertyDataVector2d::create(core::vector2df(200.f, 100.f))},
          {"Area1Rect2Size", CPropertyDataVector2d::create(core::vector2df(100.f, 50.f))},
          {"Area2RectSize", CPropertyDataVector2d::create(core::vector2df(20.f, 10.f))},
          {"VelocityPower", CPropertyDataFloat::create(2.f)},
          {"MovingTime", CPropertyDataInt::create(600)},
          {"DisappearWaitTime", CPropertyDataInt::create(100)},
          {"DisappearTime", CPropertyDataInt::create(300)}}},
        {"shield star", [] { return new GShieldStarNode(CContentKey(), nullptr, nullptr); },
         {{"Accel1StartTimeRange", CPropertyDataVector2d::create(core::vector2df(0.f, 10.f))},
          {"Accel1EndTimeRange", CPropertyDataVector2d::create(core::vector2df(500.f, 600.f))},
          {"Accel2StartTimeRange", CPropertyDataVector2d::create(core::vector2df(600.f, 700.f))},
          {"Accel2EndTimeRange", CPropertyDataVector2d::create(core::vector2df(900.f, 1000.f))},
          {"VelocityAngleRange", CPropertyDataVector2d::create(core::vector2df(0.f, 360.f))},
          {"VelocityRange", CPropertyDataVector2d::create(core::vector2df(50.f, 60.f))},
          {"Accel1Range", CPropertyDataVector2d::create(core::vector2df(100.f, 100.f))},
          {"Accel2Range", CPropertyDataVector2d::create(core::vector2df(-100.f, -50.f))},
          {"AngleRange", CPropertyDataVector2d::create(core::vector2df(0.f, 90.f))},
          {"AngularVelocityRange", CPropertyDataVector2d::create(core::vector2df(30.f, 60.f))},
          {"LifeTime", CPropertyDataInt::create(1500)}}},
        {"spiral mover", [] { return new GSpiralMovableNode(CContentKey(), nullptr, nullptr); },
         {{"RRange", CPropertyDataVector2d::create(core::vector2df(10.f, 20.f))},
          {"RVelocityRange", CPropertyDataVector2d::create(core::vector2df(-5.f, 5.f))},
          {"RotVelocityRange", CPropertyDataVector2d::create(core::vector2df(90.f, 90.f))},
          {"AngleRange", CPropertyDataVector2d::create(core::vector2df(0.f, 6.28f))},
          {"AngleVelocityRange", CPropertyDataVector2d::create(core::vector2df(1.f, 2.f))},
          {"LifeTime", CPropertyDataInt::create(2000)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSharedRef<BaseNode> fresh(c.make());
        CSharedRef<CProperties> none(new CProperties());
        fresh->getProperties(none.get());
        EXPECT_EQ(0u, none->getCount()) << "nothing written at the first values";

        CSharedRef<CProperties> given(new CProperties());
        for (const auto& entry : c.values)
            given->add(entry.first.c_str(), entry.second);
        fresh->setProperties(given.get());
        // The clone is made after the values were set and has neither parent nor manager, so its
        // properties can have come from the source node alone.
        CSharedRef<BaseNode> made(fresh->clone(nullptr, nullptr));
        ASSERT_EQ(fresh->getType(), made->getType());
        for (BaseNode* node : {fresh.get(), made.get()}) {
            CSharedRef<CProperties> written(new CProperties());
            node->getProperties(written.get());
            // The equal count rules out properties that were written but not given. The loop then
            // compares each given value as text, which works for ints, floats and vectors alike.
            EXPECT_EQ(c.values.size(), written->getCount());
            for (const auto& entry : c.values)
                EXPECT_EQ(std::string(propertyToString(entry.second).c_str()),
                          std::string(propertyToString(written->get(entry.first.c_str())).c_str()))
                    << entry.first;
        }
    }
}

// ---- Balloon ------------------------------------------------------------------

TEST(GBaloonNode, LivesItsLifeTimeFadingOverTheLastSecondAndIsRemovedAtItsEnd)
{
    EffectStage stage;
    // Its life time is left at the first value, 0, to show the shortest life beside a normal one.
    CSharedRef<GBaloonNode> instant = stage.place<GBaloonNode>();
    CSharedRef<GBaloonNode> balloon = stage.place<GBaloonNode>();
    balloon->lifeTime = 2500;
    balloon->setTintColor(video::SColor(255, 10, 20, 30));
    stage.show();
    EXPECT_EQ(stage.clock.get(), balloon->getManager());

    stage.step(30);
    EXPECT_FALSE(stage.holds(instant.get())) << "LifeTime 0 ends on the first update";
    EXPECT_EQ(nullptr, instant->getManager());
    // Fifty updates of 30 ms have now passed: 2500 - 1500 = 1000 ms left, the last moment at full
    // alpha.
    stage.step(30, 49);
    EXPECT_EQ(1000, balloon->remainingLifeMs);
    EXPECT_EQ(255u, alphaOf(*balloon)) << "opaque for the first 1500 ms";
    stage.step(30);
    // 970 / 1000 x 255 = 247.35, which rounds to 247.
    EXPECT_EQ(247u, alphaOf(*balloon)) << "970 ms left";
    EXPECT_EQ(video::SColor(247, 10, 20, 30), balloon->getTintColor()) << "the colour channels stay";
    // 970 - 32 x 30 = 10 ms are left. That is less than one period, so the next update ends the
    // life.
    stage.step(30, 32);
    EXPECT_EQ(10, balloon->remainingLifeMs);
    EXPECT_TRUE(stage.holds(balloon.get()));
    stage.step(30);
    EXPECT_FALSE(stage.holds(balloon.get()));

    // 500 ms left: half the alpha, rounded up.
    CSharedRef<GBaloonNode> half = stage.place<GBaloonNode>();
    half->lifeTime = 2500;
    stage.show();
    // The tick is given directly, with a length that leaves exactly 500 ms.
    half->onTimer(2000);
    EXPECT_EQ(128u, alphaOf(*half));
}

TEST(GBaloonNode, SwaysWithinItsWidthAcceleratesOnlyInItsTimeAndLiesByItsDepthFormula)
{
    CRandom::Instance().seed(11);
    EffectStage stage;
    CSharedRef<GBaloonNode> jitter = stage.place<GBaloonNode>();
    jitter->lifeTime = 10000;
    // The width range stays (0, 0), so each move already goes past the permitted sway and turns
    // the velocity round.
    jitter->xVelocityRange = core::vector2df(100.f, 100.f);
    CSharedRef<GBaloonNode> steady = stage.place<GBaloonNode>();
    steady->lifeTime = 10000;
    steady->widthRange = core::vector2df(1000.f, 1000.f);
    steady->yVelocityRange = core::vector2df(-20.f, -20.f);
    // An acceleration is set but its time range is not, so it must have no effect on the velocity.
    steady->yAccelRange = core::vector2df(-50.f, -50.f);
    stage.show();
    // Width 0: the x velocity flips on every update.
    f32 last = jitter->xVelocity;
    for (int i = 0; i < 4; ++i) {
        stage.step(30);
        EXPECT_EQ(-last, jitter->xVelocity);
        last = jitter->xVelocity;
    }
    // One tick moves 100 x 0.03 = 3, and the next goes back, so the balloon stays within 3 of its
    // start.
    EXPECT_NEAR(100.f, jitter->getPosition().X, 3.01f);
    // YAccelTimeRange (0, 0): never accelerated.
    EXPECT_EQ(-20.f, steady->yVelocity);
    const core::vector3df at = steady->getPosition();
    // After four ticks 9880 ms of life are left, which gives 98.8, and the speed of -20 gives -2.
    // The place adds just a small fraction, so the depth falls as the balloon ages.
    EXPECT_FLOAT_EQ((at.X + at.Y) * 0.0001f + steady->remainingLifeMs * 0.01f + steady->yVelocity * 0.1f, at.Z);

    // (300, 300): the first 300 ms of life accelerate, later ones do not.
    CSharedRef<GBaloonNode> rising = stage.place<GBaloonNode>();
    rising->lifeTime = 10000;
    rising->yAccelRange = core::vector2df(-100.f, -100.f);
    rising->yAccelTimeRange = core::vector2df(300.f, 300.f);
    stage.show();
    // The end is kept as a rest of life: 10000 - 300 = 9700. Acceleration runs while more than
    // this is left.
    EXPECT_EQ(9700, rising->accelEndLifeMs);
    // Nine ticks leave 9730 ms, still above 9700, and each adds -100 x 0.03 = -3. The tenth
    // reaches 9700 and adds nothing, so the velocity stays at -27 through the next five.
    stage.step(30, 9);
    EXPECT_NEAR(-27.f, rising->yVelocity, 1e-4f) << "nine ticks of 30 ms at -100";
    stage.step(30, 5);
    EXPECT_NEAR(-27.f, rising->yVelocity, 1e-4f);
}

TEST(GBaloonNode, EqualRangeEndsAreTakenWithoutADrawAndTheSignIsTheOneDrawLeft)
{
    CRandom::Instance().seed(5);
    EffectStage stage;
    CSharedRef<GBaloonNode> balloon = stage.place<GBaloonNode>();
    balloon->widthRange = core::vector2df(30.f, 30.f);
    balloon->xVelocityRange = core::vector2df(12.f, 12.f);
    balloon->yVelocityRange = core::vector2df(-7.f, -7.f);
    balloon->yAccelRange = core::vector2df(2.f, 2.f);
    balloon->yAccelTimeRange = core::vector2df(400.f, 400.f);
    balloon->lifeTime = 3000;
    // The copy is taken after the ranges are set and right before the registration, so it stands
    // at the first draw that the start makes.
    const CRandom before = CRandom::Instance();
    stage.show();
    EXPECT_EQ(30.f, balloon->width);
    EXPECT_EQ(12.f, std::fabs(balloon->xVelocity));
    EXPECT_EQ(-7.f, balloon->yVelocity);
    EXPECT_EQ(2.f, balloon->yAccel);
    // 3000 ms of life less the 400 ms drawn for the acceleration.
    EXPECT_EQ(2600, balloon->accelEndLifeMs);
    EXPECT_EQ(core::vector3df(100.f, 200.f, 0.f), balloon->startPosition);
    EXPECT_EQ(drawAfter(before, 1), CRandom::Instance().next()) << "one draw: the sign's";
    // The sign follows the low bit of that draw.
    const bool keeps = (drawAfter(before, 0) & 1u) != 0;
    // An odd draw keeps the velocity of 12 and an even one turns it to -12.
    EXPECT_EQ(keeps ? 12.f : -12.f, balloon->xVelocity);

    // Out of a scene nothing starts.
    CSharedRef<GBaloonNode> loose(new GBaloonNode(CContentKey(), nullptr, nullptr));
    RenderList list;
    // This node has no parent and so no clock. Registering it must leave it without a timer.
    loose->registerForRender(&list);
    EXPECT_EQ(nullptr, loose->getManager());
}

// ---- Firework -----------------------------------------------------------------

TEST(GFireworkNode, FliesFromAJitteredLaunchUnderItsAccelerationAndBurstsWhenItsTimeIsOver)
{
    EffectStage stage;
    for (u32 seed = 1; seed <= 40; ++seed) {
        // The product wraps round in u32, which is well defined for unsigned numbers, and puts the
        // seeds far apart.
        CRandom::Instance().seed(seed * 2654435761u);
        CSharedRef<GFireworkNode> rocket = stage.place<GFireworkNode>(core::vector3df(300.f, 400.f, 5.f));
        stage.show();
        const core::vector3df& at = rocket->getPosition();
        // The launch is moved by up to 10 sideways and 5 up or down from the place given. The
        // depth is the given 5 plus 2000.
        EXPECT_LE(std::fabs(at.X - 300.f), 10.f);
        EXPECT_LE(std::fabs(at.Y - 400.f), 5.f);
        EXPECT_EQ(2005.f, at.Z) << "drawn above the scene";
        // Taken out again, so that the next registration starts one new rocket and no old one
        // draws from the generator.
        stage.root->removeChild(rocket.get());
    }

    CSharedRef<GFireworkNode> straight = stage.place<GFireworkNode>();
    // As a child, the journal receives the states that the rocket sets on its children.
    CSharedRef<EffectStateJournal> look(new EffectStateJournal(CContentKey(), straight.get(), nullptr));
    straight->velocityXRange = core::vector2df(60.f, 60.f);
    straight->velocityYRange = core::vector2df(-120.f, -120.f);
    straight->moveTimeRange = core::vector2df(300.f, 300.f);
    stage.show();
    EXPECT_EQ((std::vector<std::string>{"Up"}), look->states);
    const core::vector3df launch = straight->getPosition();
    // Ten ticks are 0.3 s: 60 x 0.3 = 18 to the right and 120 x 0.3 = 36 upwards.
    stage.step(30, 10);
    EXPECT_NEAR(launch.X + 18.f, straight->getPosition().X, 1e-3f) << "straight at its start velocity";
    EXPECT_NEAR(launch.Y - 36.f, straight->getPosition().Y, 1e-3f);
    // The flight is over when the time left falls below 0, not at 0. The burst therefore comes on
    // the eleventh tick, even though 300 ms are used up after ten.
    EXPECT_EQ(0, straight->moveTimeLeft);
    EXPECT_EQ((std::vector<std::string>{"Up"}), look->states);
    stage.step(30);
    EXPECT_EQ((std::vector<std::string>{"Up", "Boost"}), look->states);
    EXPECT_EQ(nullptr, straight->getManager()) << "no movement once it burst";
    // The journal never reports the end of "Boost", so the rocket goes on waiting in the tree.
    EXPECT_TRUE(stage.holds(straight.get())) << "until the children end Boost";

    // A flight that ended never starts again.
    const core::vector3df burst = straight->getPosition();
    stage.show();
    EXPECT_EQ(nullptr, straight->getManager());
    EXPECT_EQ(burst, straight->getPosition());
    // Still just "Up" and "Boost": a second registration must not send the children back to "Up".
    EXPECT_EQ(2u, look->states.size());

    // Under an acceleration the velocity grows before each move.
    CSharedRef<GFireworkNode> falling = stage.place<GFireworkNode>();
    falling->acceleration = core::vector2df(0.f, 100.f);
    falling->moveTimeRange = core::vector2df(1000.f, 1000.f);
    stage.show();
    const f32 y0 = falling->getPosition().Y;
    stage.step(30, 2);
    // Each tick adds 100 x 0.03 = 3, so the velocity is 3 for the first move and 6 for the second.
    // Moving before accelerating would give 0 and 3 instead.
    EXPECT_NEAR(6.f, falling->velocity.Y, 1e-4f);
    EXPECT_NEAR(y0 + 0.03f * 3.f + 0.03f * 6.f, falling->getPosition().Y, 1e-3f);
}

TEST(GFireworkNode, WithoutChildrenItBurstsOnTheFirstTickOfAZeroFlightAndRemovesItself)
{
    EffectStage stage;
    CSharedRef<GFireworkNode> rocket = stage.place<GFireworkNode>();
    // The flight time is left at 0, yet registration alone does not burst the rocket; that takes a
    // tick.
    stage.show();
    EXPECT_EQ(0, rocket->moveTimeLeft);
    EXPECT_TRUE(stage.holds(rocket.get()));
    // The tick takes the time left from 0 to below 0, so the rocket bursts. With no child to wait
    // for, "Boost" ends inside that same tick and the node goes with it.
    stage.step(30);
    EXPECT_FALSE(stage.holds(rocket.get())) << "Boost ends at once without children";
    EXPECT_LT(rocket->moveTimeLeft, 0);

    // Without a clock it neither starts nor wanders: the launch jitter
    // waits for the start.
    CSharedRef<GFireworkNode> loose(new GFireworkNode(CContentKey(), nullptr, nullptr));
    loose->setPosition(core::vector3df(50.f, 60.f, 0.f));
    // Three registrations, because jitter applied on each would add up and move the node away from
    // (50, 60).
    for (int i = 0; i < 3; ++i) {
        RenderList list;
        loose->registerForRender(&list);
    }
    EXPECT_EQ(nullptr, loose->getManager());
    EXPECT_EQ(core::vector3df(50.f, 60.f, 0.f), loose->getPosition());

    // Another state's end is not the firework's to consume.
    CSharedRef<GFireworkNode> other = stage.place<GFireworkNode>();
    // With no children "Up" ends at once too. The node reacts to the end of "Boost", so it must
    // stay in the tree here.
    other->setChildrenState(CStringId("Up"), nullptr);
    EXPECT_TRUE(stage.holds(other.get()));
}

// ---- Lake wave -----------------------------------------------------------------

TEST(GLakeWaveNode, ALifeTimeFadesOverTheLastHalfSecondsAndEndsWhenAPeriodUsesItUp)
{
    EffectStage stage;
    CSharedRef<GLakeWaveNode> wave = stage.place<GLakeWaveNode>();
    wave->lifeTime = 1000;
    wave->velocity = core::vector3df(60.f, -30.f, 0.f);
    // It keeps the first LifeTime, -1, which stands for no end, and serves as the contrast to the
    // wave that fades.
    CSharedRef<GLakeWaveNode> forever = stage.place<GLakeWaveNode>();
    stage.show();
    EXPECT_EQ(60u, wave->getPeriodMs());
    stage.step(60);
    EXPECT_EQ(940, wave->lifeTime) << "the life counts down";
    // 560 is 1500 - 940, the part of the fade already passed. The alpha is 255 x (1 - 560 / 1500)
    // = 159.8, rounded to 160. A life of 1000 ms is shorter than the 1500 ms fade, so the wave is
    // never shown opaque after its first tick.
    EXPECT_EQ(160u, alphaOf(*wave)) << "f = 560 / 1500";
    // One period is 0.06 s: 60 x 0.06 = 3.6 to the right and 30 x 0.06 = 1.8 upwards.
    EXPECT_NEAR(103.6f, wave->getPosition().X, 1e-4f);
    EXPECT_NEAR(198.2f, wave->getPosition().Y, 1e-4f);
    CSharedRef<CProperties> bag(new CProperties());
    wave->getProperties(bag.get());
    EXPECT_EQ(940, propertyAsInt(bag->get("LifeTime"))) << "a save mid-life carries what is left";

    // 940 - 15 x 60 = 40 ms, less than the period of 60, so the next update is the last.
    stage.step(60, 15);
    EXPECT_EQ(40, wave->lifeTime);
    EXPECT_TRUE(stage.holds(wave.get()));
    stage.step(60);
    EXPECT_FALSE(stage.holds(wave.get())) << "no more than a period left";
    stage.step(60, 100);
    EXPECT_TRUE(stage.holds(forever.get())) << "LifeTime -1 lives on";
    EXPECT_EQ(255u, alphaOf(*forever));
}

TEST(GLakeWaveNode, TheStarBlinksInsideTheBoundsAtFirstWithinTenSecondsThenEveryFiveToTen)
{
    for (u32 seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        CRandom::Instance().seed(seed * 2654435761u);
        EffectStage stage;
        CSharedRef<GLakeWaveNode> wave = stage.place<GLakeWaveNode>();
        // The bounds are the area in which the star is placed; the test below expects x from 0 to
        // 120 and y from 0 to 40.
        wave->setBounds(core::vector3df(120.f, 40.f, 0.f));
        CSharedRef<EffectStateJournal> star(new EffectStateJournal(CContentKey(), wave.get(), nullptr));
        star->setName(CStringId("Star"));
        // The wave looks up its child by the name "Star" when it is told that loading is done. No
        // document is read here, so the test makes that call itself, after the child has its name.
        wave->onLoaded();
        stage.show();
        // The star is hidden until its first blink.
        EXPECT_FALSE(star->isVisible());
        EXPECT_GE(wave->blinkTimer, 500);
        EXPECT_LE(wave->blinkTimer, 10000);
        std::vector<u32> blinks;
        for (u32 t = 60; t <= 60000; t += 60) {
            const size_t before = star->states.size();
            stage.step(60);
            // The journal did not grow, so this update started no blink and there is nothing to
            // check.
            if (star->states.size() == before)
                continue;
            blinks.push_back(t);
            EXPECT_EQ("Blink", star->states.back());
            EXPECT_TRUE(star->isVisible());
            const core::vector3df& at = star->getPosition();
            // Depth 1 is relative to the wave, its parent, and stays the same wherever the star is
            // put.
            EXPECT_TRUE(at.X >= 0.f && at.X <= 120.f && at.Y >= 0.f && at.Y <= 40.f && at.Z == 1.f)
                << at.X << "," << at.Y;
        }
        // At most 10060 ms lie before the first blink and between two blinks, so five of them fit
        // into the 60000 ms: 5 x 10060 = 50300.
        ASSERT_GE(blinks.size(), 5u);
        EXPECT_GE(blinks[0], 500u);
        EXPECT_LE(blinks[0], 10000u + 60u);
        for (size_t i = 1; i < blinks.size(); ++i) {
            // A blink is seen on a 60 ms tick, so a distance may differ by one period from the 5
            // to 10 seconds drawn.
            EXPECT_GE(blinks[i] - blinks[i - 1], 5000u - 60u);
            EXPECT_LE(blinks[i] - blinks[i - 1], 10000u + 60u);
        }
    }
}

TEST(GLakeWaveNode, TheWavesPhaseIsDrawnOnlyWithAWaveAndNothingBlinksWithoutAStar)
{
    // A wave child with a looping one-second key frame animation.
    const auto addWave = [](BaseNode* parent) {
        CSharedRef<BaseNode> wave(new BaseNode(CContentKey(), parent, nullptr));
        wave->setName(CStringId("Wave"));
        CSharedRef<State> normal(new State(CStringId("Normal")));
        CSharedRef<KeyFrame> frames(new KeyFrame());
        CSharedRef<CProperties> bag(new CProperties());
        bag->addColor("TintColor", video::SColor(255, 255, 255, 255));
        frames->setPropertyBag(bag.get());
        frames->addKeyFrame(0, -1, 0, {CPropertyDataColor::create(video::SColor(255, 255, 255, 255))});
        // The last key at 1000 ms makes the animation one second long. That length bounds the
        // start phase, as the check at the end of the test shows.
        frames->addKeyFrame(1000, 0, 0, {CPropertyDataColor::create(video::SColor(0, 255, 255, 255))});
        normal->addAnimator(frames.get());
        wave->addState(normal.get());
        return wave;
    };
    CRandom::Instance().seed(9);
    EffectStage stage;
    CSharedRef<GLakeWaveNode> bare = stage.place<GLakeWaveNode>();
    // Copied between placing and showing, so the draws counted below are those of the start.
    const CRandom beforeBare = CRandom::Instance();
    stage.show();
    EXPECT_EQ(drawAfter(beforeBare, 1), CRandom::Instance().next()) << "without a wave: the blink's draw alone";
    stage.step(60, 200);
    // The 12 seconds stepped here are longer than the longest first wait of 10, so a blink has
    // come due without a star, and no child was made for it.
    EXPECT_EQ(0u, bare->getChildCount());

    CRandom::Instance().seed(9);
    CSharedRef<GLakeWaveNode> waving = stage.place<GLakeWaveNode>();
    CSharedRef<BaseNode> wave = addWave(waving.get());
    // Loading is reported after the child got its name and its animation, because this is when the
    // "Wave" child is looked up.
    waving->onLoaded();
    ASSERT_TRUE(waving->wave);
    const CRandom beforeWave = CRandom::Instance();
    // The bare wave is still under the root but has already started, so this registration draws
    // for the new one alone.
    stage.show();
    EXPECT_EQ(drawAfter(beforeWave, 2), CRandom::Instance().next()) << "the phase, then the blink";
    State* normal = wave->getCurrentState();
    ASSERT_NE(nullptr, normal);
    // The first draw modulo the 1000 ms length is the animation's start time, so waves made
    // together do not move in step.
    EXPECT_EQ(s32(drawAfter(beforeWave, 0) % 1000u), normal->getAnimator(0)->getTime());
}

// ---- Picture effect --------------------------------------------------------------

TEST(GPicEffectNode, EndsWithItsLifeTimeAndFadesOverItsLastSecond)
{
    EffectStage stage;
    CSharedRef<GPicEffectNode> instant = stage.place<GPicEffectNode>();
    CSharedRef<GPicEffectNode> brief = stage.place<GPicEffectNode>();
    // Half a second is shorter than the fade, so this one fades from its first tick.
    brief->lifeTime = 500;
    stage.show();
    stage.step(30);
    EXPECT_FALSE(stage.holds(instant.get()));
    EXPECT_EQ(120u, alphaOf(*brief)) << "470 ms left";
    // 470 - 15 x 30 = 20 ms left, not enough for another period.
    stage.step(30, 15);
    EXPECT_EQ(20, brief->lifeLeft);
    stage.step(30);
    EXPECT_FALSE(stage.holds(brief.get()));
}

TEST(GPicEffectNode, SwaysOnASineAndPassesBehindOnTheFarHalf)
{
    EffectStage stage;
    CSharedRef<GPicEffectNode> picture = stage.place<GPicEffectNode>(core::vector3df(100.f, 300.f, 0.f));
    // Long enough that neither the end nor the fade comes into the sway checks.
    picture->lifeTime = 100000;
    picture->widthRange = core::vector2df(20.f, 20.f);
    stage.show();
    // The phase is the sway clock times 360 / 1000, cut to whole degrees: 252 ms gives 90.72, so
    // 90, and 253 ms gives 91.08, so 91. The place is 100 - 20 x sin(phase). The picture is behind
    // for phases above 90 and below 270, with both ends still in front.
    const struct {
        u32 clockMs; // the sway clock after the tick
        s32 phase;
        f32 x;
        bool behind;
    } steps[] = {
        {250, 90, 80.f, false},   {252, 90, 80.f, false},  {253, 91, 80.f, true},   {500, 180, 100.f, true},
        {748, 269, 120.f, true},  {750, 270, 120.f, false}, {1000, 0, 100.f, false},
    };
    u32 clock = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(::testing::Message() << "phase " << s.phase);
        // Ticks of chosen lengths put the clock exactly on either side of each change: first 250
        // ms, then 2, then 1.
        picture->onTimer(s.clockMs - clock);
        clock = s.clockMs;
        // The sway clock starts again at the full second, so 1000 ms reads 0.
        EXPECT_EQ(s32(s.clockMs % 1000u), picture->swayClock);
        EXPECT_NEAR(s.x, picture->getPosition().X, 0.35f);
        // The depth is y x 0.00001 = 0.003, less 0.1 on the far half. That step is much greater
        // than the part from y, so the far half lies behind whatever the height.
        EXPECT_FLOAT_EQ(300.f * 0.00001f - (s.behind ? 0.1f : 0.f), picture->getPosition().Z);
    }
}

TEST(GPicEffectNode, AccelerationActsForTheDrawnTimeOnly)
{
    const struct {
        core::vector2df time;
        u32 acceleratingTicks;
    } cases[] = {{{0.f, 0.f}, 0}, {{1000.f, 1000.f}, 33}};
    // With 1000 ms drawn, the ticks at 30, 60 and so on up to 990 ms accelerate, which makes 33;
    // the one at 1020 ms does not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time.X);
        EffectStage stage;
        CSharedRef<GPicEffectNode> picture = stage.place<GPicEffectNode>();
        picture->lifeTime = 5000;
        // No sway, so x must stay exactly 100.
        picture->animTime = 0;
        picture->yVelocityRange = core::vector2df(-10.f, -10.f);
        picture->yAccelRange = core::vector2df(-100.f, -100.f);
        picture->yAccelTimeRange = c.time;
        stage.show();
        u32 accelerated = 0;
        for (int i = 0; i < 60; ++i) {
            const f32 before = picture->yVelocity;
            stage.step(30);
            // A changed velocity is the sign of an accelerating tick. The index check makes sure
            // that these ticks lie at the beginning and are not scattered over the flight.
            if (picture->yVelocity != before) {
                ++accelerated;
                EXPECT_LT(i * 30, 1000) << "after the first 1000 ms";
            }
        }
        EXPECT_EQ(c.acceleratingTicks, accelerated);
        EXPECT_EQ(100.f, picture->getPosition().X) << "AnimTime 0: no sway";
    }
}

// ---- Shield effect and stars ---------------------------------------------------------

TEST(GShieldEffectNode, TheFlightIsEasedByItsPowerThenWaitsFadesAndEnds)
{
    // k is the part of the way covered at half the moving time, 0.5 raised to the power: 0.25 for
    // 2, so a slow start, and about 0.70711 for 0.5, so a fast one.
    const struct {
        f32 power;
        f32 k;
    } cases[] = {{1.f, 0.5f}, {2.f, 0.25f}, {0.5f, 0.70711f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.power);
        CRandom::Instance().seed(21);
        EffectStage stage;
        CSharedRef<GShieldEffectNode> piece = stage.place<GShieldEffectNode>();
        CSharedRef<EffectStateJournal> look(new EffectStateJournal(CContentKey(), piece.get(), nullptr));
        piece->area1Rect1Size = core::vector2df(400.f, 300.f);
        piece->area1Rect2Size = core::vector2df(200.f, 150.f);
        piece->area2RectSize = core::vector2df(40.f, 30.f);
        piece->velocityPower = c.power;
        piece->movingTime = 600;
        piece->disappearWaitTime = 90;
        piece->disappearTime = 300;
        stage.show();
        EXPECT_EQ((std::vector<std::string>{"Run"}), look->states);
        // Registration already puts the piece at its drawn start, before a tick has come.
        EXPECT_EQ(piece->startPosition, piece->getPosition());
        // The depth follows from the target's place, with 100 added.
        EXPECT_EQ(piece->targetPosition.X + piece->targetPosition.Y + 100.f, piece->targetPosition.Z);
        // Ten ticks are 300 of the 600 ms, the half for which k is given.
        stage.step(30, 10);
        const core::vector3df& s = piece->startPosition;
        const core::vector3df& t = piece->targetPosition;
        EXPECT_NEAR(s.X + (t.X - s.X) * c.k, piece->getPosition().X, 1e-2f);
        EXPECT_NEAR(s.Y + (t.Y - s.Y) * c.k, piece->getPosition().Y, 1e-2f);
        stage.step(30, 10);
        // The equality is exact: at the end of the flight the piece lies on the target itself,
        // whatever the power.
        EXPECT_EQ(t, piece->getPosition());
        EXPECT_EQ(GShieldEffectNode::EFP_WAITING, piece->flightPhase);
        // Three ticks use up the 90 ms of waiting.
        stage.step(30, 3);
        EXPECT_EQ(GShieldEffectNode::EFP_DISAPPEARING, piece->flightPhase);
        stage.step(30, 5);
        // Half of 255 is 127.5, and it is the faded part that is rounded up, to 128. Rounding the
        // rest instead would give 128 here and not 127.
        EXPECT_EQ(127u, alphaOf(*piece)) << "150 of 300 ms faded: 255 - 128";
        // Nine ticks are 270 of 300 ms, so the piece is still there; the tenth completes the time
        // and removes it.
        stage.step(30, 4);
        EXPECT_TRUE(stage.holds(piece.get()));
        stage.step(30);
        EXPECT_FALSE(stage.holds(piece.get()));
    }
}

TEST(GShieldEffectNode, ZeroTimesJumpAndEndAtOnceAndAClosedInnerRectangleLeavesBandsAndACentreLine)
{
    EffectStage stage;
    CSharedRef<GShieldEffectNode> piece = stage.place<GShieldEffectNode>();
    piece->area2RectSize = core::vector2df(40.f, 30.f);
    stage.show();
    // Zero times still take one tick for each phase: the first jumps to the target, the second
    // ends the waiting and the third removes the piece.
    stage.step(30);
    EXPECT_EQ(piece->targetPosition, piece->getPosition()) << "MovingTime 0 jumps";
    stage.step(30);
    EXPECT_EQ(GShieldEffectNode::EFP_DISAPPEARING, piece->flightPhase);
    EXPECT_TRUE(stage.holds(piece.get()));
    stage.step(30);
    EXPECT_FALSE(stage.holds(piece.get())) << "DisappearTime 0 ends on the phase's first tick";

    u32 onCentreLine = 0, inHalves = 0;
    for (u32 seed = 1; seed <= 60; ++seed) {
        // Seeds that reach the low bits of the draws.
        CRandom::Instance().seed(seed * 2654435761u);
        CSharedRef<GShieldEffectNode> start = stage.place<GShieldEffectNode>();
        // The inner rectangle stays 0 x 0, so the start may lie anywhere in the outer one, up to
        // 100 from the centre sideways and 50 up or down. The bands above and below the inner one
        // are as wide as it is, which is 0, so their points have x = 0.
        start->area1Rect1Size = core::vector2df(200.f, 100.f);
        stage.show();
        const core::vector3df& at = start->startPosition;
        EXPECT_TRUE(std::fabs(at.X) <= 100.f && std::fabs(at.Y) <= 50.f && at.Z == 0.f) << at.X << "," << at.Y;
        (at.X == 0.f ? onCentreLine : inHalves) += 1;
        // Each piece is taken out before the next seed, so that only one start is drawn per round.
        stage.root->removeChild(start.get());
    }
    EXPECT_GT(onCentreLine, 0u) << "the top and bottom bands are the centre line";
    EXPECT_GT(inHalves, 0u);
}

TEST(GShieldStarNode, FliesSpinsAboutZAloneAcceleratesInItsWindowsAndEnds)
{
    EffectStage stage;
    CSharedRef<GShieldStarNode> instant = stage.place<GShieldStarNode>();
    CSharedRef<GShieldStarNode> star = stage.place<GShieldStarNode>(core::vector3df(0.f, 0.f, 0.f));
    // Rotations other than 0 on each axis show which of them the start replaces.
    star->setRotation(core::vector3df(10.f, 20.f, 30.f));
    star->lifeTime = 2000;
    star->velocityAngleRange = core::vector2df(90.f, 90.f);
    star->velocityRange = core::vector2df(100.f, 100.f);
    star->accel1Range = core::vector2df(200.f, 200.f);
    star->accel1EndTimeRange = core::vector2df(500.f, 500.f);
    star->angularVelocityRange = core::vector2df(90.f, 90.f);
    stage.show();
    stage.step(30);
    EXPECT_FALSE(stage.holds(instant.get())) << "LifeTime 0 ends on the first tick";
    // The z rotation starts from the drawn angle, 0 here, and not from the 30 set before: one tick
    // turns it by 90 x 0.03 = 2.7.
    EXPECT_EQ(core::vector3df(0.f, 0.f, 2.7f), star->getRotation()) << "x and y set to 0";
    EXPECT_NEAR(0.f, star->getPosition().X, 1e-4f);
    // The speed grows before the move: 100 + 200 x 0.03 = 106. The direction of 90 degrees leads
    // along positive y.
    EXPECT_NEAR(106.f * 0.03f, star->getPosition().Y, 1e-4f) << "downwards at 90 degrees";
    // Starts at 1 because the first tick, stepped above, has already raised the speed.
    u32 faster = 1;
    for (int i = 1; i < 40; ++i) {
        const f32 before = star->starSpeed;
        stage.step(30);
        if (star->starSpeed != before)
            ++faster;
    }
    // The ticks at 30 to 480 ms lie in the window, 16 of them; the next, at 510 ms, is past its
    // end.
    EXPECT_EQ(16u, faster) << "open while 0 < time since the start < 500";
    EXPECT_EQ(0.f, star->getRotation().X);
    EXPECT_EQ(0.f, star->getRotation().Y);
}

// ---- Spiral mover ---------------------------------------------------------------

TEST(GSpiralMovableNode, CirclesSpiralsThroughTheCentreAndTurnsClockwiseOnScreen)
{
    EffectStage stage;
    const core::vector3df centre(200.f, 100.f, 0.f);
    CSharedRef<GSpiralMovableNode> instant = stage.place<GSpiralMovableNode>(centre);
    CSharedRef<GSpiralMovableNode> circle = stage.place<GSpiralMovableNode>(centre);
    // The life is much longer than the 51 ticks of this test, so neither mover ends during it.
    circle->lifeTime = 10000;
    circle->rRange = core::vector2df(50.f, 50.f);
    circle->angleVelocityRange = core::vector2df(1.f, 1.f);
    circle->rotVelocityRange = core::vector2df(100.f, 100.f);
    CSharedRef<GSpiralMovableNode> inwards = stage.place<GSpiralMovableNode>(centre);
    inwards->lifeTime = 10000;
    inwards->rRange = core::vector2df(50.f, 50.f);
    // The radius shrinks by 3 a tick and is allowed to go below 0, which carries the node through
    // the centre.
    inwards->rVelocityRange = core::vector2df(-100.f, -100.f);
    stage.show();
    // Radius 50 at angle 0 lies 50 to the right of the centre. The position the node was given
    // serves as that centre.
    EXPECT_EQ(core::vector3df(250.f, 100.f, 0.f), circle->getPosition()) << "placed on the spiral at once";
    stage.step(30);
    EXPECT_FALSE(stage.holds(instant.get()));
    EXPECT_GT(circle->getPosition().Y, centre.Y) << "a positive angle turns from the right downwards";
    // 100 x 0.03 = 3 for one tick, about z. This turn of the picture is separate from its way
    // round the centre.
    EXPECT_NEAR(3.f, circle->getRotation().Z, 1e-4f);
    for (int i = 0; i < 50; ++i) {
        stage.step(30);
        // With no radius velocity set the distance must not drift, however many ticks are added
        // up.
        EXPECT_NEAR(50.f, (circle->getPosition() - centre).getLength(), 1e-3f);
    }
    EXPECT_LT(inwards->getPosition().X, centre.X) << "past the centre, on the opposite side";
    EXPECT_NEAR(centre.X + inwards->radius, inwards->getPosition().X, 1e-3f);
    // After 1 + 50 ticks the radius is 50 - 153 = -103. The angle has not changed, so the node
    // lies at x = 200 - 103 = 97.
    EXPECT_NEAR(50.f - 100.f * 0.03f * 51.f, inwards->radius, 1e-3f);
}

} // namespace
} // namespace quorvane
