/*
 * Checks how the menu's cars, clouds, pedestrians and bike move, change size, sound and end. Some
 * tests make a single walker and call its motion step by hand at chosen heights. Others load a
 * menu document with a small town, register it for rendering once and then drive it with a clock
 * of 30 ms ticks. The walkers are wrapped so that they enter and leave a shared set of live ones,
 * which shows when each is destroyed. After each test the menu and then the clock are let go, and
 * the set has to be empty.
 */
#include "tests/game/screens/GameScenesTestSupport.h"

#include "engine/core/CProperties.h"
#include "engine/core/CRandom.h"
#include "game/screens/GMainMenuBikeNode.h"
#include "game/screens/GMainMenuCarNode.h"
#include "game/screens/GMainMenuCloudNode.h"
#include "game/screens/GMainMenuPedestrianNode.h"
#include "game/screens/GMainMenuScene.h"

#include <cmath>
#include <filesystem>
#include <set>

namespace quorvane {
namespace {

using namespace corvado;
using namespace corvado::controls;

// The "Body" of a walker: keeps the names of the states it is asked to enter.
class BodyJournal : public TNodeClass<BodyJournal, BaseNode, ENT_GAME + 921> {
public:
    // The documents built by walker() name the class by this string.
    static const wchar_t* staticClassName() { return L"BodyJournal"; }
    using TNodeClass::TNodeClass;
    // Does not pass the call on, so the body enters no state and only the request is kept.
    // Requests for the same state are all listed, which lets a test see from the size whether a
    // step asked again.
    void setState(CStringId state, StateResolver, CStringId) override { states.push_back(state.getString().c_str()); }
    // An empty list gives a fixed text, as back() may not be called on an empty vector.
    std::string last() const { return states.empty() ? "(none)" : states.back(); }
    std::vector<std::string> states;
};

// The live walkers of the classes below, of every kind.
std::set<GMainMenuWalkerNode*>& liveWalkers()
{
    // Made at the first call and shared by all tests of the program, so a walker left over from
    // one test would show up in the next. The common base class as the element lets one set hold
    // all four kinds.
    static std::set<GMainMenuWalkerNode*> nodes;
    return nodes;
}

// The walkers of a test that keep a list of the live ones, so that a test
// sees when each is destroyed.
template <class Walker>
class Counted : public Walker {
public:
    // A walker is entered as soon as it is built, whether a document, a test or clone() makes it.
    Counted(const CContentKey& key, BaseNode* parentNode, SceneManager* manager) : Walker(key, parentNode, manager)
    {
        liveWalkers().insert(this);
    }
    ~Counted() override { liveWalkers().erase(this); }
    // Without this override a copy would be made by the wrapped class and would be missing from
    // the set of live walkers.
    BaseNode* clone(BaseNode* parentNode, SceneManager* manager) const override
    {
        // The manager is settled first, because both the new node and finishClone() have to work
        // with the same one.
        SceneManager* used = this->cloneManager(manager);
        return this->finishClone(new Counted(this->getContentKey(), parentNode, used), parentNode, used);
    }
    using Walker::bindBody;
    using Walker::motionStep;
};
using CountedCar = Counted<GMainMenuCarNode>;
using CountedCloud = Counted<GMainMenuCloudNode>;
using CountedPedestrian = Counted<GMainMenuPedestrianNode>;
using TestBike = Counted<GMainMenuBikeNode>;

// A plain function of the form the node factory takes as a creator. Parent and manager stay null
// here; the walker finds its place in the tree when the document is put together.
template <class Node>
BaseNode* createCounted(const CContentKey& key)
{
    return new Node(key, nullptr, nullptr);
}

// A direction of the angle counter-clockwise from the right, y down.
core::vector2df towards(f32 degrees)
{
    // The sine is negated because y grows downwards: 90 degrees gives (0, -1), which is up on the
    // screen, and 0 gives (1, 0).
    return core::vector2df(std::cos(degrees * core::DEGTORAD), -std::sin(degrees * core::DEGTORAD));
}

// The walks are kept short so that they end well within the tick limit of the test that runs them
// out. The car's path goes upwards and begins at 780, already above the height of 800 at which a
// receding car is heard.
const char* const trafficPaths = R"(<LevelPaths>
  <CarPaths>
    <Path ID="Bike"><p p="100,720"/><p p="200,720"/><p p="200,760"/><p p="100,760"/></Path>
    <Path ID="Path"><p p="500,780"/><p p="500,700"/></Path>
    <Path ID="Clouds"><p p="-20,50"/><p p="0,50"/></Path>
  </CarPaths>
  <PedestrianPaths>
    <Path><p p="300,760"/><p p="306,760"/></Path>
  </PedestrianPaths>
</LevelPaths>)";

// The journal has to be a child with the name Body, since both the walkers and bodyOf() look for
// it under that name.
std::string walker(const char* className, const char* name)
{
    return node(className, name, "", node("BodyJournal", "Body"));
}

// The main menu with a town of counted walkers, driven by its own 30 ms clock
// outside any scene manager; the town's cues record their plays.
class GMainMenuWalkerNodeTest : public testing::ScreenFilesTest {
protected:
    void SetUp() override
    {
        ScreenFilesTest::SetUp();
        CNodeFactory& factory = CNodeFactory::Instance();
        factory.registerNodeClass<GMainMenuScene>();
        factory.registerNodeClass<BodyJournal>();
        // The wrapped classes are registered under names of their own, by creator, as Counted
        // declares no class name that would tell it from the class it wraps.
        factory.registerNodeCreator(L"CountedCar", &createCounted<CountedCar>);
        factory.registerNodeCreator(L"CountedCloud", &createCounted<CountedCloud>);
        factory.registerNodeCreator(L"CountedPedestrian", &createCounted<CountedPedestrian>);
        factory.registerNodeCreator(L"TestBike", &createCounted<TestBike>);
        for (const char* cue : {"MainMenuCarOut", "MainMenuCarTo"})
            sounds.addCue(cue, 0);
        services.soundManager = sounds.manager.get();
        // Must be written before a menu is made, because the scene reads the paths in its
        // constructor. A test that needs other paths overwrites the file before it calls
        // showTown().
        write(GMainMenuScene::trafficPathsPath, trafficPaths);
        // Walkers choose paths and directions at random, and a fixed seed makes each test see the
        // same choices on every run.
        CRandom::Instance().seed(4242);
        // The counts live in one shared instance, so those of the test before would otherwise
        // decide which walkers start part of the way along.
        counts().reset();
    }
    void TearDown() override
    {
        // The menu goes first and takes its tree of walkers with it. The set can be checked only
        // at the end, since the clock may still hold timers that belong to walkers.
        menu.reset();
        ScreenFilesTest::TearDown();
        // The clock lets go of the timers it still holds.
        clock = CSharedRef<CTimersManager>();
        EXPECT_TRUE(liveWalkers().empty());
    }

