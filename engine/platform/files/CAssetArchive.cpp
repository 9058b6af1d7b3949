/*
 * Mounts an enciphered archive by reading its whole directory once, then deciphers entries one at
 * a time from the open file. create keeps the new object only if readDirectory accepts the header,
 * the entries and the layout; the entries are then sorted so that findFile can search them by
 * halves. An index from findFile is a place in that sorted list, and openFile and getFileEntry
 * take the same index. Reads share one file position, so each one seeks first. The key index
 * follows from the file position alone, which lets an entry be deciphered without the bytes before
 * it.
 */
#include "engine/platform/files/CAssetArchive.h"

#include "engine/core/CEngineLog.h"
#include "engine/platform/files/CMemoryReadFile.h"
#include "engine/platform/files/FilePaths.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/files/KeyCipher.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace corvado {

namespace {

const u32 headerSize = 16;
// nameLength (2) + offset (4) + size (4); the name itself may be empty on disk.
const u32 minEntrySize = 10;
const u32 maxEntrySize = minEntrySize + 0xffff;
// Entries above this pass the file system's head check before they are read.
const long headCheckFromBytes = 1024 * 1024;

u16 le16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
u32 le32(const u8* p) { return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) | (static_cast<u32>(p[3]) << 24); }

// Must order names the way the search in findName does, or lower_bound would miss entries.
bool entryLess(const SArchiveEntry& a, const SArchiveEntry& b) { return a.name < b.name; }

const SArchiveEntry* findName(const core::array<SArchiveEntry>& sorted, const core::stringc& name)
{
    const SArchiveEntry* first = sorted.const_pointer();
    const SArchiveEntry* last = first + sorted.size();
    // Gives the first entry not below name, which may be the end or a different name, hence both
    // tests after it. Among equal names it is the first one.
    const SArchiveEntry* at = std::lower_bound(
        first, last, name, [](const SArchiveEntry& item, const core::stringc& key) { return item.name < key; });
    return at != last && at->name == name ? at : nullptr;
}

} // namespace

u32 CAssetArchive::decipher(u8* bytes, u64 count, const core::stringc& key, u32 keyIndex)
{
    return xorWithKey(bytes, count, key, keyIndex);
}

CAssetArchive* CAssetArchive::create(IReadFile* file, const core::stringc& key, bool ignoreCase, bool ignorePaths,
                                     IFileSystem* owner)
{
    if (!file)
        return nullptr;
    // The constructor asks the file for its name, so null is turned away before it. The reference
    // drops the archive when the directory is refused; release hands it to the caller.
    CSharedRef<CAssetArchive> archive(new CAssetArchive(file, key, ignoreCase, ignorePaths, owner));
    if (!archive->readDirectory())
        return nullptr;
    return archive.release();
}

CAssetArchive::CAssetArchive(IReadFile* file, const core::stringc& key, bool ignoreCase, bool ignorePaths,
                             IFileSystem* owner)
    : archiveFile(CSharedRef<IReadFile>::share(file)), cryptKey(key), lowerNames(ignoreCase), fileNamesOnly(ignorePaths),
      archiveName(toForwardSlashes(file->getFileName())), fileSystem(owner)
{
}

u32 CAssetArchive::keyIndexAt(u64 position) const
{
    // The key starts over at offset 16: with a 5-byte key, position 23 gives (23 - 16) % 5 = 2. A
    // position below 16 would wrap around, which is why readDirectory refuses such offsets. An
    // empty key must not reach the division.
    return cryptKey.empty() ? 0 : static_cast<u32>((position - headerSize) % cryptKey.size());
}

