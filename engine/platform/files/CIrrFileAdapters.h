#pragma once
// Irrlicht's file interfaces over the engine's files, so that Irrlicht's image
// loaders and writers read and write through our file system. Each adapter
// holds one engine reference to its file; the adapter itself is counted by
// Irrlicht (irr::IReferenceCounted: create with new, release with drop()).
// The two counts never mix. Main thread, one call at a time.
#include "engine/core/Types.h"

#include <irrlicht/IReadFile.h>
#include <irrlicht/IWriteFile.h>

namespace corvado {

class IReadFile;
class IWriteFile;

class CIrrReadFileAdapter : public irr::io::IReadFile {
public:
    // Must not be null.
    explicit CIrrReadFileAdapter(corvado::IReadFile* source);
    ~CIrrReadFileAdapter() override;
    CIrrReadFileAdapter(const CIrrReadFileAdapter&) = delete;
    CIrrReadFileAdapter& operator=(const CIrrReadFileAdapter&) = delete;

    // A read error reads as 0 bytes: Irrlicht's loaders expect no negatives.
    s32 read(void* buffer, u32 sizeToRead) override;
    bool seek(long finalPos, bool relativeMovement = false) override;
    long getSize() const override;
    long getPos() const override;
    const irr::io::path& getFileName() const override;

private:
    corvado::IReadFile* file;
};

class CIrrWriteFileAdapter : public irr::io::IWriteFile {
public:
    // Must not be null.
    explicit CIrrWriteFileAdapter(corvado::IWriteFile* target);
    ~CIrrWriteFileAdapter() override;
    CIrrWriteFileAdapter(const CIrrWriteFileAdapter&) = delete;
    CIrrWriteFileAdapter& operator=(const CIrrWriteFileAdapter&) = delete;

    s32 write(const void* buffer, u32 sizeToWrite) override;
    bool seek(long finalPos, bool relativeMovement = false) override;
    long getPos() const override;
    const irr::io::path& getFileName() const override;

private:
    corvado::IWriteFile* file;
};

} // namespace corvado
