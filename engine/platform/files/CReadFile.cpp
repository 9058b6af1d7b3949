/*
 * Reads an open disk file by explicit offset: read is readAt at pos, followed by moving pos.
 * Because pos lives here, readAt can serve other offsets without disturbing a sequential reader.
 * The size is taken once in open, so bytes added to the file later are not read.
 */
#include "engine/platform/files/CReadFile.h"

#include "engine/core/CEngineLog.h"

#include <climits>
#include <utility>

namespace corvado {

CReadFile* CReadFile::open(const core::stringc& diskPath, const core::stringc& name)
{
    COsFile opened;
    EOsFileKind refused = EOFK_NONE;
    if (!opened.openForReading(diskPath.c_str(), &refused)) {
        // EOFK_NONE means that no refused kind was reported; that failure returns null without a
        // log line from here.
        if (refused != EOFK_NONE)
            CEngineLog::Instance().log(refused == EOFK_FOLDER ? "A folder is not read as a file"
                                                              : "Not a regular file, not read",
                                       diskPath.c_str(), ELS_ERROR);
        return nullptr;
    }
    const s64 fileSize = opened.getSize();
    if (fileSize < 0)
        return nullptr;
    return new CReadFile(std::move(opened), static_cast<long>(fileSize), name);
}

CReadFile::CReadFile(COsFile&& opened, long fileSize, const core::stringc& fileName)
    : file(std::move(opened)), size(fileSize), pos(0), name(fileName)
{
}

s32 CReadFile::read(void* buffer, u32 sizeToRead)
{
    const s32 got = readAt(pos, buffer, sizeToRead);
    // An error leaves pos where it was, so the caller can retry or seek.
    if (got > 0)
        pos += got;
    return got;
}

s32 CReadFile::readAt(long position, void* buffer, u32 sizeToRead) const
{
    if (!buffer || position < 0)
        return -1;
    if (position >= size || sizeToRead == 0)
        return 0;
    u64 wanted = sizeToRead;
    // position is below size here, so the difference is positive: with size 100 and position 90, a
    // request for 50 becomes 10.
    if (wanted > static_cast<u64>(size - position))
        wanted = static_cast<u64>(size - position);
    if (wanted > static_cast<u64>(INT_MAX))
        wanted = static_cast<u64>(INT_MAX);
    const s64 got = file.readAt(buffer, wanted, position);
    return got < 0 ? -1 : static_cast<s32>(got);
}

bool CReadFile::seek(long finalPos, bool relativeMovement)
{
    const long target = relativeMovement ? pos + finalPos : finalPos;
    if (target < 0 || target > size)
        return false;
    pos = target;
    return true;
}

long CReadFile::getSize() const
{
    return size;
}

long CReadFile::getPos() const
{
    return pos;
}

const core::stringc& CReadFile::getFileName() const
{
    return name;
}

} // namespace corvado
