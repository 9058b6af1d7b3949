#pragma once
// Makes one kind of archive. The file system owns its loaders and asks them in
// the order they were added. Main thread only.
#include "engine/core/IReferenceCounted.h"

namespace corvado {

class IReadFile;
class IFileArchive;

class IArchiveLoader : public virtual IReferenceCounted {
public:
    // A look at the content; the caller put the file at position 0.
    virtual bool canLoad(IReadFile* file) = 0;
    // A decision by the name alone.
    virtual bool canLoad(const core::stringc& name) = 0;
    // A new archive the caller owns, or null (the reason is logged).
    virtual IFileArchive* createArchive(IReadFile* file, bool ignoreCase, bool ignorePaths) = 0;
    virtual IFileArchive* createArchive(const core::stringc& name, bool ignoreCase, bool ignorePaths) = 0;
};

} // namespace corvado
