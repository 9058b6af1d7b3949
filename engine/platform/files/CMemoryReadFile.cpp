/*
 * Copies out of a block and clamps every request to the bytes left, so a read near the end is
 * short and one at the end gives 0. The block itself is not copied: unless owned, it must outlive
 * the object.
 */
#include "engine/platform/files/CMemoryReadFile.h"

#include <climits>
#include <cstring>

namespace corvado {

// A null block or negative length gives an empty file. data keeps the pointer even then, so an
// owned block is still freed.
CMemoryReadFile::CMemoryReadFile(const void* memory, long length, const core::stringc& fileName, bool deleteWhenDropped)
    : data(static_cast<const u8*>(memory)), size(memory && length > 0 ? length : 0), pos(0), name(fileName),
      owned(deleteWhenDropped)
{
}

CMemoryReadFile::~CMemoryReadFile()
{
    if (owned)
        delete[] data;
}

s32 CMemoryReadFile::read(void* buffer, u32 sizeToRead)
{
    if (!buffer)
        return -1;
    long count = size - pos;
    if (static_cast<u64>(count) > sizeToRead)
        count = static_cast<long>(sizeToRead);
    // The count is returned as s32, and sizeToRead can be larger.
    if (count > INT_MAX)
        count = INT_MAX;
    if (count <= 0)
        return 0;
    std::memcpy(buffer, data + pos, static_cast<size_t>(count));
    pos += count;
    return static_cast<s32>(count);
}

bool CMemoryReadFile::seek(long finalPos, bool relativeMovement)
{
    const long target = relativeMovement ? pos + finalPos : finalPos;
    if (target < 0 || target > size)
        return false;
    pos = target;
    return true;
}

long CMemoryReadFile::getSize() const
{
    return size;
}

long CMemoryReadFile::getPos() const
{
    return pos;
}

const core::stringc& CMemoryReadFile::getFileName() const
{
    return name;
}

} // namespace corvado
