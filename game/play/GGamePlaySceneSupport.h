#pragma once
// What several of GGamePlayScene's files share: the services, the developer
// mode, the player's save, the dictionary's texts, the dollar amounts and
// pictures, and the building menu's tab indices. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/Types.h"
#include "game/model/GPlayMenuRules.h"

namespace corvado {
class AtlasTexture;
class CContentManager;
} // namespace corvado

namespace quorvane {

class IGameServices;

namespace playscene {

constexpr corvado::s32 buildingTabIndex = EAT_BUILDING;
constexpr corvado::s32 buyTabIndex = EAT_BUY;
constexpr corvado::s32 buyRequestTabIndex = EAT_BUY_REQUEST;

// The installed application's services; null without one.
IGameServices* services();
bool isDeveloperMode();
// The active player's profile written, when one is active.
void saveActivePlayer();

// The dictionary's text of key; the key itself without a dictionary.
corvado::core::stringw lookupText(const char* key);
// "MoneyDollar" with the amount grouped by thousands.
corvado::core::stringw dollarText(corvado::s32 amount);
// To the nearest integer, halves up, clamped to s32.
corvado::s32 rounded(corvado::f64 value);
// The atlas texture at path, a reference of its own; null when none loads.
corvado::CSharedRef<corvado::AtlasTexture> picture(corvado::CContentManager* content,
                                                   const corvado::core::stringc& path);
// An operation other than serving runs.
bool isOperationRunning(corvado::s32 state);

} // namespace playscene
} // namespace quorvane
