/*
 * Mounts by name only: both overloads that take an open file decline. canLoad is a cheap test of
 * the name's form, and createArchive then asks the disk whether a folder is really there. The case
 * and path flags have no effect here.
 */
#include "engine/platform/files/CFolderArchiveLoader.h"

#include "engine/platform/files/CFolderArchive.h"
#include "engine/platform/files/FilePaths.h"
#include "engine/platform/files/IFileSystem.h"

namespace corvado {

CFolderArchiveLoader::CFolderArchiveLoader(IFileSystem* owner, CDiskFiles* disk)
    : fileSystem(owner), diskFiles(CSharedRef<CDiskFiles>::share(disk))
{
}

bool CFolderArchiveLoader::canLoad(IReadFile* file)
{
    return false;
}

bool CFolderArchiveLoader::canLoad(const core::stringc& name)
{
    // The last part only: a dot in "../assets" names no extension.
    return !name.empty() && getFileExtension(extractFileName(name)).empty();
}

IFileArchive* CFolderArchiveLoader::createArchive(IReadFile* file, bool ignoreCase, bool ignorePaths)
{
    return nullptr;
}

IFileArchive* CFolderArchiveLoader::createArchive(const core::stringc& name, bool ignoreCase, bool ignorePaths)
{
    core::stringc diskPath;
    if (!diskFiles->resolve(name, diskPath) || osGetFileKind(diskPath.c_str()) != EOFK_FOLDER)
        return nullptr;
    // Stored absolute, so a later change of the working folder does not move the mount.
    const core::stringc absolute = fileSystem->getAbsolutePath(diskPath);
    if (absolute.empty())
        return nullptr;
    return new CFolderArchive(absolute, diskFiles.get());
}

} // namespace corvado
