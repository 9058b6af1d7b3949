#pragma once
// The type id of every game node class, in one enum so that no two classes
// share an id: each class names its own id here and in its TNodeClass. Game
// ids start at 1000 (the engine's lie below).
#include "engine/core/Types.h"

namespace quorvane {

enum EGameNodeType : corvado::s32 {
    EGT_DEBUG_STATS_SCENE = 1000,
    EGT_BASE_SCENE = 1100,
    EGT_LOGOS_SCENE = 1101,
    EGT_INTRO_SCENE = 1102,
    EGT_MAIN_MENU_SCENE = 1103,
    EGT_SELECT_PLAYER_SCENE = 1108,
    EGT_SELECT_PLAYER_INPUT_NAME_SCENE = 1109,
    EGT_OPTIONS_SCENE = 1110,
    EGT_ACHIEVEMENTS_SCENE = 1113,
    EGT_CREDITS_SCENE = 1114,
    EGT_HELP_SCENE = 1115,
    EGT_MAP_SCENE = 1116,
    EGT_LOADING_LEVEL_SCENE = 1119,
    EGT_GAME_PLAY_SCENE = 1120,
    EGT_LEVEL_OBJECTIVES_SCENE = 1121,
    EGT_ACHIEVEMENT_UNLOCKED_SCENE = 1122,
    EGT_LEVEL_COMPLETED_SCENE = 1123,
    EGT_MINI_COMPLETED_SCENE = 1124,
    EGT_IN_GAME_MENU_SCENE = 1125,
    EGT_QUIT_CONFIRMATION_SCENE = 1126,
    EGT_COMICS_SCENE = 1127,
    EGT_MINI_GAME_SCENE = 1128,
    EGT_GAME_LEVEL_SCENE = 1138,
    EGT_BUILDING_NODE = 1139,
};

} // namespace quorvane
