#include "engine/platform/os/OsFiles.h"
#include "engine/platform/os/OsPaths.h"

#include <gtest/gtest.h>

namespace corvado {
namespace {

// Started from another folder, the program finds the files beside itself.
TEST(OsPaths, EnteringTheExecutableFolderFindsTheProgramBesideIt)
{
    const core::stringc before = osGetWorkingFolder();
    ASSERT_TRUE(osSetWorkingFolder("/"));

    const core::stringc folder = osGetExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ('/', folder[0]);
    EXPECT_NE('/', folder.lastChar());
    EXPECT_EQ(EOFK_FOLDER, osGetFileKind(folder.c_str()));

    ASSERT_TRUE(osEnterExecutableFolder());
    EXPECT_EQ(folder, osGetWorkingFolder());
    EXPECT_EQ(EOFK_FILE, osGetFileKind("OsPathsTest"));

    osSetWorkingFolder(before.c_str());
}

} // namespace
} // namespace corvado
