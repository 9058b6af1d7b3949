#pragma once
// The portable file system: the disk, the archive loaders (folder, ZIP, asset
// archive, in that order) and the mounted archives. Has no data folders of its
// own; CAppDataFileSystem adds them. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/platform/files/CDiskFiles.h"
#include "engine/platform/files/IFileSystem.h"

#include <set>

namespace corvado {

class CFileSystem : public IFileSystem {
public:
    CFileSystem();
    ~CFileSystem() override;
    CFileSystem(const CFileSystem&) = delete;
    CFileSystem& operator=(const CFileSystem&) = delete;

    // The disk part: the path opens for reading.
    bool existFile(const core::stringc& path, bool checkArchives = true) const override;
    bool removeFile(const core::stringc& path) override;
    bool renameFile(const core::stringc& from, const core::stringc& to) override;
    core::stringc getTemporaryFileName(const core::stringc& folder, const core::stringc& prefix) override;

    IReadFile* createAndOpenFile(const core::stringc& path) override;
    IReadFile* openAssetFile(const core::stringc& name) override;
    void setAssetNamesConfined(bool confined) override;
    bool acceptsAssetName(const core::stringc& name) const override;
    IReadFile* createMemoryReadFile(const void* memory, s32 length, const core::stringc& name,
                                    bool deleteWhenDropped) override;
    IWriteFile* createMemoryWriteFile(void* memory, s32 length, const core::stringc& name,
                                      bool deleteWhenDropped) override;
    CWriteFile* createAndWriteFile(const core::stringc& path, bool append = false) override;

    IFileArchive* addFileArchive(IReadFile* file, bool ignoreCase, bool ignorePaths) override;
    IFileArchive* addFileArchive(const core::stringc& path, bool ignoreCase, bool ignorePaths) override;
    void removeFileArchive(IFileArchive* archive) override;
    u32 getFileArchiveCount() const override;
    IFileArchive* getFileArchive(u32 index) const override;
    void addArchiveLoader(IArchiveLoader* loader) override;

    IXMLReader* createXMLReader(IReadFile* file) override;
    IXMLReader* createXMLReader(const core::stringc& path) override;
    IXMLWriter* createXMLWriter(IWriteFile* file) override;
    IXMLWriter* createXMLWriter(const core::stringc& path) override;

    bool getFileList(const core::stringc& folder, core::array<SFileListEntry>& entries) const override;
    core::stringc getAbsolutePath(const core::stringc& path) const override;
    core::stringc getWorkingDirectory() override;
    bool changeWorkingDirectoryTo(const core::stringc& path) override;
    // Empty here.
    core::stringc getUserDataFolder() override;
    core::stringc getCommonDataFolder() override;

    void setSettingReader(SettingReader reader) override;
    // Without a reader: the engine's default of key (EngineSettings.h),
    // empty for any other key.
    core::stringc getSetting(const c8* key) const override;

    void setInterruptCheck(InterruptCheck check) override;
    bool isInterrupted() const override;
    void setHeadCheck(HeadCheck check) override;
    bool acceptsHead(const u8* bytes, u32 count) const override;

protected:
    // Step 3 of mounting: the loaders that look at the content, skipping those
    // that already failed on the name.
    IFileArchive* createArchiveFromFile(IReadFile* file, bool ignoreCase, bool ignorePaths,
                                        const core::array<IArchiveLoader*>& tried);
    void mount(IFileArchive* archive);
    bool archivesHave(const core::stringc& path) const;
    // A name acceptsAssetName does not take: logged once per name.
    bool refusesAssetName(const core::stringc& name) const;

    CSharedRef<CDiskFiles> diskFiles;
    core::array<IArchiveLoader*> archiveLoaders;
    core::array<IFileArchive*> fileArchives;
    SettingReader settingReader;
    InterruptCheck interruptCheck;
    HeadCheck headCheck;
    bool assetNamesConfined = false;
    // Names openAssetFile refused, each logged once.
    mutable std::set<core::stringc> refusedNames;
};

} // namespace corvado