bool CAssetArchive::readDirectory()
{
    IReadFile* file = archiveFile.get();
    const u64 fileSize = file->getSize() > 0 ? static_cast<u64>(file->getSize()) : 0;
    u8 header[headerSize];
    if (fileSize < headerSize || !file->seek(0) || file->read(header, headerSize) != static_cast<s32>(headerSize) ||
        header[0] != 'Q' || header[1] != 'C' || header[2] != 'A' || header[3] != 0) {
        CEngineLog::Instance().log("Not an asset archive", archiveName.c_str(), ELS_ERROR);
        return false;
    }
    const u64 directoryOffset = le32(header + 4);
    // An entry takes at least 10 bytes, so with 105 bytes left from the directory offset on, a
    // count above 10 is refused.
    const u64 entryCount = le32(header + 8);
    // Checked against the file before anything is allocated for the directory.
    if (directoryOffset < headerSize || directoryOffset > fileSize ||
        entryCount > (fileSize - directoryOffset) / minEntrySize) {
        CEngineLog::Instance().log("Asset archive header is damaged", archiveName.c_str(), ELS_ERROR);
        return false;
    }
    // An upper bound, not the true length: two entries can take up to 2 * 65545 = 131090 bytes,
    // but no more than the file still holds. The real end is known only after the loop.
    const u64 directorySize = std::min<u64>(fileSize - directoryOffset, entryCount * maxEntrySize);
    std::vector<u8> directory(static_cast<size_t>(directorySize));
    if (directorySize && (!file->seek(static_cast<long>(directoryOffset)) ||
                          file->read(directory.data(), static_cast<u32>(directorySize)) != static_cast<s32>(directorySize))) {
        CEngineLog::Instance().log("Could not read asset archive", archiveName.c_str(), ELS_ERROR);
        return false;
    }

    core::array<SArchiveEntry> found;
    found.reallocate(static_cast<u32>(entryCount));
    u32 keyIndex = keyIndexAt(directoryOffset);
    u64 at = 0;
    for (u64 i = 0; i < entryCount; ++i) {
        // A wrong key shows here: lengths, names or places that cannot be.
        bool sound = directorySize - at >= minEntrySize;
        u32 nameLength = 0;
        if (sound) {
            // The length has to be deciphered before the rest of the entry can be measured. The
            // key index runs on from call to call: an entry with a 5-letter name moves at by 2 and
            // then by 13.
            keyIndex = decipher(&directory[at], 2, cryptKey, keyIndex);
            nameLength = le16(&directory[at]);
            at += 2;
            sound = directorySize - at >= nameLength + 8u;
        }
        SArchiveEntry entry;
        if (sound) {
            keyIndex = decipher(&directory[at], nameLength + 8u, cryptKey, keyIndex);
            const u8* record = &directory[at];
            entry.fullName = core::stringc(reinterpret_cast<const c8*>(record), nameLength);
            entry.offset = le32(record + nameLength);
            entry.size = le32(record + nameLength + 4);
            entry.storedSize = entry.size;
            entry.method = 0;
            entry.checksum = 0;
            at += nameLength + 8u;
            // The end is summed in 64 bits, so an offset and size that together pass 4 GB are
            // still seen to overrun the file.
            sound = entry.fullName.size() == nameLength && nameLength > 0 &&
                    static_cast<u64>(entry.offset) >= headerSize &&
                    static_cast<u64>(entry.offset) + static_cast<u64>(entry.size) <= fileSize;
            for (u32 c = 0; sound && c < nameLength; ++c)
                sound = static_cast<u8>(record[c]) >= 0x20;
        }
        if (!sound) {
            CEngineLog::Instance().log("Unable to read file description", archiveName.c_str(), ELS_ERROR);
            return false;
        }
        entry.fullName = toForwardSlashes(entry.fullName);
        // at has already passed this entry, so leaving it out disturbs neither the reading of the
        // next one nor the check of the directory's end.
        if (entry.size > maxArchiveEntrySize) {
            CEngineLog::Instance().log("Asset archive entry too large, left out", (archiveName + ": " + entry.fullName).c_str(), ELS_ERROR);
            continue;
        }
        if (!isSafeArchiveName(entry.fullName)) {
            CEngineLog::Instance().log("Unsafe name in archive left out", (archiveName + ": " + entry.fullName).c_str(), ELS_ERROR);
            continue;
        }
        entry.name = entry.fullName;
        found.push_back(entry);
    }
    // The directory is the last thing in the file: one that ends before the
    // file does has lost entries (a damaged count), one that runs on has
    // taken foreign bytes for its own.
    const u64 directoryEnd = directoryOffset + at;
    if (directoryEnd != fileSize) {
        CEngineLog::Instance().log("Asset archive is damaged: its directory does not end with the file",
                                   archiveName.c_str(), ELS_ERROR);
        return false;
    }
    // File data never overlaps the directory; a wrong key that slipped
    // through the checks above rarely escapes this one.
    for (u32 i = 0; i < found.size(); ++i) {
        const u64 start = static_cast<u64>(found[i].offset);
        const u64 end = start + static_cast<u64>(found[i].size);
        // Ends are exclusive: with the directory at 100, data from 16 with size 84 ends at 100 and
        // passes, while size 85 does not. Empty entries cover no bytes.
        if (found[i].size > 0 && start < directoryEnd && end > directoryOffset) {
            CEngineLog::Instance().log("Unable to read file description", archiveName.c_str(), ELS_ERROR);
            return false;
        }
    }
    // Stable, so of entries with the same name the one listed first in the directory is the one
    // findName returns. entries is set only after all the checks, so a refused directory leaves it
    // empty.
    std::stable_sort(found.pointer(), found.pointer() + found.size(), entryLess);
    entries = found;
    return true;
}

