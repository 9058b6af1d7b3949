/*
 * Tests mounting a plain folder as an archive, first through CFileSystem and then on a
 * CFolderArchive built directly over CDiskFiles. The fixture lays out an assets folder with a file
 * beside it, so that a name climbing out of the folder would find something real. The working
 * folder stays unchanged, hence the absolute paths from temp.at().
 */
#include "engine/platform/files/CFolderArchive.h"

#include "engine/core/CSharedRef.h"
#include "engine/platform/files/CFileSystem.h"
#include "engine/platform/files/IReadFile.h"
#include "tests/engine/platform/files/TestFiles.h"

#include <gtest/gtest.h>

using namespace corvado;
using corvado::testing::CLogCapture;
using corvado::testing::CTempFolder;

namespace {

class CFolderArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        temp.write("assets/images/a.png", "png");
        temp.write("assets/Scenes/Menu.xml", "menu");
        temp.write("secret.txt", "outside");
        fileSystem = CSharedRef<CFileSystem>(new CFileSystem);
    }

    CTempFolder temp;
    CSharedRef<CFileSystem> fileSystem;
};

} // namespace

TEST_F(CFolderArchiveTest, MountsWithoutChangingTheWorkingFolder)
{
    const core::stringc working = fileSystem->getWorkingDirectory();
    CLogCapture log;
    EXPECT_EQ(nullptr, fileSystem->addFileArchive(temp.at("missing"), false, false));
    EXPECT_EQ(nullptr, fileSystem->addFileArchive(temp.at("secret.txt"), false, false)); // a file, not a folder
    IFileArchive* archive = fileSystem->addFileArchive(temp.at("assets"), false, false);
    ASSERT_NE(nullptr, archive);
    EXPECT_EQ(working, fileSystem->getWorkingDirectory());
    EXPECT_STREQ("mount", archive->getTypeName());
    EXPECT_EQ(temp.at("assets") + "/", archive->getArchiveName());
    // The folder's contents are not listed: the count is 0 and access by index gives null,
    // although lookups by name succeed below.
    EXPECT_EQ(0u, archive->getFileCount());
    EXPECT_EQ(nullptr, archive->openFile(0));
    EXPECT_EQ(nullptr, archive->getFileEntry(0));

    // Through the file system: the file keeps the name it was asked by.
    CSharedRef<IReadFile> file(fileSystem->createAndOpenFile("images/a.png"));
    ASSERT_TRUE(file);
    EXPECT_EQ(core::stringc("images/a.png"), file->getFileName());
    // findFile answers 1 for found and -1 for not found. With a file count of 0, that 1 is no
    // index to pass to getFileEntry.
    EXPECT_EQ(1, archive->findFile("images\\a.png"));
    EXPECT_EQ(1, archive->findFile("scenes\\menu.XML")); // letter case as on a Windows disk
    // The folder images/x does not exist; "x/.." is folded away before the disk is asked.
    EXPECT_EQ(1, archive->findFile("images/x/../a.png"));
    EXPECT_EQ(-1, archive->findFile("images/b.png"));
    EXPECT_EQ(-1, archive->findFile("images")); // a folder is no file
    // The two failed mounts at the top account for both lines; the failed lookups add none.
    EXPECT_EQ(2u, log.count("Could not create archive for"));
}

TEST_F(CFolderArchiveTest, NamesThatLeaveTheFolderAreRefused)
{
    CSharedRef<CDiskFiles> disk(new CDiskFiles);
    // Built without CFileSystem, so the refusals below come from the archive itself and not from a
    // check made earlier on the way.
    CSharedRef<CFolderArchive> archive(new CFolderArchive(temp.at("assets"), disk.get()));
    const core::stringc absolute = temp.at("secret.txt");
    // The second name shows that ".." is counted against depth: images/ allows one step up, and
    // the second step leaves the folder.
    const char* outside[] = {"../secret.txt", "images/../../secret.txt", "..\\secret.txt", "/etc/passwd",
                             absolute.c_str()};
    for (const char* name : outside) {
        SCOPED_TRACE(name);
        CLogCapture log;
        EXPECT_EQ(nullptr, archive->openFile(name));
        EXPECT_EQ(-1, archive->findFile(name));
        // Only "not here": names from documents are refused, once, where they
        // enter the file system.
        EXPECT_EQ(0u, log.errors());
    }
    // A ".." that stays inside is allowed. The name folds to Scenes/menu.xml, which matches
    // Menu.xml despite its letter case, and the size 4 is that of "menu".
    CSharedRef<IReadFile> inside(archive->openFile("images\\..\\Scenes/menu.xml"));
    ASSERT_TRUE(inside);
    EXPECT_EQ(4, inside->getSize());
}
