#pragma once
// A ZIP file mounted as an archive (type "zip"): stored and deflated entries,
// found through the central directory. Keeps the file open while mounted.
// Made by CZipArchiveLoader; owned by the file system; main thread.
#include "engine/core/CSharedRef.h"
#include "engine/platform/files/IFileArchive.h"

namespace corvado {

class IFileSystem;

class CZipArchive : public IFileArchive {
public:
    // Reads the directory of file; null, logged, when it is not a sound ZIP
    // file. Entries with unsafe names or larger than MAX_ARCHIVE_ENTRY_SIZE
    // are left out (logged). owner (may be null; it owns the archive) is
    // asked between the pieces of an inflation whether to stop.
    static CZipArchive* create(IReadFile* file, bool ignoreCase, bool ignorePaths, IFileSystem* owner = nullptr);

    const core::stringc& getArchiveName() const override;
    const c8* getTypeName() const override;
    u32 getFileCount() const override;
    // Stored entries are read from the archive on demand; deflated ones are
    // inflated whole and checked (end of stream, size, CRC-32).
    IReadFile* openFile(s32 index) override;
    IReadFile* openFile(const core::stringc& name) override;
    s32 findFile(const core::stringc& name) override;
    const SArchiveEntry* getFileEntry(u32 index) const override;

private:
    CZipArchive(IReadFile* file, bool ignoreCase, bool ignorePaths, IFileSystem* owner);
    bool readDirectory();
    core::stringc lookupKey(const core::stringc& name) const;
    IReadFile* inflateEntry(const SArchiveEntry& entry);
    // Inflates at most count bytes of the entry's start into head; count
    // takes how many came. False when none did.
    bool inflateHead(const SArchiveEntry& entry, u8* head, u32& count) const;

    CSharedRef<IReadFile> archiveFile;
    IFileSystem* fileSystem; // owns this archive
    bool lowerNames;
    bool fileNamesOnly;
    core::stringc archiveName;
    core::array<SArchiveEntry> entries;
};

} // namespace corvado
