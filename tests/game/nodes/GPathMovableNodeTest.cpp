/*
 * Drives a path-walking node by hand, with no scene manager, and checks where it stands and what
 * it tells its neighbours. A walker sits between a recording parent, which receives end messages,
 * and a recording child, which receives state names such as "Start" or "Right". The tests call
 * start with a list of points, feed milliseconds to updateMovement, then read the position and the
 * journals. Distances follow from a first speed of 100 units a second, so 300 ms is 30 units. Y
 * grows downwards, so a negative y direction is "Up".
 */
#include "game/nodes/GPathMovableNode.h"

#include "engine/core/CEventNode.h"
#include "engine/core/CRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace quorvane {
namespace {

using namespace corvado;

using Path = core::array<core::vector2df>;

Path path(std::initializer_list<core::vector2df> points)
{
    Path made;
    for (const core::vector2df& point : points)
        made.push_back(point);
    return made;
}

// A child that keeps the names of the states it is asked to enter.
class StateJournal : public TNodeClass<StateJournal, BaseNode, ENT_GAME + 911> {
public:
    static const wchar_t* staticClassName() { return L"StateJournal"; }
    using TNodeClass::TNodeClass;
    // Stores the text rather than the id, so that a failed comparison prints readable names.
    void setState(CStringId state, StateResolver, CStringId) override { states.push_back(state.getString().c_str()); }
    std::vector<std::string> states;
};

// A parent that keeps the end messages of its children, and may remove the
// child that sends one.
class EndJournal : public TNodeClass<EndJournal, BaseNode, ENT_GAME + 912> {
public:
    static const wchar_t* staticClassName() { return L"EndJournal"; }
    using TNodeClass::TNodeClass;
    bool onChildStateEnded(CEventNodeChildStateEnded* msg) override
    {
        ends.push_back(msg->stateId);
        // Runs while the walker is still inside updateMovement, so the walker loses its parent's
        // reference in the middle of its own call.
        if (removeSender)
            removeChild(msg->node);
        return true;
    }
    std::vector<CStringId> ends;
    bool removeSender = false;
};

// A walker that keeps every direction it was told of, and counts the walkers alive.
class DirectionJournal : public TNodeClass<DirectionJournal, GPathMovableNode, ENT_GAME + 913> {
public:
    static const wchar_t* staticClassName() { return L"DirectionJournal"; }
    DirectionJournal(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
        : TNodeClass(key, parentNode, manager)
    {
        ++alive;
    }
    ~DirectionJournal() override { --alive; }
    void onDirectionChanged(const core::vector2df& direction) override
    {
        directions.push_back(direction);
        // Passing the call on keeps the base class's own handling, so the journal records without
        // replacing it.
        GPathMovableNode::onDirectionChanged(direction);
    }
    std::vector<core::vector2df> directions;
    static int alive;
};
int DirectionJournal::alive = 0;

// Builds the chain parent, walker, body anew for each test. The walker is a raw pointer owned by
// the parent, while parent and body are held by references of the fixture and outlive a removed
// walker.
class GPathMovableNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        walker = new DirectionJournal(CContentKey(), parent.get(), nullptr);
        walker->drop(); // the parent's reference keeps it
        body = CSharedRef<StateJournal>(new StateJournal(CContentKey(), walker, nullptr));
    }

    void expectAt(f32 x, f32 y, f32 tolerance = 1e-3f) const
    {
        EXPECT_NEAR(x, walker->getPosition().X, tolerance);
        EXPECT_NEAR(y, walker->getPosition().Y, tolerance);
        // Compared without tolerance, because z has to be the same value as y, not just close to
        // it.
        EXPECT_EQ(walker->getPosition().Y, walker->getPosition().Z) << "depth follows y";
    }

