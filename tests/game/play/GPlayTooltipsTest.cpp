/*
 * Checks the tooltips and building popups of the play screen by showing them on a MenuStage and
 * reading back their texts, tints, positions and visibility. A show call fills a tooltip from its
 * arguments and from the level's current stock, so the tests set the stock first. Later changes of
 * the stock reach a tooltip through refreshTooltips, and only while it is visible. The popups
 * depend on the building's type and owner, and are kept within the screen.
 */
#include "game/play/GPlayTooltips.h"

#include "tests/game/play/MenuTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace corvado;
using namespace quorvane;
using quorvane::testing::MenuStage;
using quorvane::testing::childOf;
using quorvane::testing::textIn;
using quorvane::testing::textOf;

namespace {

// Gives 0 when the tooltip has no such text, so that a missing node ends in a failed comparison
// and not in a null access.
u32 tintOf(const BaseNode* tooltip, const char* text)
{
    const TextNode* node = textOf(tooltip, text);
    return node ? node->getTintColor().color : 0u;
}

constexpr u32 white = GPlayTooltips::affordableTint;
constexpr u32 red = GPlayTooltips::unaffordableTint;

} // namespace

TEST(PlayTooltips, ACostTurnsRedExactlyWhenTheStockIsBelowIt)
{
    MenuStage stage;
    const core::vector3df at(70.f, 632.f, 0.f);
    // The cost is 40 materials and 3 workers. A stock equal to the cost stays white, and 39.9 is
    // already too little, so materials are compared without rounding. Each line is tinted by its
    // own stock.
    const struct {
        f32 materials;
        s32 workers;
        u32 materialsTint, workersTint;
    } cases[] = {{40.f, 3, white, white}, {39.9f, 3, red, white}, {40.f, 2, white, red}, {0.f, 0, red, red}};
    for (const auto& entry : cases) {
        stage.level->materials = entry.materials;
        stage.level->freeWorkers = entry.workers;
        stage.tooltips.showCostsTooltip(at, L"TITLE", 0, 40.f, 3);
        const BaseNode* costs = stage.tooltips.getTooltip(GPlayTooltips::ETT_COSTS);
        ASSERT_TRUE(costs->isVisible());
        EXPECT_EQ(at, costs->getPosition());
        EXPECT_EQ(std::wstring(L"TITLE"), textIn(costs, "NameText"));
        EXPECT_EQ(std::wstring(L"x 40"), textIn(costs, "MaterialsText"));
        EXPECT_EQ(std::wstring(L"x 3"), textIn(costs, "WorkersText"));
        EXPECT_EQ(entry.materialsTint, tintOf(costs, "MaterialsText")) << entry.materials;
        EXPECT_EQ(entry.workersTint, tintOf(costs, "WorkersText")) << entry.workers;

        // The workers tooltip asks for the same 3 workers, so its tint must agree with the workers
        // line of the costs tooltip.
        stage.tooltips.showWorkersTooltip(at, L"CLEAN", 3);
        const BaseNode* workers = stage.tooltips.getTooltip(GPlayTooltips::ETT_WORKERS);
        EXPECT_EQ(std::wstring(L"x 3"), textIn(workers, "WorkersText"));
        EXPECT_EQ(entry.workersTint, tintOf(workers, "WorkersText"));
    }
}

TEST(PlayTooltips, OnlyAPriceWithTheCheckTurnsRedWithTooLittleMoney)
{
    fixtures::DictionaryScope dictionary({{"MoneyDollar", "$#p"}});
    MenuStage stage;
    const core::vector3df at(0.f, 632.f, 0.f);
    // The price is 2000: 1999 is too little and 2000 is enough. Without the check even no money at
    // all leaves the price white.
    const struct {
        bool check;
        f32 money;
        u32 tint;
    } cases[] = {{true, 1999.f, red}, {true, 2000.f, white}, {false, 0.f, white}};
    for (const auto& entry : cases) {
        stage.level->money = entry.money;
        stage.tooltips.showMoneyTooltip(at, L"%Hint_BuyBuildingTitle%", entry.check, 2000);
        const BaseNode* money = stage.tooltips.getTooltip(GPlayTooltips::ETT_MONEY);
        EXPECT_EQ(std::wstring(L"x $2,000"), textIn(money, "MoneyText"));
        EXPECT_EQ(entry.tint, tintOf(money, "MoneyText")) << entry.check << " " << entry.money;
        // The title has no entry in this test's dictionary, so it stays as the key between percent
        // signs.
        EXPECT_EQ(std::wstring(L"%Hint_BuyBuildingTitle%"), textIn(money, "NameText"));
    }
    stage.tooltips.showFeatureTooltip(at, L"Fireworks");
    EXPECT_EQ(std::wstring(L"Fireworks"), textIn(stage.tooltips.getTooltip(GPlayTooltips::ETT_FEATURE), "NameText"));
    stage.tooltips.hideTooltips();
    // Goes through every tooltip kind, so one call must hide them all, whichever were shown.
    for (s32 i = 0; i < GPlayTooltips::ETT_COUNT; ++i)
        EXPECT_FALSE(stage.tooltips.getTooltip(static_cast<GPlayTooltips::ETooltip>(i))->isVisible());
}

