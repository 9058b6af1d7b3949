#pragma once
// What the game's screens write into their texts: dictionary lines formatted
// with one argument, the numbers and times in the screens' forms, and the
// active player's name and values. Main thread only.
#include "engine/core/Types.h"
#include "game/screens/GServiceLookup.h"

namespace corvado {
class CDictionary;
class CProfileProperties;
} // namespace corvado

namespace quorvane {

// key's text with its first "#p" replaced by argument and the other three by
// nothing; the argument alone without a dictionary.
corvado::core::stringw formatText(const char* key, const corvado::core::stringw& argument);
// "- " followed by formatText: a line of the targets or results lists.
corvado::core::stringw listLine(const char* key, const corvado::core::stringw& argument);

// Decimal with "," between groups of three digits.
corvado::core::stringw formatScore(corvado::s32 value);
// Minutes and seconds, two digits each, joined by a colon; below 0 shows 00:00.
corvado::core::stringw formatTime(corvado::f32 milliseconds);

// The active player's profile, lent; null when no player is active.
corvado::CProfileProperties* findActivePlayer();
// Empty without an active player.
corvado::core::stringw activePlayerName();
// The active player's int value; fallback without a player or that value.
corvado::s32 playerInt(const char* key, corvado::s32 fallback);

} // namespace quorvane
