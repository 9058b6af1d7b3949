#pragma once
// The folder the game reads its assets from, which the entry point makes the
// working directory before anything opens a file: the one that holds the
// asset folder or its archive. Beside the program first (a build's run
// folder, a copied folder); else the installed data folder, which an install
// places at a fixed path relative to the program's folder. Main thread.
#include "engine/core/Types.h"

namespace quorvane {

// programFolder: absolute, without a final '/'; installedFromProgram: the
// installed data folder relative to it ("../share/games/quorvane"), or empty.
// The program's own folder when neither holds the assets (start-up then
// reports them missing); empty only when programFolder is.
corvado::core::stringc findAssetHome(const corvado::core::stringc& programFolder, const char* installedFromProgram);

} // namespace quorvane
