#pragma once
// A file open for reading: from disk, from an archive, or in memory.
// Used by one thread at a time.
#include "engine/core/IReferenceCounted.h"

namespace corvado {

class IReadFile : public virtual IReferenceCounted {
public:
    // Bytes read; 0 at the end, negative on an error.
    virtual s32 read(void* buffer, u32 sizeToRead) = 0;
    // A target outside [0, size] is refused and the position kept.
    virtual bool seek(long finalPos, bool relativeMovement = false) = 0;
    virtual long getSize() const = 0;
    virtual long getPos() const = 0;
    virtual const core::stringc& getFileName() const = 0;
};

} // namespace corvado
