/*
 * Drives the build menu directly, without a pointer or a play screen: each test sets up a
 * MenuStage, calls the menu's click, hover and press entry points, and reads the outcome back from
 * the lists, tabs, tooltips, the place and the level's record of builds. Lists are filled before
 * their items are examined, and a place has to be selected before a hover can preview a type on
 * it. The plain tests cover filling, refreshing and tab switching; those on the BuildMenuPointing
 * fixture also record the menu's callbacks, to check what is announced during a preview.
 */
#include "game/play/GBuildMenu.h"

#include "engine/core/CEventNode.h"
#include "game/model/GBuildMenuLists.h"
#include "tests/game/play/MenuTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace corvado;
using namespace quorvane;
using quorvane::testing::MenuStage;
using quorvane::testing::childOf;
using quorvane::testing::textIn;
using quorvane::testing::textOf;

namespace {


// One call of the menu's highlight callback. A null type is the announcement that a preview has
// ended. Both pointers are borrowed and are compared by identity.
struct SHighlight {
    const GBuildingType* type;
    GBuildingNode* building;
};

// The names of everyType without the forbidden one. The comparison goes through std::string, so it
// matches the text and not the address of the literal; a name that is not in the list leaves the
// result complete. The pointers returned are those of everyType, not copies.
std::vector<const char*> allBut(const char* forbidden)
{
    std::vector<const char*> names;
    for (const char* name : MenuStage::everyType) {
        if (std::string(name) != forbidden)
            names.push_back(name);
    }
    return names;
}

} // namespace

TEST(BuildMenu, ListsShowTheFixedNamesWithLockedAndMissingTypesAsDisabledItemsWithoutAType)
{
    // Every name but Hostel1 is allowed, so the upgrades hold back one type only.
    MenuStage stage(allBut("Hostel1"));
    stage.buildMenu.fill();

    const struct {
        GBuildMenu::EKind kind;
        u32 count;
    } sizes[] = {{GBuildMenu::EBK_HOTELS, 6}, {GBuildMenu::EBK_JOYS, 6}, {GBuildMenu::EBK_FACTORIES, 3}};
    for (const auto& size : sizes) {
        ASSERT_EQ(size.count, stage.list(size.kind)->getItemCount()) << size.kind;
        // An out parameter: getBuildMenuEntries writes the number of entries here. The assertion
        // after the call keeps entries[i] within range in the loop.
        u32 expected = 0;
        const SBuildMenuEntry* entries = getBuildMenuEntries(GBuildMenu::menuOfKind(size.kind), expected);
        ASSERT_EQ(expected, size.count);
        for (u32 i = 0; i < size.count; ++i) {
            const GBuildingType* type = stage.itemType(size.kind, i);
            // An item without a type has no name to compare. The others have to stand at the same
            // index as their entry, so a missing type leaves a gap in the list instead of moving
            // the later items up.
            if (type) {
                EXPECT_EQ(CStringId(entries[i].typeName), type->name) << "item " << i << " of list " << size.kind;
            }
        }
    }

    // Allowed and typed; forbidden by the upgrades; missing from the catalogue.
    const struct {
        GBuildMenu::EKind kind;
        u32 item;
        const char* id;
        bool typed;
    } items[] = {
        {GBuildMenu::EBK_HOTELS, 0, "Game_CampingButton", true},
        {GBuildMenu::EBK_HOTELS, 1, nullptr, false},
        {GBuildMenu::EBK_HOTELS, 5, nullptr, false},
        {GBuildMenu::EBK_JOYS, 0, "Game_CafeButton", true},
        {GBuildMenu::EBK_JOYS, 1, nullptr, false},
        {GBuildMenu::EBK_FACTORIES, 0, "", true},
        {GBuildMenu::EBK_FACTORIES, 2, nullptr, false},
    };
    // Three things have to agree for an item: having a type, being enabled and showing a cost
    // text. A null id in the table expects the default template id, which is what the items
    // without a type carry.
    for (const auto& item : items) {
        const ListNodeItem* shown = stage.list(item.kind)->getItem(item.item);
        ASSERT_NE(nullptr, shown);
        SCOPED_TRACE(std::to_string(item.kind) + "/" + std::to_string(item.item));
        EXPECT_EQ(item.typed, stage.itemType(item.kind, item.item) != nullptr);
        EXPECT_EQ(item.typed, shown->isEnabled());
        EXPECT_EQ(item.id ? CStringId(item.id) : CStringId(), shown->getTemplateId());
        // A typed item names what its build costs; a locked one nothing.
        EXPECT_EQ(item.typed, !shown->getText(0).empty());
    }
}

