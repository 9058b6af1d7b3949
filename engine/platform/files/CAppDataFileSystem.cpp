/*
 * Answers whether a name exists on the disk and works out where the application keeps its data.
 * Both data folders come from dataFolderIn, which reads the publisher and title names through
 * getSetting at every call, so nothing is cached here. The user folder is built on the way, while
 * the shared one is only looked for.
 */
#include "engine/platform/files/CAppDataFileSystem.h"

#include "engine/core/CEngineLog.h"
#include "engine/platform/files/EngineSettings.h"
#include "engine/platform/os/OsFiles.h"
#include "engine/platform/os/OsPaths.h"

namespace corvado {

namespace {

// One folder level taken from a setting: nothing that could name another place.
bool isSafeFolderName(const core::stringc& name)
{
    // Two dots are refused anywhere in the name, so "a..b" fails just like "..".
    if (name.empty() || name == "." || name.find("..") >= 0)
        return false;
    // The cast keeps bytes from 0x80 up from counting as negative where c8 is signed, which would
    // refuse accented names in UTF-8.
    for (u32 i = 0; i < name.size(); ++i)
        if (name[i] == '/' || name[i] == '\\' || static_cast<u8>(name[i]) < 0x20)
            return false;
    return true;
}

} // namespace

IFileSystem* createFileSystem()
{
    return new CAppDataFileSystem;
}

bool CAppDataFileSystem::existFile(const core::stringc& path, bool checkArchives) const
{
    if (checkArchives && refusesAssetName(path))
        return false;
    if (checkArchives && archivesHave(path))
        return true;
    // A folder is enough here, where the base class demands a file that opens.
    return diskFiles->getKind(path) != EOFK_NONE;
}

core::stringc CAppDataFileSystem::dataFolderIn(const core::stringc& base, bool make)
{
    const core::stringc names[2] = {getSetting(engineSettings::publisherName.key), getSetting(engineSettings::titleName.key)};
    for (const core::stringc& name : names) {
        // Both names are checked before a folder is made, so a bad title leaves no publisher
        // folder behind.
        if (!isSafeFolderName(name)) {
            CEngineLog::Instance().log("Unsafe name for the data folder", name.c_str(), ELS_ERROR);
            return core::stringc();
        }
    }
    if (base.empty())
        return base;
    if (make)
        osMakeFolders(base.c_str(), 0700);
    core::stringc folder = base;
    for (const core::stringc& name : names) {
        folder += "/";
        folder += name;
        if (make)
            osMakeFolder(folder.c_str(), 0700);
    }
    return make || osGetFileKind(folder.c_str()) == EOFK_FOLDER ? folder : core::stringc();
}

core::stringc CAppDataFileSystem::getUserDataFolder()
{
    return dataFolderIn(osGetUserDataHome(), true);
}

core::stringc CAppDataFileSystem::getCommonDataFolder()
{
    return dataFolderIn(osGetSharedDataHome(), false);
}

} // namespace corvado
