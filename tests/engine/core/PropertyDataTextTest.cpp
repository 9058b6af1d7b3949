/*
 * Checks the conversions between float lists and text, and between narrow and wide strings. The
 * vector parsers run over the same input in both widths and must agree.
 */
#include "engine/core/PropertyDataText.h"

#include <gtest/gtest.h>

using namespace corvado;

TEST(PropertyDataText, VectorParsersTakeAnySeparator)
{
    // A minus directly before a digit belongs to the number, so "1-2-3" gives 1, -2, -3. A leading
    // plus or point is only a separator: "+.5;x" gives 5, not 0.5. Numbers that are missing become
    // 0.
    const struct {
        const char* in;
        core::vector3df out;
    } cases[] = {
        {"1;2;3", {1.f, 2.f, 3.f}},   {"1, 2, 3", {1.f, 2.f, 3.f}}, {"(1 2 3)", {1.f, 2.f, 3.f}},
        {"1-2-3", {1.f, -2.f, -3.f}}, {"+.5;x", {5.f, 0.f, 0.f}},   {"1.5e1;2", {15.f, 2.f, 0.f}},
        {"", {0.f, 0.f, 0.f}},        {";;;", {0.f, 0.f, 0.f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.out, parseVector3d(core::stringc(c.in)));
        EXPECT_EQ(c.out, parseVector3d(core::stringw(c.in)));
        const core::vector2df flat(c.out.X, c.out.Y);
        EXPECT_EQ(flat, parseVector2d(core::stringc(c.in)));
        EXPECT_EQ(flat, parseVector2d(core::stringw(c.in)));
    }
}

TEST(PropertyDataText, ListParserStopsAtTheEndOfTheText)
{
    // Starting from 9 shows that a null text still overwrites all the requested entries with 0.
    f32 values[4] = {9.f, 9.f, 9.f, 9.f};
    parseFloatList(static_cast<const c8*>(nullptr), values, 4);
    for (f32 v : values)
        EXPECT_EQ(0.f, v);

    // Characters beyond 16 bits are separators like any other.
    parseFloatList(L"7\U0001F6008", values, 3);
    EXPECT_EQ(7.f, values[0]);
    EXPECT_EQ(8.f, values[1]);
    EXPECT_EQ(0.f, values[2]);
}

TEST(PropertyDataText, FormatsListsJoinedBySemicolons)
{
    const f32 values[3] = {1.f, -0.5f, 1234.5f};
    EXPECT_EQ(core::stringc("1.000000;-0.500000;1234.500000"), formatFloatList(values, 3));
    EXPECT_EQ(core::stringc(""), formatFloatList(values, 0));
}

TEST(PropertyDataText, NarrowAndWidenCharacterByCharacter)
{
    // Bytes above 0x7f must widen to the same code, 0xff to U+00FF, and not be sign-extended.
    EXPECT_EQ(core::stringw(L"a\u00ff\u0080"), widenText(core::stringc("a\xff\x80")));
    EXPECT_EQ(core::stringw(L"a\u00ff"), widenText("a\xff"));
    EXPECT_EQ(core::stringw(), widenText(static_cast<const c8*>(nullptr)));
    // Each character above 0xff becomes one question mark.
    EXPECT_EQ(core::stringc("a\xff??"), narrowText(core::stringw(L"a\u00ff\u0100\U0001F600")));
}
