#pragma once
// A window onto part of another read file: a stored archive entry read from
// disk on demand. Holds a reference to the file; every read moves that file's
// position, so all users of one archive file stay on one thread.
#include "engine/core/CSharedRef.h"
#include "engine/platform/files/IReadFile.h"

namespace corvado {

class CLimitedReadFile : public IReadFile {
public:
    // Null when the area does not lie inside the file.
    static CLimitedReadFile* create(IReadFile* file, long areaStart, long areaSize, const core::stringc& fileName);

    s32 read(void* buffer, u32 sizeToRead) override;
    bool seek(long finalPos, bool relativeMovement = false) override;
    long getSize() const override;
    long getPos() const override;
    const core::stringc& getFileName() const override;

private:
    CLimitedReadFile(IReadFile* file, long areaStart, long areaSize, const core::stringc& fileName);

    CSharedRef<IReadFile> source;
    long start;
    long size;
    long pos;
    core::stringc name;
};

} // namespace corvado
