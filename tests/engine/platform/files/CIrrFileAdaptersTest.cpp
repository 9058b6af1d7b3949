/*
 * Runs engine files through the adapters that present them as Irrlicht files. The adapter is
 * created with new over a file that a CSharedRef also holds, so the file's reference count can be
 * read while the adapter lives and after its last drop. Calls made on the adapter are checked
 * against their results, the file's own position or the memory block below.
 */
#include "engine/platform/files/CIrrFileAdapters.h"

#include "engine/core/CSharedRef.h"
#include "engine/platform/files/CMemoryReadFile.h"
#include "engine/platform/files/CMemoryWriteFile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace corvado {
namespace {

// A file whose every read fails.
class CBrokenReadFile : public IReadFile {
public:
    // The engine side reports a failed read as -1, which the adapter has to turn into 0 for its
    // caller.
    s32 read(void*, u32) override { return -1; }
    bool seek(long, bool) override { return false; }
    long getSize() const override { return 10; }
    long getPos() const override { return 0; }
    const core::stringc& getFileName() const override { return name; }

private:
    core::stringc name = "broken.png";
};

TEST(CIrrReadFileAdapter, KeepsItsOwnCountApartFromTheFilesAndPassesCallsThrough)
{
    const char bytes[] = "0123456789";
    CSharedRef<CMemoryReadFile> file(new CMemoryReadFile(bytes, 10, "data/a.png", false));
    CIrrReadFileAdapter* adapter = new CIrrReadFileAdapter(file.get());
    // One count belongs to the CSharedRef and one to the adapter.
    EXPECT_EQ(2, file->getReferenceCount());
    EXPECT_EQ(1, adapter->getReferenceCount());

    irr::io::IReadFile* irrFile = adapter;
    EXPECT_EQ(core::stringc("data/a.png"), irrFile->getFileName());
    EXPECT_EQ(10, irrFile->getSize());
    EXPECT_TRUE(irrFile->seek(4));
    char got[4] = {};
    EXPECT_EQ(3, irrFile->read(got, 3));
    EXPECT_EQ(0, std::memcmp(got, "456", 3));
    EXPECT_EQ(7, irrFile->getPos());
    EXPECT_TRUE(irrFile->seek(-2, true));
    // 7 - 2 = 5, asked of the file itself to show that both share one position.
    EXPECT_EQ(5, file->getPos());
    EXPECT_FALSE(irrFile->seek(11));

    irrFile->grab();
    // The grab made the count 2, so this drop leaves 1 and the file stays held; only the next one
    // releases it.
    EXPECT_FALSE(irrFile->drop());
    EXPECT_EQ(2, file->getReferenceCount());
    EXPECT_TRUE(irrFile->drop());
    EXPECT_EQ(1, file->getReferenceCount());
}

TEST(CIrrReadFileAdapter, ReadErrorReadsAsNothing)
{
    CSharedRef<CBrokenReadFile> file(new CBrokenReadFile);
    CIrrReadFileAdapter* adapter = new CIrrReadFileAdapter(file.get());
    char buffer[4];
    EXPECT_EQ(0, adapter->read(buffer, 4));
    adapter->drop();
}

TEST(CIrrWriteFileAdapter, WritesThroughAndReleasesTheFile)
{
    char memory[8] = {};
    CSharedRef<CMemoryWriteFile> file(new CMemoryWriteFile(memory, 8, "shot.png", false));
    CIrrWriteFileAdapter* adapter = new CIrrWriteFileAdapter(file.get());
    EXPECT_EQ(2, file->getReferenceCount());
    EXPECT_EQ(core::stringc("shot.png"), adapter->getFileName());
    EXPECT_EQ(3, adapter->write("abc", 3));
    EXPECT_TRUE(adapter->seek(1));
    EXPECT_EQ(1, adapter->write("X", 1));
    EXPECT_EQ(2, adapter->getPos());
    // A write past the end of the block is cut short.
    EXPECT_TRUE(adapter->seek(6));
    EXPECT_EQ(2, adapter->write("12345", 5));
    // The literal is split because "\012" would be read as a single octal escape.
    EXPECT_EQ(0, std::memcmp(memory, "aXc\0\0\0" "12", 8));
    EXPECT_TRUE(adapter->drop());
    EXPECT_EQ(1, file->getReferenceCount());
}

} // namespace
} // namespace corvado
