/*
 * Chooses the folder to look for assets in: the program's own if it holds them, else an installed
 * one given relative to it.
 */
#include "game/app/GAssetHome.h"

#include "engine/platform/os/OsFiles.h"
#include "game/app/GGameApplication.h"

namespace quorvane {

namespace {

bool holdsAssets(const corvado::core::stringc& folder)
{
    const corvado::core::stringc assets = folder + "/" + GGameApplication::assetsFolder;
    return corvado::osGetFileKind(assets.c_str()) == corvado::EOFK_FOLDER ||
           corvado::osGetFileKind((assets + ".qca").c_str()) == corvado::EOFK_FILE;
}

} // namespace

corvado::core::stringc findAssetHome(const corvado::core::stringc& programFolder, const char* installedFromProgram)
{
    // The empty test comes first because joining onto an empty folder would probe from the root,
    // as in "/share".
    if (programFolder.empty() || holdsAssets(programFolder) || !installedFromProgram || !*installedFromProgram)
        return programFolder;
    const corvado::core::stringc installed = programFolder + "/" + installedFromProgram;
    // With assets in neither place the program folder comes back, so a result does not prove they
    // exist.
    return holdsAssets(installed) ? installed : programFolder;
}

} // namespace quorvane