// A button depends on one particular type of its list: Camping1 for hotels, Cafe for joys,
// TruckStation for factories. The last case allows Hostel1, Statue and REAgency and still expects
// three disabled buttons, so allowing some other type does not open a list.
TEST(BuildMenu, EachListButtonFollowsItsOwnUpgrade)
{
    const struct {
        std::vector<const char*> allowed;
        bool hotels, joys, factories;
    } cases[] = {
        {{}, false, false, false},
        {{"Camping1"}, true, false, false},
        {{"Cafe"}, false, true, false},
        {{"TruckStation"}, false, false, true},
        {{"Hostel1", "Statue", "REAgency"}, false, false, false},
    };
    for (const auto& entry : cases) {
        // A new stage for each case, so that no permission of the case before is left over.
        MenuStage stage(entry.allowed);
        stage.buildMenu.fill();
        EXPECT_EQ(entry.hotels, stage.emptyPlaceButton("HotelsButton")->isEnabled());
        EXPECT_EQ(entry.joys, stage.emptyPlaceButton("JoysButton")->isEnabled());
        EXPECT_EQ(entry.factories, stage.emptyPlaceButton("FactoriesButton")->isEnabled());
    }
}

TEST(BuildMenu, ARefreshEnablesWhatTheLevelCanBuildAndATypeOneOnlyWhileThePlayerHasNoneOfIt)
{
    MenuStage stage;
    stage.buildMenu.fill();
    stage.buildMenu.refreshBuildLists();
    ListNode* joys = stage.list(GBuildMenu::EBK_JOYS);
    EXPECT_TRUE(joys->isItemEnabled(0)) << "Cafe, none built";
    EXPECT_TRUE(joys->isItemEnabled(3)) << "Statue";

    // The place becomes a Cafe directly, without a build. The level still allows building at this
    // point, so the item can only be disabled because a Cafe already stands.
    stage.setPlaceType(stage.place, "Cafe");
    stage.buildMenu.refreshBuildList(GBuildMenu::EBK_JOYS);
    EXPECT_FALSE(joys->isItemEnabled(0)) << "one Cafe stands: no second, money or not";
    EXPECT_TRUE(joys->isItemEnabled(3)) << "Statue is not of Type 1";

    // Now the level refuses every build. Only the joys list is refreshed afterwards, so the first
    // hotel keeps the enabled state it got from the earlier refresh of all lists.
    stage.level->buildable = false;
    stage.buildMenu.refreshBuildList(GBuildMenu::EBK_JOYS);
    EXPECT_FALSE(joys->isItemEnabled(3));
    EXPECT_FALSE(joys->isItemEnabled(1)) << "a locked item stays disabled";
    EXPECT_TRUE(stage.list(GBuildMenu::EBK_HOTELS)->isItemEnabled(0)) << "the other lists are not refreshed";
}

