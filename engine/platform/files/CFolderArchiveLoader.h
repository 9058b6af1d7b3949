#pragma once
// Mounts folders as archives. Owned by the file system, which it points at
// without a reference. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/platform/files/CDiskFiles.h"
#include "engine/platform/files/IArchiveLoader.h"

namespace corvado {

class IFileSystem;

class CFolderArchiveLoader : public IArchiveLoader {
public:
    CFolderArchiveLoader(IFileSystem* owner, CDiskFiles* disk);

    // Never: a folder has no content to look at.
    bool canLoad(IReadFile* file) override;
    // A name whose last part has no extension.
    bool canLoad(const core::stringc& name) override;
    IFileArchive* createArchive(IReadFile* file, bool ignoreCase, bool ignorePaths) override;
    // Null when name is not an existing folder; the working folder is untouched.
    IFileArchive* createArchive(const core::stringc& name, bool ignoreCase, bool ignorePaths) override;

private:
    IFileSystem* fileSystem;
    CSharedRef<CDiskFiles> diskFiles;
};

} // namespace corvado
