// The building menu's commands: the level's command of a clicked button and
// the menu's refresh after it.
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingType.h"
#include "game/model/GGameLevelScene.h"
#include "game/play/GGamePlayScene.h"
#include "game/play/GGamePlaySceneSupport.h"

#include <string>

namespace quorvane {

using namespace corvado;
using namespace playscene;

// Turns a click on one of the building menu's buttons into a command on the level's selected
// building, then refreshes what the command affects. The control's name picks the branch, the
// level or the building does the work, and selectBuilding or fillBuildingTab redraws the tab from
// the new state. Several branches refresh only after the level reports success, so a refused
// command leaves the menu as it was. The result says whether the click is consumed, not whether
// the command succeeded.
bool GGamePlayScene::runBuildingCommand(const BaseNode* control)
{
    static const char* const buttons[] = {"DestroyButton", "UpgradeButton", "RepairButton", "CleanButton",
                                          "AbortButton", "SellButton", "BuyButton", "AcceptSellOfferButton",
                                          "DeclineSellOfferButton", "CustomServeButton", "ActiveFeature1Button",
                                          "ActiveFeature2Button", "ActiveFeature3Button"};
    const char* name = nullptr;
    for (const char* candidate : buttons)
        if (isNamed(control, candidate))
            name = candidate;
    if (!name)
        return false;
    // The two offer buttons are carried out below and still report false. The value is settled
    // before the selection is looked at, so the other buttons count as consumed even when no
    // building is selected.
    const bool consumed = !isNamed(control, "AcceptSellOfferButton") && !isNamed(control, "DeclineSellOfferButton");
    // Holds its own reference, so b stays valid below even if a command such as destroyBuilding
    // changes level->selectedBuilding.
    const CSharedRef<GBuildingNode> building =
        level ? level->selectedBuilding : CSharedRef<GBuildingNode>();
    if (!building)
        return consumed;
    GBuildingNode* b = building.get();
    const GBuildingType& type = *b->getBuildingType();
    const std::string button(name);
    if (button == "DestroyButton") {
        if (level->destroyBuilding(b))
            hideWorkersTooltip();
    } else if (button == "UpgradeButton" || button == "RepairButton" || button == "CleanButton") {
        const bool done = button == "UpgradeButton"  ? level->upgradeBuilding(b)
                          : button == "RepairButton" ? level->repairBuilding(b)
                                                     : level->cleanBuilding(b);
        if (done)
            hideCostsTooltip();
    } else if (button == "AbortButton") {
        const s32 state = b->getOperationState();
        // The test relies on the order of the enumerators. fillBuildingTab shows the abort button
        // for the same range, so the two must change together.
        if (state >= EBO_CONSTRUCTION && state <= EBO_WORK) {
            b->finishOperation();
            // The pointing selection is cleared; the level keeps the building
            // selected, so that its next button (Repair) needs no second click.
            buildMenu.select(nullptr, nullptr);
            highlightBuilding(nullptr, nullptr);
            selectBuilding(b, b);
            level->recalculate();
        }
    } else if (button == "SellButton") {
        if (b->isOwnedByThePlayer()) {
            b->setForSale(!b->isForSale());
            level->recalculate();
            b->announceSelection();
        }
    } else if (button == "BuyButton") {
        if (level->canBuy(b) && level->buyBuilding(b)) {
            hideMoneyTooltip();
            selectBuilding(b, b);
        }
    } else if (button == "AcceptSellOfferButton") {
        if (b->isOwnedByThePlayer() && level->sellBuilding(b)) {
            selectBuilding(b, b);
            checkMoneyAchievements();
        }
    } else if (button == "DeclineSellOfferButton") {
        if (b->isOwnedByThePlayer()) {
            b->resetBuyRequestTimer();
            selectBuilding(b, b);
        }
    } else if (button == "CustomServeButton") {
        // The cases mirror the looks the button is given in fillServiceButton: restore while
        // unfinished, otherwise the first feature.
        if (type.isSpecialPlace()) {
            if (b->getCondition() == EBC_UNFINISHED) {
                if (level->restoreBuilding(b))
                    hideCostsTooltip();
            } else {
                level->startFeature(b, 0);
                hideMoneyTooltip();
            }
        } else {
            level->serveRequest(b);
        }
    } else {
        // Only the three ActiveFeature names get here, and their digit is character 13.
        // "ActiveFeature2Button" gives '2' - '1' = 1, the second entry of activeFeatures.
        const u32 index = static_cast<u32>(button[13] - '1');
        if (index < type.activeFeatures.size())
            level->startFeature(b, index);
        fillBuildingTab();
    }
    return consumed;
}

} // namespace quorvane
