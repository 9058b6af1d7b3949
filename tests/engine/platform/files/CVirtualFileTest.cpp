/*
 * Exercises an in-memory file that grows in blocks of a size given at construction and serves as
 * read file and write file at once, with one position for both. Most tests write a generated byte
 * pattern, seek back and compare what comes out, with small blocks so that short data already
 * crosses boundaries. Size, position and block count are checked along the way.
 */
#include "engine/platform/files/CVirtualFile.h"

#include "engine/core/CSharedRef.h"

#include <gtest/gtest.h>

#include <vector>

using namespace corvado;

namespace {

// Steps of 7 modulo 256 repeat only after 256 bytes, so a shifted or swapped block does not go
// unnoticed in a comparison.
std::vector<u8> pattern(u32 count, u8 seed)
{
    std::vector<u8> bytes(count);
    for (u32 i = 0; i < count; ++i)
        bytes[i] = static_cast<u8>(seed + i * 7);
    return bytes;
}

// Asks for 16 bytes more than the size, so that a read running past the end would return extra
// bytes and spoil the comparison. A failed read gives an empty vector. The position is left
// wherever the read stopped.
std::vector<u8> readAll(CVirtualFile& file)
{
    EXPECT_TRUE(file.seek(0));
    std::vector<u8> bytes(static_cast<size_t>(file.getSize()) + 16);
    const s32 count = file.read(bytes.data(), static_cast<u32>(bytes.size()));
    bytes.resize(count > 0 ? static_cast<size_t>(count) : 0);
    return bytes;
}

} // namespace

TEST(CVirtualFile, FreshFileIsEmpty)
{
    CSharedRef<CVirtualFile> file(new CVirtualFile("fresh", 16));
    EXPECT_EQ(0, file->getSize());
    EXPECT_EQ(0, file->getPos());
    EXPECT_EQ(0u, file->getBlockCount());
    u8 byte = 0;
    EXPECT_EQ(0, file->read(&byte, 1));
    EXPECT_TRUE(file->seek(0));
    EXPECT_FALSE(file->seek(1));
    // An empty write must not allocate a block.
    EXPECT_EQ(0, file->write(&byte, 0));
    EXPECT_EQ(0u, file->getBlockCount());
}

TEST(CVirtualFile, BothInterfacesShareNamePositionAndCount)
{
    // A plain pointer is used because the test balances the count by hand: new gives 1, grab makes
    // 2, and one drop through each interface frees the object.
    CVirtualFile* file = new CVirtualFile("profile.dat", 16);
    IReadFile* reader = file;
    IWriteFile* writer = file;
    EXPECT_STREQ("profile.dat", reader->getFileName().c_str());
    EXPECT_STREQ("profile.dat", writer->getFileName().c_str());
    const std::vector<u8> bytes = pattern(5, 1);
    EXPECT_EQ(5, writer->write(bytes.data(), 5));
    EXPECT_EQ(5, reader->getPos());
    EXPECT_TRUE(writer->seek(1));
    u8 byte = 0;
    EXPECT_EQ(1, reader->read(&byte, 1));
    EXPECT_EQ(bytes[1], byte);
    reader->grab();
    EXPECT_EQ(2, writer->getReferenceCount());
    writer->drop();
    reader->drop();
}

