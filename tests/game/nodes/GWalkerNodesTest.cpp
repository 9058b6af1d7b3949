// The self-driven walkers (bird, car, pedestrian, text trail) inside a real
// scene tree on a stepped timers manager, with seeded randomness.
#include "engine/core/CNodeFactory.h"
#include "engine/core/CRandom.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/SceneDocument.h"
#include "engine/core/SceneNode.h"
#include "engine/core/State.h"
#include "engine/widgets/TextNode.h"
#include "game/nodes/GBirdNode.h"
#include "game/nodes/GCarNode.h"
#include "game/nodes/GLevelPaths.h"
#include "game/nodes/GLevelSceneBase.h"
#include "game/nodes/GPedestrianNode.h"
#include "game/nodes/GTextTrailNode.h"
#include "tests/game/nodes/WalkerTestSupport.h"
#include "tests/support/XmlReadingFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace quorvane {
namespace {

using namespace corvado;
using namespace walkertest;

// A level scene of the nodes' layer with the paths a test gives it.
class WalkerLevel : public TNodeClass<WalkerLevel, GLevelSceneBase, ENT_GAME + 953> {
public:
    static const wchar_t* staticClassName() { return L"WalkerLevel"; }
    WalkerLevel(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
        : TNodeClass(key, parentNode, manager)
    {
    }
    // Hands out the public field below, so a test changes the paths by assigning it before its
    // walkers are registered.
    GLevelPaths* getLevelPaths() const override { return paths.get(); }
    CSharedRef<GLevelPaths> paths;
};

CSharedRef<GLevelPaths> pedestrianPaths(const std::string& paths)
{
    CSharedRef<GLevelPaths> made(new GLevelPaths());
    // The caller passes just the Path elements; the wrapping here makes them a whole document that
    // load can read. An empty string gives a level without any path.
    CSharedRef<IXMLReader> reader =
        fixtures::readerFor("<LevelPaths><PedestrianPaths>" + paths + "</PedestrianPaths></LevelPaths>");
    // EXPECT and not ASSERT, because a fatal gtest assertion can stand only in a function that
    // returns void.
    EXPECT_TRUE(made->load(reader.get()));
    return made;
}

// A three-point path to the right along y 300, spread 5 to the left and 10 to
// the right of its direction at its first two points.
const char* const spreadPath = R"(<p p="100,300" d1="5" d2="10"/><p p="300,300" d1="5" d2="10"/><p p="500,300"/>)";

TEST_F(WalkerStage, ABirdCrossesBetweenTwoDifferentEdgesAt25To35UnitsASecond)
{
    // Gathered over all the flights, to show at the end that each edge serves both as a start and
    // as an end.
    std::set<s32> starts, ends;
    for (u32 i = 1; i <= 300; ++i) {
        // Seeds that differ in their upper bits: the first draw after a seed
        // takes its low bits from them.
        const u32 seed = i * 2654435761u;
        SCOPED_TRACE(seed);
        CRandom::Instance().seed(seed);
        GBirdNode* bird = addWalker<GBirdNode>(scene.get(), walkerXml("CountedBird", "Bird"));
        ASSERT_NE(nullptr, bird);
        show();
        ASSERT_EQ(2u, bird->workingPath.size());
        // The working path is stored back to front: its last entry is where the flight starts and
        // entry 0 is where it ends.
        const core::vector2df from = bird->workingPath[1];
        const core::vector2df to = bird->workingPath[0];
        // The helper answers 0 to 3 for the edge a point lies on; -1 stands for a point on no
        // edge.
        const s32 startEdge = walkerEdgeOf(from);
        const s32 endEdge = walkerEdgeOf(to);
        EXPECT_NE(-1, startEdge) << from.X << "," << from.Y;
        EXPECT_NE(-1, endEdge) << to.X << "," << to.Y;
        EXPECT_NE(startEdge, endEdge);
        EXPECT_EQ(from.X, bird->getPosition().X);
        EXPECT_EQ(from.Y, bird->getPosition().Y);
        EXPECT_GE(bird->speed, 25.f);
        EXPECT_LE(bird->speed, 35.f);
        starts.insert(startEdge);
        ends.insert(endEdge);
        scene->removeChild(bird);
        // No time passes, but the manager gets a turn to let go of the removed bird before the
        // next one is added.
        clock->update(0);
    }
    EXPECT_EQ((std::set<s32>{0, 1, 2, 3}), starts);
    EXPECT_EQ((std::set<s32>{0, 1, 2, 3}), ends);
}

TEST_F(WalkerStage, ABirdFlapsOnItsFirstTickThenEvery4To6Seconds)
{
    GBirdNode* bird = addWalker<GBirdNode>(scene.get(), walkerXml("CountedBird", "Bird"));
    show();
    // A slow flight up and to the right.
    bird->start(walkerPoints({{0.f, 600.f}, {1000.f, 100.f}}), CStringId(), false, false);
    // At one unit a second the bird covers about 30 of some 1118 units during the test, so the
    // flight cannot end before the flaps are counted.
    bird->speed = 1.f;
    WalkerBodyJournal* body = walkerBodyOf(bird);
    ASSERT_NE(nullptr, body);
    // Forgets the states set so far, so the journal grows only by what the ticks below add.
    body->states.clear();

    std::vector<u32> flapTimes;
    // The steps match the bird's tick of 30 ms, so each flap is dated to the tick that caused it.
    for (u32 ms = 30; ms <= 30000; ms += 30) {
        const size_t before = body->states.size();
        clock->update(30);
        if (body->states.size() > before) {
            // The state's name follows the direction: x grows and y falls from 600 to 100, which
            // is up on the screen.
            EXPECT_EQ("RightUp_Flap", body->states.back());
            flapTimes.push_back(ms);
        }
    }
    // With gaps of at most 6030 ms after the first flap at 30 ms, the fifth comes by 24150 ms,
    // well inside the 30 seconds.
    ASSERT_GE(flapTimes.size(), 5u);
    EXPECT_EQ(30u, flapTimes[0]) << "the first flap comes on the first tick";
    for (size_t i = 1; i < flapTimes.size(); ++i) {
        // The limits are 4 and 6 seconds with one tick of 30 ms allowed either way, because a flap
        // can come only on a tick.
        EXPECT_GE(flapTimes[i] - flapTimes[i - 1], 3970u);
        EXPECT_LE(flapTimes[i] - flapTimes[i - 1], 6030u);
    }
}

TEST_F(WalkerStage, ABirdAtItsEndStopsItsBodyAndIsGoneFromTheTree)
{
    GBirdNode* bird = addWalker<GBirdNode>(scene.get(), walkerXml("CountedBird", "Bird", "Wings"));
    show();
    bird->start(walkerPoints({{0.f, 0.f}, {3.f, 0.f}}), CStringId(), false, false);
    // At 30 units a second a tick moves the bird 0.9 units: 1.8 after the first update of 60 ms,
    // and past the end at 3 on the fourth tick.
    bird->speed = 30.f;
    // Puts the next flap far beyond the test, so no flap replaces the state Wings set by hand
    // below.
    bird->flapTimer = 100000;
    // Held, so that its states are seen after the bird has gone.
    const CSharedRef<WalkerBodyJournal> body = CSharedRef<WalkerBodyJournal>::share(walkerBodyOf(bird));
    body->setState(CStringId("Wings"), nullptr);
    const State* wings = body->findState(CStringId("Wings"));
    // The state has to be running now, or finding it stopped at the end would prove nothing.
    ASSERT_TRUE(wings && wings->isRunning());

    clock->update(60);
    ASSERT_EQ(1u, liveWalkers().size());
    EXPECT_TRUE(wings->isRunning());
    // The flight ends in the second of these two ticks.
    clock->update(60);
    EXPECT_TRUE(liveWalkers().empty());
    EXPECT_EQ(0u, scene->getChildCount());
    EXPECT_FALSE(wings->isRunning());
}

TEST_F(WalkerStage, EveryWalkerRunToItsEndIsFreedInTheUpdateWhereItEnded)
{
    const f32 length = 40.f;
    const struct {
        const char* type;
        // The time between two ticks of this kind of walker, in milliseconds.
        u32 period;
    } kinds[] = {{"CountedBird", 30}, {"CountedCar", 10}, {"CountedTextTrail", 10}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.type);
        GPathMovableNode* walker = addWalker<GPathMovableNode>(scene.get(), walkerXml(kind.type, "Walker"));
        ASSERT_NE(nullptr, walker);
        show();
        walker->start(walkerPoints({{0.f, 0.f}, {length, 0.f}}), CStringId(), false, false);
        walker->speed = 100.f;
        // Each update spans several periods, so the manager calls the walker
        // again after it has left, in the same update.
        u32 updates = 0;
        // The cap turns a walker that never ends into a failed test instead of an endless loop. A
        // car needs 400 ms for 40 units, about six updates of 70 ms; the text trail also waits out
        // its 2000 ms after Die.
        while (!liveWalkers().empty() && updates < 1000) {
            clock->update(kind.period * 7);
            ++updates;
            // A walker may be alive without a parent during the update that removes it, but not
            // once that update has returned.
            for (const BaseNode* live : liveWalkers())
                EXPECT_NE(nullptr, live->getParent()) << "a walker that left lives on after the update";
        }
        EXPECT_TRUE(liveWalkers().empty());
        EXPECT_EQ(0u, scene->getChildCount());
    }
}

// The pedestrian below a level with one path: the list it walks.
class PedestrianStage : public WalkerStage {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the level takes its clock from there.
        WalkerStage::SetUp();
        level = CSharedRef<WalkerLevel>(new WalkerLevel(CContentKey(), nullptr, nullptr));
        level->setTimersManager(clock.get());
        level->attachToScene(nullptr, level.get());
        // The pedestrian is added under the layer, the layer under this node and this node under
        // the level. That puts the level three steps above the pedestrian, which is where it looks
        // for its paths.
        walkers = addWalker<BaseNode>(level.get(), walkerNodeXml("BaseNode", "Walkers"));
        layer = addWalker<BaseNode>(walkers, walkerNodeXml("BaseNode", "Layer"));
    }
    void TearDown() override
    {
        // The level's children tick on the base fixture's clock, so they leave before that fixture
        // is torn down.
        level->removeAllChildren();
        WalkerStage::TearDown();
    }
    GPedestrianNode* addPedestrian(BaseNode* parent)
    {
        return addWalker<GPedestrianNode>(parent,
                                          walkerXml("CountedPedestrian", "Pedestrian", walkerDirectionStates()));
    }
    void showLevel()
    {
        // Registration is what sets a walker going; the list itself is thrown away.
        RenderList list;
        level->registerForRender(&list);
    }

