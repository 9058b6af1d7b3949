/*
 * Mounts a ZIP file by reading its central directory once into a table of entries sorted by name,
 * then serves lookups and opens from that table. create hands out an archive only after
 * readDirectory has checked the records and sorted them; the binary search in findFile depends on
 * that order, and indices refer to it. openFile gives a view into the archive file for a stored
 * entry and a memory file for a deflated one, which inflateEntry unpacks and verifies.
 */
#include "engine/platform/files/CZipArchive.h"

#include "engine/core/CEngineLog.h"
#include "engine/platform/files/CLimitedReadFile.h"
#include "engine/platform/files/CMemoryReadFile.h"
#include "engine/platform/files/FilePaths.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/files/IReadFile.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace corvado {

namespace {

// Signatures are written as le32 returns them: the bytes 50 4B 03 04, "PK" and then 3 and 4, read
// as 0x04034b50.
const u32 localHeaderSignature = 0x04034b50;
const u32 centralHeaderSignature = 0x02014b50;
const u32 endOfDirectorySignature = 0x06054b50;
// These sizes cover the fixed part of each record; names, extra fields and comments follow it.
const u32 localHeaderSize = 30;
const u32 centralHeaderSize = 46;
const u32 endOfDirectorySize = 22;
const u32 maxCommentSize = 0xffff;
// Deflate cannot expand more than about 1032 to 1; a larger claim is corrupt.
const u64 maxDeflateRatio = 1032;
// Upper limit of the input buffer; an entry with less stored data gets a buffer of just that size.
const u32 inflateChunk = 256 * 1024;
// About 40 ms of inflating the worst case (long runs) on this machine.
const uLong inflateOutputPiece = 4 * 1024 * 1024;
// Entries above this are looked at (the file system's head check) before
// they are inflated whole.
const long headCheckFromBytes = 1024 * 1024;

u16 le16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift: a top byte of 0x80 or more, shifted by 24 as an int,
// would not fit the signed type.
u32 le32(const u8* p) { return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) | (static_cast<u32>(p[3]) << 24); }

// Seeks before every read, so no caller depends on where an earlier read left the file. A short
// read counts as a failure.
bool readExactly(IReadFile* file, long position, void* buffer, u32 size)
{
    return file->seek(position) && file->read(buffer, size) == static_cast<s32>(size);
}

void logError(const c8* text, const core::stringc& hint)
{
    CEngineLog::Instance().log(text, hint.c_str(), ELS_ERROR);
}

// The sort and the binary search must use this same order. It looks at the name alone, so a probe
// needs no other field.
bool entryLess(const SArchiveEntry& a, const SArchiveEntry& b)
{
    return a.name < b.name;
}

} // namespace

CZipArchive* CZipArchive::create(IReadFile* file, bool ignoreCase, bool ignorePaths, IFileSystem* owner)
{
    if (!file)
        return nullptr;
    CSharedRef<CZipArchive> archive(new CZipArchive(file, ignoreCase, ignorePaths, owner));
    if (!archive->readDirectory())
        return nullptr;
    return archive.release();
}

// Needs a non-null file, whose name is taken here; create tests for that first.
CZipArchive::CZipArchive(IReadFile* file, bool ignoreCase, bool ignorePaths, IFileSystem* owner)
    : archiveFile(CSharedRef<IReadFile>::share(file)), fileSystem(owner), lowerNames(ignoreCase), fileNamesOnly(ignorePaths),
      archiveName(toForwardSlashes(file->getFileName()))
{
}

