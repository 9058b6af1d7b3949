/*
 * Turns names into paths below one folder and leaves the disk work to the shared CDiskFiles. Both
 * lookups by name go through diskPathOf first, so a name that does not normalize never reaches the
 * disk. The index side is inert: the count is 0 and no index opens or describes a file.
 */
#include "engine/platform/files/CFolderArchive.h"

#include "engine/platform/files/CReadFile.h"
#include "engine/platform/files/FilePaths.h"

namespace corvado {

CFolderArchive::CFolderArchive(const core::stringc& folder, CDiskFiles* disk)
    : basePath(toForwardSlashes(folder)), diskFiles(CSharedRef<CDiskFiles>::share(disk))
{
    // The closing slash lets diskPathOf join by plain concatenation: "/game/data" becomes
    // "/game/data/", and "a.png" then gives "/game/data/a.png".
    if (basePath.empty() || basePath.lastChar() != '/')
        basePath += "/";
}

const core::stringc& CFolderArchive::getArchiveName() const
{
    return basePath;
}

const c8* CFolderArchive::getTypeName() const
{
    return "mount";
}

u32 CFolderArchive::getFileCount() const
{
    return 0;
}

IReadFile* CFolderArchive::openFile(s32 index)
{
    return nullptr;
}

bool CFolderArchive::diskPathOf(const core::stringc& name, core::stringc& path) const
{
    // Not logged: a name outside is simply not here. Names from documents
    // are refused (and logged) where they enter, IFileSystem::openAssetFile.
    core::stringc inside;
    if (!normalizeInsidePath(name, inside))
        return false;
    path = basePath + inside;
    return true;
}

IReadFile* CFolderArchive::openFile(const core::stringc& name)
{
    core::stringc path;
    if (!diskPathOf(name, path))
        return nullptr;
    return diskFiles->openRead(path, name);
}

s32 CFolderArchive::findFile(const core::stringc& name)
{
    core::stringc path;
    if (!diskPathOf(name, path))
        return -1;
    // A folder of that name also gives -1. The 1 only means found: openFile(1) returns null, so
    // open by name.
    return diskFiles->getKind(path) == EOFK_FILE ? 1 : -1;
}

const SArchiveEntry* CFolderArchive::getFileEntry(u32 index) const
{
    return nullptr;
}

} // namespace corvado