const core::stringc& CAssetArchive::getArchiveName() const
{
    return archiveName;
}

const c8* CAssetArchive::getTypeName() const
{
    return "qca";
}

u32 CAssetArchive::getFileCount() const
{
    return entries.size();
}

s32 CAssetArchive::findFile(const core::stringc& name)
{
    core::stringc key = toForwardSlashes(name);
    if (lowerNames)
        key = toLowerAscii(key);
    if (fileNamesOnly)
        key = extractFileName(key);
    const SArchiveEntry* found = findName(entries, key);
    return found ? static_cast<s32>(found - entries.const_pointer()) : -1;
}

IReadFile* CAssetArchive::openFile(const core::stringc& name)
{
    const s32 index = findFile(name);
    return index < 0 ? nullptr : openFile(index);
}

IReadFile* CAssetArchive::openFile(s32 index)
{
    if (index < 0 || static_cast<u32>(index) >= entries.size())
        return nullptr;
    const SArchiveEntry& entry = entries[static_cast<u32>(index)];
    if (entry.size == 0 || !headAccepted(entry))
        return nullptr;
    // A failed allocation gives null here instead of throwing, so an entry too big for memory is
    // logged and the caller gets null.
    std::unique_ptr<u8[]> data(new (std::nothrow) u8[entry.size]);
    if (!data) {
        CEngineLog::Instance().log("Not enough memory for decompressing", entry.name.c_str(), ELS_ERROR);
        return nullptr;
    }
    IReadFile* file = archiveFile.get();
    if (!file->seek(entry.offset) || file->read(data.get(), static_cast<u32>(entry.size)) != static_cast<s32>(entry.size)) {
        CEngineLog::Instance().log("Could not read asset archive", entry.name.c_str(), ELS_ERROR);
        return nullptr;
    }
    decipher(data.get(), static_cast<u64>(entry.size), cryptKey, keyIndexAt(static_cast<u64>(entry.offset)));
    // The buffer goes over to the memory file, which frees it when dropped, so the result does not
    // depend on the archive staying mounted.
    return new CMemoryReadFile(data.release(), entry.size, entry.name, true);
}

// An entry of exactly 1048576 bytes skips the check, one byte more gets it. Without an owner
// nothing is checked.
bool CAssetArchive::headAccepted(const SArchiveEntry& entry)
{
    // A large entry asked for as one kind of file is looked at first, as the
    // ZIP reader does before inflating: one of another kind is not read whole
    // only to be refused.
    if (!fileSystem || entry.size <= headCheckFromBytes)
        return true;
    u8 head[IFileSystem::headCheckBytes];
    IReadFile* file = archiveFile.get();
    if (!file->seek(entry.offset) || file->read(head, sizeof head) != static_cast<s32>(sizeof head)) {
        CEngineLog::Instance().log("Could not read asset archive", entry.name.c_str(), ELS_ERROR);
        return false;
    }
    // Only this copy is deciphered; openFile seeks back to the entry's start and reads it whole.
    decipher(head, sizeof head, cryptKey, keyIndexAt(static_cast<u64>(entry.offset)));
    if (!fileSystem->acceptsHead(head, sizeof head)) {
        CEngineLog::Instance().log("Archive entry is not of the kind asked for, not read", entry.name.c_str(), ELS_ERROR);
        return false;
    }
    return true;
}

const SArchiveEntry* CAssetArchive::getFileEntry(u32 index) const
{
    return index < entries.size() ? &entries[index] : nullptr;
}

} // namespace corvado
