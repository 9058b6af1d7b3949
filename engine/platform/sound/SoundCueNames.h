#pragma once
// The name ids of the sound cues the game plays, interned once, on first use,
// in a fixed order. Main thread.
#include "engine/core/CStringId.h"

namespace corvado {

enum ESoundCueName : u32 {
    ESCN_OBJECTIVES_WINDOW,
    ESCN_ACHIEVEMENT_UNLOCKED,
    ESCN_TUTORIAL_WINDOW,
    ESCN_BUTTON_MISSED,
    ESCN_BUTTON_CLICK,
    ESCN_BUTTON_OVER,
    ESCN_OBJ_FOUND,
    ESCN_HO_HINT,
    ESCN_COMICS_MUSIC,
    ESCN_MINI_GAMES_MUSIC,
    ESCN_MENU_MUSIC,
    ESCN_MAIN_MENU_AMBIENT,
    ESCN_MAIN_MENU_CAR_OUT,
    ESCN_MAIN_MENU_CAR_TO,
    ESCN_BUS,
    ESCN_HELICOPTER,
    ESCN_BUILDING,
    ESCN_UPGRADING,
    ESCN_DESTROYING,
    ESCN_CLEANING_DECORATION,
    ESCN_SOLD,
    ESCN_BOUGHT,
    ESCN_FEATURE_COMMERCIAL,
    ESCN_FEATURE_FACTORY,
    ESCN_FEATURE_RE_AGENCY,
    ESCN_FEATURE_PR_AGENCY,
    ESCN_TIMED_ACTION_END,
    ESCN_ALMOST_END,
    ESCN_TIME_OVER,
    ESCN_LEVEL_COMPLETED,
    ESCN_INCOME,
    ESCN_MATERIALS_DELIVERED,
    ESCN_WORKERS_TRAINED,
    ESCN_BROKEN,
    ESCN_DIRTY,
    ESCN_MONEY_LETTER,
    ESCN_GAME_CAR,
    ESCN_FOR_SALE,
    ESCN_BUY_REQUEST,
    ESCN_SOUND_VOLUME_CHANGE,
    ESCN_COUNT
};

// The id of a cue name; the first call interns all of them in the order
// above. The empty name for ESCN_COUNT and beyond.
CStringId soundCueName(ESoundCueName which);
// The text of a cue name ("ButtonClick"); empty beyond the list.
const c8* soundCueNameText(ESoundCueName which);

} // namespace corvado