    static GMainMenuWalkerCounts& counts() { return GMainMenuWalkerCounts::instance(); }

    // The menu with the given content under BgScene/Traffic/Layer, registered
    // for rendering once on the test's clock.
    void showTown(const std::string& layer)
    {
        // Read directly, not through the content manager, whose cache would
        // hold a second tree of walkers.
        BaseNode* root = loadDocument(
            node("GMainMenuScene", "MainMenu", vectorProperty("Bounds", 1024, 768),
                 node("BaseNode", "BgScene", "", node("BaseNode", "Traffic", "", node("BaseNode", "Layer", "", layer)))),
            GMainMenuScene::documentPath);
        // share() adds a reference to the one the loaded root already has. Dropping that one
        // afterwards leaves the fixture as the only holder, so resetting the menu in TearDown()
        // really destroys it.
        menu = CSharedRef<GMainMenuScene>::share(nodeCast<GMainMenuScene>(root));
        if (root)
            root->drop();
        // A failed assertion leaves only this function, which is why the tests call it inside
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(menu);
        // The clock has to be set before the menu is registered for rendering, so that the walkers
        // join this clock when they are set up.
        menu->setStateClock(clock.get());
        menu->updateAbsoluteTransform();
        // The list itself is thrown away. What matters is the registration: after it the walkers
        // that found a path are walking, before the first tick.
        RenderList list;
        menu->registerForRender(&list);
    }
    // Layer lies three levels below the menu, so it is searched for through the whole depth and
    // not just among the direct children.
    BaseNode* layer() const { return menu->findChild(CStringId("Layer"), -1); }
    template <class Node>
    Node* walkerAt(const char* path) const
    {
        // The path starts at Layer, so the bike is just Bike while a car needs its holder in
        // front, as in Cars/Car1. A name that is not found gives null.
        BaseNode* at = layer();
        std::string rest = path;
        while (at && !rest.empty()) {
            const size_t slash = rest.find('/');
            at = at->findChild(CStringId(rest.substr(0, slash).c_str()), 1);
            rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
        }
        return nodeCast<Node>(at);
    }
    static BodyJournal* bodyOf(const BaseNode* walkerNode)
    {
        // A null walker gives a null body, so a lookup can be passed in directly.
        return walkerNode ? nodeCast<BodyJournal>(walkerNode->findChild(CStringId("Body"), 1)) : nullptr;
    }
    // Each tick is an update of its own and not one long one, so that a test can look at the
    // walkers between two ticks or count how many a walk took.
    void tick(u32 times = 1)
    {
        for (u32 i = 0; i < times; ++i)
            clock->update(30);
    }

