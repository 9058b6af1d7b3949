/*
 * Finds files on the disk and in mounted archives, and mounts those archives through a list of
 * loaders. Opening asks the disk first and then the archives in the order they were mounted; the
 * asset forms put a name check in front. Mounting a path asks the loaders in order, by name and
 * then by content. The lists of archives and loaders own one reference to each item, which the
 * destructor drops. Settings, the interrupt check and the head check are callbacks set from
 * outside, with a plain answer when none is set.
 */
#include "engine/platform/files/CFileSystem.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CRandom.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/platform/files/CAssetArchiveLoader.h"
#include "engine/platform/files/CFolderArchiveLoader.h"
#include "engine/platform/files/CMemoryReadFile.h"
#include "engine/platform/files/CMemoryWriteFile.h"
#include "engine/platform/files/CReadFile.h"
#include "engine/platform/files/CWriteFile.h"
#include "engine/platform/files/CZipArchiveLoader.h"
#include "engine/platform/files/EngineSettings.h"
#include "engine/platform/files/FilePaths.h"
#include "engine/platform/files/IArchiveLoader.h"
#include "engine/platform/files/IFileArchive.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/files/XMLFactory.h"
#include "engine/platform/os/OsFiles.h"

#include <algorithm>
#include <cstdio>

namespace corvado {

namespace {

bool contains(const core::array<IArchiveLoader*>& list, const IArchiveLoader* loader)
{
    for (u32 i = 0; i < list.size(); ++i)
        if (list[i] == loader)
            return true;
    return false;
}

} // namespace

CFileSystem::CFileSystem() : diskFiles(new CDiskFiles)
{
    // This is the order in which loaders are asked; ones added later come after these.
    archiveLoaders.push_back(new CFolderArchiveLoader(this, diskFiles.get()));
    archiveLoaders.push_back(new CZipArchiveLoader(this));
    archiveLoaders.push_back(new CAssetArchiveLoader(this));
}

CFileSystem::~CFileSystem()
{
    // Runs before the members go, so diskFiles still exists while archives and loaders are
    // dropped.
    for (u32 i = 0; i < fileArchives.size(); ++i)
        fileArchives[i]->drop();
    for (u32 i = 0; i < archiveLoaders.size(); ++i)
        archiveLoaders[i]->drop();
}

bool CFileSystem::archivesHave(const core::stringc& path) const
{
    for (u32 i = 0; i < fileArchives.size(); ++i)
        if (fileArchives[i]->findFile(path) != -1)
            return true;
    return false;
}

bool CFileSystem::existFile(const core::stringc& path, bool checkArchives) const
{
    // Asked about an asset: a name outside the assets is none.
    if (checkArchives && refusesAssetName(path))
        return false;
    if (checkArchives && archivesHave(path))
        return true;
    // Only a regular file can open; asking about anything else reads nothing.
    if (diskFiles->getKind(path) != EOFK_FILE)
        return false;
    // Opening is the test, so a file that is there but cannot be read counts as missing.
    CSharedRef<CReadFile> file(diskFiles->openRead(path, path));
    return !file.isNull();
}

bool CFileSystem::removeFile(const core::stringc& path)
{
    // Only the slashes are turned; unlike reading, removing and renaming do not look for a name in
    // another letter case.
    return osRemoveFile(toForwardSlashes(path).c_str());
}

bool CFileSystem::renameFile(const core::stringc& from, const core::stringc& to)
{
    return osRenameFile(toForwardSlashes(from).c_str(), toForwardSlashes(to).c_str());
}

core::stringc CFileSystem::getTemporaryFileName(const core::stringc& folder, const core::stringc& prefix)
{
    for (;;) {
        c8 digits[16];
        // Numbers run from 0 to 999998 and are padded to six digits, so 42 with the prefix "tmp"
        // gives "tmp000042". The result has no folder in front, and no file is made. Archives are
        // not asked.
        std::snprintf(digits, sizeof(digits), "%06u", CRandom::Instance().nextMT() % 999999u);
        const core::stringc name = prefix + digits;
        if (!existFile(folder + "/" + name, false))
            return name;
    }
}

IReadFile* CFileSystem::createAndOpenFile(const core::stringc& path)
{
    if (path.empty())
        return nullptr;
    if (IReadFile* file = diskFiles->openRead(path, path))
        return file;
    // The first archive that opens the name wins. One that gives null, as an asset archive does
    // for an empty entry, passes the search on to the next.
    for (u32 i = 0; i < fileArchives.size(); ++i)
        if (IReadFile* file = fileArchives[i]->openFile(path))
            return file;
    return nullptr;
}

IReadFile* CFileSystem::openAssetFile(const core::stringc& name)
{
    if (name.empty() || refusesAssetName(name))
        return nullptr;
    return createAndOpenFile(name);
}

bool CFileSystem::refusesAssetName(const core::stringc& name) const
{
    if (acceptsAssetName(name))
        return false;
    if (refusedNames.insert(name).second)
        CEngineLog::Instance().log("Refused a file name outside the assets", name.c_str(), ELS_ERROR);
    return true;
}

void CFileSystem::setAssetNamesConfined(bool confined)
{
    assetNamesConfined = confined;
}

bool CFileSystem::acceptsAssetName(const core::stringc& name) const
{
    return !assetNamesConfined || isAssetName(name);
}

IReadFile* CFileSystem::createMemoryReadFile(const void* memory, s32 length, const core::stringc& name,
                                             bool deleteWhenDropped)
{
    return memory ? new CMemoryReadFile(memory, length, name, deleteWhenDropped) : nullptr;
}

IWriteFile* CFileSystem::createMemoryWriteFile(void* memory, s32 length, const core::stringc& name,
                                               bool deleteWhenDropped)
{
    return memory ? new CMemoryWriteFile(memory, length, name, deleteWhenDropped) : nullptr;
}

CWriteFile* CFileSystem::createAndWriteFile(const core::stringc& path, bool append)
{
    return CWriteFile::create(toForwardSlashes(path), append);
}

void CFileSystem::mount(IFileArchive* archive)
{
    // Takes over the caller's reference without adding one; removeFileArchive or the destructor
    // drops it.
    fileArchives.push_back(archive);
}

IFileArchive* CFileSystem::createArchiveFromFile(IReadFile* file, bool ignoreCase, bool ignorePaths,
                                                 const core::array<IArchiveLoader*>& tried)
{
    for (u32 i = 0; i < archiveLoaders.size(); ++i) {
        IArchiveLoader* loader = archiveLoaders[i];
        // canLoad may move the file position, so the file is put back at 0 before it and again
        // before createArchive. A loader that knows the content but fails to make an archive does
        // not end the search.
        if (contains(tried, loader) || !file->seek(0) || !loader->canLoad(file))
            continue;
        file->seek(0);
        if (IFileArchive* archive = loader->createArchive(file, ignoreCase, ignorePaths))
            return archive;
    }
    return nullptr;
}

// The archive returned still belongs to the list, so the caller must not drop it; the file stays
// the caller's to drop.
IFileArchive* CFileSystem::addFileArchive(IReadFile* file, bool ignoreCase, bool ignorePaths)
{
    if (!file)
        return nullptr;
    IFileArchive* archive = createArchiveFromFile(file, ignoreCase, ignorePaths, core::array<IArchiveLoader*>());
    if (!archive) {
        CEngineLog::Instance().log("Could not create archive for", file->getFileName().c_str(), ELS_ERROR);
        return nullptr;
    }
    mount(archive);
    return archive;
}

// Asks by name first, then by content with the loaders already tried left out. A ZIP named
// "pack.qca" is taken by the asset loader for its name, refused for its content, and then offered
// to the others.
IFileArchive* CFileSystem::addFileArchive(const core::stringc& path, bool ignoreCase, bool ignorePaths)
{
    // A loader that takes the name but fails on it would only fail again on
    // the open file, logging the same fault twice.
    core::array<IArchiveLoader*> tried;
    IFileArchive* archive = nullptr;
    for (u32 i = 0; i < archiveLoaders.size() && !archive; ++i) {
        if (!archiveLoaders[i]->canLoad(path))
            continue;
        tried.push_back(archiveLoaders[i]);
        archive = archiveLoaders[i]->createArchive(path, ignoreCase, ignorePaths);
    }
    if (!archive) {
        CSharedRef<IReadFile> file(createAndOpenFile(path));
        if (file)
            archive = createArchiveFromFile(file.get(), ignoreCase, ignorePaths, tried);
    }
    if (!archive) {
        CEngineLog::Instance().log("Could not create archive for", path.c_str(), ELS_ERROR);
        return nullptr;
    }
    mount(archive);
    return archive;
}

void CFileSystem::removeFileArchive(IFileArchive* archive)
{
    for (u32 i = 0; i < fileArchives.size(); ++i) {
        if (fileArchives[i] == archive) {
            // Taken out of the list first, since drop may free it. An archive that is not mounted
            // is left alone.
            fileArchives.erase(i);
            archive->drop();
            return;
        }
    }
}

u32 CFileSystem::getFileArchiveCount() const
{
    return fileArchives.size();
}

IFileArchive* CFileSystem::getFileArchive(u32 index) const
{
    return index < fileArchives.size() ? fileArchives[index] : nullptr;
}

// The loader's reference passes to the list: none is added here, yet the destructor drops it.
void CFileSystem::addArchiveLoader(IArchiveLoader* loader)
{
    if (loader)
        archiveLoaders.push_back(loader);
}

IXMLReader* CFileSystem::createXMLReader(IReadFile* file)
{
    // The qualified name is needed because the member of the same name hides the free function.
    return file ? ::corvado::createXMLReader(file) : nullptr;
}

IXMLReader* CFileSystem::createXMLReader(const core::stringc& path)
{
    // A path goes through the asset name check; a file handed in is taken as it is.
    CSharedRef<IReadFile> file(openAssetFile(path));
    return file ? createXMLReader(file.get()) : nullptr;
}

IXMLWriter* CFileSystem::createXMLWriter(IWriteFile* file)
{
    return file ? ::corvado::createXMLWriter(file) : nullptr;
}

IXMLWriter* CFileSystem::createXMLWriter(const core::stringc& path)
{
    // The writer holds the file; the file is put in place when the writer goes.
    CSharedRef<CWriteFile> file(createAndWriteFile(path, false));
    return file ? createXMLWriter(file.get()) : nullptr;
}

// An empty folder name means the working folder. entries is written only at the end, so a failed
// listing leaves it as it was.
bool CFileSystem::getFileList(const core::stringc& folder, core::array<SFileListEntry>& entries) const
{
    core::stringc diskPath;
    if (!diskFiles->resolve(folder.empty() ? core::stringc(".") : folder, diskPath))
        return false;
    core::array<SOsFolderEntry> listed;
    if (!osListFolder(diskPath.c_str(), listed))
        return false;
    core::array<SFileListEntry> result;
    result.reallocate(listed.size());
    for (u32 i = 0; i < listed.size(); ++i)
        if (listed[i].kind == EOFK_FILE || listed[i].kind == EOFK_FOLDER)
            result.push_back(SFileListEntry{listed[i].name, listed[i].kind == EOFK_FOLDER});
    std::sort(result.pointer(), result.pointer() + result.size(),
              [](const SFileListEntry& a, const SFileListEntry& b) { return a.name < b.name; });
    entries = result;
    return true;
}

// Works on the text alone, so the path need not exist. From "/home/u", "../a//b/./c" becomes
// "/home/a/b/c": empty parts and "." are skipped and ".." takes back the part before it. The
// result is empty when the path is relative and the working folder is unknown.
core::stringc CFileSystem::getAbsolutePath(const core::stringc& path) const
{
    core::stringc full = toForwardSlashes(path);
    if (full.empty() || full[0] != '/') {
        core::stringc working = osGetWorkingFolder();
        if (working.empty())
            return working;
        full = working + "/" + full;
    }
    core::array<core::stringc> kept;
    u32 start = 0;
    for (u32 i = 0; i <= full.size(); ++i) {
        if (i < full.size() && full[i] != '/')
            continue;
        const core::stringc part = full.subString(start, i - start);
        start = i + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // At the root ".." has nothing to take back and is ignored: "/../a" gives "/a".
            if (!kept.empty())
                kept.erase(kept.size() - 1);
            continue;
        }
        kept.push_back(part);
    }
    core::stringc result;
    for (u32 i = 0; i < kept.size(); ++i) {
        result += "/";
        result += kept[i];
    }
    // With no parts left the path is the root, not an empty string.
    return result.empty() ? core::stringc("/") : result;
}