// The block count always covers the end of the last write plus one byte.
TEST(CVirtualFile, BlockCountCoversWriteEndPlusOne)
{
    // The expected count is count / 16 + 1: 15 bytes give 1, 16 already give 2, and 50 give 3 + 1
    // = 4.
    const struct {
        u32 count;
        u32 blocks;
    } cases[] = {{1, 1}, {15, 1}, {16, 2}, {17, 2}, {31, 2}, {32, 3}, {50, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        CSharedRef<CVirtualFile> file(new CVirtualFile("blocks", 16));
        const std::vector<u8> bytes = pattern(c.count, 3);
        EXPECT_EQ(static_cast<s32>(c.count), file->write(bytes.data(), c.count));
        EXPECT_EQ(c.blocks, file->getBlockCount());
        EXPECT_EQ(static_cast<long>(c.count), file->getSize());
        EXPECT_EQ(bytes, readAll(*file));
    }
}

// Writes that start inside a block and cross one or several boundaries, read
// back in pieces that cross them at other places.
TEST(CVirtualFile, PiecesAcrossBlockBoundariesReadBackUnchanged)
{
    CSharedRef<CVirtualFile> file(new CVirtualFile("pieces", 8));
    std::vector<u8> expected;
    // With blocks of 8 these writes end at 3, 10, 11, 40, 48 and 64, so some start inside a block
    // and the last two start and end on a boundary.
    for (u32 count : {3u, 7u, 1u, 29u, 8u, 16u}) {
        const std::vector<u8> bytes = pattern(count, static_cast<u8>(count));
        EXPECT_EQ(static_cast<s32>(count), file->write(bytes.data(), count));
        expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    EXPECT_EQ(static_cast<long>(expected.size()), file->getSize());

    ASSERT_TRUE(file->seek(0));
    std::vector<u8> got;
    // The reads stop at 5, 16, 18 and 58; the last one asks for 100 and gets the remaining 6.
    for (u32 count : {5u, 11u, 2u, 40u, 100u}) {
        std::vector<u8> piece(count);
        const s32 read = file->read(piece.data(), count);
        ASSERT_GE(read, 0);
        got.insert(got.end(), piece.begin(), piece.begin() + read);
    }
    EXPECT_EQ(expected, got);
    EXPECT_EQ(file->getSize(), file->getPos());
}

TEST(CVirtualFile, OverwriteKeepsTheSize)
{
    CSharedRef<CVirtualFile> file(new CVirtualFile("overwrite", 4));
    std::vector<u8> bytes = pattern(10, 0);
    ASSERT_EQ(10, file->write(bytes.data(), 10));
    // Offset 4 is the first byte of the second block.
    ASSERT_TRUE(file->seek(4));
    const u8 patch[2] = {0xAA, 0xBB};
    EXPECT_EQ(2, file->write(patch, 2));
    EXPECT_EQ(6, file->getPos());
    EXPECT_EQ(10, file->getSize());
    bytes[4] = 0xAA;
    bytes[5] = 0xBB;
    EXPECT_EQ(bytes, readAll(*file));

    // Writing past the old end from inside it grows the size to the new end.
    ASSERT_TRUE(file->seek(8));
    // 8 + 6 = 14, of which two bytes overwrite and four are new.
    const std::vector<u8> tail = pattern(6, 50);
    EXPECT_EQ(6, file->write(tail.data(), 6));
    EXPECT_EQ(14, file->getSize());
}

TEST(CVirtualFile, ReadsStopAtTheSize)
{
    CSharedRef<CVirtualFile> file(new CVirtualFile("short", 16));
    const std::vector<u8> bytes = pattern(20, 9);
    file->write(bytes.data(), 20);
    // 20 - 17 leaves three bytes, fewer than the buffer takes.
    ASSERT_TRUE(file->seek(17));
    u8 buffer[16] = {};
    EXPECT_EQ(3, file->read(buffer, sizeof(buffer)));
    EXPECT_EQ(bytes[19], buffer[2]);
    EXPECT_EQ(0, file->read(buffer, sizeof(buffer)));
    EXPECT_EQ(20, file->getPos());
}

TEST(CVirtualFile, SeekRules)
{
    CSharedRef<CVirtualFile> file(new CVirtualFile("seek", 16));
    const std::vector<u8> bytes = pattern(10, 0);
    file->write(bytes.data(), 10);
    // Seeking to the end itself is allowed (2 + 8 = 10), one further is not, and a refused seek
    // leaves the position where it was. In the last row the sum 5 + 0x7FFFFFFF does not fit a
    // 32-bit long, so the range check must not depend on it.
    const struct {
        long start;
        long target;
        bool relative;
        bool ok;
        long after;
    } cases[] = {
        {2, -3, true, false, 2}, {2, -2, true, true, 0},  {2, 8, true, true, 10}, {2, 9, true, false, 2},
        {5, 10, false, true, 10}, {5, 11, false, false, 5}, {5, -1, false, false, 5}, {5, 0, false, true, 0},
        {5, 0x7FFFFFFF, true, false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start << " " << c.target << " " << c.relative);
        ASSERT_TRUE(file->seek(c.start));
        EXPECT_EQ(c.ok, file->seek(c.target, c.relative));
        EXPECT_EQ(c.after, file->getPos());
    }
}
