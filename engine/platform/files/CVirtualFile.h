#pragma once
// A file that lives only in memory: written, rewound and read back through the
// same object. Content grows by whole fixed-size blocks and never shrinks.
// Owned by its creator (count 1); one thread at a time.
#include "engine/platform/files/IReadFile.h"
#include "engine/platform/files/IWriteFile.h"

#include <vector>

namespace corvado {

class CVirtualFile : public IReadFile, public IWriteFile {
public:
    // A block size of 0 takes the default of 65536 bytes.
    explicit CVirtualFile(const core::stringc& fileName, u32 blockBytes = 0x10000);
    ~CVirtualFile() override;
    CVirtualFile(const CVirtualFile&) = delete;
    CVirtualFile& operator=(const CVirtualFile&) = delete;

    // At most size - position bytes; 0 at or after the end.
    s32 read(void* buffer, u32 sizeToRead) override;
    // All bytes, or 0 when the blocks cannot grow (logged) or the file would
    // pass 2^31 - 1 bytes.
    s32 write(const void* buffer, u32 sizeToWrite) override;
    // A target before 0 or after the size is refused; the size itself is allowed.
    bool seek(long finalPos, bool relativeMovement = false) override;
    long getSize() const override;
    long getPos() const override;
    const core::stringc& getFileName() const override;

    u32 getBlockCount() const { return static_cast<u32>(blocks.size()); }

private:
    // Copies between the blocks and a flat buffer from pos on, advancing pos.
    template <class Copy>
    void walkBlocks(u32 count, Copy copy);

    std::vector<u8*> blocks;
    u32 blockSize;
    s32 size;
    s32 pos;
    core::stringc name;
};

} // namespace corvado
