/*
 * Checks a file writer that leaves the target as it was until it is closed or dropped, and only
 * then puts the new contents in its place. The tests work in a temporary folder, read the target
 * back before and after that moment, and count the folder's entries to find leftovers. A file size
 * limit forces writes to fail, in which case the old contents must survive.
 */
#include "engine/platform/files/CWriteFile.h"

#include "engine/core/CSharedRef.h"
#include "tests/engine/platform/files/TestFiles.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace corvado;
using corvado::test::CFileSizeLimit;
using corvado::testing::CLogCapture;
using corvado::testing::CTempFolder;

namespace {

// Counts direct entries only; the iterator neither descends into folders nor lists "." and "..".
size_t entriesIn(const CTempFolder& folder)
{
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        (void)entry;
        ++count;
    }
    return count;
}

} // namespace

TEST(CWriteFile, ReplacesTheOldFileOnlyAtClose)
{
    CTempFolder temp;
    temp.write("profile.dat", "old");
    CSharedRef<CWriteFile> file(CWriteFile::create(temp.at("profile.dat"), false));
    ASSERT_TRUE(file);
    EXPECT_EQ(temp.at("profile.dat"), file->getFileName());
    EXPECT_EQ(5, file->write("hello", 5));
    EXPECT_EQ("old", temp.read("profile.dat"));
    EXPECT_TRUE(file->seek(1));
    EXPECT_EQ(1, file->write("E", 1));
    EXPECT_FALSE(file->seek(6)); // past what was written
    EXPECT_TRUE(file->close());
    // Closing again repeats the success and changes nothing; a write after it takes 0 bytes.
    EXPECT_TRUE(file->close());
    EXPECT_EQ(0, file->write("x", 1));
    EXPECT_EQ("hEllo", temp.read("profile.dat"));
    EXPECT_EQ(1u, entriesIn(temp)); // no temporary file left
}

TEST(CWriteFile, FailedWriteKeepsTheOldFile)
{
    CTempFolder temp;
    const std::string old(1000, 'o');
    temp.write("profile.dat", old);
    const std::string big(200000, 'n');
    CLogCapture log;
    // Starts as true so that only a close that reports failure can satisfy the check below.
    bool closed = true;
    {
        // Declared before the file, so it is destroyed after it: the file's own clean-up still
        // runs under the limit, and the checks after the block run without it.
        CFileSizeLimit limit(4096);
        CSharedRef<CWriteFile> file(CWriteFile::create(temp.at("profile.dat"), false));
        ASSERT_TRUE(file);
        file->write(big.data(), static_cast<u32>(big.size()));
        EXPECT_FALSE(file->isOk());
        closed = file->close();
    }
    EXPECT_FALSE(closed);
    EXPECT_EQ(1u, log.count("Could not write file"));
    EXPECT_EQ(old, temp.read("profile.dat"));
    EXPECT_EQ(1u, entriesIn(temp));
}

TEST(CWriteFile, FailureSeenOnlyWhenBufferedBytesAreFlushed)
{
    CTempFolder temp;
    temp.write("a.txt", "old");
    bool closed = true;
    {
        CFileSizeLimit limit(10);
        CSharedRef<CWriteFile> file(CWriteFile::create(temp.at("a.txt"), false));
        ASSERT_TRUE(file);
        // The write is accepted in full although 20 bytes exceed the limit of 10, so a caller
        // learns of the failure only from close.
        EXPECT_EQ(20, file->write("01234567890123456789", 20)); // still in the buffer
        closed = file->close();
    }
    EXPECT_FALSE(closed);
    EXPECT_EQ("old", temp.read("a.txt"));
}

TEST(CWriteFile, DiscardAndDropKeepOrCommit)
{
    CTempFolder temp;
    temp.write("a.txt", "old");
    {
        CSharedRef<CWriteFile> file(CWriteFile::create(temp.at("a.txt"), false));
        file->write("new", 3);
        file->discard();
        // After a discard close reports false, because nothing was put in place.
        EXPECT_FALSE(file->close());
    }
    EXPECT_EQ("old", temp.read("a.txt"));
    {
        // Dropped without close: the bytes are put in place.
        CSharedRef<CWriteFile> file(CWriteFile::create(temp.at("a.txt"), false));
        file->write("new", 3);
    }
    EXPECT_EQ("new", temp.read("a.txt"));
    EXPECT_EQ(1u, entriesIn(temp));
}

TEST(CWriteFile, AppendAndUnwritablePlaces)
{
    CTempFolder temp;
    temp.write("log.txt", "one");
    CSharedRef<CWriteFile> file(CWriteFile::create(temp.at("log.txt"), true));
    ASSERT_TRUE(file);
    EXPECT_EQ(3, file->write("two", 3));
    // Appending allows no seek, not even to the start.
    EXPECT_FALSE(file->seek(0));
    EXPECT_TRUE(file->close());
    EXPECT_EQ("onetwo", temp.read("log.txt"));

    EXPECT_EQ(nullptr, CWriteFile::create(temp.at("missing/x.txt"), false));
    // A folder under the wanted name must make create return null, just as an absent parent folder
    // does.
    std::filesystem::create_directories(temp.path() + "/folder");
    EXPECT_EQ(nullptr, CWriteFile::create(temp.at("folder"), false));
}
