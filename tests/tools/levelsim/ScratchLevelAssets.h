#pragma once
// A scratch assets folder for a level of the tests' own: the demo's shared
// folders and its "levels/common" linked in, "levels/" made for the level.
// Header only.
#include <filesystem>

namespace quorvane {
namespace levelsimtest {

inline void linkDemoSharedFolders(const std::filesystem::path& demo, const std::filesystem::path& assets)
{
    namespace fs = std::filesystem;
    for (const char* shared : {"scenes", "strings", "atlases", "sounds"})
        fs::create_directory_symlink(demo / shared, assets / shared);
    fs::create_directories(assets / "levels");
    fs::create_directory_symlink(demo / "levels" / "common", assets / "levels" / "common");
}

} // namespace levelsimtest
} // namespace quorvane
