/*
 * Recognises ZIP archives by extension or by their first four bytes and opens them as CZipArchive
 * objects, passing its file system on to each.
 */
#include "engine/platform/files/CZipArchiveLoader.h"

#include "engine/core/CSharedRef.h"
#include "engine/platform/files/CZipArchive.h"
#include "engine/platform/files/FilePaths.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/files/IReadFile.h"

namespace corvado {

CZipArchiveLoader::CZipArchiveLoader(IFileSystem* owner) : fileSystem(owner)
{
}

// Reads from the current position and leaves the file four bytes further on; createArchive seeks
// back to the start.
bool CZipArchiveLoader::canLoad(IReadFile* file)
{
    u8 signature[4];
    if (!file || file->read(signature, 4) != 4)
        return false;
    return signature[0] == 'P' && signature[1] == 'K' && signature[2] == 3 && signature[3] == 4;
}

bool CZipArchiveLoader::canLoad(const core::stringc& name)
{
    const core::stringc extension = toLowerAscii(getFileExtension(extractFileName(name)));
    // The name alone decides, in any letter case: "DATA.PK3" is accepted unopened.
    return extension == "zip" || extension == "pk3";
}

IFileArchive* CZipArchiveLoader::createArchive(IReadFile* file, bool ignoreCase, bool ignorePaths)
{
    if (!file || !file->seek(0))
        return nullptr;
    return CZipArchive::create(file, ignoreCase, ignorePaths, fileSystem);
}

IFileArchive* CZipArchiveLoader::createArchive(const core::stringc& name, bool ignoreCase, bool ignorePaths)
{
    // This reference lasts only for the call; the archive takes its own share of the file.
    CSharedRef<IReadFile> file(fileSystem->createAndOpenFile(name));
    return file ? createArchive(file.get(), ignoreCase, ignorePaths) : nullptr;
}

} // namespace corvado
