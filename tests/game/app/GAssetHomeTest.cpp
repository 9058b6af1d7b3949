/*
 * Builds small folder trees under /tmp and checks which folder findAssetHome picks for a program
 * folder and a relative installed path. A table row lists the files of one tree and the folder
 * expected. The answer is compared as plain text, so the ".." of an installed path has to stay
 * unresolved. The second test passes empty or null arguments and needs no files on disk.
 */
#include "game/app/GAssetHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// Relative to the program folder: from top/games it leads to top/share/games/quorvane.
const char* const installedFromProgram = "../share/games/quorvane";

// A program folder "prefix/games" and what an install or a copy put around it.
struct SAssetHomeCase {
    const char* what;
    std::vector<std::string> files;   // relative to the prefix; a name ending in '/' is a folder
    const char* expected;             // relative to the prefix
};

const SAssetHomeCase assetHomeCases[] = {
    {"the archive beside the program", {"games/assets.qca"}, "games"},
    {"the asset folder beside the program", {"games/assets/"}, "games"},
    {"installed", {"share/games/quorvane/assets.qca"}, "games/../share/games/quorvane"},
    {"an installed asset folder", {"share/games/quorvane/assets/"}, "games/../share/games/quorvane"},
    {"beside wins over installed", {"games/assets.qca", "share/games/quorvane/assets.qca"}, "games"},
    {"beside, an archive name that is a folder", {"games/assets.qca/", "share/games/quorvane/assets.qca"},
     "games/../share/games/quorvane"},
    {"nowhere: the program's folder, where start-up reports them missing", {}, "games"},
    {"an installed data folder without assets", {"share/games/quorvane/"}, "games"},
};

TEST(GAssetHome, FindsTheFolderHoldingTheAssetsBesideTheProgramFirstThenWhereAnInstallPutsThem)
{
    for (const SAssetHomeCase& layout : assetHomeCases) {
        SCOPED_TRACE(layout.what);
        char pattern[] = "/tmp/quorvane-asset-home-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(pattern));
        const std::string top = pattern;
        fs::create_directories(top + "/games");
        for (const std::string& file : layout.files) {
            // The trailing slash turns "games/assets.qca/" into a folder that bears the archive's
            // name.
            if (file.back() == '/') {
                fs::create_directories(top + "/" + file);
            } else {
                fs::create_directories(fs::path(top + "/" + file).parent_path());
                std::ofstream(top + "/" + file) << "qca";
            }
        }
        // EXPECT, not ASSERT, so that the tree is removed even when a layout fails.
        EXPECT_EQ(top + "/" + layout.expected, findAssetHome((top + "/games").c_str(), installedFromProgram).c_str());
        fs::remove_all(top);
    }
}

TEST(GAssetHome, WithoutAnInstalledPathOrAProgramFolderItChangesNothing)
{
    EXPECT_EQ(std::string("/nowhere/games"), findAssetHome("/nowhere/games", "").c_str());
    EXPECT_EQ(std::string("/nowhere/games"), findAssetHome("/nowhere/games", nullptr).c_str());
    EXPECT_EQ(std::string(), findAssetHome("", installedFromProgram).c_str());
}

} // namespace
} // namespace quorvane