    // Declared first and therefore destroyed last, after the body reference has been let go.
    CSharedRef<EndJournal> parent{new EndJournal(CContentKey(), nullptr, nullptr)};
    DirectionJournal* walker = nullptr;
    CSharedRef<StateJournal> body;
    const core::vector2df a{0.f, 0.f};
    const core::vector2df b{100.f, 0.f};
    const core::vector2df c{100.f, 50.f};
};

TEST_F(GPathMovableNodeTest, AWalkEitherWayEndsExactlyOnItsLastPointWithOneEndMessage)
{
    const CStringId endValue("Arrived");
    const struct {
        const char* what;
        // With true the walk runs from the last point given to the first, as the second row shows:
        // c, b, a.
        bool keepOrder;
        core::vector2df first, middle, last;
        std::vector<std::string> states;
    } cases[] = {
        {"first to last", false, a, b, c, {"Start", "Right", "Down", "Stop"}},
        {"last to first", true, c, b, a, {"Start", "Up", "Left", "Stop"}},
    };
    for (const auto& w : cases) {
        SCOPED_TRACE(w.what);
        body->states.clear();
        parent->ends.clear();
        walker->start(path({a, b, c}), endValue, w.keepOrder, false);
        expectAt(w.first.X, w.first.Y);
        // Element 12 is the x translation of the matrix. It is already right before the first
        // update, so start refreshes the absolute transform itself.
        EXPECT_EQ(w.first.X, walker->getAbsoluteTransform()[12]) << "placed at once";
        EXPECT_TRUE(walker->isWalking());

        walker->updateMovement(300); // 30 units along the first segment
        const core::vector2df towards = (w.middle - w.first).normalize();
        expectAt(w.first.X + towards.X * 30.f, w.first.Y + towards.Y * 30.f);
        // 1300 ms in total is 130 of the path's 150 units. The first segment is 100 long one way
        // and 50 the other, so both walks have turned the corner and neither has ended.
        walker->updateMovement(1000); // past the middle point
        EXPECT_TRUE(walker->isWalking());
        // Offers 500 units where 20 remain, so the surplus has to be cut off at the last point.
        walker->updateMovement(5000);
        expectAt(w.last.X, w.last.Y);
        EXPECT_FALSE(walker->isWalking());
        EXPECT_EQ(w.states, body->states);
        EXPECT_EQ(std::vector<CStringId>{endValue}, parent->ends);

        walker->updateMovement(5000);
        walker->stop();
        expectAt(w.last.X, w.last.Y);
        EXPECT_EQ(w.states, body->states) << "nothing more after the end";
        EXPECT_EQ(1u, parent->ends.size());
    }
}

TEST_F(GPathMovableNodeTest, OneLongUpdateTellsOfEverySegmentInOrder)
{
    const core::vector2df d(0.f, 50.f);
    walker->speed = 10.f;
    walker->start(path({a, b, c, d}), CStringId(), false, false);
    // At 10 units a second the segments of 100, 50 and 100 units take 10000, 5000 and 10000 ms.
    // The missing 100 ms leave the walker 1 unit before d, at x = 1.
    walker->updateMovement(10000 + 5000 + 10000 - 100); // 1 unit short of d
    ASSERT_EQ(3u, walker->directions.size());
    // Directions are plain differences of neighbouring points, not unit vectors. This first one is
    // already told by start.
    EXPECT_EQ(b - a, walker->directions[0]);
    EXPECT_EQ(c - b, walker->directions[1]);
    EXPECT_EQ(d - c, walker->directions[2]);
    expectAt(1.f, 50.f);
    EXPECT_TRUE(parent->ends.empty());
}

TEST_F(GPathMovableNodeTest, StopEndsAWalkWithoutAMessageAndIdleStopDoesNothing)
{
    walker->stop();
    EXPECT_TRUE(body->states.empty());
    walker->start(path({a, b}), CStringId(), false, false);
    walker->updateMovement(100);
    walker->stop();
    EXPECT_FALSE(walker->isWalking());
    EXPECT_EQ((std::vector<std::string>{"Start", "Right", "Stop"}), body->states);
    walker->updateMovement(5000);
    walker->stop();
    // 100 ms gave 10 units, and stop leaves the walker there instead of sending it on to b.
    expectAt(10.f, 0.f);
    EXPECT_EQ(3u, body->states.size());
    EXPECT_TRUE(parent->ends.empty());
}