    testing::CueRecorder sounds;
    CSharedRef<CTimersManager> clock{new CTimersManager()};
    CSharedRef<GMainMenuScene> menu;
};

// The scene is built directly, without a document, as the paths are read in its constructor.
TEST_F(GMainMenuWalkerNodeTest, TheMenuReadsItsTrafficPathsWhenTheFileOpens)
{
    CSharedRef<GMainMenuScene> withFile(new GMainMenuScene(CContentKey(), nullptr, nullptr));
    ASSERT_TRUE(withFile->trafficPaths);
    EXPECT_EQ(1u, withFile->trafficPaths->getCarPathsFor(CStringId("Bike")).size());
    EXPECT_EQ(1u, withFile->trafficPaths->getPedestrianPathCount());
    std::filesystem::remove(std::filesystem::path(folder.path()) / GMainMenuScene::trafficPathsPath);
    // Without the file the menu still has its paths object, only an empty one, so a lookup finds
    // no path and needs no null check first.
    CSharedRef<GMainMenuScene> without(new GMainMenuScene(CContentKey(), nullptr, nullptr));
    ASSERT_TRUE(without->trafficPaths);
    EXPECT_TRUE(without->trafficPaths->getCarPathsFor(CStringId("Bike")).empty());
}

// Each class's own default range; the value is written only when it differs
// and copied between walkers of one class; the cloud's table lacks it, its
// bag does not.
TEST_F(GMainMenuWalkerNodeTest, InitialVelocityRangeIsWrittenWhenChangedAndCopiedWithinItsClass)
{
    // The last field tells whether getProperty() knows the range. The bag of properties is checked
    // the same way for all four classes.
    const struct {
        const wchar_t* className;
        core::vector2df range;
        bool inTable;
    } cases[] = {
        {L"GMainMenuBikeNode", {50.f, 50.f}, true},
        {L"GMainMenuCarNode", {80.f, 82.f}, true},
        {L"GMainMenuCloudNode", {5.f, 5.f}, false},
        {L"GMainMenuPedestrianNode", {2.f, 3.f}, true},
    };
    // The classes are registered under their real names here, because this test is about them and
    // not about the counted ones.
    CNodeFactory& factory = CNodeFactory::Instance();
    factory.registerNodeClass<GMainMenuBikeNode>();
    factory.registerNodeClass<GMainMenuCarNode>();
    factory.registerNodeClass<GMainMenuCloudNode>();
    factory.registerNodeClass<GMainMenuPedestrianNode>();
    for (const auto& c : cases) {
        SCOPED_TRACE(core::stringc(c.className).c_str());
        CSharedRef<BaseNode> made(factory.createNode(c.className, CContentKey()));
        GMainMenuWalkerNode* walker = static_cast<GMainMenuWalkerNode*>(made.get());
        ASSERT_TRUE(walker && walker->isKindOf(EGT_PATH_MOVABLE_NODE));
        EXPECT_EQ(c.range, walker->initialVelocityRange);
        EXPECT_EQ(c.inTable, walker->getProperty("InitialVelocityRange") != nullptr);
        CSharedRef<CProperties> plain(new CProperties());
        // At the default range nothing is written, and a negative index means that the name is
        // absent from the bag.
        walker->getProperties(plain.get());
        EXPECT_LT(plain->indexOf("InitialVelocityRange"), 0);

        CSharedRef<CProperties> bag(new CProperties());
        // The range 7 to 9 differs from all four defaults, so it has to be written and a copy can
        // be told from a new walker.
        bag->addVector2d("InitialVelocityRange", core::vector2df(7.f, 9.f));
        walker->setProperties(bag.get());
        EXPECT_EQ(core::vector2df(7.f, 9.f), walker->initialVelocityRange);
        CSharedRef<CProperties> written(new CProperties());
        walker->getProperties(written.get());
        EXPECT_GE(written->indexOf("InitialVelocityRange"), 0);
        CSharedRef<BaseNode> copy(walker->clone(nullptr, nullptr));
        EXPECT_EQ(core::vector2df(7.f, 9.f), static_cast<GMainMenuWalkerNode*>(copy.get())->initialVelocityRange);
        // Only the setting is copied. The copy has no walk of its own until it is set up in a
        // town.
        EXPECT_FALSE(static_cast<GMainMenuWalkerNode*>(copy.get())->isWalking());

        CSharedRef<CProperties> other(new CProperties());
        // A whole number under this name reads as (0, 0) and replaces the 7 to 9 set before; the
        // old range is not kept.
        other->addInt("InitialVelocityRange", 4);
        walker->setProperties(other.get());
        EXPECT_EQ(core::vector2df(0.f, 0.f), walker->initialVelocityRange) << "a value of another type";
    }
    // Between classes nothing is copied.
    CSharedRef<GMainMenuCarNode> car(new GMainMenuCarNode(CContentKey(), nullptr, nullptr));
    GMainMenuPedestrianNode pedestrian(CContentKey(), nullptr, nullptr);
    pedestrian.copyFrom(car.get(), nullptr);
    EXPECT_EQ(core::vector2df(2.f, 3.f), pedestrian.initialVelocityRange);
}

// A sector is 15 degrees wide with its direction in the middle, so the one for Right reaches up to
// 7.5 degrees. That is why 7.4 is still Right and 7.6 is not, and why 352.6 is Right again.
TEST_F(GMainMenuWalkerNodeTest, TheBikeNamesTwentyFourDirectionsBySectorEdges)
{
    const struct {
        f32 degrees;
        const char* name;
    } cases[] = {
        {0.f, "Right"},       {7.4f, "Right"},         {7.6f, "RightRightRightUp"}, {15.f, "RightRightRightUp"},
        {30.f, "RightRightUp"}, {45.f, "RightUp"},     {60.f, "RightUpUp"},       {75.f, "RightUpUpUp"},
        {90.f, "Up"},         {105.f, "LeftUpUpUp"},   {150.f, "LeftLeftUp"},     {165.f, "LeftLeftLeftUp"},
        {180.f, "Left"},      {195.f, "LeftLeftDown"}, {210.f, "LeftLeftLeftDown"}, {225.f, "LeftDown"},
        {270.f, "Down"},      {285.f, "RightDownDownDown"}, {330.f, "RightRightDown"},
        {345.f, "RightRightRightDown"}, {352.6f, "Right"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        EXPECT_EQ(CStringId(c.name), GMainMenuBikeNode::getDirectionState(towards(c.degrees)));
    }
    // Just below the right-hand axis the angle rounds to 360: no name.
    EXPECT_EQ(CStringId(), GMainMenuBikeNode::getDirectionState(core::vector2df(1.f, 1e-7f)));
}

TEST_F(GMainMenuWalkerNodeTest, TheBikesSlopeFactorFollowsItsSegment)
{
    // Where both parts are positive, the factors fit the square root of X / Y held between 0.5 and
    // 1. For (9, 16) it is 0.75, for (1, 9) the root of about 0.33 is raised to 0.5, and for (4,
    // 1) the root of 2 is cut to 1.
    const struct {
        core::vector2df direction;
        f32 factor;
    } cases[] = {
        {{1.f, 0.f}, 1.f},   {{-1.f, 1e-7f}, 1.f}, {{-1.f, 1.f}, 1.f}, {{1.f, -1.f}, 1.f},
        {{1.f, 4.f}, 0.5f},  {{4.f, 1.f}, 1.f},    {{1.f, 9.f}, 0.5f}, {{9.f, 16.f}, 0.75f},
    };
    // This bike has no body, so a change of direction has to work without one.
    TestBike bike(CContentKey(), nullptr, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.direction.X << "," << c.direction.Y);
        bike.onDirectionChanged(c.direction);
        EXPECT_FLOAT_EQ(c.factor, bike.slopeFactor);
    }
}

TEST_F(GMainMenuWalkerNodeTest, TheBikeTurnsTenDegreesATickAndShowsTenDegreesClockwise)
{
    CSharedRef<TestBike> bike(new TestBike(CContentKey(), nullptr, nullptr));
    CSharedRef<BodyJournal> body(new BodyJournal(CContentKey(), bike.get(), nullptr));
    bike->onDirectionChanged(towards(0.f));
    EXPECT_EQ("Right", body->last()) << "the first segment shows at once";
    // 95 is not a multiple of ten, so the last tick has less than a whole step left to turn.
    bike->onDirectionChanged(towards(95.f));
    EXPECT_EQ(1u, body->states.size()) << "a later one waits for the turn";
    // The state shown belongs to the heading less ten degrees. On tick 2 the heading is 20, so 10
    // is shown, which lies in the sector around 15. On tick 4 it is 30, and on tick 10 the heading
    // is 95 and 85 falls in the sector of Up.
    const char* const shown[] = {"Right",       "RightRightRightUp", "RightRightRightUp", "RightRightUp",
                                 "RightUp",     "RightUp",           "RightUpUp",         "RightUpUpUp",
                                 "RightUpUpUp", "Up"};
    for (u32 tick = 1; tick <= 10; ++tick) {
        SCOPED_TRACE(tick);
        bike->motionStep();
        // Nine ticks bring the heading to 90, and the tenth goes to 95 and not on to 100.
        const f32 expected = tick < 10 ? 10.f * tick : 95.f;
        EXPECT_NEAR(expected, GPathMovableNode::getDirectionAngle(bike->heading), 0.05f);
        EXPECT_EQ(shown[tick - 1], body->last());
    }
    EXPECT_EQ(bike->currentDirection, bike->heading) << "snapped with 5 degrees left";
    // The number of requests is compared and not the last state, as a repeated request for Up
    // would leave the last state the same.
    const size_t played = body->states.size();
    bike->motionStep();
    EXPECT_EQ(played, body->states.size()) << "no turn, no new state";
}

TEST_F(GMainMenuWalkerNodeTest, TheBikesScaleAndSpeedFollowItsHeight)
{
    TestBike bike(CContentKey(), nullptr, nullptr);
    // Set by hand, because no walk has been started that would choose a speed from the range.
    bike.baseSpeed = 50.f;
    const struct {
        f32 y;
        f32 scale;
    } cases[] = {{600.f, 0.65f}, {700.f, 0.65f}, {728.f, 0.8f}, {735.f, 1.f}, {900.f, 1.f}};
    // The scales fit (y - 700) / 35 held between 0.65 and 1: at 728 it is 28 / 35 = 0.8. The speed
    // goes with the cube of the scale, so there it is 0.512 * 50 = 25.6.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        bike.setPosition(core::vector3df(0.f, c.y, c.y));
        bike.motionStep();
        EXPECT_FLOAT_EQ(c.scale, bike.getScale().X);
        EXPECT_FLOAT_EQ(std::max(1.f, c.scale * c.scale * c.scale * 50.f), bike.speed);
    }
}

