/*
 * Decides, without changing the level, whether each menu action on a building or an offer is
 * possible, and returns the first reason against it. actionsTabOf sorts the selection into a tab;
 * for most building buttons, buttonsRefusal then adds the running operation and the button group
 * to that. The single rules follow with condition, features and costs, so the order of the tests
 * decides which reason the player sees. Building goes through the menu lists, the upgrades and the
 * catalogue first. Nothing is stored between calls, so an answer holds only for the state it was
 * asked on.
 */
#include "game/model/GPlayMenuRules.h"

#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingType.h"
#include "game/model/GBuildingsConfiguration.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GLevelConfiguration.h"
#include "game/model/GLevelUpgradeEffects.h"
#include "game/model/GPurchaseOffer.h"

#include <initializer_list>

namespace quorvane {

using namespace corvado;

namespace {

// Indexed by EMenuRefusal, so the texts must keep the order of the enum. A reason added there
// without a text here shifts the later ones or leaves a null pointer at the end, and the compiler
// accepts both.
const char* const refusalTexts[EMR_COUNT] = {
    "",
    "no building",
    "not an empty place of the player",
    "the build menu's list is closed",
    "not listed by the build menu",
    "not offered by the building menu",
    "an operation is running",
    "not enough money",
    "not enough materials",
    "not enough workers",
    "the costs are not covered",
    "one of this type is built already",
    "the building's condition does not call for it",
    "the building is for sale",
    "no next level",
    "selling is off in this level",
    "the feature is locked",
    "a feature is active or recharging",
    "not for sale",
    "a delivery is under way",
};

// The opener of each list: the list opens when the upgrades allow its first type.
const char* const menuOpeners[EBM_COUNT] = {"Camping1", "Cafe", "TruckStation"};

// Serving is not counted as running, so a building that serves keeps its buttons.
bool isOperationRunning(const GBuildingNode& building)
{
    const s32 state = building.getOperationState();
    return state != EBO_NONE && state != EBO_SERVING;
}

// Money, materials and free workers against the costs.
EMenuRefusal costsRefusal(const GGameLevelScene& level, f32 money, f32 materials, s32 workers)
{
    // The first shortage wins, in the order money, materials, workers. Having exactly the cost is
    // enough: 100 against a cost of 100 passes.
    if (money > level.money)
        return EMR_MONEY;
    if (materials > level.materials)
        return EMR_MATERIALS;
    if (workers > level.freeWorkers)
        return EMR_WORKERS;
    return EMR_NONE;
}

// The level's own answer decides; the stock only names the reason.
EMenuRefusal buildCostsRefusal(const GGameLevelScene& level, const GBuildingType& type)
{
    if (level.canBuild(&type))
        return EMR_NONE;
    const GLevelConfiguration* configuration = level.getLevelConfiguration();
    const EMenuRefusal reason = costsRefusal(level, type.cost, type.getBuildMaterialsCost(configuration),
                                             type.getBuildWorkersCost(configuration));
    // The level refused although the stock covers all three costs. EMR_COSTS keeps that a refusal;
    // passing on EMR_NONE would enable the action.
    return reason != EMR_NONE ? reason : EMR_COSTS;
}

EMenuRefusal repairCostsRefusal(const GGameLevelScene& level, const GBuildingType& type)
{
    const GLevelConfiguration* configuration = level.getLevelConfiguration();
    // Repairs take no money; with a cost of 0 the money test refuses only when the level's money
    // is below zero.
    return costsRefusal(level, 0.f, type.getRepairMaterialsCost(configuration),
                        type.getRepairWorkersCost(configuration));
}

// The group of "Tab6" that shows the building's buttons.
enum EButtonGroup { EBG_NONE, EBG_HOTEL, EBG_JOY, EBG_SERVICE };

// A hotel changes group with its condition: intact or broken it shows the hotel buttons, in any
// other condition, such as dirty, the service ones. The type is used unchecked, so callers must
// have ruled out a building without one.
EButtonGroup groupOf(const GBuildingNode& building)
{
    const GBuildingType& type = *building.getBuildingType();
    if (type.type == EBK_HOTEL)
        return building.getCondition() == EBC_NONE || building.getCondition() == EBC_BROKEN ? EBG_HOTEL : EBG_SERVICE;
    return type.hasAttractionButtons() ? EBG_JOY : EBG_SERVICE;
}

// "Tab6" is shown for the building, no operation hides its buttons, and one
// of the groups is shown: EMR_NONE, else why not.
EMenuRefusal buttonsRefusal(const GBuildingNode* building, std::initializer_list<EButtonGroup> groups)
{
    // Callers rely on this test: after EMR_NONE they use the building and its type without
    // checking again.
    if (!building || !building->getBuildingType())
        return EMR_NO_BUILDING;
    if (actionsTabOf(building) != EAT_BUILDING)
        return EMR_NOT_OFFERED;
    // Tested before the groups, so a running operation is the reason given even for a button whose
    // group is not shown.
    if (isOperationRunning(*building))
        return EMR_OPERATION_RUNNING;
    const EButtonGroup shown = groupOf(*building);
    for (EButtonGroup group : groups)
        if (group == shown)
            return EMR_NONE;
    return EMR_NOT_OFFERED;
}

} // namespace

const char* menuRefusalText(EMenuRefusal refusal)
{
    // A value outside the enum, EMR_COUNT included, gives the empty text instead of a read past
    // the table.
    return refusal >= 0 && refusal < EMR_COUNT ? refusalTexts[refusal] : "";
}

// The first match wins: no building or no type, then foreign property, then a waiting buyer, then
// a building, and what is left is an empty place.
EActionsTab actionsTabOf(const GBuildingNode* building)
{
    const GBuildingType* type = building ? building->getBuildingType() : nullptr;
    if (!type)
        return EAT_LEVEL;
    if (!building->isOwnedByThePlayer())
        return EAT_BUY;
    // A waiting buyer outranks the building tab, so buttonsRefusal turns down the building's
    // buttons with EMR_NOT_OFFERED as long as this holds.
    if (building->isForSale() && building->isBuyerWaiting())
        return EAT_BUY_REQUEST;
    // A place of level 0 with an operation already counts as a building. Construction on an empty
    // place therefore shows the building tab, where abortRefusal can allow stopping it.
    if (type->level != 0 || building->getOperationState() != EBO_NONE)
        return EAT_BUILDING;
    return EAT_EMPTY_PLACE;
}

bool isBuildMenuOpen(const GLevelUpgradeEffects* effects, EBuildMenu menu)
{
    // The range is tested before menu indexes the openers. Without upgrade effects every list
    // stays closed.
    return menu >= 0 && menu < EBM_COUNT && effects && effects->isBuildingAllowed(CStringId(menuOpeners[menu]));
}

const GBuildingType* unlockedBuildMenuType(const GGameLevelScene& level, CStringId name)
{
    const GBuildingsConfiguration* catalogue = level.getBuildingsConfiguration();
    const GLevelUpgradeEffects* effects = level.getUpgradeEffects();
    const GBuildingType* type = catalogue ? catalogue->findType(name) : nullptr;
    // Missing effects lock the type just as a missing catalogue does.
    return type && effects && effects->isBuildingAllowed(name) ? type : nullptr;
}

EMenuRefusal buildMenuItemRefusal(const GGameLevelScene& level, const GBuildingType& type)
{
    const EMenuRefusal costs = buildCostsRefusal(level, type);
    if (costs != EMR_NONE)
        return costs;
    // Only attractions are limited to one of a name. The costs were tested first, so a second
    // attraction that is also too expensive reports the shortage.
    return type.type == EBK_ATTRACTION && level.countBuildingsOfType(type.name) != 0 ? EMR_ONE_ONLY : EMR_NONE;
}

EMenuRefusal buildRefusal(const GGameLevelScene& level, const GBuildingNode* place, const GBuildingType* type)
{
    if (!place || !place->getBuildingType())
        return EMR_NO_BUILDING;
    if (actionsTabOf(place) != EAT_EMPTY_PLACE)
        return EMR_NOT_EMPTY_PLACE;
    // Looks for the list that holds the type's name; the first entry found decides and later lists
    // are not searched. A null type skips the loop and ends as not listed.
    for (s32 menu = 0; type && menu < EBM_COUNT; ++menu) {
        u32 count = 0;
        const SBuildMenuEntry* entries = getBuildMenuEntries(static_cast<EBuildMenu>(menu), count);
        for (u32 i = 0; i < count; ++i) {
            if (CStringId(entries[i].typeName) != type->name)
                continue;
            if (!isBuildMenuOpen(level.getUpgradeEffects(), static_cast<EBuildMenu>(menu)))
                return EMR_MENU_CLOSED;
            // Compares the objects, not the names: a type of the same name that is not the
            // catalogue's own is refused like a locked one.
            if (unlockedBuildMenuType(level, type->name) != type)
                return EMR_NOT_LISTED;
            return buildMenuItemRefusal(level, *type);
        }
    }
    return EMR_NOT_LISTED;
}

EMenuRefusal upgradeRefusal(const GGameLevelScene& level, const GBuildingNode* building)
{
    const EMenuRefusal shown = buttonsRefusal(building, {EBG_HOTEL});
    if (shown != EMR_NONE)
        return shown;
    const GBuildingType& type = *building->getBuildingType();
    if (type.level <= 0)
        return EMR_NOT_OFFERED;
    if (building->isForSale())
        return EMR_FOR_SALE;
    // The hotel group also holds broken hotels, so they get past the first test and are stopped
    // here.
    if (building->getCondition() != EBC_NONE)
        return EMR_CONDITION;
    const GBuildingsConfiguration* catalogue = level.getBuildingsConfiguration();
    const GBuildingType* next = catalogue ? catalogue->findType(type.nextLevelName) : nullptr;
    // The costs are those of the next level's type, not of the present one.
    return next ? buildCostsRefusal(level, *next) : EMR_NO_NEXT_LEVEL;
}

EMenuRefusal destroyRefusal(const GGameLevelScene& level, const GBuildingNode* building)
{
    // Unlike an upgrade, this tests neither condition nor sale: a broken hotel, or one for sale
    // with no buyer waiting, can still be destroyed. Of the costs only the workers count.
    const EMenuRefusal shown = buttonsRefusal(building, {EBG_HOTEL, EBG_JOY});
    if (shown != EMR_NONE)
        return shown;
    const GBuildingType& type = *building->getBuildingType();
    if (type.level <= 0)
        return EMR_NOT_OFFERED;
    return costsRefusal(level, 0.f, 0.f, type.getDestroyWorkersCost(level.getLevelConfiguration()));
}

EMenuRefusal sellToggleRefusal(const GGameLevelScene& level, const GBuildingNode* building)
{
    // Must come before buttonsRefusal, which would turn an empty place down for its tab. The
    // level's isSellOn is not consulted for empty places, only for hotels below.
    if (building && actionsTabOf(building) == EAT_EMPTY_PLACE)
        return EMR_NONE;
    const EMenuRefusal shown = buttonsRefusal(building, {EBG_HOTEL});
    if (shown != EMR_NONE)
        return shown;
    const GLevelConfiguration* configuration = level.getLevelConfiguration();
    if (!configuration || !configuration->isSellOn)
        return EMR_SELL_OFF;
    return building->getCondition() == EBC_NONE ? EMR_NONE : EMR_CONDITION;
}

EMenuRefusal repairRefusal(const GGameLevelScene& level, const GBuildingNode* building)
{
    const EMenuRefusal shown = buttonsRefusal(building, {EBG_HOTEL});
    if (shown != EMR_NONE)
        return shown;
    // Only intact and broken hotels reach this line, so the refusal here means there is nothing to
    // repair.
    if (building->getCondition() != EBC_BROKEN)
        return EMR_CONDITION;
    return repairCostsRefusal(level, *building->getBuildingType());
}

bool isCleanOffered(const GBuildingType& type)
{
    // A bonus of zero or less hides the button.
    return type.serveAreaIncomeBonus > 0.f;
}

EMenuRefusal cleanRefusal(const GGameLevelScene& level, const GBuildingNode* building)
{
    const EMenuRefusal shown = buttonsRefusal(building, {EBG_JOY});
    if (shown != EMR_NONE)
        return shown;
    const GBuildingType& type = *building->getBuildingType();
    if (!isCleanOffered(type))
        return EMR_NOT_OFFERED;
    if (building->getCondition() != EBC_DIRTY)
        return EMR_CONDITION;
    // Cleaning is held against the type's repair costs in materials and workers.
    return repairCostsRefusal(level, type);
}

EMenuRefusal featureRefusal(const GGameLevelScene& level, const GBuildingNode* building, u32 index)
{
    const EMenuRefusal shown = buttonsRefusal(building, {EBG_JOY, EBG_SERVICE});
    if (shown != EMR_NONE)
        return shown;
    const GBuildingType& type = *building->getBuildingType();
    const u32 features = type.activeFeatures.size();
    if (groupOf(*building) == EBG_JOY) {
        // The joy group has two buttons at most: index 2 is refused even if the type has three
        // features.
        if (index > 1 || index >= features)
            return EMR_NOT_OFFERED;
        if (!building->isFeatureUnlocked(index))
            return EMR_FEATURE_LOCKED;
        // State 1 in either feature blocks both buttons: with feature 0 at 1 and feature 1 at 0,
        // button 1 is busy too. Any other state but 0 blocks only the feature's own button.
        const bool anyActive = building->getFeatureState(0) == 1 || (features > 1 && building->getFeatureState(1) == 1);
        return building->getFeatureState(index) != 0 || anyActive ? EMR_FEATURE_BUSY : EMR_NONE;
    }
    // The special service button runs the first feature of a special place.
    if (!type.isSpecialPlace() || index != 0 || features == 0 || building->getCondition() == EBC_UNFINISHED)
        return EMR_NOT_OFFERED;
    if (!building->isFeatureUnlocked(0))
        return EMR_FEATURE_LOCKED;
    // Only the special service is held against the money here; the joy branch above answers
    // without a cost test.
    if (level.money < type.activeFeatures[0].moneyCost)
        return EMR_MONEY;
    return building->getFeatureState(0) != 0 ? EMR_FEATURE_BUSY : EMR_NONE;
}

EMenuRefusal restoreRefusal(const GGameLevelScene& level, const GBuildingNode* building)
{
    const EMenuRefusal shown = buttonsRefusal(building, {EBG_SERVICE});
    if (shown != EMR_NONE)
        return shown;
    const GBuildingType& type = *building->getBuildingType();
    if (!type.isSpecialPlace())
        return EMR_NOT_OFFERED;
    if (building->getCondition() != EBC_UNFINISHED)
        return EMR_CONDITION;
    // Restoring is judged by the costs of building the same type, the level's canBuild included.
    return buildCostsRefusal(level, type);
}

EMenuRefusal serveRefusal(const GGameLevelScene&, const GBuildingNode* building)
{
    const EMenuRefusal shown = buttonsRefusal(building, {EBG_SERVICE});
    if (shown != EMR_NONE)
        return shown;
    // A hotel is in the service group only while it is neither intact nor broken, so those two
    // were refused above.
    return building->getBuildingType()->type == EBK_HOTEL ? EMR_NONE : EMR_NOT_OFFERED;
}

EMenuRefusal abortRefusal(const GGameLevelScene&, const GBuildingNode* building)
{
    if (!building || !building->getBuildingType())
        return EMR_NO_BUILDING;
    const s32 state = building->getOperationState();
    // Does not use buttonsRefusal, which would refuse the very operation this button stops. The
    // range test relies on the enum's order: the states from EBO_CONSTRUCTION to EBO_WORK can be
    // aborted.
    if (actionsTabOf(building) != EAT_BUILDING || state < EBO_CONSTRUCTION || state > EBO_WORK)
        return EMR_NOT_OFFERED;
    return EMR_NONE;
}

EMenuRefusal buyRefusal(const GGameLevelScene& level, const GBuildingNode* building)
{
    if (!building || !building->getBuildingType())
        return EMR_NO_BUILDING;
    if (actionsTabOf(building) != EAT_BUY)
        return EMR_NOT_OFFERED;
    if (level.canBuy(building))
        return EMR_NONE;
    // canBuy has already refused; the price only chooses the reason, and a price the player could
    // pay means it is not for sale.
    return building->getPrice(nullptr) > level.money ? EMR_MONEY : EMR_NOT_FOR_SALE;
}

EMenuRefusal offerAnswerRefusal(const GGameLevelScene&, const GBuildingNode* building)
{
    if (!building || !building->getBuildingType())
        return EMR_NO_BUILDING;
    return actionsTabOf(building) == EAT_BUY_REQUEST ? EMR_NONE : EMR_NOT_OFFERED;
}

f32 purchasePrice(const GGameLevelScene& level, bool materials, const GPurchaseOffer& offer)
{
    const GLevelConfiguration* configuration = level.getLevelConfiguration();
    if (!configuration)
        return offer.price;
    const GLevelModifierValues& values = configuration->modifierValues;
    // A price of 200 with a materialPriceM of 1.5 comes to 300; the workers' modifier plays no
    // part in it.
    return offer.price * (materials ? values.materialPriceM : values.workerPriceM);
}

EMenuRefusal purchaseRefusal(const GGameLevelScene& level, bool materials, const GPurchaseOffer* offer)
{
    if (!offer)
        return EMR_NOT_OFFERED;
    // A countdown of 0 still counts as a delivery under way; only a negative one is idle.
    // Materials and workers have their own countdowns, so one does not block the other.
    if ((materials ? level.materialsDeliveryCountdown : level.workersDeliveryCountdown) >= 0.f)
        return EMR_DELIVERING;
    return level.money >= purchasePrice(level, materials, *offer) ? EMR_NONE : EMR_MONEY;
}

} // namespace quorvane