TEST_F(GPathMovableNodeTest, ALoopGoesRoundForEverWithoutAnEndMessage)
{
    walker->start(path({a, b, c}), CStringId(), false, true);
    walker->updateMovement(500); // half way to b
    expectAt(50.f, 0.f);
    // One circuit a second: a to b, b to c and c back to a.
    const f32 circuit = 100.f + 50.f + std::sqrt(100.f * 100.f + 50.f * 50.f);
    walker->speed = circuit;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        walker->updateMovement(1000);
        // Whole circuits return to the same spot, but rounding adds up, hence the wider tolerance.
        expectAt(50.f, 0.f, 0.01f);
        EXPECT_TRUE(walker->isWalking());
    }
    // A thousand circuits and a half in one update: half a circuit on, on
    // the closing segment from c towards a.
    walker->updateMovement(1000 * 1000 + 500);
    // Half a circuit is about 130.9 units. From x = 50 it takes 50 to reach b and 50 more to reach
    // c, which leaves about 30.9 on the closing segment.
    const f32 along = circuit / 2.f - 50.f - 50.f;
    const core::vector2df closing = (a - c).normalize();
    expectAt(c.X + closing.X * along, c.Y + closing.Y * along, 0.1f);
    EXPECT_EQ(a - c, walker->directions.back());
    EXPECT_TRUE(parent->ends.empty());
}