TEST_F(GMainMenuWalkerNodeTest, ACarsSizeStateAndCueFollowItsHeight)
{
    CSharedRef<CountedCar> car(new CountedCar(CContentKey(), nullptr, nullptr));
    CSharedRef<BodyJournal> body(new BodyJournal(CContentKey(), car.get(), nullptr));
    // Called by hand, as this car is not set up by a menu and would otherwise not know its body.
    car->bindBody();
    car->baseSpeed = 80.f;
    auto stepAt = [&](f32 y) {
        car->setPosition(core::vector3df(500.f, y, y));
        car->motionStep();
    };
    car->soundPlayed = true; // the sizes first, silently
    car->onDirectionChanged(core::vector2df(0.f, 1.f));
    EXPECT_EQ(CStringId("Down"), car->directionState);
    // The scales fit (y - 668) / 100 held between 0.01 and 1, so 718 gives 0.5. The digit after
    // the direction grows as the car gets smaller, from 1 at full size to 6 at the smallest. The
    // speed uses the scale to the power 1.6 and does not fall below 1, which is what the far cars
    // get.
    const struct {
        f32 y;
        f32 scale;
        const char* state;
    } sizes[] = {{600.f, 0.01f, "Down6"}, {669.f, 0.01f, "Down6"}, {718.f, 0.5f, "Down3"},
                 {752.f, 0.84f, "Down1"}, {768.f, 1.f, "Down1"},   {900.f, 1.f, "Down1"}};
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.y);
        stepAt(c.y);
        EXPECT_FLOAT_EQ(c.scale, car->getScale().X);
        EXPECT_EQ(c.state, body->last());
        EXPECT_FLOAT_EQ(std::max(1.f, std::pow(c.scale, 1.6f) * 80.f), car->speed);
    }
    // The same height of 669 gave Down6 before, so the direction changes the word and the size
    // alone the digit.
    car->onDirectionChanged(core::vector2df(0.f, -1.f));
    stepAt(669.f);
    EXPECT_EQ("Up6", body->last());
    EXPECT_EQ(0u, sounds.total());

    // Receding from below the screen: once, on the first step above y 800.
    car->soundPlayed = false;
    // 900, 850 and 800 are silent and 799 plays the cue, so the limit itself does not count. The
    // two heights after it add nothing, because the car remembers that it has been heard.
    for (f32 y : {900.f, 850.f, 800.f, 799.f, 760.f, 700.f})
        stepAt(y);
    EXPECT_EQ(1u, sounds.plays("MainMenuCarOut"));
    // Approaching: once, past scale 0.6.
    car->soundPlayed = false;
    car->onDirectionChanged(core::vector2df(0.f, 1.f));
    // 700 is scale 0.32 and 728 is exactly 0.6, and both are silent. 729 gives 0.61 and plays the
    // cue, and 760 does not repeat it.
    stepAt(700.f);
    stepAt(728.f);
    EXPECT_EQ(0u, sounds.plays("MainMenuCarTo"));
    stepAt(729.f);
    stepAt(760.f);
    EXPECT_EQ(1u, sounds.plays("MainMenuCarTo"));
    // The count of the other cue is unchanged, so an approaching car plays only its own.
    EXPECT_EQ(1u, sounds.plays("MainMenuCarOut"));
}