// Building is switched off only after fill(), so the lists still hold enabled items. The list that
// the click refreshes then loses its first item, while the other two keep theirs, which shows
// which list was touched.
TEST(BuildMenu, TheListButtonsShowTheirOwnTabWithTheirListRefreshed)
{
    const struct {
        const char* button;
        GBuildMenu::EKind kind;
        const wchar_t* hint;
    } buttons[] = {{"HotelsButton", GBuildMenu::EBK_HOTELS, L"%Hint_BuildTab_Hotels%"},
                   {"FactoriesButton", GBuildMenu::EBK_FACTORIES, L"%Hint_BuildTab_Factories%"},
                   {"JoysButton", GBuildMenu::EBK_JOYS, L"%Hint_BuildTab_Joys%"}};
    for (const auto& button : buttons) {
        SCOPED_TRACE(button.button);
        MenuStage stage;
        stage.buildMenu.fill();
        stage.tabScene->setActiveTab(GBuildMenu::emptyPlaceTab, false);
        stage.level->buildable = false;
        // A text the menu would not write itself, so the hint checked below must come from the
        // click and cannot be left over from fill().
        textOf(stage.buildMenu.getTab(button.kind), "HintText")->setText(L"old");

        EXPECT_TRUE(stage.buildMenu.onClicked(stage.emptyPlaceButton(button.button)));
        // The value of a list's kind is also the index of its tab, so the two are compared
        // directly.
        EXPECT_EQ(button.kind, stage.tabScene->getActiveTabIndex());
        EXPECT_FALSE(stage.list(button.kind)->isItemEnabled(0)) << "its own list refreshed";
        EXPECT_EQ(button.hint, textIn(stage.buildMenu.getTab(button.kind), "HintText"));
        for (GBuildMenu::EKind other : {GBuildMenu::EBK_HOTELS, GBuildMenu::EBK_FACTORIES, GBuildMenu::EBK_JOYS}) {
            if (other != button.kind) {
                EXPECT_TRUE(stage.list(other)->isItemEnabled(0)) << "list " << other << " left alone";
            }
        }
    }
}

class BuildMenuPointing : public ::testing::Test {
protected:
    // The callbacks are in place before fill() runs. The "#p" of the hint takes the display name
    // of the type: Camping1 is shown as "Camping site", so "Build #p here" becomes "Build Camping
    // site here".
    BuildMenuPointing()
        : dictionary({{"Camping", "Camping site"}, {"Cafe", "Cafe"}, {"Statue", "Statue"},
                      {"Hint_BuildTabBuild", "Build #p here"}})
    {
        stage.buildMenu.highlight = [this](const GBuildingType* type, GBuildingNode* building) {
            highlights.push_back(SHighlight{type, building});
        };
        // Each call is kept with the card node it was given. The tests look at the last entry
        // only, so the number of calls is left open.
        stage.buildMenu.fillInfoCard = [this](BaseNode* card, const GBuildingType* type, GBuildingNode*) {
            cards.emplace_back(card, type);
        };
        stage.buildMenu.fill();
    }

    BaseNode* costs() const { return stage.tooltips.getTooltip(GPlayTooltips::ETT_COSTS); }

    // Declared before the stage, so it is constructed first and destroyed last, and the four texts
    // are there for the whole life of the stage. Hints whose key is not among them are expected as
    // the raw %key%.
    fixtures::DictionaryScope dictionary;
    MenuStage stage;
    std::vector<SHighlight> highlights;
    std::vector<std::pair<BaseNode*, const GBuildingType*>> cards;
};

