#pragma once
// The one place where the engine and the game touch files: disk files, mounted
// archives (searched after the disk, in mounting order), XML readers and
// writers, and the per-user and shared data folders. Owned by the device;
// main thread only. Paths are narrow text; '/' and '\' both separate folders.
#include "engine/core/IReferenceCounted.h"

#include <functional>

namespace corvado {

class IReadFile;
class IWriteFile;
class CWriteFile;
class IXMLReader;
class IXMLWriter;
class IFileArchive;
class IArchiveLoader;

struct SFileListEntry {
    core::stringc name;
    bool isFolder;
};

class IFileSystem : public virtual IReferenceCounted {
public:
    // Reads a device setting (engineSettings: publisher, title, the keys) as
    // narrow text at the moment it is needed.
    using SettingReader = std::function<core::stringc(const c8* key)>;
    // Asked between the pieces of long work on one file (inflating a large
    // archive entry): true stops that work, which then fails (logged). The
    // device answers whether its window has a close request waiting.
    using InterruptCheck = std::function<bool()>;
    // Asked, while set, about the first bytes of a large compressed archive
    // entry (up to headCheckBytes) before the whole entry is inflated: false
    // leaves the entry unopened (logged). The content manager sets it to the
    // processor of the kind it opens the file for.
    using HeadCheck = std::function<bool(const u8* bytes, u32 count)>;
    static constexpr u32 headCheckBytes = 1024;

    // checkArchives: a mounted archive's findFile counts first; then the disk.
    // With checkArchives the path is an asset's: a name acceptsAssetName
    // refuses is not there (logged as openAssetFile logs it).
    virtual bool existFile(const core::stringc& path, bool checkArchives = true) const = 0;
    virtual bool removeFile(const core::stringc& path) = 0;
    virtual bool renameFile(const core::stringc& from, const core::stringc& to) = 0;
    // prefix + six digits, naming no file in folder at the time of the call.
    virtual core::stringc getTemporaryFileName(const core::stringc& folder, const core::stringc& prefix) = 0;

    // The disk first (relative to the working folder), then every mounted
    // archive in order. Null when nothing has the file.
    virtual IReadFile* createAndOpenFile(const core::stringc& path) = 0;
    // A file named by a document (or by the game after one): createAndOpenFile
    // for a name acceptsAssetName takes; any other opens nothing and is logged
    // ("Refused a file name outside the assets"), once per name. The game's
    // own files (profiles, archives) are opened by createAndOpenFile.
    virtual IReadFile* openAssetFile(const core::stringc& name) = 0;
    // While on (the game turns it on before it mounts its assets), names from
    // documents must lie inside the assets (isAssetName, FilePaths.h): not
    // absolute, not above the folder they start from. Off at construction:
    // the engine's tools and tests name files where they are.
    virtual void setAssetNamesConfined(bool confined) = 0;
    virtual bool acceptsAssetName(const core::stringc& name) const = 0;
    // deleteWhenDropped: memory was made with new u8[]. Null for null memory.
    virtual IReadFile* createMemoryReadFile(const void* memory, s32 length, const core::stringc& name,
                                            bool deleteWhenDropped) = 0;
    virtual IWriteFile* createMemoryWriteFile(void* memory, s32 length, const core::stringc& name,
                                              bool deleteWhenDropped) = 0;
    // Replaces the file safely at close (see CWriteFile); append writes to its
    // end. Null when it cannot be made.
    virtual CWriteFile* createAndWriteFile(const core::stringc& path, bool append = false) = 0;

    // Mounts an archive after every one mounted before; the file system keeps
    // a reference. Null, with a logged error, when no loader makes one.
    virtual IFileArchive* addFileArchive(IReadFile* file, bool ignoreCase, bool ignorePaths) = 0;
    virtual IFileArchive* addFileArchive(const core::stringc& path, bool ignoreCase, bool ignorePaths) = 0;
    // Unmounts the first occurrence and drops the file system's reference.
    virtual void removeFileArchive(IFileArchive* archive) = 0;
    virtual u32 getFileArchiveCount() const = 0;
    virtual IFileArchive* getFileArchive(u32 index) const = 0;
    // Takes over the caller's reference; asked after the built-in loaders.
    virtual void addArchiveLoader(IArchiveLoader* loader) = 0;

    virtual IXMLReader* createXMLReader(IReadFile* file) = 0;
    // A configuration document through openAssetFile; null without a log line
    // when the file is missing.
    virtual IXMLReader* createXMLReader(const core::stringc& path) = 0;
    virtual IXMLWriter* createXMLWriter(IWriteFile* file) = 0;
    virtual IXMLWriter* createXMLWriter(const core::stringc& path) = 0;

    // The entries of a folder on disk, sorted by name.
    virtual bool getFileList(const core::stringc& folder, core::array<SFileListEntry>& entries) const = 0;
    // The path from the root, with '/' separators and "." and ".." folded; the
    // file need not exist. Empty on failure.
    virtual core::stringc getAbsolutePath(const core::stringc& path) const = 0;
    virtual core::stringc getWorkingDirectory() = 0;
    virtual bool changeWorkingDirectoryTo(const core::stringc& path) = 0;
    // The application's data folders; empty when unknown or when a setting
    // names an unsafe folder. The per-user folder is made when missing; the
    // all-users folder is only read, so it is empty when it is not there.
    virtual core::stringc getUserDataFolder() = 0;
    virtual core::stringc getCommonDataFolder() = 0;

    // An empty reader restores the built-in defaults.
    virtual void setSettingReader(SettingReader reader) = 0;
    virtual core::stringc getSetting(const c8* key) const = 0;

    // An empty check never interrupts.
    virtual void setInterruptCheck(InterruptCheck check) = 0;
    virtual bool isInterrupted() const = 0;
    // An empty check accepts everything.
    virtual void setHeadCheck(HeadCheck check) = 0;
    virtual bool acceptsHead(const u8* bytes, u32 count) const = 0;
};

// A new file system of this platform with the folder, ZIP and asset-archive
// loaders; the caller drops it.
IFileSystem* createFileSystem();

} // namespace corvado
