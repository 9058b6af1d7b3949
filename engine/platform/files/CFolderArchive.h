#pragma once
// A folder on disk mounted as an archive (type "mount"): names are looked up
// below its absolute path, and a name that would leave the folder is refused.
// Made by CFolderArchiveLoader; owned by the file system; main thread.
#include "engine/core/CSharedRef.h"
#include "engine/platform/files/CDiskFiles.h"
#include "engine/platform/files/IFileArchive.h"

namespace corvado {

class CFolderArchive : public IFileArchive {
public:
    // folder: the absolute path with '/' separators.
    CFolderArchive(const core::stringc& folder, CDiskFiles* disk);

    // The absolute path, ending with '/'.
    const core::stringc& getArchiveName() const override;
    const c8* getTypeName() const override;
    // 0: the folder keeps no list.
    u32 getFileCount() const override;
    IReadFile* openFile(s32 index) override;
    // The file reports name as it was passed.
    IReadFile* openFile(const core::stringc& name) override;
    // 1 when the file is there, else -1.
    s32 findFile(const core::stringc& name) override;
    const SArchiveEntry* getFileEntry(u32 index) const override;

private:
    // False, logged, for a name that is absolute or climbs out of the folder.
    bool diskPathOf(const core::stringc& name, core::stringc& path) const;

    core::stringc basePath;
    CSharedRef<CDiskFiles> diskFiles;
};

} // namespace corvado
