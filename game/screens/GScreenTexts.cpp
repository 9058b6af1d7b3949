/*
 * Turns dictionary keys, numbers and the active player's data into screen text. Each lookup has a
 * fallback, so callers get a usable value without a dictionary or a player.
 */
#include "game/screens/GScreenTexts.h"

#include "engine/core/TextUtils.h"
#include "engine/platform/content/CDictionary.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "game/screens/IGameServices.h"

namespace quorvane {

using namespace corvado;

core::stringw formatText(const char* key, const core::stringw& argument)
{
    const CDictionary* dictionary = findDictionary();
    return dictionary ? dictionary->format(key, argument, L"", L"", L"") : argument;
}

core::stringw listLine(const char* key, const core::stringw& argument)
{
    return core::stringw(L"- ") + formatText(key, argument);
}

core::stringw formatScore(s32 value)
{
    return formatIntWithSeparator(value, L',');
}

core::stringw formatTime(f32 milliseconds)
{
    // The sign is tested before the cast because converting a negative float to an unsigned
    // integer is undefined in C++.
    return formatMinutesSeconds(milliseconds > 0.f ? static_cast<u32>(milliseconds) : 0u);
}

CProfileProperties* findActivePlayer()
{
    return CProfileManager::Instance().activeProfile;
}

core::stringw activePlayerName()
{
    const CProfileProperties* player = findActivePlayer();
    return player ? player->getName() : core::stringw();
}

s32 playerInt(const char* key, s32 fallback)
{
    const CProfileProperties* player = findActivePlayer();
    // indexOf tells a stored 0 from a missing key: a stored 0 is returned as 0, a missing key
    // gives the fallback.
    return player && player->indexOf(key) >= 0 ? player->getInt(key) : fallback;
}

} // namespace quorvane