TEST_F(GMainMenuWalkerNodeTest, APedestrianAboveTheHorizonIsInvisibleAndSlow)
{
    CountedPedestrian pedestrian(CContentKey(), nullptr, nullptr);
    pedestrian.baseSpeed = 3.f;
    // The scale fits (y - 668) / 100 held between 0 and 1, and the speed is the scale times 3 but
    // at least 1. At 718 that is 1.5. At scale 0 the lower limit keeps the pedestrian moving, or
    // it would stand at the horizon for good.
    const struct {
        f32 y;
        f32 scale;
        f32 speed;
    } cases[] = {{600.f, 0.f, 1.f}, {668.f, 0.f, 1.f}, {718.f, 0.5f, 1.5f}, {800.f, 1.f, 3.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        pedestrian.setPosition(core::vector3df(0.f, c.y, c.y));
        pedestrian.motionStep();
        EXPECT_FLOAT_EQ(c.scale, pedestrian.getScale().X);
        EXPECT_FLOAT_EQ(c.speed, pedestrian.speed);
        // The test does not update the transform itself, so the motion step has to do it.
        EXPECT_FLOAT_EQ(c.scale, pedestrian.getAbsoluteTransform()[0]) << "brought up to date at once";
    }
}

TEST_F(GMainMenuWalkerNodeTest, TheFirstFourCarsStartAlongTheirPathsAndTheFifthAtItsStart)
{
    // A long path straight up, starting below the height at which a receding car is heard. The y
    // value alone then tells how far a car has come.
    write(GMainMenuScene::trafficPathsPath,
          "<LevelPaths><CarPaths><Path ID=\"Path\"><p p=\"500,900\"/><p p=\"500,0\"/></Path></CarPaths></LevelPaths>");
    std::string cars;
    for (int i = 1; i <= 5; ++i)
        cars += walker("CountedCar", ("Car" + std::to_string(i)).c_str());
    ASSERT_NO_FATAL_FAILURE(showTown(node("BaseNode", "Cars", "", cars)));
    // Five cars are shown but the count stops at four, the number of cars that start part of the
    // way along.
    EXPECT_EQ(4u, counts().cars);
    for (int i = 1; i <= 4; ++i) {
        const GMainMenuCarNode* car = walkerAt<GMainMenuCarNode>(("Cars/Car" + std::to_string(i)).c_str());
        ASSERT_NE(nullptr, car);
        // The start is at 900, so being above 801 means an advance of more than 99.
        EXPECT_LT(car->getPosition().Y, 900.f - 99.f) << "car " << i;
    }
    EXPECT_EQ(4u, sounds.plays("MainMenuCarOut")) << "each advanced car is above y 800 at once";
    const GMainMenuCarNode* fifth = walkerAt<GMainMenuCarNode>("Cars/Car5");
    ASSERT_NE(nullptr, fifth);
    // At 900 the fifth car is also still silent, which is why the cue count above is four and not
    // five.
    EXPECT_EQ(900.f, fifth->getPosition().Y);
    EXPECT_EQ(500.f, fifth->getPosition().X);
    EXPECT_EQ("Up1", bodyOf(fifth)->last()) << "one motion step at set-up, at full size below y 768";
    EXPECT_EQ(clock.get(), fifth->getManager());
}

TEST_F(GMainMenuWalkerNodeTest, CarsTakeAPathMarkedBEitherWayAndOthersFirstToLast)
{
    write(GMainMenuScene::trafficPathsPath,
          "<LevelPaths><CarPaths><Path ID=\"Path\" b=\"1\"><p p=\"500,900\"/><p p=\"500,700\"/></Path></CarPaths>"
          "<PedestrianPaths><Path><p p=\"300,760\"/><p p=\"340,700\"/></Path></PedestrianPaths></LevelPaths>");
    // With the counts already at their limits no walker is moved ahead, so each stands at the
    // start of its path and its y value gives away the end it began from.
    counts().cars = GMainMenuCarNode::preAdvancedCars;
    counts().pedestrians = GMainMenuPedestrianNode::preAdvancedPedestrians;
    std::string cars;
    std::string people;
    for (int i = 1; i <= 12; ++i) {
        cars += walker("CountedCar", ("Car" + std::to_string(i)).c_str());
        people += walker("CountedPedestrian", ("Walker" + std::to_string(i)).c_str());
    }
    ASSERT_NO_FATAL_FAILURE(showTown(node("BaseNode", "Cars", "", cars) + node("BaseNode", "Street", "", people)));
    std::set<f32> carStarts;
    std::set<f32> walkerStarts;
    for (int i = 1; i <= 12; ++i) {
        const std::string n = std::to_string(i);
        carStarts.insert(walkerAt<GMainMenuCarNode>(("Cars/Car" + n).c_str())->getPosition().Y);
        walkerStarts.insert(walkerAt<GMainMenuPedestrianNode>(("Street/Walker" + n).c_str())->getPosition().Y);
    }
    // Both ends turn up among the twelve cars, so the direction is chosen for each car and not
    // once for the path.
    EXPECT_EQ((std::set<f32>{700.f, 900.f}), carStarts);
    EXPECT_EQ(std::set<f32>{760.f}, walkerStarts) << "a path without b only first to last";
}

TEST_F(GMainMenuWalkerNodeTest, AWalkerAtTheWrongDepthOrWithoutAPathGoesAtItsFirstTick)
{
    // The file has only a path for clouds, and that has a single point. The bike and the
    // pedestrian find no path at all, and the car also lacks the holder that should stand between
    // it and Layer.
    write(GMainMenuScene::trafficPathsPath, "<LevelPaths><CarPaths><Path ID=\"Clouds\"><p p=\"1,1\"/></Path>"
                                            "</CarPaths></LevelPaths>");
    ASSERT_NO_FATAL_FAILURE(showTown(walker("CountedCar", "StrayCar") + walker("TestBike", "Bike") +
                                     node("BaseNode", "Sky", "", walker("CountedCloud", "Cloud")) +
                                     node("BaseNode", "Street", "", walker("CountedPedestrian", "Walker"))));
    EXPECT_EQ(4u, liveWalkers().size());
    for (GMainMenuWalkerNode* waiting : liveWalkers()) {
        EXPECT_FALSE(waiting->isWalking());
        EXPECT_EQ(clock.get(), waiting->getManager()) << "the timer joins the clock all the same";
    }
    // Walkers that found no walk are not counted, so they do not use up the places of those that
    // start part of the way along.
    EXPECT_EQ(0u, counts().cars + counts().clouds + counts().pedestrians);
    // The walkers are removed by the clock and not while the tree is being registered for
    // rendering, which is why all four were still there before this tick.
    tick();
    EXPECT_TRUE(liveWalkers().empty());
    EXPECT_EQ(2u, layer()->getChildCount()) << "only the two holders stay";
}

TEST_F(GMainMenuWalkerNodeTest, AFinishedWalkerIsDestroyedByTheUpdateInWhichItFinishedWhileTheBikeLoops)
{
    // No pre-advance: every walk runs its whole length on the clock.
    counts().cars = GMainMenuCarNode::preAdvancedCars;
    counts().clouds = GMainMenuCloudNode::preAdvancedClouds;
    counts().pedestrians = GMainMenuPedestrianNode::preAdvancedPedestrians;
    ASSERT_NO_FATAL_FAILURE(showTown(walker("TestBike", "Bike") +
                                     node("BaseNode", "Cars", "", walker("CountedCar", "Car")) +
                                     node("BaseNode", "Sky", "", walker("CountedCloud", "Cloud")) +
                                     node("BaseNode", "Street", "", walker("CountedPedestrian", "Walker"))));
    ASSERT_EQ(4u, liveWalkers().size());
    for (GMainMenuWalkerNode* started : liveWalkers())
        EXPECT_TRUE(started->isWalking());
    // The bike stands straight in Layer, while the other three have a holder of their own.
    const GMainMenuBikeNode* bike = walkerAt<GMainMenuBikeNode>("Bike");
    ASSERT_NE(nullptr, bike);

    u32 ticks = 0;
    // The loop ends when only one walker is left, which should be the bike. The limit of 2000
    // ticks turns a walk that does not end into a failed check instead of a test that hangs.
    while (liveWalkers().size() > 1 && ticks < 2000) {
        tick();
        ++ticks;
        // A walker still alive after an update is one still walking.
        for (GMainMenuWalkerNode* alive : liveWalkers())
            ASSERT_TRUE(alive->isWalking()) << "tick " << ticks;
    }
    // The set holds plain pointers while the bike was looked up as const, so the cast is there
    // just for the comparison.
    EXPECT_EQ(std::set<GMainMenuWalkerNode*>{const_cast<GMainMenuBikeNode*>(bike)}, liveWalkers());
    EXPECT_GT(ticks, 30u) << "the walks took their time";
    // Another 30 seconds on the clock, so that the bike is seen to go on long after the other
    // walks are over.
    tick(1000);
    EXPECT_TRUE(bike->isWalking()) << "the bike loops for as long as the menu lives";
    EXPECT_EQ(layer(), bike->getParent());
    // The car's path begins above 800, so it was heard on its first step and not again on the rest
    // of the way.
    EXPECT_EQ(1u, sounds.plays("MainMenuCarOut"));
}

} // namespace
} // namespace quorvane