// A damaged record, or one that needs ZIP64, fails the whole mount, while folders and entries that
// are merely unwanted are skipped one by one. The table is built in a local array and stored at
// the end, so a failure leaves entries empty.
bool CZipArchive::readDirectory()
{
    IReadFile* file = archiveFile.get();
    const long fileSize = file->getSize();
    if (fileSize < static_cast<long>(endOfDirectorySize)) {
        logError("ZIP file too short", archiveName);
        return false;
    }

    // The end record sits in the last 22 bytes plus at most a 64 KB comment.
    const long tailSize = std::min<long>(fileSize, endOfDirectorySize + maxCommentSize);
    const long tailStart = fileSize - tailSize;
    std::vector<u8> tail(static_cast<size_t>(tailSize));
    if (!readExactly(file, tailStart, tail.data(), static_cast<u32>(tailSize))) {
        logError("Could not read ZIP file", archiveName);
        return false;
    }
    long endPos = -1;
    // Searches backwards, so the match nearest the end wins. Starting 22 bytes before the end
    // keeps the whole record inside tail. The comment length must fit in the bytes behind the
    // record, which weeds out chance signatures: with 10 bytes left, a claimed length of 11 is
    // passed over.
    for (long i = tailSize - static_cast<long>(endOfDirectorySize); i >= 0; --i) {
        const u8* p = tail.data() + i;
        if (le32(p) == endOfDirectorySignature && le16(p + 20) <= tailSize - i - static_cast<long>(endOfDirectorySize)) {
            endPos = i;
            break;
        }
    }
    if (endPos < 0) {
        logError("ZIP file has no central directory", archiveName);
        return false;
    }
    const u8* end = tail.data() + endPos;
    const u16 diskNumber = le16(end + 4);
    const u16 directoryDisk = le16(end + 6);
    const u16 entriesOnDisk = le16(end + 8);
    const u16 entryCount = le16(end + 10);
    const u32 directorySize = le32(end + 12);
    const u32 directoryOffset = le32(end + 16);
    const u64 endAbsolute = static_cast<u64>(tailStart + endPos);
    // A count of 0xffff or an offset of 0xffffffff is the ZIP64 mark for a value kept elsewhere,
    // not a real number.
    if (diskNumber != 0 || directoryDisk != 0 || entriesOnDisk != entryCount || entryCount == 0xffff ||
        directoryOffset == 0xffffffffu) {
        logError("ZIP file spans disks or needs ZIP64, which are not supported", archiveName);
        return false;
    }
    // The sum is made in 64 bits; in 32, offset 0xfffffff0 plus size 0x20 would wrap to 0x10 and
    // pass. The second test ties the count to real data before room is reserved for it: three
    // entries need at least 138 bytes of directory.
    if (static_cast<u64>(directoryOffset) + directorySize > endAbsolute ||
        static_cast<u64>(entryCount) * centralHeaderSize > directorySize) {
        logError("ZIP central directory lies outside the file", archiveName);
        return false;
    }

    std::vector<u8> directory(directorySize);
    // An empty directory needs no read, and the archive mounts with no files.
    if (directorySize && !readExactly(file, static_cast<long>(directoryOffset), directory.data(), directorySize)) {
        logError("Could not read ZIP file", archiveName);
        return false;
    }

    core::array<SArchiveEntry> found;
    found.reallocate(entryCount);
    u32 at = 0;
    for (u32 i = 0; i < entryCount; ++i) {
        // at never passes directorySize, so the subtraction cannot wrap, and the size test has to
        // come before the signature is read.
        if (directorySize - at < centralHeaderSize || le32(&directory[at]) != centralHeaderSignature) {
            logError("ZIP central directory is damaged", archiveName);
            return false;
        }
        const u8* h = &directory[at];
        const u16 flags = le16(h + 8);
        const u16 method = le16(h + 10);
        const u32 crc = le32(h + 16);
        const u32 storedSize = le32(h + 20);
        const u32 size = le32(h + 24);
        const u32 nameLength = le16(h + 28);
        const u32 extraLength = le16(h + 30);
        const u32 commentLength = le16(h + 32);
        const u32 localOffset = le32(h + 42);
        const u32 recordSize = centralHeaderSize + nameLength + extraLength + commentLength;
        if (directorySize - at < recordSize) {
            logError("ZIP central directory is damaged", archiveName);
            return false;
        }
        const core::stringc storedName(reinterpret_cast<const c8*>(h + centralHeaderSize), nameLength);
        // Advanced before any of the skips below, so that continue lands on the next record.
        at += recordSize;

        if (storedSize == 0xffffffffu || size == 0xffffffffu || localOffset == 0xffffffffu) {
            logError("ZIP entry needs ZIP64, which is not supported", archiveName);
            return false;
        }
        // The local header and the data lie before the central directory.
        u8 local[localHeaderSize];
        if (static_cast<u64>(localOffset) + localHeaderSize > directoryOffset ||
            !readExactly(file, static_cast<long>(localOffset), local, localHeaderSize) ||
            le32(local) != localHeaderSignature) {
            logError("ZIP entry header is damaged", archiveName);
            return false;
        }
        // The name and extra lengths come from the local header, since its extra field may differ
        // from the central one. An entry at offset 100 with an 8-byte name and no extra field has
        // its data at 138.
        const u64 dataStart = static_cast<u64>(localOffset) + localHeaderSize + le16(local + 26) + le16(local + 28);
        // A stored entry is handed out byte for byte, so its two sizes must agree.
        if (dataStart + storedSize > directoryOffset || (method == 0 && storedSize != size)) {
            logError("ZIP entry lies outside the file", archiveName);
            return false;
        }

        // Converted before the tests below, so they judge the name in the form that lookups use.
        const core::stringc fullName = toForwardSlashes(storedName);
        if (!fullName.empty() && fullName.lastChar() == '/')
            continue; // a folder record
        if (size > static_cast<u64>(maxArchiveEntrySize)) {
            logError("ZIP entry too large, left out", archiveName + ": " + fullName);
            continue;
        }
        // Bit 0 of the flags marks an encrypted entry.
        if (!isSafeArchiveName(fullName) || (flags & 1)) {
            logError((flags & 1) ? "Encrypted ZIP entry left out" : "Unsafe name in archive left out",
                     archiveName + ": " + fullName);
            continue;
        }
        SArchiveEntry entry;
        // lookupKey must apply the same steps as these two lines, or names would no longer match.
        // With both options on, "Maps/Town.xml" is kept as "maps/town.xml" and found as
        // "town.xml".
        entry.fullName = lowerNames ? toLowerAscii(fullName) : fullName;
        entry.name = fileNamesOnly ? extractFileName(entry.fullName) : entry.fullName;
        // Offset and stored size both lie below the directory offset, which is within the file's
        // size, so they fit a long.
        entry.offset = static_cast<long>(dataStart);
        entry.size = static_cast<long>(size);
        entry.storedSize = static_cast<long>(storedSize);
        entry.method = method;
        entry.checksum = crc;
        found.push_back(entry);
    }
    // Stable, so entries with equal names keep their directory order and findFile returns the
    // first. Without paths, "a/x.txt" and "b/x.txt" are both "x.txt"; the second is then reached
    // only by index.
    std::stable_sort(found.pointer(), found.pointer() + found.size(), entryLess);
    entries = found;
    return true;
}

