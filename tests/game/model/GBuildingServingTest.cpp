// Serving, bonuses and income of buildings on a level built in code.
#include "game/model/GBuildingNode.h"

#include "game/model/GGameMessages.h"
#include "tests/game/model/LevelFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quorvane {
namespace {

using namespace corvado;
using fixtures::EconomyLevel;

// The boosted area equals the plain one, so an activated boost changes nothing unless a test
// overwrites boostedServeArea. Level 1 matters because a level 0 record stands for an empty place
// and earns no income.
GBuildingType servingType(const char* name, f32 width, f32 height, f32 serveIncome, s32 kind = 3)
{
    GBuildingType type;
    type.name = CStringId(name);
    type.level = 1;
    type.type = kind;
    type.serveArea = core::vector2df(width, height);
    type.boostedServeArea = type.serveArea;
    type.serveIncome = serveIncome;
    return type;
}

// Sets no serve area, so a building of this type serves no others. Level 0 with 0 guests gives the
// empty places that some tests build on or highlight.
GBuildingType hotelType(const char* name, s32 guests, f32 income = 0.f, s32 level = 1)
{
    GBuildingType type;
    type.name = CStringId(name);
    type.level = level;
    type.guestsCount = guests;
    type.income = income;
    return type;
}

// Uses kind 1 and no serve income, so the percentage is all it gives. Placed at (0, 0), its area
// spans (-130, -122) to (270, 178), as the centre lies (70, 28) from the position.
GBuildingType decorationType(const char* name, f32 bonus, f32 brokenBonus = 0.f)
{
    GBuildingType type = servingType(name, 400.f, 300.f, 0.f, 1);
    type.serveAreaIncomeBonus = bonus;
    type.brokenServeAreaIncomeBonus = brokenBonus;
    return type;
}

std::string namesOf(const core::array<GBuildingNode*>& buildings)
{
    std::string text;
    for (u32 i = 0; i < buildings.size(); ++i)
        text += (i ? " " : "") + std::string(buildings[i]->getName().getString().c_str());
    return text;
}

// Green (0xFF003000 added) and blue (0xFF000030 added) on white pictures.
const u32 greenHighlight = 0xFFCFFFCF;
// The named channel stays at 0xFF while the other two stand at 0xCF, which is 0xFF less 0x30.
const u32 blueHighlight = 0xFFCFCFFF;

// A building without a picture reads 0, which differs from white and from both highlights, so a
// forgotten givePicture fails the comparison.
u32 tintOf(const GBuildingNode* building)
{
    const SpriteNode* picture = nodeCast<SpriteNode>(building->findChild(CStringId("Picture"), 1));
    return picture ? picture->getTintColor().color : 0u;
}

// A picture sprite of the building's own, which setPictureTint colours.
void givePicture(GBuildingNode* building)
{
    // The building, passed as parent, holds its own reference; drop gives up the creator's,
    // leaving the building as owner. The name has to be Picture because tintOf looks the child up
    // by it.
    SpriteNode* picture = new SpriteNode(CContentKey(), building, nullptr);
    picture->setName(CStringId("Picture"));
    picture->drop();
}

class BuildingServing : public EconomyLevel {};

// Each hotel probes one edge. Touching starts at x = 170 and Below at y = 78, exactly on the
// border, so neither counts; Inside starts at 169 and overlaps by one unit. Far stands at 400, but
// its SelfServingRect child replaces its own rectangle: 400 - 300 = 100 brings it within the area.
TEST_F(BuildingServing, TheServeAreaReachesWhatItOverlapsStrictly)
{
    // Centred at (70, 28): (-30, -22) to (170, 78).
    GBuildingType cafe = servingType("Cafe", 200.f, 100.f, 10.f);
    GBuildingFeature boost;
    boost.featureTypes.push_back(CStringId("BoostServeArea"));
    cafe.activeFeatures.push_back(boost);
    cafe.boostedServeArea = core::vector2df(600.f, 100.f);
    const GBuildingType hotel = hotelType("Hotel1", 2);
    GBuildingNode* service = place("Service", cafe);
    place("Touching", hotel, 170.f, 0.f);
    place("Inside", hotel, 169.f, 0.f);
    place("Below", hotel, 0.f, 78.f);
    GBuildingNode* far = place("Far", hotel, 400.f, 0.f);
    // Its own serving rectangle reaches back into the area.
    BaseNode* own = fixtures::addChild(far, "SelfServingRect", new BaseNode(CContentKey(), far));
    own->setPosition(core::vector3df(-300.f, 10.f, 0.f));
    own->setBounds(core::vector3df(10.f, 10.f, 0.f));
    show();

    EXPECT_EQ(core::recti(-30, -22, 170, 78), service->getServeAreaRect(&cafe));
    EXPECT_EQ(core::recti(100, 10, 110, 20), far->getOwnRect());
    EXPECT_EQ("Inside Far", namesOf(service->getBuildingsInServeArea(&cafe)));

    // The boosted width of 600 applies about the same centre: 70 - 300 = -230 and 70 + 300 = 370.
    // Touching now lies inside, while Below stays out because the height is still 100.
    service->activateFeature(0);
    EXPECT_EQ(core::recti(-230, -22, 370, 78), service->getServeAreaRect(&cafe));
    EXPECT_EQ("Touching Inside Far", namesOf(service->getBuildingsInServeArea(&cafe)));
    EXPECT_EQ("", namesOf(service->getBuildingsInServeArea(&hotel))) << "no serve area";
}

TEST_F(BuildingServing, EachDecorationTypeAddsItsBonusOnceAndOnlyWhenIdle)
{
    const GBuildingType statue = decorationType("Statue", 10.f, 4.f);
    const GBuildingType fountain = decorationType("Fountain", 5.f);
    const GBuildingType empty = hotelType("BuildingPlace", 0, 0.f, 0);
    GBuildingNode* hotel = place("Hotel", hotelType("Hotel1", 2), 100.f, 0.f);
    GBuildingNode* first = place("Statue1", statue, 0.f, 0.f);
    place("Statue2", statue, 200.f, 0.f);
    GBuildingNode* third = place("Third", empty, 0.f, 100.f);
    show();
    EXPECT_FLOAT_EQ(10.f, hotel->incomeBonusPercent) << "computed when the level binds its configuration";

    // The rows build on each other, so their order matters. Of two idle statues only the first
    // counts, 10, and the fountain adds 5. A broken statue still stands for its type with its
    // broken bonus, 4 + 5 = 9, although the second would give 10. Once the first is at work it is
    // passed over and the second takes its place: 10 + 5 = 15.
    const struct {
        const char* what;
        std::function<void()> change;
        f32 bonus;
        const char* sources;
    } cases[] = {
        {"two statues", [] {}, 10.f, "Statue1"},
        {"and a fountain", [&] { third->setBuildingType(&fountain, false); }, 15.f, "Statue1 Third"},
        {"the first statue broken", [&] { first->setCondition(EBC_BROKEN); }, 9.f, "Statue1 Third"},
        {"the first statue in repair", [&] { first->setOperation(EBO_WORK, nullptr); }, 15.f, "Statue2 Third"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        hotel->updateBonuses();
        EXPECT_FLOAT_EQ(c.bonus, hotel->incomeBonusPercent);
        EXPECT_EQ(c.sources, namesOf(hotel->getBonusSources()));
    }
}

TEST_F(BuildingServing, TheLevelsModifiersAddToTheBonus)
{
    GBuildingType hotel = hotelType("Hotel1", 2);
    GBuildingNode* building = place("Place1", hotel);
    GBuildingType park = hotelType("AquaPark", 0, 0.f);
    park.type = 7;
    show();
    GLevelConfiguration& c = *configuration;
    GLevelModifierValues& m = c.modifierValues;
    // A station bonus needs the building's type name in the matching list and sums the modifier
    // and the level's part: 2 + 1 = 3, -1 + 1 = 0. The pyramid bonus goes by the name of the place
    // instead. Luckiness 1 and -1 select incomeBonus1 and incomeBonus2, and 2 selects neither.
    const struct {
        const char* what;
        std::function<void()> set;
        f32 bonus;
    } cases[] = {
        {"pyramid place", [&] { m.pyramidIncomeBonus = 3.f; c.pyramidPlaces.push_back(CStringId("Place1")); }, 3.f},
        {"pyramid elsewhere", [&] { m.pyramidIncomeBonus = 3.f; c.pyramidPlaces.push_back(CStringId("Place2")); },
         0.f},
        {"station 1: modifier and level", [&] {
             m.stationIncomeBonus1 = 2.f;
             c.stationBonus1 = 1.f;
             c.stationTypes1.push_back(hotel.name);
         }, 3.f},
        {"station 1 summing to 0", [&] {
             m.stationIncomeBonus1 = -1.f;
             c.stationBonus1 = 1.f;
             c.stationTypes1.push_back(hotel.name);
         }, 0.f},
        {"station 2 of another type", [&] {
             c.stationBonus2 = 4.f;
             c.stationTypes2.push_back(CStringId("Cafe"));
         }, 0.f},
        {"station 2", [&] { c.stationBonus2 = 4.f; c.stationTypes2.push_back(hotel.name); }, 4.f},
        {"aqua park", [&] { m.aquaParkIncomeBonus = 7.f; }, 7.f},
        {"aqua park on Type 7", [&] { m.aquaParkIncomeBonus = 7.f; building->setBuildingType(&park, false); }, 0.f},
        {"PR", [&] { m.prIncomeBonus = 11.f; }, 11.f},
        {"lucky", [&] { c.incomeBonus1 = 20.f; c.incomeBonus2 = -30.f; building->setLuckinessType(1); }, 20.f},
        {"unlucky", [&] { c.incomeBonus1 = 20.f; c.incomeBonus2 = -30.f; building->setLuckinessType(-1); }, -30.f},
        {"luckiness 2", [&] { c.incomeBonus1 = 20.f; c.incomeBonus2 = -30.f; building->setLuckinessType(2); }, 0.f},
    };
    // These rows are independent: each starts from cleared modifiers, lists and luckiness and from
    // the hotel type, which the row for Type 7 changes. Writing the configuration's fields
    // recomputes nothing, hence the updateBonuses call after the row's set-up.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        m.reset();
        c.pyramidPlaces.clear();
        c.stationTypes1.clear();
        c.stationTypes2.clear();
        c.stationBonus1 = c.stationBonus2 = c.incomeBonus1 = c.incomeBonus2 = 0.f;
        building->setLuckinessType(0);
        building->setBuildingType(&hotel, false);
        row.set();
        building->updateBonuses();
        EXPECT_FLOAT_EQ(row.bonus, building->incomeBonusPercent);
    }

    // A new luckiness recomputes at once.
    m.reset();
    c.incomeBonus1 = 20.f;
    building->setLuckinessType(1);
    EXPECT_FLOAT_EQ(20.f, building->incomeBonusPercent);

    // Without a level the bonus stays 0.
    m.prIncomeBonus = 11.f;
    // It has no parent and so no level above it. The configuration with its PR bonus of 11 is
    // bound all the same, so the configuration alone is not enough for a bonus.
    CSharedRef<GBuildingNode> loose(new GBuildingNode(CContentKey(), nullptr, nullptr));
    loose->setLevelConfiguration(configuration.get());
    EXPECT_EQ(0.f, loose->incomeBonusPercent);
}

TEST_F(BuildingServing, IncomeIsTheBonusOnTheIncomePlusTheServedGuests)
{
    const GBuildingType hotel = hotelType("Hotel1", 3, 100.f);
    const GBuildingType upgrade = hotelType("Hotel2", 5, 400.f, 2);
    const GBuildingType cafe = servingType("Cafe", 600.f, 300.f, 10.f);
    GBuildingNode* building = place("Hotel", hotel, 100.f, 0.f);
    GBuildingNode* service = place("Cafe", cafe);
    GBuildingNode* empty = place("Empty", hotelType("BuildingPlace", 0, 50.f, 0), 200.f, 0.f);
    show();
    // Set after show(), which computes the bonus itself and would overwrite an earlier value. 50
    // percent on 100 gives 150.
    building->incomeBonusPercent = 50.f;
    EXPECT_FLOAT_EQ(150.f, building->getIncome(nullptr));
    EXPECT_FLOAT_EQ(30.f, service->getIncome(nullptr)) << "3 guests served at 10";
    EXPECT_EQ(0.f, empty->getIncome(nullptr)) << "Level 0";

    // The state is saved before the type changes, since the saved type is what earns during
    // construction: 100 x 1.5 = 150. Passing the upgrade explicitly gives 400 x 1.5 = 600, which
    // the plain call also returns once the operation ends.
    building->saveState();
    building->setBuildingType(&upgrade, false);
    building->setOperation(EBO_CONSTRUCTION, nullptr);
    EXPECT_FLOAT_EQ(150.f, building->getIncome(nullptr)) << "the previous type's during the upgrade";
    EXPECT_FLOAT_EQ(600.f, building->getIncome(&upgrade));
    building->setOperation(EBO_NONE, nullptr);
    EXPECT_FLOAT_EQ(600.f, building->getIncome(nullptr));

    building->incomeBonusPercent = 0.f;
    // An f32 holds 1234567 exactly, being below 2 to the power of 24, and the cleared bonus leaves
    // it unchanged, so no rounding touches the expected digits.
    GBuildingType rich = hotelType("Hotel3", 0, 1234567.f);
    building->setBuildingType(&rich, false);
    core::stringw text;
    EXPECT_EQ(core::stringw(L"1,234,567"), building->formatIncomeText(text, nullptr));
}

// Claims are kept per type name, so two cafes of one type compete for the same hotels. Both areas
// cover every hotel here, which leaves claim, condition and operation as the reasons to skip one.
TEST_F(BuildingServing, AServiceSkipsHotelsClaimedFirstOrNotIdle)
{
    const GBuildingType cafe = servingType("Cafe", 2000.f, 2000.f, 10.f);
    const GBuildingType hotel = hotelType("Hotel1", 4);
    GBuildingNode* other = place("OtherCafe", cafe, 0.f, 200.f);
    GBuildingNode* service = place("Cafe", cafe);
    GBuildingNode* claimed = place("Claimed", hotel, 100.f, 0.f);
    place("Broken", hotel, 200.f, 0.f)->setCondition(EBC_BROKEN);
    place("Dirty", hotel, 300.f, 0.f)->setCondition(EBC_DIRTY);
    place("Busy", hotel, 400.f, 0.f)->setOperation(EBO_WORK, nullptr);
    GBuildingNode* free = place("Free", hotel, 500.f, 0.f);
    show();
    // The outer loop over names fixes who claims first, whatever order the level holds its
    // buildings in.
    for (const char* name : {"OtherCafe", "Cafe"})
        for (u32 i = 0; i < level->getBuildingCount(); ++i)
            if (level->getBuilding(i)->getName() == CStringId(name))
                level->getBuilding(i)->claimServedBuildings();
    // The other cafe claimed every hotel first; one claim is let go.
    free->setServer(cafe.name, nullptr);
    EXPECT_EQ(other, claimed->getServer(cafe.name));
    // Counting needs no claim of one's own: an idle, intact hotel counts when it is unclaimed or
    // claimed by the asking cafe. Free therefore counts for both cafes until the claim below takes
    // it from the other's total.
    EXPECT_EQ(4, service->getServedGuests(&cafe)) << "only the free hotel";
    EXPECT_EQ(4 + 4, other->getServedGuests(&cafe)) << "its claim and the unclaimed one";
    service->claimServedBuildings();
    EXPECT_EQ(service, free->getServer(cafe.name));
    EXPECT_EQ(4, other->getServedGuests(&cafe)) << "the free hotel is the cafe's now";
}

TEST_F(BuildingServing, TheServeAreaShowsOnA40UnitGridClippedToTheLevel)
{
    GBuildingType cafe = servingType("Cafe", 200.f, 120.f, 10.f);
    const GBuildingType hotel = hotelType("Hotel1", 2);
    GBuildingNode* service = place("Cafe", cafe, 100.f, 100.f);
    GBuildingNode* left = place("Left", hotel, 50.f, 100.f);
    GBuildingNode* right = place("Right", hotel, 200.f, 150.f);
    GBuildingNode* empty = place("Empty", hotelType("BuildingPlace", 0, 0.f, 0), 150.f, 60.f);
    for (GBuildingNode* building : {left, right, empty})
        givePicture(building);
    // Being broken keeps Right out of the tint but not out of the box, whose far corner (335, 210)
    // it sets.
    right->setCondition(EBC_BROKEN);
    show();
    level->levelArea = core::recti(0, 0, 1024, 768);
    service->showServeArea(&cafe);
    const BaseNode* area = fixtures::EconomyLevel::overlay(service, "ServeArea");
    ASSERT_NE(nullptr, area);
    // The box: the cafe's position and the three places, (50, 60) to (335, 210):
    // 285 / 40 gives 7 columns, 150 / 40 4 rows and one more.
    EXPECT_TRUE(area->isVisible());
    // The grid is 7 x 40 by 5 x 40 with its pivot in the middle. The box's centre, (192.5, 135),
    // less the cafe's position (100, 100) gives the (92.5, 35) below.
    EXPECT_EQ(core::vector3df(280.f, 200.f, 0.f), area->getBounds());
    EXPECT_EQ(core::vector2df(140.f, 100.f), area->getPivotPoint());
    EXPECT_EQ(core::vector3df(92.5f, 35.f, -500.f), area->getPosition());
    ASSERT_NE(nullptr, area->getCurrentState());
    EXPECT_EQ(CStringId("Green"), area->getCurrentState()->getName());
    EXPECT_EQ(greenHighlight, tintOf(left));
    EXPECT_EQ(greenHighlight, tintOf(empty)) << "an empty place shows where to build";
    EXPECT_EQ(0xFFFFFFFFu, tintOf(right)) << "broken";

    // With a bonus the area turns blue although serveIncome is still 10, so the bonus decides the
    // colour.
    cafe.serveAreaIncomeBonus = 5.f;
    service->showServeArea(&cafe);
    EXPECT_EQ(CStringId("Blue"), area->getCurrentState()->getName());
    EXPECT_EQ(blueHighlight, tintOf(left));

    service->showServeArea(nullptr);
    EXPECT_FALSE(area->isVisible());
    // The level now starts at (400, 400), beyond the box's far corner at (335, 210), so clipping
    // leaves nothing to show.
    level->levelArea = core::recti(400, 400, 1024, 768);
    service->showServeArea(&cafe);
    EXPECT_FALSE(area->isVisible()) << "nothing of it in the level";
}

TEST_F(BuildingServing, AHotelsServeAreaMarksItsServersAndBonusSources)
{
    const GBuildingType cafe = servingType("Cafe", 600.f, 300.f, 10.f);
    const GBuildingType statue = decorationType("Statue", 10.f);
    const GBuildingType hotel = hotelType("Hotel1", 2);
    GBuildingNode* service = place("Cafe", cafe);
    GBuildingNode* decoration = place("Statue", statue, 0.f, 100.f);
    GBuildingNode* building = place("Hotel", hotel, 100.f, 0.f);
    for (GBuildingNode* b : {service, decoration})
        givePicture(b);
    show();
    // Marking a hotel relies on stored relations: the claim records the cafe as its server, and
    // updateBonuses lists the statue among its bonus sources. The overlay node exists but stays
    // hidden, as the hotel's type has no serve area.
    service->claimServedBuildings();
    building->updateBonuses();
    building->showServeArea(&hotel);
    EXPECT_EQ(greenHighlight, tintOf(service));
    EXPECT_EQ(blueHighlight, tintOf(decoration));
    EXPECT_FALSE(fixtures::EconomyLevel::overlay(building, "ServeArea")->isVisible()) << "no rectangle";
}

TEST_F(BuildingServing, AMoneyLetterBringsTheIncomeShare)
{
    stage.addLetterTemplate();
    GBuildingNode* building = place("Hotel", hotelType("Hotel1", 2, 2000.f));
    CSharedRef<GLevelConfiguration> config = fixtures::makeConfiguration();
    show(config.get());
    // After the set-up's recalculation, which resets the modifiers.
    config->modifierValues.canReceiveMoneyLetters = true;
    CSharedRef<CEvent> msg(new GLetterRequestMessage({}, {}, core::vector2df(10.f, 10.f),
                                                     core::vector2df(1000.f, 1000.f)));
    // The hotel is the only building placed, so the letter has to be its own. It is looked up
    // straight after the call, with no update between, so handling the message must create it at
    // once.
    level->handleMessage(msg.get());
    GMoneyLetter* letter = level->findMoneyLetter(building);
    ASSERT_NE(nullptr, letter);
    EXPECT_EQ(20100, letter->amount);
}

} // namespace
} // namespace quorvane