TEST_F(BuildMenuPointing, ATypedItemOverAnEmptyPlacePreviewsItsTypeWithItsCostsAndTexts)
{
    // Without a selected empty place the hover below would still return true but preview nothing.
    stage.selectPlace();
    ListNode* hotels = stage.list(GBuildMenu::EBK_HOTELS);
    const GBuildingType* camping = stage.itemType(GBuildMenu::EBK_HOTELS, 0);
    ASSERT_TRUE(stage.buildMenu.onItemHovered(hotels, 0));

    ASSERT_TRUE(costs()->isVisible());
    // Its box centred under the list (no element drawn), just below it,
    // kept on the screen.
    const core::rectf under = GPlayTooltips::screenArea(hotels);
    const core::vector3df& at = costs()->getPosition();
    // The tooltip's position is not the middle of its box; anchorLeftOfMiddle is the distance from
    // one to the other. The middle follows the list's centre but never comes closer to the left
    // screen edge than half the box: for a centre at X 0 it is expected at boxWidth / 2.
    EXPECT_FLOAT_EQ(std::max(under.getCenter().X, GPlayTooltips::boxWidth / 2.f),
                    at.X + GPlayTooltips::anchorLeftOfMiddle)
        << "inside the screen";
    // Vertically the position lies anchorBelowTop under the top of the box, so subtracting it
    // gives the top edge, which has to be gapUnder below the list's lower edge.
    EXPECT_FLOAT_EQ(under.LowerRightCorner.Y + GPlayTooltips::gapUnder, at.Y - GPlayTooltips::anchorBelowTop);
    EXPECT_EQ(std::wstring(L"CAMPING SITE"), textIn(costs(), "NameText"));
    EXPECT_EQ(std::wstring(L"x 41"), textIn(costs(), "MaterialsText")) << "40.6 rounded";
    EXPECT_EQ(std::wstring(L"x 3"), textIn(costs(), "WorkersText"));
    // The preview shows on the place as a change of its template name; endPreview() below has to
    // bring back "BuildingPlace".
    EXPECT_EQ(CStringId("Camping1"), stage.place->getTemplateName()) << "the preview";
    ASSERT_EQ(1u, highlights.size());
    EXPECT_EQ(camping, highlights[0].type);
    EXPECT_EQ(stage.place, highlights[0].building);
    EXPECT_EQ(stage.place, stage.buildMenu.getSelectedPlace());
    EXPECT_EQ(camping, stage.buildMenu.getSelectedType());

    // The tab shows either its label text or the info card of a building. A preview hides the
    // first and shows the second, and the end of the preview swaps them back.
    const BaseNode* tab = stage.buildMenu.getTab(GBuildMenu::EBK_HOTELS);
    EXPECT_EQ(std::wstring(L"Build Camping site here"), textIn(tab, "HintText"));
    EXPECT_FALSE(childOf(tab, "LabelText")->isVisible());
    EXPECT_TRUE(childOf(tab, "BuildingInfoNode")->isVisible());
    ASSERT_FALSE(cards.empty());
    EXPECT_EQ(childOf(tab, "BuildingInfoNode"), cards.back().first);
    EXPECT_EQ(camping, cards.back().second);

    // Leaving the list: no preview, no selection, the texts for no building.
    stage.buildMenu.endPreview();
    EXPECT_EQ(CStringId("BuildingPlace"), stage.place->getTemplateName());
    EXPECT_EQ(nullptr, stage.buildMenu.getSelectedPlace());
    EXPECT_EQ(nullptr, stage.buildMenu.getSelectedType());
    // The end of the preview is announced as well, with a null type, so whoever draws the
    // highlight can take it away.
    ASSERT_EQ(2u, highlights.size());
    EXPECT_EQ(nullptr, highlights[1].type);
    EXPECT_EQ(std::wstring(L"%Hint_BuildTab_Hotels%"), textIn(tab, "HintText"));
    EXPECT_TRUE(childOf(tab, "LabelText")->isVisible());
    EXPECT_FALSE(childOf(tab, "BuildingInfoNode")->isVisible());
}

// Three reasons for no preview, one after the other: no selected place, a place that is already
// built on, and an item without a type. The return value says only whether the list belongs to the
// menu, so it is true for all three and false for the offers list.
TEST_F(BuildMenuPointing, NothingIsPreviewedWithoutAnEmptyPlaceOrOverALockedItem)
{
    ListNode* hotels = stage.list(GBuildMenu::EBK_HOTELS);
    EXPECT_TRUE(stage.buildMenu.onItemHovered(hotels, 0)) << "no place selected";
    EXPECT_FALSE(costs()->isVisible());

    stage.setPlaceType(stage.place, "Hostel1");
    stage.selectPlace();
    EXPECT_TRUE(stage.buildMenu.onItemHovered(hotels, 0)) << "a place of Level 1";
    EXPECT_FALSE(costs()->isVisible());
    EXPECT_EQ(nullptr, stage.buildMenu.getSelectedType());
    EXPECT_TRUE(highlights.empty());

    // The place stays selected and is empty again, so the item's missing type is the only reason
    // left for not previewing.
    stage.setPlaceType(stage.place, "BuildingPlace");
    EXPECT_TRUE(stage.buildMenu.onItemHovered(hotels, 5)) << "HotelN61, not in the catalogue";
    EXPECT_FALSE(costs()->isVisible());
    EXPECT_EQ(CStringId("BuildingPlace"), stage.place->getTemplateName());
    EXPECT_EQ(nullptr, stage.buildMenu.getSelectedType());

    EXPECT_FALSE(stage.buildMenu.onItemHovered(stage.offers.getList(GOffersPanels::EOK_MATERIALS), 0))
        << "not a build list";
}

