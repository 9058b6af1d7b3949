/*
 * Checks that the program can find its own folder and move into it from elsewhere.
 */
#include "engine/platform/os/OsFiles.h"
#include "engine/platform/os/OsPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace corvado {
namespace {

// Started from another folder, the program finds the files beside itself.
TEST(OsPaths, EnteringTheExecutableFolderFindsTheProgramBesideIt)
{
    // The working folder is shared by the whole process, so it is put back at the end.
    const core::stringc before = osGetWorkingFolder();
    ASSERT_TRUE(osSetWorkingFolder("/"));

    const core::stringc folder = osGetExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ('/', folder[0]);
    EXPECT_NE('/', folder.lastChar());
    EXPECT_EQ(EOFK_FOLDER, osGetFileKind(folder.c_str()));

    ASSERT_TRUE(osEnterExecutableFolder());
    EXPECT_EQ(folder, osGetWorkingFolder());
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    // A bare name, found only if the working folder really changed.
    EXPECT_EQ(EOFK_FILE, osGetFileKind(program.c_str()));

    osSetWorkingFolder(before.c_str());
}

} // namespace
} // namespace corvado
