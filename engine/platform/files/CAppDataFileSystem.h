#pragma once
// The file system the device makes: existence by the disk's own answer (folders
// count) and the application's data folders after the XDG rules:
// $XDG_DATA_HOME/<PublisherName>/<TitleName> per user (made 0700), and the
// first $XDG_DATA_DIRS entry/<PublisherName>/<TitleName> for all users, which
// is only read: it is never made, and without it there are no all-users data.
// Main thread only.
#include "engine/platform/files/CFileSystem.h"

namespace corvado {

class CAppDataFileSystem : public CFileSystem {
public:
    bool existFile(const core::stringc& path, bool checkArchives = true) const override;
    core::stringc getUserDataFolder() override;
    // Empty when the folder is not there.
    core::stringc getCommonDataFolder() override;

private:
    // base/publisher/title; make: made where missing (0700), level by level
    // from the base on, else empty unless it is there. Empty for unsafe folder
    // names (logged).
    core::stringc dataFolderIn(const core::stringc& base, bool make);
};

} // namespace corvado