// The tab has a label pair for no type, for a type like the Cafe (item 0) and for one like the
// Statue (item 3). The second hover follows the first without endPreview(), so one item's texts
// have to replace the other's directly.
TEST_F(BuildMenuPointing, AnAttractionsLabelsTellWhetherItsAreaBringsABonus)
{
    stage.selectPlace();
    const BaseNode* tab = stage.buildMenu.getTab(GBuildMenu::EBK_JOYS);
    EXPECT_EQ(std::wstring(L"%Hint_BuildTabJoys%"), textIn(tab, "Label"));
    EXPECT_EQ(std::wstring(L"%Hint_BuildTabJoysTip%"), textIn(tab, "LabelText"));
    const struct {
        u32 item;
        const wchar_t* label;
        const wchar_t* tip;
    } cases[] = {{0, L"%Hint_BuildTabJoys1%", L"%Hint_BuildTabJoys1Tip%"},
                 {3, L"%Hint_BuildTabJoys2%", L"%Hint_BuildTabJoys2Tip%"}};
    for (const auto& entry : cases) {
        ASSERT_TRUE(stage.buildMenu.onItemHovered(stage.list(GBuildMenu::EBK_JOYS), entry.item));
        EXPECT_EQ(std::wstring(entry.label), textIn(tab, "Label"));
        EXPECT_EQ(std::wstring(entry.tip), textIn(tab, "LabelText"));
    }

    // A null type together with a place selects the text for the way back, not the default label
    // checked at the start.
    stage.buildMenu.setBuildTabTexts(GBuildMenu::EBK_JOYS, nullptr, stage.place);
    EXPECT_EQ(std::wstring(L"%Hint_BuildTabBack%"), textIn(tab, "Label")) << "pointing at the way back";
}

TEST_F(BuildMenuPointing, PressingATypedItemBuildsItOnThePlaceAndShowsTheBuildingTab)
{
    std::vector<int> buildingTabFills;
    // Records which tab is active at the moment of the call. The single entry expected at the end
    // therefore proves two things: the tab is filled once, and only after it has become the active
    // one.
    stage.buildMenu.fillBuildingTab = [&] { buildingTabFills.push_back(stage.tabScene->getActiveTabIndex()); };
    stage.selectPlace();
    stage.tabScene->setActiveTab(GBuildMenu::EBK_HOTELS, false);
    ListNode* hotels = stage.list(GBuildMenu::EBK_HOTELS);
    ASSERT_TRUE(stage.buildMenu.onItemHovered(hotels, 0));

    // Refused: nothing else changes.
    stage.level->buildSucceeds = false;
    EXPECT_TRUE(stage.buildMenu.onItemPressed(hotels, 0));
    ASSERT_EQ(1u, stage.level->builds.size());
    EXPECT_TRUE(costs()->isVisible());
    EXPECT_EQ(GBuildMenu::EBK_HOTELS, stage.tabScene->getActiveTabIndex());
    EXPECT_TRUE(buildingTabFills.empty());

    // An item without a type is not built.
    EXPECT_TRUE(stage.buildMenu.onItemPressed(hotels, 5));
    EXPECT_EQ(1u, stage.level->builds.size());

    stage.level->buildSucceeds = true;
    // The refused press left the selection and the preview intact, so the same item can be pressed
    // again without another hover. This is the second entry in builds, hence index 1 below.
    EXPECT_TRUE(stage.buildMenu.onItemPressed(hotels, 0));
    ASSERT_EQ(2u, stage.level->builds.size());
    EXPECT_EQ(stage.place, stage.level->builds[1].first);
    EXPECT_EQ(CStringId("Camping1"), stage.level->builds[1].second->name);
    EXPECT_EQ(1, stage.place->getOperationState()) << "the construction started";
    EXPECT_FALSE(costs()->isVisible());
    EXPECT_EQ(GBuildMenu::buildingTab, stage.tabScene->getActiveTabIndex());
    EXPECT_EQ(std::vector<int>{GBuildMenu::buildingTab}, buildingTabFills);
}

