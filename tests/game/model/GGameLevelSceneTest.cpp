/*
 * Exercises a level scene from its creation by class name, through loading and configuration, to
 * its release, with gtest. Tests that need building places assemble a node tree through
 * LevelBuilder, then call bind() and work on the scene pointer it returns; the others create a
 * bare scene and call its setters directly. Expected results are read back from the scene's
 * getters and public fields, from reference counts, and from the lines a LogCapture collects.
 * Because a capture is checked by its exact number or list of lines, it is created just before the
 * calls under test. Several tests release the level while its children or helpers are still held,
 * to check that it lets go of them.
 */
#include "game/model/GGameLevelScene.h"

#include "engine/core/CEventNode.h"
#include "engine/core/CNodeFactory.h"
#include "game/model/GBuildingsConfiguration.h"
#include "game/model/GGameMessages.h"
#include "tests/game/model/LevelFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvane {
namespace {

using namespace corvado;
using fixtures::LevelBuilder;
using fixtures::LevelStage;
using fixtures::LogCapture;
using fixtures::makeConfiguration;
using fixtures::makeType;

TEST(GGameLevelScene, IsAPlainSceneOfType1138)
{
    // The factory creates nodes by class name, so the class has to be registered before createNode
    // can find it.
    ASSERT_TRUE(CNodeFactory::Instance().registerNodeClass<GGameLevelScene>());
    CSharedRef<BaseNode> made(CNodeFactory::Instance().createNode(L"GGameLevelScene", CContentKey()));
    ASSERT_TRUE(made);
    EXPECT_EQ(1138, made->getType());
    for (s32 id : {1138, s32(ENT_SCENE_NODE), s32(ENT_CONTROL_NODE), s32(ENT_BASE_NODE)})
        EXPECT_TRUE(made->isKindOf(id)) << id;
    EXPECT_FALSE(made->isKindOf(1100)) << "the level is no game screen";
    EXPECT_EQ(core::stringw(L"GGameLevelScene"), core::stringw(made->getClassName()));
    const GGameLevelScene* level = nodeCast<GGameLevelScene>(made.get());
    ASSERT_NE(nullptr, level);
    EXPECT_EQ(nullptr, level->getLevelConfiguration());
    EXPECT_EQ(0.f, level->levelTime);
    EXPECT_EQ(0.f, level->score);
}

TEST(GGameLevelScene, HoldsItsConfigurationAndACloneSharesIt)
{
    CSharedRef<GLevelConfiguration> first(new GLevelConfiguration());
    CSharedRef<GLevelConfiguration> second(new GLevelConfiguration());
    // A fresh configuration marks both numbers as unset with -1, not with 0.
    EXPECT_EQ(-1, first->levelNumber);
    EXPECT_EQ(-1, first->levelTime);
    // The counts below are exact: each CSharedRef in the test holds one reference, and a level or
    // clone holding the configuration adds one more.
    CSharedRef<GGameLevelScene> level(new GGameLevelScene(CContentKey(), nullptr, nullptr));
    level->setLevelConfiguration(first.get());
    EXPECT_EQ(2, first->getReferenceCount());
    level->setLevelConfiguration(second.get());
    EXPECT_EQ(1, first->getReferenceCount()) << "the previous one is released";
    EXPECT_EQ(second.get(), level->getLevelConfiguration());

    CSharedRef<BaseNode> copy(level->clone(nullptr, nullptr));
    const GGameLevelScene* copied = nodeCast<GGameLevelScene>(copy.get());
    ASSERT_NE(nullptr, copied);
    EXPECT_EQ(second.get(), copied->getLevelConfiguration());
    // Three holders: the test's own reference, the level and its clone. The clone shares the
    // configuration object instead of copying it, so releasing both scenes brings the count back
    // to 1.
    EXPECT_EQ(3, second->getReferenceCount());
    level.reset();
    copy.reset();
    EXPECT_EQ(1, second->getReferenceCount());
}


// Thresholds act as steps that add up, and the last one repeats without end. With {0, 50, 100} the
// levels start at 0, 50, 150, 250 and 350, so 149 gives 1, 150 gives 2 and 351 gives 4. The result
// is the number of starts reached, less one.
TEST(GGameLevelScene, RatingLevelIsTheLoopsAnswerWithoutTheLoop)
{
    CSharedRef<GGameLevelScene> bare(new GGameLevelScene(CContentKey(), nullptr, nullptr));
    // A high rating shows that the 0 below comes from the missing configuration and not from a low
    // rating.
    bare->rating = 500.f;
    EXPECT_EQ(0, bare->getRatingLevel()) << "no configuration";

    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    // The answer is capped at the largest s32. A rating of 1e12 over steps of 50 would be level 20
    // billion, which does not fit, and a last step of 0 or an empty list has no highest level at
    // all.
    const s32 saturated = std::numeric_limits<s32>::max();
    // Negative ratings and NaN give -1, even with an empty threshold list. For {0, 50} and 1234
    // the level is 24, since 24 * 50 = 1200 is reached and 25 * 50 = 1250 is not.
    const struct {
        std::vector<s32> thresholds;
        f32 rating;
        s32 level;
    } cases[] = {
        {{0, 50}, -1.f, -1},   {{0, 50}, 0.f, 0},      {{0, 50}, 49.9f, 0},     {{0, 50}, 50.f, 1},
        {{0, 50}, 1234.f, 24}, {{0, 50}, 1e12f, saturated}, {{0, 50}, nan, -1},
        {{0, 50, 100}, 149.f, 1}, {{0, 50, 100}, 150.f, 2}, {{0, 50, 100}, 351.f, 4},
        // A last threshold that never ends the loop.
        {{0, 0}, 5.f, saturated}, {{}, 0.f, saturated}, {{}, -0.5f, -1},
    };
    for (const auto& row : cases) {
        CSharedRef<GLevelConfiguration> configuration = makeConfiguration();
        // Thresholds are appended below, so any that makeConfiguration supplied must go first or
        // they would shift every expected level.
        configuration->ratingThresholds.clear();
        for (s32 threshold : row.thresholds)
            configuration->ratingThresholds.push_back(threshold);
        CSharedRef<GGameLevelScene> level(new GGameLevelScene(CContentKey(), nullptr, nullptr));
        level->setLevelConfiguration(configuration.get());
        level->rating = row.rating;
        EXPECT_EQ(row.level, level->getRatingLevel()) << row.rating << " over " << row.thresholds.size();
    }
}

TEST(GGameLevelScene, OnLoadedListsTheBuildingPlacesAndWidensTheArea)
{
    LevelBuilder built;
    built.addPlace("Left", 100.f, 200.f);
    // A plain control between the two places must be skipped without leaving a gap: \"Right\" is
    // expected at index 1, not 2.
    CSharedRef<ControlNode> other(new ControlNode(built.key, built.buildingsNode.get(), nullptr));
    other->setName(CStringId("NoPlace"));
    // Fractions check the rounding: 700.9 and 500.5 count as 700 and 500 in the area, so
    // coordinates are cut off, not rounded.
    built.addPlace("Right", 700.9f, 500.5f);
    CSharedRef<BaseNode> pedestrians(new BaseNode(built.key, built.level.get()));
    pedestrians->setName(CStringId("Pedestrians"));
    CSharedRef<BaseNode> cargos(new BaseNode(built.key, built.level.get()));
    cargos->setName(CStringId("CargosNode"));
    GGameLevelScene* level = built.bind();

    ASSERT_EQ(2u, level->getBuildingCount());
    EXPECT_EQ(CStringId("Left"), level->getBuilding(0)->getName());
    EXPECT_EQ(CStringId("Right"), level->getBuilding(1)->getName());
    // An index past the end gives null, so callers can probe without checking the count first.
    EXPECT_EQ(nullptr, level->getBuilding(2));
    // (512, 389), (100, 200), (235, 260), (700, 500), (835, 560); then 30 up and down.
    EXPECT_EQ(core::recti(100, 170, 835, 590), level->levelArea);
    EXPECT_FALSE(pedestrians->isVisible());
    EXPECT_EQ(cargos.get(), level->getCargosNode());
    EXPECT_EQ(built.buildingsNode.get(), level->getBuildingsNode());
    ASSERT_EQ(1u, built.buildingsNode->getPostHandlers().size());
    EXPECT_EQ(static_cast<IEventHandler*>(level), built.buildingsNode->getPostHandlers()[0]);

    // The fixture still holds the buildings node, so it outlives the level. A handler left in its
    // list would then point to a destroyed scene.
    built.level.reset();
    EXPECT_TRUE(built.buildingsNode->getPostHandlers().empty()) << "the level leaves the list it joined";
}

TEST(GGameLevelScene, WithoutABuildingsControlTheAreaIsTheStartPoint)
{
    // The second pass has a node with the right name that is a BaseNode and not a control. It must
    // be treated as if there were none, and the place inside it must not be counted.
    for (bool plainNode : {false, true}) {
        CSharedRef<GGameLevelScene> level(new GGameLevelScene(CContentKey(), nullptr, nullptr));
        if (plainNode) {
            CSharedRef<BaseNode> buildings(new BaseNode(CContentKey(), level.get()));
            buildings->setName(CStringId("Buildings"));
            CSharedRef<GBuildingNode> place(new GBuildingNode(CContentKey(), buildings.get(), nullptr));
            EXPECT_TRUE(buildings->getPostHandlers().empty());
        }
        level->onLoaded();
        EXPECT_EQ(nullptr, level->getBuildingsNode()) << plainNode;
        EXPECT_EQ(0u, level->getBuildingCount());
        EXPECT_EQ(nullptr, level->getCargosNode());
        // Only the start point (512, 389) is left, so the area has no width, and the margin of 30
        // gives it y from 359 to 419.
        EXPECT_EQ(core::recti(512, 359, 512, 419), level->levelArea);
    }
}

// A level no building can stand in could never be won: the level start asks
// why before it plays one.
TEST(GGameLevelScene, ALevelWithoutBuildingPlacesSaysWhy)
{
    const struct {
        const char* what;
        bool buildings;
        bool place;
        const char* fault;
    } cases[] = {
        {"no Buildings node", false, false, "The level document has no Buildings node; the level is not started"},
        {"no place in it", true, false, "The level document holds no building place; the level is not started"},
        {"a place", true, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LevelBuilder built;
        // The lookup goes by name, so renaming the node before bind() hides it from the level
        // although it is still in the tree.
        if (!c.buildings)
            built.buildingsNode->setName(CStringId("Elsewhere"));
        if (c.place)
            built.addPlace("Place1", 100.f, 200.f);
        const GGameLevelScene* level = built.bind();
        // EXPECT_STREQ treats null as equal only to null, so the last row demands a null pointer
        // and would reject an empty message.
        EXPECT_STREQ(c.fault, level->getPlacesFault());
    }
}

TEST(GGameLevelScene, ConfigurationStartsTheStateAndBindsThePlaces)
{
    CSharedRef<GBuildingsConfiguration> catalogue(new GBuildingsConfiguration());
    ASSERT_TRUE(catalogue->load(fixtures::readerFor(
        "<BuildingsConfiguration><Building><Properties><string Name=\"Name\" Value=\"Hotel1\"/>"
        "<int Name=\"Level\" Value=\"1\"/></Properties></Building></BuildingsConfiguration>").get()));
    LevelBuilder built;
    GBuildingNode* known = built.addPlace("Known", 0.f, 0.f, "Hotel1");
    GBuildingNode* unknown = built.addPlace("Place7", 0.f, 0.f, "NoSuchType");
    GGameLevelScene* level = built.bind();
    CSharedRef<GLevelConfiguration> configuration = makeConfiguration(
        "<Properties><float Name=\"InitMoney\" Value=\"1500\"/><float Name=\"InitRating\" Value=\"12\"/>"
        "<float Name=\"InitMaterialsCount\" Value=\"30\"/><int Name=\"InitWorkersCount\" Value=\"4\"/></Properties>");
    // A non-zero timer makes the check for 0 below prove that applying the configuration resets
    // it.
    level->dayTimer = 3.f;

    LogCapture log;
    // The catalogue goes in before the level configuration, so that type names can be looked up by
    // the time the configuration is applied.
    level->setBuildingsConfiguration(catalogue.get());
    level->setLevelConfiguration(configuration.get());
    EXPECT_EQ(0.f, level->dayTimer);
    EXPECT_EQ(1500.f, level->money);
    EXPECT_EQ(12.f, level->rating);
    EXPECT_EQ(30.f, level->materials);
    EXPECT_EQ(4, level->freeWorkers);
    EXPECT_EQ(4, level->totalWorkers);
    for (GBuildingNode* place : {known, unknown}) {
        EXPECT_EQ(level, place->getLevel());
        EXPECT_EQ(configuration.get(), place->getLevelConfiguration());
    }
    EXPECT_EQ(CStringId("Hotel1"), known->getBuildingType()->name);
    EXPECT_EQ(1, known->getBuildingType()->level);
    EXPECT_EQ(0, unknown->getBuildingType()->level) << "the default record stays";
    // Only the place with the missing type is reported. The line must name both the place and the
    // type, so that the entry can be found in the level document.
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ(0u, log.lines[0].find("1|")) << log.lines[0];
    EXPECT_NE(std::string::npos, log.lines[0].find("Place7")) << log.lines[0];
    EXPECT_NE(std::string::npos, log.lines[0].find("NoSuchType")) << log.lines[0];

    // The place is read after the level is gone, so its back pointer must have been cleared or it
    // would dangle.
    built.level.reset();
    EXPECT_EQ(nullptr, known->getLevel()) << "the teardown unbinds the places";
}

// The correction is written into the configuration object itself, so everyone sharing it sees 60.
// Both 0 and a negative length are covered, and each logs exactly one line.
TEST(GGameLevelScene, DayLengthBelowOneSecondIsTheDefaultDay)
{
    for (s32 length : {0, -5}) {
        CSharedRef<GLevelConfiguration> configuration = makeConfiguration();
        configuration->dayLength = length;
        CSharedRef<GGameLevelScene> level(new GGameLevelScene(CContentKey(), nullptr, nullptr));
        LogCapture log;
        level->setLevelConfiguration(configuration.get());
        EXPECT_EQ(60, configuration->dayLength) << length;
        ASSERT_EQ(1u, log.lines.size()) << length;
        EXPECT_EQ(0u, log.lines[0].find("1|")) << log.lines[0];
    }
}

TEST(GGameLevelScene, QueriesOverThePlaces)
{
    LevelBuilder built;
    GBuildingNode* owned = built.addWorkingPlace("A", "Cafe");
    GBuildingNode* foreign = built.addPlace("B");
    const CSharedRef<GBuildingType> cafe = makeType("Cafe", 1);
    // With false as the second argument the place is a Cafe that countBuildingsOfType leaves out,
    // yet matchesRequest still accepts it.
    foreign->setBuildingType(cafe.get(), false);
    GBuildingNode* demolished = built.addPlace("C");
    // Order matters here: the place is a Cafe first, then gets the empty type, then starts its
    // demolition. Its current type is no longer Cafe, so the count must find the Cafe through the
    // demolition.
    demolished->setBuildingType(cafe.get(), false);
    const CSharedRef<GBuildingType> empty = makeType("BuildingPlace", 0);
    demolished->setBuildingType(empty.get(), false);
    demolished->setOperation(EBO_DEMOLITION, nullptr);
    GGameLevelScene* level = built.bind();

    // The two are owned and demolished; foreign is left out. Matching below decides differently:
    // it accepts foreign and refuses demolished.
    EXPECT_EQ(2, level->countBuildingsOfType(CStringId("Cafe"))) << "the player's, and one being demolished";
    EXPECT_EQ(0, level->countBuildingsOfType(CStringId("Hotel1")));

    const core::array<CStringId> none;
    core::array<CStringId> cafes;
    cafes.push_back(CStringId("Cafe"));
    core::array<CStringId> placeB;
    placeB.push_back(CStringId("B"));
    // An empty list sets no condition, and two filled lists must both match. So owned passes for
    // Cafe alone but fails once place \"B\" is also required, and a null building never matches.
    EXPECT_TRUE(level->matchesRequest(owned, none, none));
    EXPECT_TRUE(level->matchesRequest(owned, cafes, none));
    EXPECT_FALSE(level->matchesRequest(owned, cafes, placeB));
    EXPECT_TRUE(level->matchesRequest(foreign, cafes, placeB));
    EXPECT_FALSE(level->matchesRequest(demolished, cafes, none));
    EXPECT_FALSE(level->matchesRequest(nullptr, none, none));

    EXPECT_EQ(nullptr, level->getSelectedBuilding());
    owned->setFocused(true);
    EXPECT_EQ(owned, level->getSelectedBuilding());
    owned->setFocused(false);
    // Remembering the last focused child is not enough: the selection also depends on that child
    // still having the focus.
    EXPECT_EQ(nullptr, level->getSelectedBuilding()) << "a focused child that lost the focus";
}

TEST(GGameLevelScene, HoverAndFocusAreLoggedAndLetThrough)
{
    LevelBuilder built;
    GBuildingNode* place = built.addPlace("Place1");
    GGameLevelScene* level = built.bind();
    LogCapture log;
    CSharedRef<CEvent> hover(new CEventControlHoverOnNotify(nullptr, place));
    CSharedRef<CEvent> focus(new CEventControlFocusOnNotify(nullptr, place));
    CSharedRef<CEvent> clicked(new CEventControlClickedNotify(place));
    // A false result leaves the event for other handlers, while true consumes it. Hover and focus
    // are only logged, so they have to return false.
    EXPECT_FALSE(level->handleMessage(hover.get()));
    EXPECT_FALSE(level->handleMessage(focus.get()));
    EXPECT_TRUE(level->handleMessage(clicked.get())) << "a building's click selects it";
    EXPECT_EQ((std::vector<std::string>{"0|Node was hovered|Place1", "0|Node was focused|Place1",
                                        "0|Node was pressed|Place1"}),
              log.lines);
}

TEST(GGameLevelScene, SetUpMakesTheLevelTheScene)
{
    // Declared before the builder, so it is destroyed after it and the manager outlives the level
    // shown on it.
    LevelStage stage;
    LevelBuilder built;
    CSharedRef<BaseNode> cargos(new BaseNode(built.key, built.level.get()));
    cargos->setName(CStringId("CargosNode"));
    GGameLevelScene* level = built.bind();
    CSharedRef<GBuildingsConfiguration> catalogue(new GBuildingsConfiguration());
    CSharedRef<GLevelConfiguration> configuration = makeConfiguration();
    CSharedRef<GLevelUpgradeEffects> effects(new GLevelUpgradeEffects());
    CSharedRef<GLevelPaths> paths(new GLevelPaths());
    // Starting paused makes the isPaused() check below prove that setUp clears the flag.
    level->setPaused(true);

    // Without a manager the call returns false and the level joins none. The same level and
    // arguments succeed right after, so setUp can be repeated.
    EXPECT_FALSE(level->setUp(catalogue.get(), configuration.get(), effects.get(), paths.get(), nullptr))
        << "no manager: set up, not shown";
    EXPECT_EQ(nullptr, level->getManager());
    ASSERT_TRUE(level->setUp(catalogue.get(), configuration.get(), effects.get(), paths.get(), stage.manager.get()));
    EXPECT_EQ(catalogue.get(), level->getBuildingsConfiguration());
    EXPECT_EQ(configuration.get(), level->getLevelConfiguration());
    EXPECT_EQ(effects.get(), level->getUpgradeEffects());
    EXPECT_EQ(paths.get(), level->getLevelPaths());
    ASSERT_NE(nullptr, level->getCarTraffic());
    EXPECT_EQ(cargos.get(), level->getCarTraffic()->getCarsParent());
    EXPECT_FALSE(level->isPaused());
    EXPECT_EQ(level, stage.manager->getCurrentScene());
    ASSERT_NE(nullptr, level->getTimersManager());
    EXPECT_EQ(level->getTimersManager(), level->getManager()) << "entering moves the clock to the scene's manager";
    EXPECT_EQ(GGameLevelScene::clockPeriodMs, level->getPeriodMs());

    // Leaving takes the clock out.
    stage.manager->setScene(nullptr);
    EXPECT_EQ(nullptr, level->getManager());
}

TEST(GGameLevelScene, TheTrafficOutlivesItsLevelDetached)
{
    // Declared outside the inner block so that this reference survives the level and the traffic
    // can be inspected afterwards.
    CSharedRef<GCarTraffic> traffic;
    {
        LevelBuilder built;
        GGameLevelScene* level = built.bind();
        // Null paths still produce a traffic object, and each call creates a new one in place of
        // the last.
        level->setLevelPaths(nullptr);
        traffic = CSharedRef<GCarTraffic>::share(level->getCarTraffic());
        ASSERT_TRUE(traffic);
        EXPECT_EQ(level, traffic->getLevel());
        level->setLevelPaths(nullptr);
        EXPECT_EQ(nullptr, traffic->getLevel()) << "a replaced traffic is let go";
        traffic = CSharedRef<GCarTraffic>::share(level->getCarTraffic());
        // One reference is the level's and one the test's. Assigning the new traffic also dropped
        // the test's hold on the replaced one.
        EXPECT_EQ(2, traffic->getReferenceCount());
    }
    EXPECT_EQ(1, traffic->getReferenceCount()) << "released, not deleted";
    EXPECT_EQ(nullptr, traffic->getLevel());
}

// Each name of a building type the catalogue lacks, and of a place the level
// lacks, is logged once with its field, in the properties and in the
// requests; known names and empty lists are not.
TEST(GGameLevelScene, UnknownBuildingAndPlaceNamesOfTheConfigurationAreLogged)
{
    CSharedRef<GBuildingsConfiguration> catalogue(new GBuildingsConfiguration());
    ASSERT_TRUE(catalogue->load(fixtures::readerFor(
        "<BuildingsConfiguration>"
        "<Building><Properties><string Name=\"Name\" Value=\"Hotel\"/></Properties></Building>"
        "<Building><Properties><string Name=\"Name\" Value=\"Cafe\"/></Properties></Building>"
        "</BuildingsConfiguration>").get()));
    // Each list mixes names to tell the checks apart: Hotel, Cafe, Place1 and Place2 exist, the
    // others do not. The second event names no types or places and must add no line.
    CSharedRef<GLevelConfiguration> configuration = makeConfiguration(
        "<Properties>"
        "<string Name=\"AvailableBuildingsForBuild\" Value=\"Hotel;Statue\"/>"
        "<string Name=\"PyramidIncomeBonusPlaces\" Value=\"Place1;Nowhere\"/>"
        "<string Name=\"StationIncomeBonus1BuildingTypes\" Value=\"Cafe\"/>"
        "<string Name=\"StationIncomeBonus2BuildingTypes\" Value=\"Tower\"/>"
        "</Properties><RandomEvents>"
        "<Event Type=\"OneTimeSellBuildingRequest\" TimeRange=\"9000,9000\" BuildingTypes=\"Hotel;Ghost\" "
        "PlaceNames=\"Place2;Attic\"/>"
        "<Event Type=\"OneTimeBrokenBuildingRequest\" TimeRange=\"9000,9000\"/>"
        "</RandomEvents>");
    LevelBuilder built;
    built.addPlace("Place1", 0.f, 0.f, "Hotel");
    built.addPlace("Place2", 0.f, 0.f, "Cafe");
    GGameLevelScene* level = built.bind();
    level->setBuildingsConfiguration(catalogue.get());

    LogCapture log;
    level->setLevelConfiguration(configuration.get());
    std::vector<std::string> unknown;
    // Keeps the lines about configuration names and cuts everything up to the first bar, so the
    // comparison does not depend on the leading number.
    for (const std::string& line : log.lines)
        if (line.find("in the level configuration|") != std::string::npos)
            unknown.push_back(line.substr(line.find('|') + 1));
    // The order is part of the check: building types of the properties come before their places,
    // then the events follow. So \"Tower\" precedes \"Nowhere\" although its property stands later
    // in the document.
    EXPECT_EQ((std::vector<std::string>{
                  "Unknown building type in the level configuration|\"Statue\" (AvailableBuildingsForBuild)",
                  "Unknown building type in the level configuration|\"Tower\" (StationIncomeBonus2BuildingTypes)",
                  "Unknown building place in the level configuration|\"Nowhere\" (PyramidIncomeBonusPlaces)",
                  "Unknown building type in the level configuration|\"Ghost\" (Event BuildingTypes)",
                  "Unknown building place in the level configuration|\"Attic\" (Event PlaceNames)",
              }),
              unknown);
    // Equal sizes mean the filter dropped nothing, so applying this configuration logged no other
    // line.
    EXPECT_EQ(log.lines.size(), unknown.size()) << "the places' own types are known";
}

} // namespace
} // namespace quorvane
