#pragma once
// A mounted archive: a folder, a ZIP file or an asset archive. Owned by the
// file system that mounted it; used on the main thread.
#include "engine/core/IReferenceCounted.h"

namespace corvado {

class IReadFile;

// No file of an archive is larger: a larger entry is left out when the
// archive is read (logged), so that nothing inflates or reads it whole.
constexpr long maxArchiveEntrySize = 256L * 1024 * 1024;

// One file of an archive as the archive recorded it.
struct SArchiveEntry {
    core::stringc name;     // the lookup key
    core::stringc fullName; // the name as stored
    long offset;            // where the stored bytes begin
    long size;              // bytes of the file itself
    long storedSize;        // bytes in the archive (compressed size)
    u32 method;             // 0 stored, 8 deflated
    u32 checksum;           // CRC-32 for ZIP entries, else 0
};

class IFileArchive : public virtual IReferenceCounted {
public:
    // The archive's path with '/' separators.
    virtual const core::stringc& getArchiveName() const = 0;
    // "mount", "zip" or "qca".
    virtual const c8* getTypeName() const = 0;
    virtual u32 getFileCount() const = 0;
    // New files the caller drops; null when absent or unreadable.
    virtual IReadFile* openFile(s32 index) = 0;
    virtual IReadFile* openFile(const core::stringc& name) = 0;
    // -1 when absent.
    virtual s32 findFile(const core::stringc& name) = 0;
    // Null out of range, and always for a folder.
    virtual const SArchiveEntry* getFileEntry(u32 index) const = 0;
};

} // namespace corvado
