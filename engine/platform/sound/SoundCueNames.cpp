/*
 * Maps each ESoundCueName value to its text or its interned id through one table indexed by the
 * enum. Value 4, ESCN_BUTTON_CLICK, gives "ButtonClick" from either function.
 */
#include "engine/platform/sound/SoundCueNames.h"

#include <array>

namespace corvado {

namespace {

// The order has to match the enum entry for entry. The size comes from ESCN_COUNT, so one text too
// few still compiles and leaves a null pointer at the end.
const c8* const cueNames[ESCN_COUNT] = {
    "ObjectivesWindow", "AchievementUnlocked", "TutorialWindow", "ButtonMissed", "ButtonClick",
    "ButtonOver", "ObjFound", "HOHint", "ComicsMusic", "MiniGamesMusic",
    "MenuMusic", "MainMenuAmbient", "MainMenuCarOut", "MainMenuCarTo", "Bus",
    "Helicopter", "Building", "Upgrading", "Destroying", "CleaningDecoration",
    "Sold", "Bought", "FeatureCommercial", "FeatureFactory", "FeatureREAgency",
    "FeaturePRAgency", "TimedActionEnd", "AlmostEnd", "TimeOver", "LevelCompleted",
    "Income", "MaterialsDelivered", "WorkersTrained", "Broken", "Dirty",
    "MoneyLetter", "GameCar", "ForSale", "BuyRequest", "SoundVolumeChange",
};

} // namespace

const c8* soundCueNameText(ESoundCueName which)
{
    return which < ESCN_COUNT ? cueNames[which] : "";
}

CStringId soundCueName(ESoundCueName which)
{
    // Filled once, in list order; the ids never change afterwards.
    static const std::array<CStringId, ESCN_COUNT> ids = [] {
        std::array<CStringId, ESCN_COUNT> made;
        for (u32 i = 0; i < ESCN_COUNT; ++i)
            made[i] = CStringId(cueNames[i]);
        return made;
    }();
    return which < ESCN_COUNT ? ids[which] : CStringId();
}

} // namespace corvado