TEST_F(GPathMovableNodeTest, DirectionsNameTheirSectors)
{
    // Used for rows exactly on a sector's edge. 15 degrees upwards already counts as "RightUp",
    // while 15 degrees downwards is still "Right"; the last row lies just inside the upper edge.
    const f32 s15 = std::sin(15.f * core::DEGTORAD);
    const f32 c15 = std::cos(15.f * core::DEGTORAD);
    const struct {
        core::vector2df direction;
        const char* name;
    } cases[] = {
        {{1.f, 0.f}, "Right"},         {{c15, -s15}, "RightUp"},  {{1.f, -1.f}, "RightUp"}, {{0.f, -1.f}, "Up"},
        {{-1.f, -1.f}, "LeftUp"},      {{-1.f, 0.f}, "Left"},     {{-1.f, 1.f}, "LeftDown"}, {{0.f, 1.f}, "Down"},
        {{1.f, 1.f}, "RightDown"},     {{c15, s15}, "Right"}, {{1.f, 0.001f}, "Right"},  {{0.f, 0.f}, "Right"},
        {{c15 + 0.001f, -s15}, "Right"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(::testing::Message() << c.direction.X << "," << c.direction.Y << " at "
                                        << GPathMovableNode::getDirectionAngle(c.direction));
        EXPECT_EQ(CStringId(c.name), GPathMovableNode::getDirectionState(c.direction));
    }
}

TEST_F(GPathMovableNodeTest, DegeneratePathsReturnAtOnce)
{
    walker->start(path({a, a, b}), CStringId(), false, false);
    ASSERT_FALSE(walker->directions.empty());
    EXPECT_EQ(core::vector2df(0.f, 0.f), walker->directions[0]);
    EXPECT_EQ(CStringId("Right"), walker->directionState) << "a zero segment points right";

    // A loop with no length at all: no amount of time uses it up, so the update has to return
    // without going round until the time is spent.
    walker->start(path({b, b, b}), CStringId(), false, true);
    walker->updateMovement(4000000000u);
    expectAt(b.X, b.Y);
    EXPECT_TRUE(parent->ends.empty());

    body->states.clear();
    walker->start(path({c}), CStringId(), false, false);
    EXPECT_FALSE(walker->isWalking());
    walker->updateMovement(1000);
    // One point makes no segment, so start does not even place the walker on c; it stays at b.
    expectAt(b.X, b.Y);
    EXPECT_TRUE(body->states.empty());
}

TEST_F(GPathMovableNodeTest, ARandomizedPointStaysOnItsPointOrMovesSideways)
{
    core::array<SPathPoint> points;
    points.push_back(SPathPoint{0.f, 0.f, 0.f, 0.f});
    // The last two values limit the sideways shift to the left and to the right of the path. Here
    // 0 and 8 allow y from 0 to 8, and x stays 100 because the path runs level.
    points.push_back(SPathPoint{100.f, 0.f, 0.f, 8.f});
    points.push_back(SPathPoint{200.f, 0.f, 5.f, 5.f});
    core::vector2df out;
    EXPECT_EQ(core::vector2df(0.f, 0.f), randomizePathPoint(out, 0, points));
    // A fixed seed makes the hundred draws repeatable.
    CRandom::Instance().seed(77);
    bool moved = false;
    for (int i = 0; i < 100; ++i) {
        randomizePathPoint(out, 1, points);
        EXPECT_EQ(100.f, out.X);
        EXPECT_GE(out.Y, 0.f) << "only to the right-hand side of rightwards";
        EXPECT_LE(out.Y, 8.f);
        moved = moved || out.Y > 0.f;
        randomizePathPoint(out, 2, points);
        EXPECT_LE(std::fabs(out.Y), 5.f);
    }
    EXPECT_TRUE(moved);
    // An index outside the array, on either side, gives the zero point.
    EXPECT_EQ(core::vector2df(0.f, 0.f), randomizePathPoint(out, 3, points));
    EXPECT_EQ(core::vector2df(0.f, 0.f), randomizePathPoint(out, -1, points));
    core::array<SPathPoint> single;
    single.push_back(SPathPoint{7.f, 9.f, 4.f, 4.f});
    // A lone point has no neighbour to give a direction, so it comes back unshifted despite its
    // limits of 4.
    EXPECT_EQ(core::vector2df(7.f, 9.f), randomizePathPoint(out, 0, single));
}

TEST_F(GPathMovableNodeTest, AParentThatRemovesTheWalkerAtItsEndLetsItGoSafely)
{
    parent->removeSender = true;
    walker->start(path({a, b}), CStringId("Done"), false, false);
    ASSERT_EQ(1, DirectionJournal::alive);
    // The walker may be gone after this call, so what follows asks only the parent, the counter
    // and the body.
    walker->updateMovement(2000);
    EXPECT_EQ(1u, parent->ends.size());
    EXPECT_EQ(0u, parent->getChildCount());
    EXPECT_EQ(0, DirectionJournal::alive) << "released when the walk's update returned";
    EXPECT_EQ(nullptr, body->getParent());
}

TEST_F(GPathMovableNodeTest, CopiesAndClonesAreIdleAtTheFirstSpeed)
{
    walker->speed = 40.f;
    walker->start(path({a, b}), CStringId(), false, false);
    CSharedRef<BaseNode> made(walker->clone(nullptr, nullptr));
    const GPathMovableNode* copy = nodeCast<GPathMovableNode>(made.get());
    ASSERT_NE(nullptr, copy);
    EXPECT_FALSE(copy->isWalking());
    EXPECT_EQ(100.f, copy->speed);
    EXPECT_TRUE(copy->storedPath.empty());
    CSharedRef<GPathMovableNode> plain(new GPathMovableNode(CContentKey(), nullptr, nullptr));
    plain->copyFrom(walker, nullptr);
    EXPECT_FALSE(plain->isWalking());
    // The new node starts at 100, so this shows that copyFrom did not bring over the 40.
    EXPECT_EQ(100.f, plain->speed);
    EXPECT_TRUE(plain->isKindOf(EGT_PATH_MOVABLE_NODE));
    EXPECT_TRUE(plain->isKindOf(ENT_BASE_NODE));
}

} // namespace
} // namespace quorvane
