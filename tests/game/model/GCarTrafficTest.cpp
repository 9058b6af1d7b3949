/*
 * Drives the traffic through a real level: path() writes XML for one car path, show() loads such
 * paths, sets the level up with them and returns the level's traffic, and the tests then advance
 * it with update() in steps of 20 ms. Cars come either from the spawners built from the paths or
 * from walker(), which registers a node by hand and needs show() to have run first. The random
 * generator is reseeded in show(), so the random draws behind pauses, names and first placements
 * repeat from run to run. The later tests follow a car out of the traffic and let the traffic
 * outlive its level.
 */
#include "game/model/GCarTraffic.h"

#include "engine/core/CRandom.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GConstructionOperation.h"
#include "game/model/GWorkersOperation.h"
#include "game/nodes/GCarNode.h"
#include "game/nodes/GLevelPaths.h"
#include "tests/game/model/LevelFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quorvane {
namespace {

using namespace corvado;
using namespace fixtures;

// A level over the stage with a "CargosNode", the car templates "Car0" to
// "Car2" and the "NeutralCar" paths of a document.
class TrafficLevel : public ::testing::Test {
protected:
    // The cargos node and the car templates have to be in place before show() sets the level up,
    // because the cars are made from these templates by name and live under that node.
    TrafficLevel()
    {
        addChild(built.level.get(), "CargosNode", new BaseNode(built.key, built.level.get()));
        for (const char* name : {"Car0", "Car1", "Car2"}) {
            CSharedRef<GCarNode> car(new GCarNode(CContentKey(), nullptr, nullptr));
            car->setName(CStringId(name));
            EXPECT_TRUE(stage.templates->addTemplate(car.get()));
        }
    }
    // The level pointer is null when a test never called show() or destroyed the level itself;
    // otherwise the cars are taken out before the members they use are destroyed.
    ~TrafficLevel() override
    {
        if (level)
            level->getCargosNode()->removeAllChildren();
    }

    // paths: the "Path" elements of the car paths.
    GCarTraffic* show(const std::string& paths)
    {
        // Each call starts from the same seed, so a test that calls show() twice gets the same
        // sequence of draws both times.
        CRandom::Instance().seed(1);
        levelPaths = CSharedRef<GLevelPaths>(new GLevelPaths());
        EXPECT_TRUE(levelPaths->load(
            readerFor("<LevelPaths><CarPaths>" + paths + "</CarPaths><PedestrianPaths/></LevelPaths>").get()));
        level = built.bind();
        configuration = makeConfiguration();
        EXPECT_TRUE(level->setUp(nullptr, configuration.get(), nullptr, levelPaths.get(), stage.manager.get()));
        return level->getCarTraffic();
    }
    // The points lie on the line y = 300, length apart: the defaults give 0,300 and 5000,300. With
    // points = 1 the path has a start but nowhere to drive to.
    static std::string path(const char* time, const char* cars, int points = 2, int length = 5000)
    {
        std::string made = std::string("<Path ID=\"NeutralCar\" Time=\"") + time + "\" Cars=\"" + cars + "\">";
        for (int i = 0; i < points; ++i)
            made += "<p p=\"" + std::to_string(i * length) + ",300\"/>";
        return made + "</Path>";
    }
    // A walker registered with the traffic at (x, y).
    GPathMovableNode* walker(GCarTraffic* traffic, f32 x, f32 y, bool obstacle)
    {
        GPathMovableNode* made = addChild(level->getCargosNode(), "Walker",
                                          new GPathMovableNode(built.key, level->getCargosNode(), nullptr));
        // 70 is the ordinary speed that the hurry test compares with, and it differs from the
        // hurry speed of 160.
        made->speed = 70.f;
        made->setPosition(core::vector3df(x, y, 0.f));
        made->setCarTraffic(traffic, obstacle);
        return made;
    }

