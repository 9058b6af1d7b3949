/*
 * Recognises asset archives by name or by their first bytes and makes them with the key setting.
 * The name form of createArchive opens the file, tests its content and then goes through the file
 * form, so both end in CAssetArchive::create, which does the full check.
 */
#include "engine/platform/files/CAssetArchiveLoader.h"

#include "engine/core/CSharedRef.h"
#include "engine/platform/files/CAssetArchive.h"
#include "engine/platform/files/EngineSettings.h"
#include "engine/platform/files/FilePaths.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/files/IReadFile.h"

namespace corvado {

CAssetArchiveLoader::CAssetArchiveLoader(IFileSystem* owner) : fileSystem(owner)
{
}

bool CAssetArchiveLoader::canLoad(IReadFile* file)
{
    if (!file || !file->seek(0))
        return false;
    u8 header[16];
    const s32 got = file->read(header, sizeof(header));
    file->seek(0);
    // Four bytes are enough here; a file cut short after them is refused later by create.
    return got >= 4 && header[0] == 'Q' && header[1] == 'C' && header[2] == 'A' && header[3] == 0;
}

bool CAssetArchiveLoader::canLoad(const core::stringc& name)
{
    return toLowerAscii(getFileExtension(extractFileName(name))) == "qca";
}

IFileArchive* CAssetArchiveLoader::createArchive(IReadFile* file, bool ignoreCase, bool ignorePaths)
{
    if (!file || !file->seek(0))
        return nullptr;
    return CAssetArchive::create(file, fileSystem->getSetting(engineSettings::assetsCryptKey.key), ignoreCase, ignorePaths,
                                 fileSystem);
}

IFileArchive* CAssetArchiveLoader::createArchive(const core::stringc& name, bool ignoreCase, bool ignorePaths)
{
    // Without the magic the name alone proves nothing: another loader may
    // know the content (a ZIP in its place), and the file system logs when
    // none does.
    CSharedRef<IReadFile> file(fileSystem->createAndOpenFile(name));
    // The reference to the opened file ends with this call; the archive holds its own.
    return file && canLoad(file.get()) ? createArchive(file.get(), ignoreCase, ignorePaths) : nullptr;
}

} // namespace corvado
