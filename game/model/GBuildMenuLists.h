#pragma once
// The three fixed lists of building types that the play scene's build menus
// offer, in menu order, each type with the picture shown while the player may
// not build it yet. Constant data; callers intern the names when they start.
// Main thread only.
#include "engine/core/Types.h"

namespace quorvane {

enum EBuildMenu : corvado::s32 {
    EBM_HOTELS = 0,
    EBM_JOYS,
    EBM_FACTORIES,
    EBM_COUNT
};

struct SBuildMenuEntry {
    const corvado::c8* typeName;
    // The whole path, "scenes/images/GameMenu/Buttons/..." .
    const corvado::c8* lockedImage;
};

// The entries of one menu and their count; none for EBM_COUNT and beyond.
const SBuildMenuEntry* getBuildMenuEntries(EBuildMenu menu, corvado::u32& count);

} // namespace quorvane
