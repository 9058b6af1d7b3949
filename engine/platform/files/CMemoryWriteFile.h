#pragma once
// A write file over a fixed block of memory, which it may own; a write past
// the end is cut short. Made by the file system; the caller drops it.
// Used by one thread at a time.
#include "engine/platform/files/IWriteFile.h"

namespace corvado {

class CMemoryWriteFile : public IWriteFile {
public:
    // deleteWhenDropped: memory was made with new u8[] and is freed here.
    CMemoryWriteFile(void* memory, long length, const core::stringc& fileName, bool deleteWhenDropped);
    ~CMemoryWriteFile() override;
    CMemoryWriteFile(const CMemoryWriteFile&) = delete;
    CMemoryWriteFile& operator=(const CMemoryWriteFile&) = delete;

    s32 write(const void* buffer, u32 sizeToWrite) override;
    bool seek(long finalPos, bool relativeMovement = false) override;
    long getPos() const override;
    const core::stringc& getFileName() const override;

private:
    u8* data;
    long size;
    long pos;
    core::stringc name;
    bool owned;
};

} // namespace corvado
