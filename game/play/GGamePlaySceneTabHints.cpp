// The building menu's tab hints: the "HintText" of a tab for the control
// under the pointer, and why a button is refused.
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingType.h"
#include "game/model/GBuildingsConfiguration.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GLevelConfiguration.h"
#include "game/play/GGamePlayScene.h"
#include "game/play/GGamePlaySceneSupport.h"

namespace quorvane {

using namespace corvado;
using namespace playscene;

namespace {

// The special service button's hints by Type: can, cannot.
const char* serviceHint(s32 type, s32 condition, bool enabled)
{
    // The type picks the building and enabled picks the wording. Null for other types, which
    // leaves the tab's text as it was.
    switch (type) {
    case 3:
        return enabled ? "%Hint_BuildingTabRestoreFishingCenter%" : "%Hint_BuildingTabCantRestoreFishingCenter%";
    case 4:
        return enabled ? "%Hint_BuildingTabObservationBuild%" : "%Hint_BuildingTabObservationCantBuild%";
    case 5:
        // Type 5 has two uses for the same button: cleaning while it is unfinished, showing
        // afterwards.
        if (condition == EBC_UNFINISHED)
            return enabled ? "%Hint_BuildingTabPyramidClean%" : "%Hint_BuildingTabCantPyramidClean%";
        return enabled ? "%Hint_BuildingTabPyramidShow%" : "%Hint_BuildingTabCantPyramidShow%";
    case 6:
        return enabled ? "%Hint_BuildingTabStationBuild%" : "%Hint_BuildingTabStationCantBuild%";
    case 7:
        return enabled ? "%Hint_BuildingTabHQBuild%" : "%Hint_BuildingTabHQCantBuild%";
    default:
        return nullptr;
    }
}

// Why an upgrade cannot start: the first of sale, condition, money,
// materials and workers that stands in its way.
const char* cantUpgradeHint(const GGameLevelScene& level, const GBuildingNode& building, const GBuildingType& next)
{
    // The order decides which reason the player reads when several apply. A broken building for
    // sale reports the sale, and a lack of money hides a lack of materials or workers.
    const GLevelConfiguration* configuration = level.getLevelConfiguration();
    if (building.isForSale())
        return "%Hint_BuildingTabCantUpgradeForSale%";
    if (building.getCondition() == EBC_BROKEN)
        return "%Hint_BuildingTabCantUpgradeBroken%";
    // Broken has left above, so any other condition but none is reported as busy.
    if (building.getCondition() != EBC_NONE)
        return "%Hint_BuildingTabCantUpgradeBusy%";
    // Only a cost above the money refuses: a cost of 500 with 500 in hand goes on to the
    // materials. Materials and workers are compared the same way.
    if (next.cost > level.money)
        return "%Hint_BuildingTabCantUpgradeMoney%";
    if (next.getBuildMaterialsCost(configuration) > level.materials)
        return "%Hint_BuildingTabCantUpgradeMaterials%";
    if (next.getBuildWorkersCost(configuration) > level.freeWorkers)
        return "%Hint_BuildingTabCantUpgradeWorkers%";
    // Reached when the button is disabled although none of the checks above explains it.
    return "%Hint_BuildingTabCantUpgrade%";
}

} // namespace

// Writes one hint into the tab's "HintText". A null control asks for the tab's general text; a
// control that matches no case leaves the shown text alone.
void GGamePlayScene::showTabHint(const BaseNode* control, s32 tab)
{
    // A negative tab means the one now open. Without a tab scene it stays -1 and the range check
    // below ends the call.
    if (tab < 0)
        tab = actionsTabScene ? actionsTabScene->getActiveTabIndex() : -1;
    GBuildingNode* building = level ? level->selectedBuilding.get() : nullptr;
    TextNode* hint = tab >= 0 && tab < 10 ? tabText(tab, "HintText") : nullptr;
    if (!hint)
        return;
    // Handled before the building check, so the general text also appears when nothing is
    // selected.
    if (!control) {
        const wchar_t* fallback = tab == buildingTabIndex    ? L"%Hint_BuildingTab%"
                                  : tab == buyTabIndex        ? L"%Hint_BuyTab%"
                                  : tab == buyRequestTabIndex ? L"%Hint_BuyRequestTab%"
                                                              : nullptr;
        // A running operation's tab keeps its progress texts.
        if (fallback && !(tab == buildingTabIndex && building && isOperationRunning(building->getOperationState())))
            hint->setText(core::stringw(fallback));
        return;
    }
    // The hints below describe the selected building, and a selected building also proves that
    // level is not null.
    if (!building)
        return;
    const GBuildingType& type = *building->getBuildingType();
    const ControlNode* button = nodeCast<ControlNode>(control);
    // A control that is not a ControlNode counts as disabled and gets the refusing text.
    const bool enabled = button && button->isEnabled();
    const s32 condition = building->getCondition();
    const char* text = nullptr;
    core::stringw own;
    if (tab == buildingTabIndex) {
        // While an operation runs, the text node shows its progress, so hovering over a button
        // must not overwrite it.
        if (isOperationRunning(building->getOperationState()))
            return;
        if (isNamed(control, "SellButton")) {
            // The same button serves for selling and for calling the sale off; its current
            // template tells which of the two it is.
            text = button && button->getTemplateName() == CStringId("Game_UnSellButton")
                       ? "%Hint_BuildingUnSellButton%"
                       : "%Hint_BuildingSellButton%";
        } else if (isNamed(control, "UpgradeButton")) {
            // The next level is found by name in the catalogue. With no catalogue or no such type
            // there is nothing to upgrade to, whatever the button's state.
            const GBuildingsConfiguration* catalogue = level->getBuildingsConfiguration();
            if (const GBuildingType* next = catalogue ? catalogue->findType(type.nextLevelName) : nullptr)
                text = enabled ? "%Hint_BuildingTabUpgrade%"
                               : cantUpgradeHint(*level, *building, *next);
            else
                text = "%Hint_BuildingTabNoUpgrade%";
        } else if (isNamed(control, "RepairButton")) {
            // The condition is tested first: a building that is not broken has no need of repair,
            // and only a broken one makes enabled matter. Cleaning follows the same pattern with
            // the dirty condition.
            text = condition == EBC_BROKEN ? (enabled ? "%Hint_BuildingTabRepare%" : "%Hint_BuildingTabCantRepare%")
                                           : "%Hint_BuildingTabNoRepare%";
        } else if (isNamed(control, "CleanButton")) {
            text = condition == EBC_DIRTY ? (enabled ? "%Hint_BuildingTabClean%" : "%Hint_BuildingTabCantClean%")
                                          : "%Hint_BuildingTabNoClean%";
        } else if (isNamed(control, "DestroyButton")) {
            text = enabled ? "%Hint_BuildingTabDestroy%" : "%Hint_BuildingTabCantDestroy%";
        } else if (isNamed(control, "CustomServeButton")) {
            // Only unfinished buildings and pyramids have a service hint. serviceHint may still
            // return null for a type it does not know.
            if (condition == EBC_UNFINISHED || type.type == EBK_PYRAMID)
                text = serviceHint(type.type, condition, enabled);
        } else if (isNamed(control, "ActiveFeature1Button") || isNamed(control, "ActiveFeature2Button")) {
            const u32 index = isNamed(control, "ActiveFeature1Button") ? 0 : 1;
            // The second button can exist for a type with only one feature; its index 1 is then
            // out of range and must not be read.
            if (index < type.activeFeatures.size()) {
                // The lock is tested before the state, so a locked feature is always reported as
                // unavailable. Only an unlocked feature in neither state 1 nor state 2 shows its
                // own text from the building type.
                if (!building->isFeatureUnlocked(index))
                    text = "%Hint_BuildingTabFeatureUnavailable%";
                else if (building->getFeatureState(index) == 2)
                    text = "%Hint_BuildingTabFeatureRecharging%";
                else if (building->getFeatureState(index) == 1)
                    text = "%Hint_BuildingTabFeatureActive%";
                else
                    own = type.activeFeatures[index].buttonInfoText;
            }
        }
    } else if (tab == buyTabIndex) {
        if (isNamed(control, "BuyButton")) {
            const GLevelConfiguration* configuration = level->getLevelConfiguration();
            // With a bonus below 1, a building that is not for sale is refused before its price is
            // looked at. With 1 or more, or when it is for sale, only the price against the money
            // decides.
            if (!building->isForSale() && configuration &&
                configuration->modifierValues.buyNotForSaleBuildingPriceBonus < 1.f)
                text = "%Hint_CantBuyNotForSaleButton%";
            else
                text = building->getPrice(nullptr) <= level->money ? "%Hint_BuyButton%" : "%Hint_CantBuyButton%";
        }
    } else if (tab == buyRequestTabIndex) {
        if (isNamed(control, "AcceptSellOfferButton"))
            text = "%Hint_BuyRequestAcceptButton%";
        else if (isNamed(control, "DeclineSellOfferButton"))
            text = "%Hint_BuyRequestDeclineButton%";
    }
    // Fixed hints are narrow keys and a feature's text is a wide string, hence the two variables.
    // If both are empty, the previous hint stays.
    if (text)
        hint->setText(core::stringw(text));
    else if (!own.empty())
        hint->setText(own);
}

} // namespace quorvane
