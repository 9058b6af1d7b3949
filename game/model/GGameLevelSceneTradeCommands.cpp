// The player's commands that trade: sell and buy a building, order materials,
// hire workers.
#include "game/model/GGameLevelScene.h"

#include "game/model/GCue.h"
#include "game/model/GGameLevelSceneDetail.h"
#include "game/model/GGameMessages.h"
#include "game/model/GNumbers.h"
#include "game/model/GSoundCueNames.h"

namespace quorvane {

using namespace corvado;
using namespace levelscenedetail;

bool GGameLevelScene::canBuy(const GBuildingNode* building) const
{
    if (!building || building->isOwnedByThePlayer())
        return false;
    // A building that is not for sale can still be offered once the bonus reaches 1.
    const bool offered = building->isForSale() ||
                         (configuration && configuration->modifierValues.buyNotForSaleBuildingPriceBonus >= 1.f);
    // Money equal to the price is enough.
    return offered && building->getPrice(nullptr) <= money;
}

bool GGameLevelScene::sellBuilding(GBuildingNode* building)
{
    // The ownership helper also rejects null, so it must stay first in this test.
    if (!ownedByPlayer(building) || !building->isForSale() || !building->isBuyerWaiting())
        return false;
    // The offer the building menu shows: read while the building is still for sale.
    const s32 amount = building->getOfferPrice();
    playModelCue(soundCueName::sold);
    addHistory(dealHistory, SDealHistoryEntry::EDA_SOLD, building->getBuildingType(), building);
    building->cancelSale();
    building->setOwned(false);
    money += static_cast<f32>(amount);
    // The sold provider must no longer count.
    refreshServiceLists();
    // Reads the lists just rebuilt, so it must follow the refresh. If the sold building was the
    // last provider of a service, the remaining buildings stop waiting for it.
    dropUnservedRequests();
    recalculate();
    postUp(new GLevelChangedMessage());
    return true;
}

bool GGameLevelScene::buyBuilding(GBuildingNode* building)
{
    if (!building || building->isOwnedByThePlayer())
        return false;
    // Read once, before the sale and ownership flags change, so the amount checked is the amount
    // taken below.
    const f32 price = building->getPrice(nullptr);
    if (money < price)
        return false;
    playModelCue(soundCueName::bought);
    addHistory(dealHistory, SDealHistoryEntry::EDA_BOUGHT, building->getBuildingType(), building);
    building->setForSale(false);
    building->setOwned(true);
    // A bought special place is restored first.
    if (building->getBuildingType()->isSpecialPlace())
        building->setCondition(EBC_UNFINISHED);
    // Announced only after ownership and condition are set, so that listeners see the building as
    // bought.
    building->announceSelection();
    money -= price;
    recalculate();
    postUp(new GLevelChangedMessage());
    return true;
}

bool GGameLevelScene::orderMaterials(const GPurchaseOffer* offer)
{
    // A second order would replace the running delivery and lose its payment.
    if (!offer || !configuration || materialsDeliveryCountdown >= 0.f)
        return false;
    // The modifier scales the offer: a price of 200 at 0.5 costs 100.
    const f32 cost = offer->price * configuration->modifierValues.materialPriceM;
    if (cost > money)
        return false;
    // A countdown of zero or more marks a running delivery, so it must be negative while none is
    // under way. The length keeps the full time while the countdown runs.
    materialsDeliveryLength = materialsDeliveryCountdown = offer->deliveryTime;
    materialsInDelivery = offer->amount;
    money -= cost;
    postUp(new GLevelChangedMessage());
    return true;
}

bool GGameLevelScene::hireWorkers(const GPurchaseOffer* offer)
{
    // Workers have a countdown of their own, so they can be on the way at the same time as
    // materials.
    if (!offer || !configuration || workersDeliveryCountdown >= 0.f)
        return false;
    const f32 cost = offer->price * configuration->modifierValues.workerPriceM;
    if (cost > money)
        return false;
    workersDeliveryLength = workersDeliveryCountdown = offer->deliveryTime;
    // Workers are counted whole, so the amount is narrowed to an integer; materials keep it as
    // offered.
    workersInDelivery = truncatedToS32(static_cast<f64>(offer->amount));
    // Payment is taken when ordering, not on arrival.
    money -= cost;
    postUp(new GLevelChangedMessage());
    return true;
}

} // namespace quorvane