TEST(PlayTooltips, ARefreshFillsAVisibleTooltipAgainFromItsStoredValues)
{
    MenuStage stage;
    stage.level->materials = 0.f;
    // More workers than the 2 asked for, so only the materials line can change its tint here.
    stage.level->freeWorkers = 5;
    stage.tooltips.showCostsTooltip(core::vector3df(), L"UPGRADE", 0, 25.f, 2);
    BaseNode* costs = stage.tooltips.getTooltip(GPlayTooltips::ETT_COSTS);
    ASSERT_EQ(red, tintOf(costs, "MaterialsText"));
    // Spoils the title so that its return after the refresh proves it is written again from the
    // stored value.
    textOf(costs, "NameText")->setText(L"overwritten");

    // Exactly the cost of 25, which is enough to turn the line white at the refresh.
    stage.level->materials = 25.f;
    stage.tooltips.refreshTooltips();
    EXPECT_EQ(white, tintOf(costs, "MaterialsText"));
    EXPECT_EQ(std::wstring(L"UPGRADE"), textIn(costs, "NameText"));

    stage.tooltips.hideTooltip(GPlayTooltips::ETT_COSTS);
    // This shortage would turn the line red if the hidden tooltip were refreshed; staying white
    // shows that it was skipped.
    stage.level->materials = 0.f;
    stage.tooltips.refreshTooltips();
    EXPECT_EQ(white, tintOf(costs, "MaterialsText")) << "a hidden tooltip is left alone";
}

TEST(PlayTooltips, APopupStandsInsideTheScreenAboveTheBuildingForTypesWithSomethingToShow)
{
    fixtures::DictionaryScope dictionary({{"Camping", "Camping site"},
                                          {"GuestsSign", "#p guests"},
                                          {"MoneyDollar", "$#p"},
                                          {"GamePlay_PopupIncome", "#p a day"}});
    MenuStage stage;
    const GBuildingType* camping = stage.catalogue->findType(CStringId("Camping1"));
    // The popup takes the building's x unless that would put it too near an edge: 5 is moved right
    // to 38 and 990 left to 846, while 400 is kept. The y of 210 is the same in all three.
    const struct {
        f32 x;
        f32 shownX;
    } places[] = {{5.f, 38.f}, {400.f, 400.f}, {990.f, 846.f}};
    for (const auto& place : places) {
        GBuildingNode* building = stage.addPlace("Edge", place.x, 210.f);
        stage.setPlaceType(building, "Camping1");
        // Ownership selects the popup: an owned building gets the one with income and guests, any
        // other the one with guests alone.
        building->setOwned(true);
        stage.tooltips.showInfoPopup(camping, building);
        const BaseNode* popup = stage.tooltips.getIncomeGuestsPopup();
        ASSERT_TRUE(popup->isVisible());
        EXPECT_EQ(core::vector3df(place.shownX, 210.f, GPlayTooltips::popupZ), popup->getPosition()) << place.x;
        // The dictionary's "Camping site" is shown in capitals.
        EXPECT_EQ(std::wstring(L"CAMPING SITE"), textIn(popup, "NameText"));
        // An income of 0 is still shown for an owned building.
        EXPECT_EQ(std::wstring(L"$0 a day"), textIn(popup, "IncomeText")) << "the income says what it is";
        EXPECT_EQ(std::wstring(L"x 0 guests"), textIn(popup, "GuestsText"));
        // With the income line above it the guests line stands at y 48; in the popup without
        // income, further down, it moves up to 24.
        EXPECT_EQ(core::vector3df(6.f, 48.f, 1.f), popup->findChild(CStringId("GuestsText"), 1)->getPosition())
            << "under the income line";
        EXPECT_FALSE(stage.tooltips.getGuestsPopup()->isVisible());
        stage.tooltips.hideInfoPopups();
    }

    // Another owner's building: the guests popup, without an income line
    // (no "x" alone); the guests line stands in its place.
    GBuildingNode* theirs = stage.addPlace("Theirs", 300.f, 100.f);
    // setOwned is not called for this building, so it is treated as another owner's.
    stage.setPlaceType(theirs, "Camping1");
    stage.tooltips.showInfoPopup(camping, theirs);
    const BaseNode* guestsPopup = stage.tooltips.getGuestsPopup();
    EXPECT_TRUE(guestsPopup->isVisible());
    const BaseNode* incomeLine = guestsPopup->findChild(CStringId("IncomeText"), 1);
    const BaseNode* guestsLine = guestsPopup->findChild(CStringId("GuestsText"), 1);
    ASSERT_TRUE(incomeLine && guestsLine);
    EXPECT_FALSE(incomeLine->isVisible());
    EXPECT_EQ(core::vector3df(6.f, 24.f, 1.f), guestsLine->getPosition());
    EXPECT_EQ(std::wstring(L"x 0 guests"), textIn(guestsPopup, "GuestsText"));
    // Hidden first, so that the checks below cannot see a popup left over from this building.
    stage.tooltips.hideInfoPopups();

    // Nothing to show: an empty place, a decoration without serve income.
    for (const char* name : {"BuildingPlace", "Statue"}) {
        // Both types are shown over the same stage.place, so only the type passed in differs
        // between the two rounds.
        stage.tooltips.showInfoPopup(stage.catalogue->findType(CStringId(name)), stage.place);
        EXPECT_FALSE(stage.tooltips.getIncomeGuestsPopup()->isVisible()) << name;
        EXPECT_FALSE(stage.tooltips.getGuestsPopup()->isVisible()) << name;
    }
}
