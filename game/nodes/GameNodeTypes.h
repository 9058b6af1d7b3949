#pragma once
// The type id of every game node class, in one enum so that no two classes
// share an id: each class names its own id here and in its TNodeClass. Game
// ids start at 1000 (the engine's lie below).
#include "engine/core/Types.h"

namespace quorvane {

enum EGameNodeType : corvado::s32 {
    EGT_BASE_SCENE = 1100,
    EGT_LOGOS_SCENE = 1101,
    EGT_INTRO_SCENE = 1102,
    EGT_LOADING_LEVEL_SCENE = 1119,
    EGT_GAME_PLAY_SCENE = 1120,
    EGT_LEVEL_OBJECTIVES_SCENE = 1121,
    EGT_LEVEL_COMPLETED_SCENE = 1123,
    EGT_MINI_COMPLETED_SCENE = 1124,
    EGT_COMICS_SCENE = 1127,
    EGT_MINI_GAME_SCENE = 1128,
    EGT_GAME_LEVEL_SCENE = 1138,
};

} // namespace quorvane
