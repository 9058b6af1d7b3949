#pragma once
// A read file over bytes in memory, which it may own. Archives hand out their
// inflated and deciphered entries as these; the caller drops it.
// Used by one thread at a time.
#include "engine/platform/files/IReadFile.h"

namespace corvado {

class CMemoryReadFile : public IReadFile {
public:
    // deleteWhenDropped: memory was made with new u8[] and is freed here.
    CMemoryReadFile(const void* memory, long length, const core::stringc& fileName, bool deleteWhenDropped);
    ~CMemoryReadFile() override;
    CMemoryReadFile(const CMemoryReadFile&) = delete;
    CMemoryReadFile& operator=(const CMemoryReadFile&) = delete;

    s32 read(void* buffer, u32 sizeToRead) override;
    bool seek(long finalPos, bool relativeMovement = false) override;
    long getSize() const override;
    long getPos() const override;
    const core::stringc& getFileName() const override;

    const u8* getData() const { return data; }

private:
    const u8* data;
    long size;
    long pos;
    core::stringc name;
    bool owned;
};

} // namespace corvado
