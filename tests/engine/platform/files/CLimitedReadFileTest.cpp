/*
 * Reads a window of a larger file through an object with its own size, name and position. Windows
 * that do not fit the source, or have none, give a null pointer.
 */
#include "engine/platform/files/CLimitedReadFile.h"

#include "engine/core/CSharedRef.h"
#include "engine/platform/files/CMemoryReadFile.h"

#include <gtest/gtest.h>

using namespace corvado;

TEST(CLimitedReadFile, ReadsOnlyItsAreaWhereverTheSourceWasLeft)
{
    static const char text[] = "0123456789abcdef";
    CSharedRef<IReadFile> source(new CMemoryReadFile(text, 16, "source", false));
    // 10 + 7 = 17 passes the source's 16 bytes.
    EXPECT_EQ(nullptr, CLimitedReadFile::create(source.get(), 10, 7, "x"));
    EXPECT_EQ(nullptr, CLimitedReadFile::create(source.get(), -1, 2, "x"));
    EXPECT_EQ(nullptr, CLimitedReadFile::create(nullptr, 0, 0, "x"));

    CSharedRef<IReadFile> area(CLimitedReadFile::create(source.get(), 4, 6, "area"));
    ASSERT_TRUE(area);
    EXPECT_EQ(6, area->getSize());
    EXPECT_EQ(core::stringc("area"), area->getFileName());
    char buffer[16] = {};
    EXPECT_EQ(4, area->read(buffer, 4));
    EXPECT_STREQ("4567", buffer);
    // The window stays at its own position 4, so the next read yields the last two of its six
    // bytes, '8' and '9'.
    source->seek(0);
    EXPECT_EQ(2, area->read(buffer, 16));
    EXPECT_EQ('8', buffer[0]);
    EXPECT_EQ('9', buffer[1]);
    EXPECT_EQ(0, area->read(buffer, 16));
    EXPECT_FALSE(area->seek(7));
    EXPECT_TRUE(area->seek(-6, true));
    EXPECT_EQ(0, area->getPos());
}
