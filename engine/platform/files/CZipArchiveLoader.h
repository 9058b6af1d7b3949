#pragma once
// Mounts ZIP files (".zip", ".pk3"). Owned by the file system, which it points
// at without a reference. Main thread only.
#include "engine/platform/files/IArchiveLoader.h"

namespace corvado {

class IFileSystem;

class CZipArchiveLoader : public IArchiveLoader {
public:
    explicit CZipArchiveLoader(IFileSystem* owner);

    // The first four bytes are a local file header signature.
    bool canLoad(IReadFile* file) override;
    bool canLoad(const core::stringc& name) override;
    IFileArchive* createArchive(IReadFile* file, bool ignoreCase, bool ignorePaths) override;
    IFileArchive* createArchive(const core::stringc& name, bool ignoreCase, bool ignorePaths) override;

private:
    IFileSystem* fileSystem;
};

} // namespace corvado
