#pragma once
// A file open for writing: on disk or in memory. Used by one thread at a time.
#include "engine/core/IReferenceCounted.h"

namespace corvado {

class IWriteFile : public virtual IReferenceCounted {
public:
    // Bytes written; fewer than asked means the write failed.
    virtual s32 write(const void* buffer, u32 sizeToWrite) = 0;
    virtual bool seek(long finalPos, bool relativeMovement = false) = 0;
    virtual long getPos() const = 0;
    virtual const core::stringc& getFileName() const = 0;
};

} // namespace corvado
