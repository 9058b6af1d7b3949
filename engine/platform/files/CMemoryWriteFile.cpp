/*
 * Fills a block from the front, with seek able to go back for overwriting. The size is the
 * capacity given at creation and not the amount written, so seek may also jump ahead over bytes
 * that no write has touched.
 */
#include "engine/platform/files/CMemoryWriteFile.h"

#include <climits>
#include <cstring>

namespace corvado {

CMemoryWriteFile::CMemoryWriteFile(void* memory, long length, const core::stringc& fileName, bool deleteWhenDropped)
    : data(static_cast<u8*>(memory)), size(memory && length > 0 ? length : 0), pos(0), name(fileName),
      owned(deleteWhenDropped)
{
}

CMemoryWriteFile::~CMemoryWriteFile()
{
    if (owned)
        delete[] data;
}

s32 CMemoryWriteFile::write(const void* buffer, u32 sizeToWrite)
{
    if (!buffer)
        return 0;
    // With size 100 and pos 95, a write of 20 stores 5 and returns 5; the next returns 0.
    long count = size - pos;
    if (static_cast<u64>(count) > sizeToWrite)
        count = static_cast<long>(sizeToWrite);
    if (count > INT_MAX)
        count = INT_MAX;
    if (count <= 0)
        return 0;
    std::memcpy(data + pos, buffer, static_cast<size_t>(count));
    pos += count;
    return static_cast<s32>(count);
}

bool CMemoryWriteFile::seek(long finalPos, bool relativeMovement)
{
    const long target = relativeMovement ? pos + finalPos : finalPos;
    if (target < 0 || target > size)
        return false;
    pos = target;
    return true;
}

long CMemoryWriteFile::getPos() const
{
    return pos;
}

const core::stringc& CMemoryWriteFile::getFileName() const
{
    return name;
}

} // namespace corvado
