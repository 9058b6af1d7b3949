#pragma once
// The enciphered asset archive (type "qca"): a 16-byte header ("QCA", 0,
// directory offset, entry count, unused), then file data and a directory,
// every byte from offset 16 on XORed with the key, the key index running with
// the file position. Keeps the file open while mounted. Made by
// CAssetArchiveLoader; owned by the file system; main thread.
#include "engine/core/CSharedRef.h"
#include "engine/platform/files/IFileArchive.h"

namespace corvado {

class IFileSystem;

class CAssetArchive : public IFileArchive {
public:
    // Reads and checks the header and the directory; null, logged, when the
    // file is not an asset archive or the key does not fit it. owner: the file
    // system whose head check a large entry passes before it is read whole.
    static CAssetArchive* create(IReadFile* file, const core::stringc& key, bool ignoreCase, bool ignorePaths,
                                 IFileSystem* owner = nullptr);

    const core::stringc& getArchiveName() const override;
    const c8* getTypeName() const override;
    u32 getFileCount() const override;
    // The entry read whole and deciphered; null for an entry of size 0, and
    // for a large one whose first bytes the owner's head check refuses.
    IReadFile* openFile(s32 index) override;
    IReadFile* openFile(const core::stringc& name) override;
    // The name ('/' and '\' alike) lowered with ignoreCase and cut to its
    // file name with ignorePaths, then compared byte for byte with the names
    // as stored: ignoreCase finds no stored upper-case letter, ignorePaths no
    // name inside a folder.
    s32 findFile(const core::stringc& name) override;
    const SArchiveEntry* getFileEntry(u32 index) const override;

    // XORs count bytes with key from keyIndex on; returns the next key index.
    static u32 decipher(u8* bytes, u64 count, const core::stringc& key, u32 keyIndex);

private:
    CAssetArchive(IReadFile* file, const core::stringc& key, bool ignoreCase, bool ignorePaths, IFileSystem* owner);
    bool headAccepted(const SArchiveEntry& entry);
    bool readDirectory();
    u32 keyIndexAt(u64 position) const;

    CSharedRef<IReadFile> archiveFile;
    core::stringc cryptKey;
    bool lowerNames;
    bool fileNamesOnly;
    core::stringc archiveName;
    core::array<SArchiveEntry> entries;
    IFileSystem* fileSystem; // owns this archive
};

} // namespace corvado