const core::stringc& CZipArchive::getArchiveName() const
{
    return archiveName;
}

const c8* CZipArchive::getTypeName() const
{
    return "zip";
}

u32 CZipArchive::getFileCount() const
{
    return entries.size();
}

core::stringc CZipArchive::lookupKey(const core::stringc& name) const
{
    core::stringc key = toForwardSlashes(name);
    if (lowerNames)
        key = toLowerAscii(key);
    if (fileNamesOnly)
        key = extractFileName(key);
    return key;
}

s32 CZipArchive::findFile(const core::stringc& name)
{
    SArchiveEntry probe;
    probe.name = lookupKey(name);
    const SArchiveEntry* first = entries.const_pointer();
    const SArchiveEntry* last = first + entries.size();
    const SArchiveEntry* at = std::lower_bound(first, last, probe, entryLess);
    // lower_bound gives the first name not less than the probe, which need not be equal: searching
    // "b" among "a" and "c" stops at "c".
    if (at == last || at->name != probe.name)
        return -1;
    return static_cast<s32>(at - first);
}

IReadFile* CZipArchive::openFile(const core::stringc& name)
{
    const s32 index = findFile(name);
    return index < 0 ? nullptr : openFile(index);
}

IReadFile* CZipArchive::openFile(s32 index)
{
    if (index < 0 || static_cast<u32>(index) >= entries.size())
        return nullptr;
    const SArchiveEntry& entry = entries[static_cast<u32>(index)];
    // Method 0 is stored and 8 is deflate. Entries with other methods are still listed and found;
    // only opening them fails.
    switch (entry.method) {
    case 0:
        return CLimitedReadFile::create(archiveFile.get(), entry.offset, entry.size, entry.name);
    case 8:
        return inflateEntry(entry);
    default:
        CEngineLog::Instance().log("File has unsupported compression method", entry.name.c_str(), ELS_ERROR);
        return nullptr;
    }
}

// count goes in as the room in head and comes out as the bytes produced. A read error or bad data
// ends the loop but keeps what was already inflated.
bool CZipArchive::inflateHead(const SArchiveEntry& entry, u8* head, u32& count) const
{
    const u32 want = count;
    count = 0;
    z_stream stream = {};
    // Negative window bits select raw deflate, because ZIP entries carry no zlib header or
    // trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    u8 input[4096];
    long left = entry.storedSize;
    long position = entry.offset;
    stream.next_out = head;
    stream.avail_out = want;
    int result = Z_OK;
    while (result == Z_OK && stream.avail_out > 0 && left > 0) {
        const u32 piece = static_cast<u32>(std::min<long>(left, sizeof input));
        if (!readExactly(archiveFile.get(), position, input, piece))
            break;
        position += piece;
        left -= piece;
        stream.next_in = input;
        stream.avail_in = piece;
        result = inflate(&stream, Z_NO_FLUSH);
    }
    count = static_cast<u32>(stream.total_out);
    inflateEnd(&stream);
    return count > 0;
}