// Both presses run on the same stage, because the second has to undo the first. The button's
// template and its hint name the next action: once the place is for sale, the button is the one
// that takes it off the market.
TEST(BuildMenu, TheEmptyPlacesSellButtonTogglesTheSaleWithItsTemplateAndHint)
{
    MenuStage stage;
    stage.buildMenu.fill();
    stage.selectPlace();
    ControlNode* sell = stage.emptyPlaceButton("SellButton");
    const BaseNode* emptyPlace = stage.tabScene->getPage(GBuildMenu::emptyPlaceTab);
    // The sell button takes its template from the place's sale state when the tab is filled.
    stage.buildMenu.fillEmptyPlaceTab();
    EXPECT_EQ(CStringId("Game_SellButton"), sell->getTemplateName());

    const struct {
        bool forSale;
        const char* templateName;
        const wchar_t* hint;
    } presses[] = {{true, "Game_UnSellButton", L"%Hint_BuildingPlaceUnSellButton%"},
                   {false, "Game_SellButton", L"%Hint_BuildingPlaceSellButton%"}};
    for (const auto& press : presses) {
        EXPECT_TRUE(stage.buildMenu.onClicked(sell));
        EXPECT_EQ(press.forSale, stage.place->isForSale());
        // The selection announced again re-fills the tab.
        stage.buildMenu.fillEmptyPlaceTab();
        EXPECT_EQ(CStringId(press.templateName), sell->getTemplateName());
        stage.buildMenu.setEmptyPlaceHint(sell);
        EXPECT_EQ(std::wstring(press.hint), textIn(emptyPlace, "HintText"));
    }
}

// The cases share one stage and depend on their order. HintText is not a button with a hint of its
// own, so the last case expects the factories hint of the case before to stay, whereas a null
// control brings back the default.
TEST(BuildMenu, TheEmptyPlaceHintFollowsTheControlUnderThePointer)
{
    MenuStage stage;
    const BaseNode* emptyPlace = stage.tabScene->getPage(GBuildMenu::emptyPlaceTab);
    const struct {
        const char* control;
        const wchar_t* hint;
    } cases[] = {{nullptr, L"%Hint_BuildingPlace%"},
                 {"HotelsButton", L"%Hint_BuildingPlaceHotels%"},
                 {"JoysButton", L"%Hint_BuildingPlaceJoys%"},
                 {"FactoriesButton", L"%Hint_BuildingPlaceFactories%"},
                 {"HintText", L"%Hint_BuildingPlaceFactories%"}};
    for (const auto& entry : cases) {
        stage.buildMenu.setEmptyPlaceHint(entry.control ? childOf(emptyPlace, entry.control) : nullptr);
        EXPECT_EQ(std::wstring(entry.hint), textIn(emptyPlace, "HintText")) << (entry.control ? entry.control : "none");
    }
}

TEST(BuildMenu, BackToBuildShowsTheEmptyPlaceTabWithItsDefaultHint)
{
    MenuStage stage;
    stage.buildMenu.fill();
    stage.selectPlace();
    stage.tabScene->setActiveTab(GBuildMenu::EBK_JOYS, false);
    // The button is added by hand under the name by which onClicked() recognises it.
    ControlNode* back = quorvane::testing::addNode<ControlNode>(stage.buildMenu.getTab(GBuildMenu::EBK_JOYS),
                                                                "BackToBuildButton");
    EXPECT_TRUE(stage.buildMenu.onClicked(back));
    EXPECT_EQ(GBuildMenu::emptyPlaceTab, stage.tabScene->getActiveTabIndex());
    EXPECT_EQ(std::wstring(L"%Hint_BuildingPlace%"),
              textIn(stage.tabScene->getPage(GBuildMenu::emptyPlaceTab), "HintText"));
    // A false result lets the caller offer the click to someone else.
    EXPECT_FALSE(stage.buildMenu.onClicked(stage.tabScene)) << "not a menu button";
}