core::stringc CFileSystem::getWorkingDirectory()
{
    return osGetWorkingFolder();
}

bool CFileSystem::changeWorkingDirectoryTo(const core::stringc& path)
{
    return osSetWorkingFolder(toForwardSlashes(path).c_str());
}

core::stringc CFileSystem::getUserDataFolder()
{
    return core::stringc();
}

core::stringc CFileSystem::getCommonDataFolder()
{
    return core::stringc();
}

void CFileSystem::setSettingReader(SettingReader reader)
{
    settingReader = std::move(reader);
}

core::stringc CFileSystem::getSetting(const c8* key) const
{
    // A reader that is set answers for every key; the defaults are not asked then, even if it
    // returns an empty string.
    if (settingReader)
        return settingReader(key);
    return core::stringc(engineSettings::defaultValueOf(key));
}

void CFileSystem::setInterruptCheck(InterruptCheck check)
{
    interruptCheck = std::move(check);
}

bool CFileSystem::isInterrupted() const
{
    return interruptCheck && interruptCheck();
}

void CFileSystem::setHeadCheck(HeadCheck check)
{
    headCheck = std::move(check);
}

bool CFileSystem::acceptsHead(const u8* bytes, u32 count) const
{
    // Without a check any head passes. CAssetArchive asks this for entries above 1 MiB before
    // reading them whole.
    return !headCheck || headCheck(bytes, count);
}

} // namespace corvado
