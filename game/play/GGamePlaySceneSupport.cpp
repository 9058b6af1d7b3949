/*
 * Helpers shared by the play screen's files, holding no state of their own: each call asks the
 * services, the profile manager or the dictionary afresh. Missing services, profile, dictionary or
 * content manager are tolerated, giving null, false, the key itself or no action.
 */
#include "game/play/GGamePlaySceneSupport.h"

#include "engine/platform/content/CContentManager.h"
#include "engine/platform/content/CDictionary.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GNumbers.h"
#include "game/screens/GScreenTexts.h"
#include "game/screens/IGameServices.h"

#include <cmath>

namespace quorvane {

using namespace corvado;

namespace playscene {

IGameServices* services()
{
    return IGameServices::getInstance();
}

bool isDeveloperMode()
{
    IGameServices* game = services();
    return game && game->isDeveloperMode();
}

void saveActivePlayer()
{
    CProfileManager& profiles = CProfileManager::Instance();
    // Without an active profile nothing is written, so callers need no check of their own.
    if (profiles.activeProfile)
        profiles.save();
}

core::stringw lookupText(const char* key)
{
    const CDictionary* dictionary = findDictionary();
    return dictionary ? dictionary->lookup(key) : core::stringw(key);
}

core::stringw dollarText(s32 amount)
{
    return formatText("MoneyDollar", formatScore(amount));
}

s32 rounded(f64 value)
{
    // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
    return truncatedToS32(std::floor(value + 0.5));
}

// One reference, or null when it does not load.
CSharedRef<AtlasTexture> picture(CContentManager* content, const core::stringc& path)
{
    return CSharedRef<AtlasTexture>(content ? content->getAtlasTexture(path, false) : nullptr);
}

bool isOperationRunning(s32 state)
{
    // Serving counts as idle here, so a building that serves still shows its normal hints.
    return state != EBO_NONE && state != EBO_SERVING;
}

} // namespace playscene

} // namespace quorvane
