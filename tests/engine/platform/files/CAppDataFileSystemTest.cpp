/*
 * Checks which folders CAppDataFileSystem gives for the user's data and for the data of all users,
 * what it creates on the way and which names it refuses. The fixture first points the environment
 * into a temporary folder and then makes the file system; the tests ask it for paths and compare
 * them with the disk. Tests that need other folder names install a setting reader that answers for
 * the publisher and the title. The environment belongs to the whole process, so TearDown() has to
 * put it back for the tests that follow.
 */
#include "engine/platform/files/CAppDataFileSystem.h"

#include "engine/core/CSharedRef.h"
#include "tests/engine/platform/files/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace corvado;
using corvado::testing::CLogCapture;
using corvado::testing::CTempFolder;

namespace {

namespace fs = std::filesystem;

// Points the XDG variables (and HOME) into a fresh folder, restoring them afterwards.
class CAppDataFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
            const char* value = std::getenv(name);
            // Copied at once, because a later setenv may invalidate the pointer from getenv.
            // present tells an unset variable from one set to nothing, as both leave value empty.
            saved.push_back({name, value ? std::string(value) : std::string(), value != nullptr});
        }
        setenv("HOME", temp.at("home").c_str(), 1);
        setenv("XDG_DATA_HOME", temp.at("data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (std::string("relative/ignored:") + temp.at("shared").c_str() + ":/usr/share").c_str(), 1);
        // Only shared is made here. The data and home folders are left out, so that a test can see
        // the code under test create them.
        fs::create_directories(temp.path() + "/shared");
        fileSystem = CSharedRef<CAppDataFileSystem>(new CAppDataFileSystem);
    }
    void TearDown() override
    {
        for (const auto& variable : saved) {
            if (variable.present)
                setenv(variable.name.c_str(), variable.value.c_str(), 1);
            else
                unsetenv(variable.name.c_str());
        }
    }

    static fs::perms permissionsOf(const core::stringc& path) { return fs::status(path.c_str()).permissions(); }

    struct SVariable {
        std::string name;
        std::string value;
        bool present;
    };
    std::vector<SVariable> saved;
    CTempFolder temp;
    CSharedRef<CAppDataFileSystem> fileSystem;
};

} // namespace

TEST_F(CAppDataFileSystemTest, UserFolderFollowsXdgAndIsPrivate)
{
    const core::stringc folder = fileSystem->getUserDataFolder();
    EXPECT_EQ(temp.at("data/Durnavel/Corvado2d Title"), folder);
    ASSERT_TRUE(fs::is_directory(folder.c_str()));
    // Every level made on the way is checked, not just the last. The mask keeps the group and
    // other bits: rights of 0700 give none, while 0750 would leave 0050.
    for (const core::stringc& made : {temp.at("data"), temp.at("data/Durnavel"), folder})
        EXPECT_EQ(fs::perms::none, permissionsOf(made) & (fs::perms::group_all | fs::perms::others_all)) << made.c_str();
    EXPECT_TRUE(fileSystem->existFile(folder, false)); // folders count here

    // A relative XDG_DATA_HOME is ignored for the home's .local/share.
    setenv("XDG_DATA_HOME", "relative", 1);
    // The same object gives another folder now, so the variable has to be read on each call and
    // not kept from the first.
    EXPECT_EQ(temp.at("home/.local/share/Durnavel/Corvado2d Title"), fileSystem->getUserDataFolder());
}

// Reading the all-users data must not write into the system's folders.
TEST_F(CAppDataFileSystemTest, CommonFolderIsOnlyReadNeverMade)
{
    fileSystem->setSettingReader([](const c8* key) {
        return core::stringc(std::string(key) == "PublisherName" ? "Pub" : std::string(key) == "TitleName" ? "Game" : "");
    });
    EXPECT_EQ(core::stringc(), fileSystem->getCommonDataFolder());
    EXPECT_TRUE(fs::is_empty(temp.path() + "/shared"));

    // One that is there is found, its rights as they were.
    fs::create_directories(temp.path() + "/shared/Pub/Game");
    // Set to the owner's rights alone, so that a lookup which widened them would show in the last
    // check.
    fs::permissions(temp.path() + "/shared/Pub/Game", fs::perms::owner_all);
    const core::stringc folder = fileSystem->getCommonDataFolder();
    EXPECT_EQ(temp.at("shared/Pub/Game"), folder);
    EXPECT_EQ(fs::perms::owner_all, permissionsOf(folder));
}

TEST_F(CAppDataFileSystemTest, UnsafeFolderNamesFromSettingsAreRefused)
{
    // The list goes beyond names that lead elsewhere: "x..y" is an ordinary file name on Linux,
    // and a backslash is allowed there, yet both are refused.
    const char* unsafe[] = {"a/b", "..", "x..y", "", ".", "back\\slash"};
    for (const char* name : unsafe) {
        SCOPED_TRACE(name);
        const std::string publisher(name);
        fileSystem->setSettingReader([publisher](const c8* key) {
            return core::stringc(std::string(key) == "PublisherName" ? publisher.c_str() : "Title");
        });
        CLogCapture log;
        EXPECT_EQ(core::stringc(), fileSystem->getUserDataFolder());
        EXPECT_EQ(core::stringc(), fileSystem->getCommonDataFolder());
        // One error for each of the two refused calls.
        EXPECT_EQ(2u, log.errors());
    }
    // The data folder is the first one a user path needs, so its absence shows that the names were
    // refused before anything was made.
    EXPECT_FALSE(fs::exists(temp.path() + "/data"));
    EXPECT_FALSE(fs::exists(temp.path() + "/b"));
}
