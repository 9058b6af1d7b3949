// The play screen's build menu, offers, tooltips, hint window and income
// effects: the handlers that join GBuildMenu, GOffersPanels and
// GPlayTooltips to the screen's messages.
#include "engine/core/CEventNode.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TemplateCollectionNode.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingType.h"
#include "game/model/GBuildingsConfiguration.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GGameMessages.h"
#include "game/model/GLevelConfiguration.h"
#include "game/play/GGamePlayScene.h"
#include "game/play/GPlayTexts.h"
#include "game/screens/GNodeBinding.h"
#include "game/screens/IGameServices.h"

#include <cmath>
#include <cwchar>

namespace quorvane {

using namespace corvado;

namespace {

// Rounds to the nearest whole with halves going up: 2.4 gives 2 and 2.5 gives 3. The value must
// fit in s32, as converting a larger float is undefined.
s32 roundedCost(f32 value)
{
    return static_cast<s32>(std::floor(value + 0.5f));
}

} // namespace

// Connects the build menu to this scene and then fills the lists. The callbacks capture this, so
// they must not be called once the scene is gone.
void GGamePlayScene::fillBuildAndOffers()
{
    buildMenu.fillInfoCard = [this](BaseNode* card, const GBuildingType* type, GBuildingNode* building) {
        fillInfoCard(card, type, building, false);
    };
    buildMenu.fillBuildingTab = [this] { fillBuildingTab(); };
    buildMenu.highlight = [this](const GBuildingType* type, GBuildingNode* building) {
        highlightBuilding(type, building);
    };
    // The level is lent as a raw pointer, so this has to run again whenever the scene gets another
    // level. It precedes the fills because they read the level to decide which types are unlocked.
    buildMenu.setLevel(level.get());
    offersPanels.setLevel(level.get());
    tooltips.setLevel(level.get());
    buildMenu.fill();
    offersPanels.fillOffersLists();
}

// Renews which items can be chosen without refilling the lists, so fillBuildAndOffers must have
// run for it to have an effect.
void GGamePlayScene::refreshBuildAndOffers()
{
    buildMenu.refreshBuildList(GBuildMenu::EBK_HOTELS);
    buildMenu.refreshBuildList(GBuildMenu::EBK_JOYS);
    buildMenu.refreshBuildList(GBuildMenu::EBK_FACTORIES);
    offersPanels.refreshOffersPanels();
}

void GGamePlayScene::fillEmptyPlaceTab()
{
    buildMenu.fillEmptyPlaceTab();
}

void GGamePlayScene::hideCostsTooltip()
{
    tooltips.hideTooltip(GPlayTooltips::ETT_COSTS);
}

void GGamePlayScene::hideWorkersTooltip()
{
    tooltips.hideTooltip(GPlayTooltips::ETT_WORKERS);
}

void GGamePlayScene::hideMoneyTooltip()
{
    tooltips.hideTooltip(GPlayTooltips::ETT_MONEY);
}

// ---- Hint window ---------------------------------------------------------------------------

s32 GGamePlayScene::getLevelNumber() const
{
    const GLevelConfiguration* configuration = level ? level->getLevelConfiguration() : nullptr;
    if (!configuration)
        return 0;
    // Only the leading digits of the name count: "12b" gives 12, and a name that starts with a
    // letter gives 0.
    const long number = std::wcstol(configuration->name.c_str(), nullptr, 10);
    // A long can be wider than s32 on some platforms, so large values are capped before the cast;
    // negative ones become 0.
    return number > 0x7fffffffL ? 0x7fffffff : number < 0 ? 0 : static_cast<s32>(number);
}

// One countdown serves two phases: the time the window stays up and the rest after it hides. Each
// call takes off the elapsed time, and when it runs out the window either hides or shows the next
// hint. Nothing runs during a tutorial or below firstHintLevel.
void GGamePlayScene::updateHintWindow(u32 elapsedMs)
{
    if (tutorial.get() || !hintWindow || !level || getLevelNumber() < firstHintLevel)
        return;
    // The window can still be visible while it animates out, so visibility alone does not mean it
    // is showing. The hintHiding flag stays set from the start of the way out until the next hint
    // is shown.
    const bool shown = hintWindow->isVisible() && !hintHiding;
    if (level->hintText.empty()) {
        // The window hides once; replaying "NavFrom" would restart its way out.
        if (shown) {
            // A zero countdown means no rest is owed, so the next hint text can appear on the
            // first update after it is set.
            hintCountdown = 0;
            hintHiding = true;
            hintWindow->setState(SceneManager::stateNavFrom(), nullptr);
        }
        return;
    }
    hintCountdown -= static_cast<s32>(elapsedMs);
    // While a hint is up, a changed text waits here too: the window keeps the old one until its
    // time has run out.
    if (hintCountdown > 0)
        return;
    // The show time is over, so the countdown restarts as the rest. Nothing can appear until
    // hintRestMs has passed, unless the text is emptied or the level changes the state in the
    // meantime.
    if (shown) {
        hintCountdown = hintRestMs;
        hintHiding = true;
        hintWindow->setState(SceneManager::stateNavFrom(), nullptr);
        return;
    }
    // Every goal is met and the level still cannot end: its reason is told
    // again after each rest, for as long as it holds.
    const GLevelConfiguration* configuration = level->getLevelConfiguration();
    // Without any objectives the completed flag does not count as blocked, so such a level tells
    // each hint once.
    const bool blocked = level->completed && configuration && configuration->objectives.getCount() > 0;
    // A text already told is not repeated unless the level is blocked. The comparison is by the
    // text itself, so a reworded hint counts as new.
    for (const core::stringw& seen : shownHints) {
        if (seen == level->hintText && !blocked)
            return;
    }
    playCue("TutorialWindow");
    hintCountdown = hintShowMs;
    // Must be cleared when the window comes in, or the next update would not see it as showing and
    // would never time it out.
    hintHiding = false;
    hintWindow->setState(SceneManager::stateNavTo(), nullptr);
    setNodeText(bindChild<TextNode>(hintWindow.get(), "Text").get(), level->hintText);
    shownHints.push_back(level->hintText);
}

// Returns true only if this call started the window's way out, so the caller can tell whether its
// input was used. A window that is already leaving, or whose time has run out, is left to
// updateHintWindow.
bool GGamePlayScene::closeHintWindow()
{
    if (!hintWindow || !hintWindow->isVisible() || hintHiding || hintCountdown <= 0)
        return false;
    // Closing by hand skips the rest, so a new hint may follow on the next update.
    hintCountdown = 0;
    hintHiding = true;
    hintWindow->setState(SceneManager::stateNavFrom(), nullptr);
    return true;
}

// ---- Pointer and lists ---------------------------------------------------------------------

bool GGamePlayScene::onListItemPressed(CEventListItemPressed* msg)
{
    if (GBaseSceneNode::onListItemPressed(msg))
        return true;
    // The build menu claims any press in its own lists, refused builds included, so the offers
    // panels see only presses from other lists.
    if (buildMenu.onItemPressed(msg->list, msg->item))
        return true;
    return offersPanels.onItemPressed(msg->list, msg->item);
}

bool GGamePlayScene::onListItemHovered(CEventListItemHovered* msg)
{
    if (GBaseSceneNode::onListItemHovered(msg))
        return true;
    // The same order holds for hovering: a build list's item is claimed even when no preview
    // results, and only other lists reach the offers.
    if (buildMenu.onItemHovered(msg->list, msg->item))
        return true;
    return offersPanels.onItemHovered(msg->list, msg->item);
}

// Sorts the control by kind: a building on the map first, then buttons by name. The popup of the
// previously pointed building is hidden before anything else, even when the pointer moved onto
// nothing.
bool GGamePlayScene::onControlHoverOn(CEventControlHoverOn* msg)
{
    if (GBaseSceneNode::onControlHoverOn(msg))
        return true;
    tooltips.hideInfoPopups();
    ControlNode* control = msg->to;
    if (!control)
        return false;
    // A building gets its selection, popup and highlight here, yet false is returned, so the
    // message is not reported as consumed.
    if (GBuildingNode* building = nodeCast<GBuildingNode>(control)) {
        buildMenu.select(building, building->getBuildingType());
        tooltips.showInfoPopup(building->getBuildingType(), building);
        if (buildMenu.highlight)
            buildMenu.highlight(building->getBuildingType(), building);
        return false;
    }
    if (isNamed(control, "BackToBuildButton")) {
        // With a selected building and no type, setBuildTabTexts shows the "back" label; without a
        // selection it falls back to each tab's general hint.
        GBuildingNode* selected = level ? level->getSelectedBuilding() : nullptr;
        for (GBuildMenu::EKind kind : {GBuildMenu::EBK_HOTELS, GBuildMenu::EBK_FACTORIES, GBuildMenu::EBK_JOYS})
            buildMenu.setBuildTabTexts(kind, nullptr, selected);
        return true;
    }
    for (const char* name : {"HotelsButton", "JoysButton", "FactoriesButton"}) {
        if (isNamed(control, name)) {
            buildMenu.setEmptyPlaceHint(control);
            return true;
        }
    }
    static const char* const tabControls[] = {"UpgradeButton", "RepairButton", "CleanButton", "DestroyButton",
                                              "BuyButton", "AcceptSellOfferButton", "DeclineSellOfferButton",
                                              "SellButton", "ActiveFeature1Button", "ActiveFeature2Button",
                                              "CustomServeButton"};
    bool tabControl = false;
    for (const char* name : tabControls)
        tabControl = tabControl || isNamed(control, name);
    // "SkipTutorialButton" is claimed but has no hint or tooltip; any other name not in the table
    // is left to others.
    if (!tabControl)
        return isNamed(control, "SkipTutorialButton");
    // The check is by name only, so the empty-place hint is updated here and the general tab hint
    // is still shown further down.
    if (isNamed(control, "SellButton"))
        buildMenu.setEmptyPlaceHint(control);
    // The index is stored before showTabHint runs, and onControlHoverOff likewise resets it before
    // clearing the hint; keep that order.
    if (isNamed(control, "ActiveFeature1Button"))
        hoveredFeature = 0;
    else if (isNamed(control, "ActiveFeature2Button"))
        hoveredFeature = 1;
    showTabHint(control);
    showControlTooltip(control);
    return true;
}

// The figures come from the level's selected building, while the control only decides which
// tooltip is shown and where. Without a selected building that has a type, nothing appears.
void GGamePlayScene::showControlTooltip(const ControlNode* control)
{
    GBuildingNode* selected = level ? level->getSelectedBuilding() : nullptr;
    const GBuildingType* type = selected ? selected->getBuildingType() : nullptr;
    if (!type)
        return;
    const GLevelConfiguration* configuration = level->getLevelConfiguration();
    // Under the control, wherever the menu puts it.
    const core::vector3df at = GPlayTooltips::anchorUnder(GPlayTooltips::screenArea(control));
    if (isNamed(control, "SellButton")) {
        tooltips.showMoneyTooltip(at, L"%Hint_SaleBuildingTitle%", false, roundedCost(selected->getPrice(nullptr)));
    } else if (isNamed(control, "UpgradeButton")) {
        const GBuildingsConfiguration* catalogue = level->getBuildingsConfiguration();
        // The price of an upgrade is that of the next level's type, found by name, not that of the
        // present one. If the catalogue has no such type, no tooltip is shown.
        if (const GBuildingType* next = catalogue ? catalogue->findType(type->nextLevelName) : nullptr)
            tooltips.showCostsTooltip(at, L"%Hint_UpgradeBuildingTitle%", roundedCost(next->cost),
                                      static_cast<f32>(roundedCost(next->getBuildMaterialsCost(configuration))),
                                      next->getBuildWorkersCost(configuration));
    } else if (isNamed(control, "RepairButton")) {
        // A repair takes materials and workers only.
        tooltips.showCostsTooltip(at, L"%Hint_RepairBuildingTitle%", 0,
                                  static_cast<f32>(roundedCost(type->getRepairMaterialsCost(configuration))),
                                  type->getRepairWorkersCost(configuration));
    } else if (isNamed(control, "CleanButton")) {
        // Cleaning is priced with the repair's worker count.
        tooltips.showWorkersTooltip(at, L"%Hint_CleanBuildingTitle%", type->getRepairWorkersCost(configuration));
    } else if (isNamed(control, "DestroyButton")) {
        tooltips.showWorkersTooltip(at, L"%Hint_DestroyBuildingTitle%", type->getDestroyWorkersCost(configuration));
    } else if (isNamed(control, "BuyButton")) {
        tooltips.showMoneyTooltip(at, L"%Hint_BuyBuildingTitle%", true, roundedCost(selected->getPrice(nullptr)));
    } else if (isNamed(control, "ActiveFeature1Button") || isNamed(control, "ActiveFeature2Button")) {
        // The first feature needs only a name, while the second must also be unlocked on this
        // building. With a single feature in the list, index 1 is out of range and shows nothing.
        const u32 index = isNamed(control, "ActiveFeature1Button") ? 0 : 1;
        if (index < type->activeFeatures.size() && !type->activeFeatures[index].name.empty() &&
            (index == 0 || selected->isFeatureUnlocked(index)))
            tooltips.showFeatureTooltip(at, type->activeFeatures[index].name);
    } else if (isNamed(control, "CustomServeButton")) {
        // A restored special place's button runs its feature: the feature's own cost.
        if (type->isSpecialPlace() && selected->getCondition() != EBC_UNFINISHED && !type->activeFeatures.empty()) {
            tooltips.showMoneyTooltip(at, L"%Hint_ActivateFeatureTitle%", true,
                                      roundedCost(type->activeFeatures[0].moneyCost));
            // Returning here keeps the build costs below from replacing the feature's price.
            return;
        }
        // A type outside these five gets an empty title, though its costs are still shown.
        const wchar_t* title = type->type == EBK_FISHING_CENTRE ? L"%Hint_BuildingTabRestore%"
                               : type->type == EBK_PYRAMID ? L"%Hint_BuildingTabExcavate%"
                               : type->type == EBK_OBSERVATION_TOWER || type->type == EBK_STATION || type->type == EBK_HEADQUARTERS ? L"%Hint_BuildingTabBuild%"
                                                                                       : L"";
        // A restoration takes no money.
        tooltips.showCostsTooltip(at, title, 0, static_cast<f32>(roundedCost(type->getBuildMaterialsCost(configuration))),
                                  type->getBuildWorkersCost(configuration));
    }
}

// Undoes what onControlHoverOn and the list hover set up, testing lists first, then buildings,
// then named buttons. Tooltips are hidden even if no control is given.
bool GGamePlayScene::onControlHoverOff(CEventControlHoverOff* msg)
{
    if (GBaseSceneNode::onControlHoverOff(msg))
        return true;
    tooltips.hideTooltips();
    ControlNode* control = msg->from;
    if (!control)
        return false;
    if (buildMenu.kindOfList(control) >= 0) {
        // Leaving the list as a whole ends the preview; moving between its items is handled by
        // onItemHovered.
        buildMenu.endPreview();
        return true;
    }
    if (offersPanels.onListLeft(control))
        return true;
    if (GBuildingNode* building = nodeCast<GBuildingNode>(control)) {
        tooltips.hideInfoPopups();
        buildMenu.select(nullptr, nullptr);
        if (buildMenu.highlight)
            buildMenu.highlight(nullptr, nullptr);
        // The level's selected building keeps its serve area when the pointer leaves; any other
        // building loses it.
        if (!level || level->getSelectedBuilding() != building)
            building->showServeArea(nullptr);
        return false;
    }
    if (isNamed(control, "BackToBuildButton")) {
        buildMenu.setBuildTabTextsForNone();
        return true;
    }
    for (const char* name : {"HotelsButton", "JoysButton", "FactoriesButton", "SellButton"}) {
        if (isNamed(control, name)) {
            buildMenu.setEmptyPlaceHint(nullptr);
            // The sell button set two hints when the pointer came in, so both are reset here. It
            // returns from this loop and is therefore absent from the next one.
            if (isNamed(control, "SellButton"))
                showTabHint(nullptr);
            return true;
        }
    }
    for (const char* name : {"BuyButton", "AcceptSellOfferButton", "DeclineSellOfferButton", "UpgradeButton",
                             "RepairButton", "CleanButton", "DestroyButton", "CustomServeButton",
                             "ActiveFeature1Button", "ActiveFeature2Button"}) {
        if (isNamed(control, name)) {
            hoveredFeature = -1;
            showTabHint(nullptr);
            return true;
        }
    }
    return false;
}

// ---- Income effects ------------------------------------------------------------------------

void GGamePlayScene::burstMoney(GBuildingNode* building)
{
    // Callers may pass a null building.
    if (!building)
        return;
    // The overlay is hidden; its state fades the tint only.
    showNode(building->findChild(CStringId("MoneyBurst"), 1), true);
    // "MoneyBurst" names both the overlay node shown above and the state started here. The node is
    // made visible first, since the state alone would play on something hidden.
    building->setChildrenState(CStringId("MoneyBurst"), nullptr);
}

bool GGamePlayScene::onDayEnded(GDayEndedMessage* msg)
{
    if (level) {
        for (u32 i = 0; i < level->getBuildingCount(); ++i) {
            GBuildingNode* building = level->getBuilding(i);
            const GBuildingType* type = building ? building->getBuildingType() : nullptr;
            // Empty places, at level 0, and buildings not in operation are passed over. Income
            // below one shows no burst: 0.9 is skipped, 1.0 is not.
            if (type && type->level != 0 && building->isOperational() && building->getIncome(nullptr) >= 1.f)
                burstMoney(building);
        }
    }
    // The achievements are checked even when there is no level.
    checkMoneyAchievements();
    return true;
}

bool GGamePlayScene::onBuildingIncome(GBuildingIncomeMessage* msg)
{
    onLevelChanged();
    IGameServices* game = IGameServices::getInstance();
    const SceneManager* screens = game ? game->getScreenSceneManager() : nullptr;
    const TemplateCollectionNode* templates = screens ? screens->getTemplateCollection() : nullptr;
    // The burst depends on the "MoneyStar" template being found; if any link of the lookup is null
    // it is skipped, while the level update and the achievement check still happen.
    if (msg->building && templates && templates->findTemplate(CStringId("MoneyStar")))
        burstMoney(msg->building.get());
    checkMoneyAchievements();
    return true;
}

} // namespace quorvane
