#pragma once
// What the play screen's build, building and offers menus let the player do
// with a building: which tab its selection shows, which buttons and list
// items are there and enabled, and why one is not. The screen enables its
// controls from these answers; a headless run asks the same before it calls
// the level's commands. Main thread.
#include "engine/core/CStringId.h"
#include "engine/core/Types.h"
#include "game/model/GBuildMenuLists.h"

namespace quorvane {

class GBuildingNode;
class GBuildingType;
class GGameLevelScene;
class GLevelUpgradeEffects;
class GPurchaseOffer;

// Why a menu does not offer an action; EMR_NONE when it does.
enum EMenuRefusal : corvado::s32 {
    EMR_NONE = 0,
    EMR_NO_BUILDING,
    EMR_NOT_EMPTY_PLACE,
    EMR_MENU_CLOSED,
    EMR_NOT_LISTED,
    EMR_NOT_OFFERED,
    EMR_OPERATION_RUNNING,
    EMR_MONEY,
    EMR_MATERIALS,
    EMR_WORKERS,
    EMR_COSTS,
    EMR_ONE_ONLY,
    EMR_CONDITION,
    EMR_FOR_SALE,
    EMR_NO_NEXT_LEVEL,
    EMR_SELL_OFF,
    EMR_FEATURE_LOCKED,
    EMR_FEATURE_BUSY,
    EMR_NOT_FOR_SALE,
    EMR_DELIVERING,
    EMR_COUNT
};

// A short English reason ("not listed by the build menu"); "" for EMR_NONE.
const char* menuRefusalText(EMenuRefusal refusal);

// The tabs of "ActionsTabScene" a selection shows.
enum EActionsTab : corvado::s32 {
    EAT_BUILDING = 5,
    EAT_BUY = 6,
    EAT_LEVEL = 7,
    EAT_BUY_REQUEST = 8,
    EAT_EMPTY_PLACE = 9
};

// The tab the building menu shows when the building is selected.
EActionsTab actionsTabOf(const GBuildingNode* building);

// Build menu. A list's opener on the empty-place tab is enabled.
bool isBuildMenuOpen(const GLevelUpgradeEffects* effects, EBuildMenu menu);
// The type a list item of that Name carries: the catalogue's, when the
// level's upgrades allow it; null for a locked item.
const GBuildingType* unlockedBuildMenuType(const GGameLevelScene& level, corvado::CStringId name);
// Whether an unlocked item is enabled: the costs are covered and an
// attraction of that name is not built yet.
EMenuRefusal buildMenuItemRefusal(const GGameLevelScene& level, const GBuildingType& type);
// Pressing the item of the type with the place selected.
EMenuRefusal buildRefusal(const GGameLevelScene& level, const GBuildingNode* place, const GBuildingType* type);

// Building menu, the buttons of the selected building.
EMenuRefusal upgradeRefusal(const GGameLevelScene& level, const GBuildingNode* building);
EMenuRefusal destroyRefusal(const GGameLevelScene& level, const GBuildingNode* building);
// The sell toggle of a hotel or of an empty place.
EMenuRefusal sellToggleRefusal(const GGameLevelScene& level, const GBuildingNode* building);
EMenuRefusal repairRefusal(const GGameLevelScene& level, const GBuildingNode* building);
EMenuRefusal cleanRefusal(const GGameLevelScene& level, const GBuildingNode* building);
// The feature button of an attraction or decoration (index 0 or 1), or the
// special service button of a special place (index 0).
EMenuRefusal featureRefusal(const GGameLevelScene& level, const GBuildingNode* building, corvado::u32 index);
EMenuRefusal restoreRefusal(const GGameLevelScene& level, const GBuildingNode* building);
// A hotel's service button.
EMenuRefusal serveRefusal(const GGameLevelScene& level, const GBuildingNode* building);
EMenuRefusal abortRefusal(const GGameLevelScene& level, const GBuildingNode* building);
EMenuRefusal buyRefusal(const GGameLevelScene& level, const GBuildingNode* building);
// Accepting or declining a buyer's offer.
EMenuRefusal offerAnswerRefusal(const GGameLevelScene& level, const GBuildingNode* building);

// The materials (or workers) panel's item of the offer.
EMenuRefusal purchaseRefusal(const GGameLevelScene& level, bool materials, const GPurchaseOffer* offer);
// The offer's price in this level (the price modifiers applied).
corvado::f32 purchasePrice(const GGameLevelScene& level, bool materials, const GPurchaseOffer& offer);

// Whether the joy group's clean button is shown for the type.
bool isCleanOffered(const GBuildingType& type);

} // namespace quorvane
