/*
 * Passes each call straight to the wrapped engine file, changing only negative results of read and
 * write. No position is kept here, so seeking or reading through an adapter moves the file for
 * everyone who holds it.
 */
#include "engine/platform/files/CIrrFileAdapters.h"

#include "engine/platform/files/IReadFile.h"
#include "engine/platform/files/IWriteFile.h"

namespace corvado {

CIrrReadFileAdapter::CIrrReadFileAdapter(corvado::IReadFile* source) : file(source)
{
    // Pairs with the drop in the destructor; the creator keeps its own reference and still has to
    // drop it.
    file->grab();
}

CIrrReadFileAdapter::~CIrrReadFileAdapter()
{
    file->drop();
}

s32 CIrrReadFileAdapter::read(void* buffer, u32 sizeToRead)
{
    const s32 got = file->read(buffer, sizeToRead);
    return got > 0 ? got : 0;
}

bool CIrrReadFileAdapter::seek(long finalPos, bool relativeMovement)
{
    return file->seek(finalPos, relativeMovement);
}

long CIrrReadFileAdapter::getSize() const
{
    return file->getSize();
}

long CIrrReadFileAdapter::getPos() const
{
    return file->getPos();
}

const irr::io::path& CIrrReadFileAdapter::getFileName() const
{
    return file->getFileName();
}

CIrrWriteFileAdapter::CIrrWriteFileAdapter(corvado::IWriteFile* target) : file(target)
{
    file->grab();
}

CIrrWriteFileAdapter::~CIrrWriteFileAdapter()
{
    file->drop();
}

s32 CIrrWriteFileAdapter::write(const void* buffer, u32 sizeToWrite)
{
    const s32 put = file->write(buffer, sizeToWrite);
    // A failed write, say -1, becomes 0, which a caller comparing with sizeToWrite sees as a short
    // write.
    return put > 0 ? put : 0;
}

bool CIrrWriteFileAdapter::seek(long finalPos, bool relativeMovement)
{
    return file->seek(finalPos, relativeMovement);
}

long CIrrWriteFileAdapter::getPos() const
{
    return file->getPos();
}

const irr::io::path& CIrrWriteFileAdapter::getFileName() const
{
    return file->getFileName();
}

} // namespace corvado