    CueLog cues;
    LevelStage stage;
    LevelBuilder built;
    CSharedRef<GLevelPaths> levelPaths;
    CSharedRef<GLevelConfiguration> configuration;
    // Borrowed from the builder, which owns the level. A test that destroys the level early must
    // set this to null first, or the destructor would follow a dead pointer.
    GGameLevelScene* level = nullptr;
};

TEST_F(TrafficLevel, OnlyUsablePathsGetSpawners)
{
    // Three of the four paths are unusable: a time of 0,0, an empty car list and a single point.
    // Only the last one, written as 9000,1000, is left to get a spawner.
    GCarTraffic* traffic = show(path("0,0", "Car0") + path("1000,2000", "") + path("1000,2000", "Car0", 1) +
                                path("9000,1000", "Car0"));
    ASSERT_NE(nullptr, traffic);
    ASSERT_EQ(1u, traffic->getSpawners().size());
    // The reversed range arrives ordered.
    EXPECT_EQ(1000, traffic->getSpawners()[0].path->time.first);
}

TEST_F(TrafficLevel, AFixedPauseReleasesACarOnTheFirstTickAfterIt)
{
    // Equal limits leave no room for chance in the pause, so the distance between releases can be
    // checked exactly.
    GCarTraffic* traffic = show(path("3000,3000", "Car0"));
    ASSERT_EQ(1u, traffic->getSpawners().size());
    EXPECT_LT(traffic->getSpawners()[0].countdown, 3000);
    std::vector<int> releases;
    size_t known = 0;
    // 700 ticks are 14000 ms. With the first release before 3000 ms and one every 3000 ms after
    // it, the fourth comes before 12000 ms, so at least four are seen.
    for (int tick = 1; tick <= 700; ++tick) {
        traffic->update(20);
        if (traffic->getCars().size() > known)
            releases.push_back(tick);
        // The count is refreshed on every tick, not just after a release, so a car that leaves in
        // between doesn't hide the next one.
        known = traffic->getCars().size();
    }
    ASSERT_GE(releases.size(), 4u);
    // 150 ticks of 20 ms make 3000 ms. The gap between the first two entries is left out, because
    // the first update may place a car on the path outside the regular rhythm.
    for (size_t i = 2; i < releases.size(); ++i)
        EXPECT_EQ(150, releases[i] - releases[i - 1]) << "3000 ms, nothing carried over";
}

TEST_F(TrafficLevel, CarNamesAlternateAndNeverRepeat)
{
    for (const char* names : {"Car0;Car1", "Car0;Car1;Car2"}) {
        SCOPED_TRACE(names);
        GCarTraffic* traffic = show(path("1000,2000", names));
        // The same copy goes into all 30 calls, and update() is never called, so these are the
        // only cars made.
        GCarTraffic::SSpawner spawner = traffic->getSpawners()[0];
        std::vector<std::string> made;
        for (int i = 0; i < 30; ++i)
            made.push_back(traffic->spawnCar(spawner)->getName().getString().c_str());
        for (size_t i = 1; i < made.size(); ++i)
            EXPECT_NE(made[i], made[i - 1]);
        // "Car0;Car1" has 9 characters and the list of three has 14, so the length tells how many
        // different names must have turned up.
        EXPECT_EQ(std::string(names).size() > 9 ? 3u : 2u, std::set<std::string>(made.begin(), made.end()).size());
        level->getCargosNode()->removeAllChildren();
        built = LevelBuilder();
        addChild(built.level.get(), "CargosNode", new BaseNode(built.key, built.level.get()));
    }
}

TEST_F(TrafficLevel, NeutralCarsBesideABusHurryForASecond)
{
    // Without paths there are no spawners, and the walkers added below are the only nodes in the
    // traffic.
    GCarTraffic* traffic = show("");
    GPathMovableNode* bus = walker(traffic, 200.f, 300.f, true);
    // The offsets sit on both sides of the limits: less than 35 across and less than 16 down
    // counts as beside the bus. So 34 and -34 with 15 hurry, while exactly 35 or exactly 16 does
    // not.
    const struct {
        f32 dx, dy;
        bool hurries;
    } cases[] = {{34.f, 0.f, true}, {-34.f, 15.f, true}, {35.f, 0.f, false}, {0.f, 16.f, false}};
    std::vector<GPathMovableNode*> cars;
    for (const auto& c : cases)
        cars.push_back(walker(traffic, 200.f + c.dx, 300.f + c.dy, false));
    traffic->update(20);
    for (size_t i = 0; i < cars.size(); ++i)
        EXPECT_EQ(cases[i].hurries ? 160.f : 70.f, cars[i]->speed) << i;
    EXPECT_EQ(70.f, bus->speed);
    // The bus moves away: the hurry ends about 1000 ms later.
    bus->setPosition(core::vector3df(900.f, 300.f, 0.f));
    // 1000 ms are 50 steps of 20 ms, and one step of slack is allowed either way. The limit of 100
    // turns a hurry that never ends into a failure instead of an endless loop.
    int steps = 0;
    while (cars[0]->speed == 160.f && steps < 100) {
        traffic->update(20);
        ++steps;
    }
    EXPECT_NEAR(51, steps, 1);
}

TEST_F(TrafficLevel, TheCarCueIsPlayedOnceByNeutralCarsInTheMiddleOnly)
{
    GCarTraffic* traffic = show("");
    for (int i = 0; i < 4; ++i)
        walker(traffic, 500.f, 100.f + 40.f * static_cast<f32>(i), true);
    // Some cars may already be marked as done when they join, so the expected number is counted
    // from the flag of the car just added. The cars at x = 300 and the obstacles at x = 500 add
    // nothing to it.
    int neutralWithSound = 0;
    for (int i = 0; i < 10; ++i) {
        walker(traffic, i < 5 ? 450.f : 300.f, 500.f + 40.f * static_cast<f32>(i), false);
        neutralWithSound += i < 5 && !traffic->getCars().back().soundDone;
    }
    // Several updates run so that a cue repeated on a later step would raise the count.
    for (int i = 0; i < 5; ++i)
        traffic->update(20);
    EXPECT_EQ(neutralWithSound, cues.count("GameCar"));
}

TEST_F(TrafficLevel, TheFirstUpdatePlacesCarsOnAboutHalfThePaths)
{
    std::string paths;
    for (int i = 0; i < 20; ++i)
        paths += path("100000,200000", "Car0", 2, 100000);
    GCarTraffic* traffic = show(paths);
    traffic->update(20);
    // Half of 20 paths is 10; the band from 5 to 15 leaves room for the draw without pinning the
    // exact number.
    EXPECT_GE(traffic->getCars().size(), 5u);
    EXPECT_LE(traffic->getCars().size(), 15u);
    // Some are already well along their path.
    bool along = false;
    for (const GCarTraffic::SCar& car : traffic->getCars())
        along = along || car.node->getPosition().X < 100000.f - 500.f;
    EXPECT_TRUE(along);
}

TEST_F(TrafficLevel, CarsLeaveTheTrafficWhenDestroyedAndKeepItAlive)
{
    GCarTraffic* traffic = show(path("1000,2000", "Car0"));
    const CSharedRef<GCarTraffic> held = CSharedRef<GCarTraffic>::share(traffic);
    GCarTraffic::SSpawner spawner = traffic->getSpawners()[0];
    // This reference lets the car survive removeAllChildren(), so it can still be taken out of the
    // traffic by setCarTraffic() afterwards.
    const CSharedRef<GPathMovableNode> car = CSharedRef<GPathMovableNode>::share(traffic->spawnCar(spawner));
    EXPECT_EQ(traffic, car->getCarTraffic());
    EXPECT_EQ(1u, traffic->getCars().size());
    level->getCargosNode()->removeAllChildren();
    car->setCarTraffic(nullptr, false);
    EXPECT_EQ(0u, traffic->getCars().size());
    // A copy drives in no traffic.
    car->setCarTraffic(traffic, false);
    CSharedRef<GPathMovableNode> copy(static_cast<GPathMovableNode*>(car->clone(nullptr, nullptr)));
    EXPECT_EQ(nullptr, copy->getCarTraffic());
}

// Torn down with neutral cars, buses and operations running; the traffic
// outlives the level (clean under the address and leak sanitizers).
TEST_F(TrafficLevel, ALevelTornDownWithCarsBusesAndOperationsRunning)
{
    GBuildingNode* dirty = built.addPlace("Place1", 500.f, 300.f, "Hotel1");
    GBuildingNode* empty = built.addPlace("Place2", 700.f, 300.f, "BuildingPlace");
    // Both operations below make their vehicle from this template; those buses are the obstacles
    // counted later.
    CSharedRef<GPathMovableNode> bus(new GPathMovableNode(CContentKey(), nullptr, nullptr));
    bus->setName(CStringId("Bus"));
    ASSERT_TRUE(stage.templates->addTemplate(bus.get()));
    const CSharedRef<GCarTraffic> traffic = CSharedRef<GCarTraffic>::share(show(path("100,200", "Car0")));
    const CSharedRef<GBuildingType> before = makeType("BuildingPlace", 0);
    const CSharedRef<GBuildingType> after = makeType("Hotel1", 1);
    // The place gets its old type first and then the new one, so the construction starts from a
    // real change of type.
    empty->setBuildingType(before.get(), false);
    empty->setBuildingType(after.get(), false);
    GLevelPath* road = levelPaths->getCarPathsFor(CStringId("NeutralCar"))[0];
    GBuildingOperation* made[] = {
        new GCleanOperation(level, dirty, level->getCargosNode(), stage.templates.get(), road, 1.f, 1),
        new GConstructionOperation(level, empty, after.get(), level->getCargosNode(), stage.templates.get(), road,
                                   1.f, 1)};
    for (GBuildingOperation* operation : made) {
        level->addOperation(operation);
        // The level holds the operation from addOperation() on, so the creator's reference is
        // given up. The raw pointers in the array are good only while the level lives.
        operation->drop();
    }
    dirty->setOperation(EBO_WORK, made[0]);
    empty->setOperation(EBO_CONSTRUCTION, made[1]);
    for (int i = 0; i < 20; ++i) {
        traffic->update(20);
        for (GBuildingOperation* operation : made)
            operation->update(20);
    }
    // One bus for each of the two operations. With pauses of 100 to 200 ms, the 400 ms just run
    // are enough for neutral cars to appear beside them.
    int obstacles = 0;
    for (const GCarTraffic::SCar& car : traffic->getCars())
        obstacles += car.obstacle;
    EXPECT_EQ(2, obstacles);
    EXPECT_GT(traffic->getCars().size(), 2u);
    // Cleared before the level goes, because the fixture's destructor would otherwise use it.
    level = nullptr;
    built.buildingsNode.reset();
    built.level.reset();
    stage.deliver();
    // Whatever still drives is a live node.
    for (int i = 0; i < 5; ++i)
        traffic->update(20);
}

} // namespace
} // namespace quorvane
