/*
 * Keeps its own position, counted from the start of the area, and places the shared source just
 * before each read. create checks the area once; seek and read then keep pos between 0 and size,
 * so no read asks for bytes outside it.
 */
#include "engine/platform/files/CLimitedReadFile.h"

namespace corvado {

CLimitedReadFile* CLimitedReadFile::create(IReadFile* file, long areaStart, long areaSize, const core::stringc& fileName)
{
    // Subtracting avoids the overflow that areaStart + areaSize could cause: in a file of 100,
    // start 90 allows a size up to 10.
    if (!file || areaStart < 0 || areaSize < 0 || areaStart > file->getSize() || areaSize > file->getSize() - areaStart)
        return nullptr;
    return new CLimitedReadFile(file, areaStart, areaSize, fileName);
}

CLimitedReadFile::CLimitedReadFile(IReadFile* file, long areaStart, long areaSize, const core::stringc& fileName)
    : source(CSharedRef<IReadFile>::share(file)), start(areaStart), size(areaSize), pos(0), name(fileName)
{
}

s32 CLimitedReadFile::read(void* buffer, u32 sizeToRead)
{
    long count = size - pos;
    if (static_cast<u64>(count) > sizeToRead)
        count = static_cast<long>(sizeToRead);
    if (count <= 0)
        return 0;
    if (!source->seek(start + pos))
        return -1;
    const s32 got = source->read(buffer, static_cast<u32>(count));
    // pos advances only by the bytes received, so after a short read the next one continues in the
    // right place.
    if (got > 0)
        pos += got;
    return got;
}

bool CLimitedReadFile::seek(long finalPos, bool relativeMovement)
{
    const long target = relativeMovement ? pos + finalPos : finalPos;
    if (target < 0 || target > size)
        return false;
    pos = target;
    return true;
}

long CLimitedReadFile::getSize() const
{
    return size;
}

long CLimitedReadFile::getPos() const
{
    return pos;
}

const core::stringc& CLimitedReadFile::getFileName() const
{
    return name;
}

} // namespace corvado
