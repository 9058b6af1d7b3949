#pragma once
// The file system the device makes: existence by the disk's own answer (folders
// count) and the application's data folders after the XDG rules:
// $XDG_DATA_HOME/<PublisherName>/<TitleName> per user (made 0700), and the
// first $XDG_DATA_DIRS entry/<PublisherName>/<TitleName> for all users (made
// 0755 where the user may; never writable by every user). Main thread only.
#include "engine/platform/files/CFileSystem.h"

namespace corvado {

class CAppDataFileSystem : public CFileSystem {
public:
    bool existFile(const core::stringc& path, bool checkArchives = true) const override;
    core::stringc getUserDataFolder() override;
    core::stringc getCommonDataFolder() override;

private:
    // base/publisher/title, making what is missing with mode; makeBase: the
    // base itself too, level by level. Empty for unsafe folder names (logged).
    core::stringc makeDataFolder(const core::stringc& base, u32 mode, bool makeBase);
};

} // namespace corvado