IReadFile* CZipArchive::inflateEntry(const SArchiveEntry& entry)
{
    // Tested before the output is allocated, so a false size cannot claim a huge buffer. Ten
    // stored bytes may claim at most 10 * 1032 + 1024 = 11344.
    if (static_cast<u64>(entry.size) > static_cast<u64>(entry.storedSize) * maxDeflateRatio + 1024) {
        CEngineLog::Instance().log("Error decompressing", entry.name.c_str(), ELS_ERROR);
        return nullptr;
    }
    // A large entry asked for as one kind of file is looked at first: one
    // of another kind is not inflated whole only to be refused.
    if (fileSystem && entry.size > headCheckFromBytes) {
        u8 head[IFileSystem::headCheckBytes];
        u32 count = sizeof head;
        // If no head could be inflated, the entry goes on to the full inflation, which reports the
        // error.
        if (inflateHead(entry, head, count) && !fileSystem->acceptsHead(head, count)) {
            CEngineLog::Instance().log("Archive entry is not of the kind asked for, not inflated", entry.name.c_str(),
                                       ELS_ERROR);
            return nullptr;
        }
    }
    std::unique_ptr<u8[]> output(new (std::nothrow) u8[entry.size > 0 ? entry.size : 1]);
    const u32 chunkSize = static_cast<u32>(std::min<long>(std::max<long>(entry.storedSize, 1), inflateChunk));
    std::unique_ptr<u8[]> input(new (std::nothrow) u8[chunkSize]);
    if (!output || !input) {
        CEngineLog::Instance().log("Not enough memory for decompressing", entry.name.c_str(), ELS_ERROR);
        return nullptr;
    }

    z_stream stream = {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        CEngineLog::Instance().log("Error decompressing", entry.name.c_str(), ELS_ERROR);
        return nullptr;
    }
    // The output is given out in pieces, so that a large entry can be
    // stopped between two of them.
    const uLong size = static_cast<uLong>(entry.size);
    stream.next_out = output.get();
    // No room yet, so the first pass of the loop asks about an interruption before it grants the
    // first piece.
    stream.avail_out = 0;
    uLong checksum = crc32(0L, Z_NULL, 0);
    long left = entry.storedSize;
    long position = entry.offset;
    int result = Z_OK;
    bool readFailed = false;
    while (result == Z_OK) {
        // An entry of 10 MB gets its room as 4, 4 and 2 MB. Once all of it is filled no more is
        // granted, but the loop runs on so that inflate can read the end mark of the stream.
        if (stream.avail_out == 0 && stream.total_out < size) {
            if (fileSystem && fileSystem->isInterrupted()) {
                inflateEnd(&stream);
                CEngineLog::Instance().log("Inflating stopped: the window is closing", entry.name.c_str(), ELS_WARNING);
                return nullptr;
            }
            stream.avail_out = static_cast<uInt>(std::min<uLong>(size - stream.total_out, inflateOutputPiece));
        }
        if (stream.avail_in == 0) {
            if (left == 0)
                break; // the stream wants more than the entry holds
            const u32 piece = static_cast<u32>(std::min<long>(left, chunkSize));
            if (!readExactly(archiveFile.get(), position, input.get(), piece)) {
                readFailed = true;
                break;
            }
            position += piece;
            left -= piece;
            stream.next_in = input.get();
            stream.avail_in = piece;
        }
        // Z_BUF_ERROR here: the stream holds more than the stated size.
        Bytef* const pieceStart = stream.next_out;
        result = inflate(&stream, Z_NO_FLUSH);
        // Covers just the bytes this call produced, hence pieceStart is noted before inflate moves
        // next_out.
        checksum = crc32(checksum, pieceStart, static_cast<uInt>(stream.next_out - pieceStart));
    }
    // An early end of the stream fails on the size, and missing data fails on the result.
    const bool complete = !readFailed && result == Z_STREAM_END && stream.total_out == size;
    inflateEnd(&stream);
    if (!complete || checksum != entry.checksum) {
        CEngineLog::Instance().log("Error decompressing", entry.name.c_str(), ELS_ERROR);
        return nullptr;
    }
    // release keeps the buffer from being freed on return, as the memory file takes it over.
    return new CMemoryReadFile(output.release(), entry.size, entry.fullName, true);
}

// The pointer leads into entries, which does not change after the mount, so it holds as long as
// the archive does.
const SArchiveEntry* CZipArchive::getFileEntry(u32 index) const
{
    return index < entries.size() ? &entries[index] : nullptr;
}

} // namespace corvado
