#pragma once
// The local disk as the file system and the folder archives see it. Asset
// paths were written with '\' on a case-insensitive disk: '\' becomes '/', and
// when the exact name is missing each missing part is matched without regard
// to ASCII letter case (logged once per name). Shared by the file system and
// its folder archives; main thread only.
#include "engine/core/IReferenceCounted.h"
#include "engine/platform/os/OsFiles.h"

#include <set>
#include <string>

namespace corvado {

class CReadFile;

class CDiskFiles : public virtual IReferenceCounted {
public:
    // The path as the disk names it: exact, else with letter case matched
    // part by part. False when no such file or folder exists.
    bool resolve(const core::stringc& path, core::stringc& diskPath);
    // Null when the file does not open. name: what the file reports.
    CReadFile* openRead(const core::stringc& path, const core::stringc& name);
    EOsFileKind getKind(const core::stringc& path);

private:
    bool matchIgnoringCase(const core::stringc& path, core::stringc& found) const;
    void noteFallback(const core::stringc& asked, const core::stringc& found);

    std::set<std::string> reported;
};

} // namespace corvado