    CSharedRef<WalkerLevel> level;
    BaseNode* walkers = nullptr;
    BaseNode* layer = nullptr;
};

TEST_F(PedestrianStage, APedestrianWalksItsLevelsPathSpreadSidewaysAndBackwardsOnlyOnABPath)
{
    const struct {
        const char* what;
        std::string path;
        std::set<bool> orders; // true: backwards
    } cases[] = {
        {"b set", std::string("<Path b=\"1\">") + spreadPath + "</Path>", {false, true}},
        {"b unset", std::string("<Path>") + spreadPath + "</Path>", {false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaced before any pedestrian of this row is added, since each one picks its path at
        // its first registration.
        level->paths = pedestrianPaths(c.path);
        std::set<bool> seen;
        // Forty seeds give a path with b set enough draws to show both orders, and a path without
        // it enough chances to show a wrong one.
        for (u32 seed = 1; seed <= 40; ++seed) {
            CRandom::Instance().seed(seed);
            GPedestrianNode* pedestrian = addPedestrian(layer);
            showLevel();
            ASSERT_EQ(3u, pedestrian->storedPath.size());
            EXPECT_EQ(GPedestrianNode::EWS_WALKING, pedestrian->walkState);
            EXPECT_GE(pedestrian->speed, 10.f);
            EXPECT_LE(pedestrian->speed, 20.f);
            // Milliseconds: the first walk lasts 10 to 30 seconds.
            EXPECT_GE(pedestrian->stateTimeLeft, 10000);
            EXPECT_LE(pedestrian->stateTimeLeft, 30000);
            // The walk runs from the last stored point to the first.
            const core::vector2df first = pedestrian->storedPath[2];
            const core::vector2df last = pedestrian->storedPath[0];
            // The listed path runs from x 100 to x 500, so a walk that starts at the larger x goes
            // backwards.
            const bool backwards = first.X > last.X;
            seen.insert(backwards);
            const f32 xs[3] = {100.f, 300.f, 500.f};
            for (u32 i = 0; i < 3; ++i) {
                const core::vector2df at = pedestrian->storedPath[2 - i];
                // Turns the step of the walk into the index of the listed point. On a backwards
                // walk step 0 is listed point 2, at x 500.
                const u32 source = backwards ? 2 - i : i;
                // An exact comparison, since this path runs along x and the spread moves its
                // points in y alone.
                EXPECT_EQ(xs[source], at.X);
                // Right of the listed direction (+x) is +y, the spread's d2.
                const f32 spread = source < 2 ? 1.f : 0.f;
                // The first two points may lie anywhere from y 295 to 310. The last has neither d1
                // nor d2, so both limits close on exactly 300.
                EXPECT_GE(at.Y, 300.f - 5.f * spread);
                EXPECT_LE(at.Y, 300.f + 10.f * spread);
            }
            layer->removeChild(pedestrian);
            clock->update(0);
        }
        EXPECT_EQ(c.orders, seen);
    }
}

TEST_F(PedestrianStage, APedestrianStandsLooksAboutAndTakesUpItsDirectionBeforeWalkingOn)
{
    level->paths = pedestrianPaths(R"(<Path><p p="100,300"/><p p="900,300"/></Path>)");
    GPedestrianNode* pedestrian = addPedestrian(layer);
    // Equal ends leave nothing to chance: 3 seconds of walking, 9 of standing. They are set before
    // the first registration, which draws the first walking time.
    pedestrian->walkTimeRange = {3000.f, 3000.f};
    pedestrian->standTimeRange = {9000.f, 9000.f};
    showLevel();
    WalkerBodyJournal* body = walkerBodyOf(pedestrian);
    ASSERT_EQ("Right", body->last());

    // Walking until the walking time runs out.
    while (pedestrian->walkState == GPedestrianNode::EWS_WALKING)
        clock->update(30);
    const core::vector3df stoodAt = pedestrian->getPosition();
    EXPECT_EQ("Right", body->last()) << "it stands in its last walking direction";
    // Even at the slowest 10 units a second, 3 seconds carry it from x 100 to about 130. At 20 it
    // reaches about 160, far from the path's end at 900.
    EXPECT_GT(stoodAt.X, 130.f);

    std::vector<u32> lookTimes;
    u32 ms = 0;
    // The limit of 20 seconds is more than twice the standing time, so a pedestrian that never
    // walks on fails the check below instead of hanging the test.
    while (pedestrian->walkState == GPedestrianNode::EWS_STANDING && ms < 20000) {
        const size_t before = body->states.size();
        clock->update(30);
        ms += 30;
        // The tick that ends the standing also sets the walking direction again; leaving here
        // keeps that from being counted as a look.
        if (pedestrian->walkState != GPedestrianNode::EWS_STANDING)
            break;
        EXPECT_EQ(stoodAt, pedestrian->getPosition());
        if (body->states.size() > before) {
            lookTimes.push_back(ms);
            const State* look = body->findState(CStringId(body->last().c_str()));
            ASSERT_NE(nullptr, look) << body->last();
            EXPECT_FALSE(look->isRunning()) << "a look is stopped at once";
        }
    }
    ASSERT_EQ(GPedestrianNode::EWS_WALKING, pedestrian->walkState);
    // Gaps of at most 3030 ms put looks at 30, 3060 and 6090 ms at the latest, so three always fit
    // into 9 seconds.
    ASSERT_GE(lookTimes.size(), 3u);
    EXPECT_EQ(30u, lookTimes[0]);
    for (size_t i = 1; i < lookTimes.size(); ++i) {
        EXPECT_GE(lookTimes[i] - lookTimes[i - 1], 1000u);
        // A look is due 1 to 3 seconds after the last, and waiting for the next tick can add up to
        // 30 ms.
        EXPECT_LE(lookTimes[i] - lookTimes[i - 1], 3030u);
    }
    // Resuming: the walking direction again, and not a step yet.
    EXPECT_EQ("Right", body->last());
    EXPECT_EQ(stoodAt, pedestrian->getPosition());
    // The tick that ended the standing only turned the body; this next one takes the first step.
    clock->update(30);
    EXPECT_GT(pedestrian->getPosition().X, stoodAt.X);
}

TEST_F(PedestrianStage, APedestrianAtItsPathsEndStopsItsBodyAndIsFreedInThatUpdate)
{
    level->paths = pedestrianPaths(R"(<Path><p p="0,0"/><p p="30,0"/></Path>)");
    GPedestrianNode* pedestrian = addPedestrian(layer);
    showLevel();
    // Holding the body keeps it alive after the pedestrian is freed, so its state can still be
    // read at the end.
    const CSharedRef<WalkerBodyJournal> body = CSharedRef<WalkerBodyJournal>::share(walkerBodyOf(pedestrian));
    const State* facing = body->findState(CStringId("Right"));
    ASSERT_TRUE(facing && facing->isRunning());
    // At 10 to 20 units a second, 30 units take 1.5 to 3 s; each update spans
    // ten ticks.
    for (u32 updates = 0; updates < 20 && !liveWalkers().empty(); ++updates) {
        // Twenty updates of 300 ms make 6 seconds, twice what the slowest walk needs.
        clock->update(300);
        for (const BaseNode* live : liveWalkers())
            EXPECT_NE(nullptr, live->getParent()) << "a pedestrian that left lives on after the update";
    }
    EXPECT_TRUE(liveWalkers().empty());
    EXPECT_EQ(0u, layer->getChildCount());
    EXPECT_FALSE(facing->isRunning());
}

TEST_F(PedestrianStage, APedestrianWithoutALevelThreeUpOrAPathStaysPutWhileItsTimerTicks)
{
    // A scene that is not a level. The two nodes below it give the pedestrian the same depth as in
    // the level, so the kind of scene is the only difference.
    CSharedRef<SceneNode> plain(new SceneNode(CContentKey(), nullptr, nullptr));
    plain->setTimersManager(clock.get());
    plain->attachToScene(nullptr, plain.get());
    BaseNode* plainLayer = addWalker<BaseNode>(addWalker<BaseNode>(plain.get(), walkerNodeXml("BaseNode", "W")),
                                               walkerNodeXml("BaseNode", "L"));
    const struct {
        const char* what;
        BaseNode* parent;
        std::string paths;
    } cases[] = {
        {"outside a level", plainLayer, "<Path><p p=\"1,1\"/><p p=\"900,1\"/></Path>"},
        {"two levels below a level", walkers, "<Path><p p=\"1,1\"/><p p=\"900,1\"/></Path>"},
        {"a path of one point", layer, "<Path><p p=\"1,1\"/></Path>"},
        {"no path", layer, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The level gets the paths even in the row outside it, which shows that a pedestrian
        // elsewhere does not find them.
        level->paths = pedestrianPaths(c.paths);
        GPedestrianNode* pedestrian = addPedestrian(c.parent);
        // A spot on none of the paths, so being placed on one would show as a change of position.
        pedestrian->setPosition(core::vector3df(7.f, 8.f, 0.f));
        RenderList list;
        c.parent->registerForRender(&list);
        // Three seconds are a hundred ticks of 30 ms, plenty for any movement to show.
        clock->update(3000);
        EXPECT_EQ(core::vector3df(7.f, 8.f, 0.f), pedestrian->getPosition());
        EXPECT_EQ(GPedestrianNode::EWS_NONE, pedestrian->walkState);
        // It still has its manager, so it stays put because it has no path and not because it is
        // never ticked.
        EXPECT_EQ(clock.get(), pedestrian->getManager());
        c.parent->removeChild(pedestrian);
    }
    // This scene is local to the test, so the fixture's TearDown does not empty it.
    plain->removeAllChildren();
}

TEST_F(WalkerStage, ACarIsRemovedAtItsPathEndUnlessToldToStay)
{
    // started tells whether the car gets a path before its first tick, kept whether it is still in
    // the scene after the end.
    const struct {
        const char* what;
        bool removeAtPathEnd;
        bool started;
        bool kept;
    } cases[] = {
        {"at its end", true, true, false},
        {"cleared, as the one-time spawner does", false, true, true},
        {"not started by its first tick", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GCarNode* car = addWalker<GCarNode>(scene.get(), walkerXml("CountedCar", "Car"));
        car->removeAtPathEnd = c.removeAtPathEnd;
        show();
        if (c.started) {
            car->start(walkerPoints({{0.f, 0.f}, {20.f, 0.f}}), CStringId(), false, false);
            car->speed = 100.f;
        }
        clock->update(10);
        // One tick of 10 ms moves a started car 1 of its 20 units, so it is still there. One that
        // was never started has already gone.
        EXPECT_EQ(c.started ? 1u : 0u, scene->getChildCount()) << "after the first tick";
        // At 100 units a second the 20 units take 200 ms, so this update runs well past the end.
        clock->update(300);
        EXPECT_EQ(c.kept ? 1u : 0u, scene->getChildCount());
        if (c.kept) {
            // The car rests exactly on the last point, without the overshoot of the remaining
            // ticks.
            EXPECT_EQ(core::vector3df(20.f, 0.f, 0.f), car->getPosition());
            scene->removeChild(car);
        }
        // Gives the manager a turn without any time passing, so a car removed by hand is freed
        // before the count.
        clock->update(0);
        EXPECT_TRUE(liveWalkers().empty());
    }
}

TEST_F(WalkerStage, ATextTrailFliesAtDepth3000AndGoes2000msAfterDie)
{
    for (const bool started : {true, false}) {
        SCOPED_TRACE(started ? "started" : "never started");
        // The trail gets a state Start of its own beside a body, so the test can tell that both
        // are set to it.
        const std::string content = walkerStatesXml("Start") + walkerNodeXml("WalkerBody", "Body");
        GTextTrailNode* trail =
            addWalker<GTextTrailNode>(scene.get(), walkerNodeXml("CountedTextTrail", "Trail", content));
        WalkerBodyJournal* body = walkerBodyOf(trail);
        show();
        EXPECT_EQ((std::vector<std::string>{"Start"}), body->states);
        const State* own = trail->findState(CStringId("Start"));
        ASSERT_NE(nullptr, own);
        EXPECT_TRUE(own->isRunning()) << "its own state Start";
        if (started) {
            trail->start(walkerPoints({{0.f, 100.f}, {50.f, 100.f}}), CStringId(), false, false);
            trail->speed = 100.f;
            // Emptied after start, so an empty journal below proves that flying sets no state on
            // the body.
            body->states.clear();
            clock->update(100);
            EXPECT_EQ(3000.f, trail->getPosition().Z);
            // 100 ms at 100 units a second are 10 units; the small tolerance covers the rounding
            // of ten added steps.
            EXPECT_NEAR(10.f, trail->getPosition().X, 0.01f);
            EXPECT_EQ((std::vector<std::string>{}), body->states) << "no direction states";
            // The remaining 40 units take about 40 ticks, so a hundred leave room and still end
            // the loop if Die never comes.
            for (int i = 0; i < 100 && body->last() != "Die"; ++i)
                clock->update(10);
        } else {
            // Without a path the trail goes to Die on its very first tick.
            clock->update(10);
        }
        ASSERT_EQ("Die", body->last());
        // The timer is still full: the tick that sets Die takes nothing off it.
        EXPECT_EQ(GTextTrailNode::dieMs, trail->dieTimer);
        // 10 ms short of dieMs the trail must still be there; the next tick makes up the 2000 ms
        // and removes it.
        clock->update(1990);
        EXPECT_EQ(1u, scene->getChildCount());
        clock->update(10);
        EXPECT_EQ(0u, scene->getChildCount());
        EXPECT_TRUE(liveWalkers().empty());
    }
}

TEST_F(WalkerStage, SetTextFillsATextChildAndIgnoresAnyOther)
{
    // The loader creates nodes by class name, so the class has to be known before a document with
    // a TextNode is read.
    CNodeFactory::Instance().registerNodeClass<TextNode>();
    const struct {
        const char* what;
        std::string child;
        bool shown;
    } cases[] = {
        {"a text node", walkerNodeXml("TextNode", "Text"), true},
        {"a node of another kind", walkerNodeXml("BaseNode", "Text"), false},
        {"no Text child", walkerNodeXml("TextNode", "Label"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSharedRef<BaseNode> made(
            loadSceneDocument(fixtures::readerFor(walkerNodeXml("GTextTrailNode", "Trail", c.child)).get(),
                              CContentKey()));
        GTextTrailNode* trail = nodeCast<GTextTrailNode>(made.get());
        ASSERT_NE(nullptr, trail);
        trail->setText(L"+250");
        // The cast gives null for the BaseNode child, so the comparison below is skipped in that
        // row. In the row with Label it checks that a text node under another name was left alone.
        const TextNode* text = nodeCast<TextNode>(trail->getChild(0));
        if (c.shown)
            EXPECT_EQ(core::stringw(L"+250"), text->getText());
        else if (text)
            EXPECT_NE(core::stringw(L"+250"), text->getText());
    }
}

TEST_F(WalkerStage, WithoutATimersManagerTheSetUpRunsAtEveryRegistrationAndNothingMoves)
{
    // Cleared before the bird is added, so the bird never gets a manager to tick it.
    scene->setTimersManager(nullptr);
    CRandom::Instance().seed(7);
    GBirdNode* bird = addWalker<GBirdNode>(scene.get(), walkerXml("CountedBird", "Bird"));
    std::set<f32> starts;
    for (int i = 0; i < 5; ++i) {
        show();
        EXPECT_EQ(nullptr, bird->getManager());
        ASSERT_TRUE(bird->isWalking());
        // The start is the last entry, since the path is stored back to front.
        const core::vector2df from = bird->workingPath[bird->workingPath.size() - 1];
        EXPECT_EQ(from.X, bird->getPosition().X);
        EXPECT_EQ(from.Y, bird->getPosition().Y);
        // Folds both coordinates into one number, so that the set counts distinct starting points:
        // (800, 300) becomes 3000800.
        starts.insert(from.X + 10000.f * from.Y);
        // The clock itself still runs for a second; the bird is just not on it.
        clock->update(1000);
        EXPECT_EQ(from.X, bird->getPosition().X) << "no tick moves it";
    }
    EXPECT_EQ(5u, starts.size()) << "a new flight at every registration";
}

} // namespace
} // namespace quorvane
