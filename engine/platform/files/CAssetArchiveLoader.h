#pragma once
// Mounts asset archives (".qca") with the key of the assets key setting,
// read when an archive is made. Owned by the file system, which it points at
// without a reference. Main thread only.
#include "engine/platform/files/IArchiveLoader.h"

namespace corvado {

class IFileSystem;

class CAssetArchiveLoader : public IArchiveLoader {
public:
    explicit CAssetArchiveLoader(IFileSystem* owner);

    // The first four bytes are "QCA" and a zero byte; the file is put back at 0.
    bool canLoad(IReadFile* file) override;
    bool canLoad(const core::stringc& name) override;
    IFileArchive* createArchive(IReadFile* file, bool ignoreCase, bool ignorePaths) override;
    IFileArchive* createArchive(const core::stringc& name, bool ignoreCase, bool ignorePaths) override;

private:
    IFileSystem* fileSystem;
};

} // namespace corvado
