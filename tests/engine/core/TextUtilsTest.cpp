/*
 * Runs the text helpers of the engine core over tables of inputs: number scanning, list and name
 * splitting, trimming, number and time formatting, colour modulation and UTF-8 encoding. Most
 * tests walk a local table and name the current row with SCOPED_TRACE, so a failing check shows
 * its input. The narrow scanner tests compare two results per row, the value and how far the end
 * pointer moved. The tests share no state and may run in any order.
 */
#include "engine/core/TextUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

using namespace corvado;

TEST(TextUtils, Strtol10ReadsSignsAndSaturates)
{
    // The last column counts the characters passed, sign included. In 99999999999 the tenth nine
    // already exceeds 2147483647, so reading stops after 10 of the 11 digits; with a minus sign in
    // front that makes 11. The negative side saturates at -2147483647, one above INT_MIN.
    const struct { const char* in; s32 value; int consumed; } cases[] = {
        {"123", 123, 3},          {"-45x", -45, 3},
        {"+7", 7, 2},             {"", 0, 0},
        {"abc", 0, 0},            {"2147483647", 2147483647, 10},
        // Stops after the digit that overflowed.
        {"99999999999", 2147483647, 10},
        {"-99999999999", -2147483647, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const char* out = nullptr;
        EXPECT_EQ(c.value, strtol10(c.in, &out));
        EXPECT_EQ(c.consumed, out - c.in);
    }
    // The end pointer may be left out, and a null text reads as 0.
    EXPECT_EQ(0, strtol10(static_cast<const char*>(nullptr)));
}

TEST(TextUtils, Strtof10ReadsDigitsOnly)
{
    // No sign, point or exponent is taken: "-1" stops at once with 0, "1.5" stops at the point
    // with 1. The long rows show that values beyond the s32 range are not cut off.
    const struct { const char* in; f32 value; int consumed; } cases[] = {
        {"42", 42.f, 2}, {"-1", 0.f, 0}, {"1.5", 1.f, 1},
        {"4294967295", 4294967295.f, 10},
        {"123456789012", 123456789012.f, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const char* out = nullptr;
        EXPECT_FLOAT_EQ(c.value, strtof10(c.in, &out));
        EXPECT_EQ(c.consumed, out - c.in);
    }
}

TEST(TextUtils, FastAtofMoveFollowsTheScannerRules)
{
    const struct { const char* in; f32 value; int consumed; } cases[] = {
        {"1.5", 1.5f, 3},
        {".5", 0.5f, 2},
        {"5.", 5.f, 2},
        {"-2.5e-1", -0.25f, 7},
        {"1E3", 1000.f, 3},
        {"+3", 0.f, 0},  // '+' is not a sign here
        {"12abc", 12.f, 2},
        {"0.123456789012345", 0.123456789012345f, 17},
        // Longer than the scale table: read whole, no overrun.
        {"0.12345678901234567890", 0.12345678901234567890f, 22},
        {"1.0000000000000000000000000000000000000000000000001", 1.f, -1},  // -1: all of it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        // The odd start value proves that the result is written even when no character is taken:
        // "+3" has to turn -99 into 0.
        f32 value = -99.f;
        const char* out = fast_atof_move(c.in, value);
        EXPECT_FLOAT_EQ(c.value, value);
        EXPECT_EQ(c.consumed < 0 ? static_cast<int>(strlen(c.in)) : c.consumed, out - c.in);
    }
    // A null text also overwrites the old value, here 7 with 0, and gives null back instead of an
    // end position.
    f32 value = 7.f;
    EXPECT_EQ(nullptr, fast_atof_move(static_cast<const char*>(nullptr), value));
    EXPECT_EQ(0.f, value);
}

TEST(TextUtils, WideScannersMatchTheNarrowOnes)
{
    const wchar_t* out = nullptr;
    EXPECT_EQ(-12, strtol10(L"-12;", &out));
    EXPECT_EQ(L';', *out);
    f32 value = 0.f;
    out = fast_atof_move(L"3.25e1x", value);
    EXPECT_FLOAT_EQ(32.5f, value);
    EXPECT_EQ(L'x', *out);
    EXPECT_FLOAT_EQ(17.f, strtof10(L"17"));
}

TEST(TextUtils, IntListsRoundTrip)
{
    // A fraction is skipped, not read as another number: "2.9" gives one entry, 2, and no 9.
    // Characters that cannot start a number are passed over, so "a-1b" gives -1.
    const struct { const char* in; std::vector<s32> values; } cases[] = {
        {"", {}},
        {"5", {5}},
        {"3;1;2", {3, 1, 2}},
        {"2.9", {2}},
        {"a-1b", {-1}},
        {"-", {0}},  // a sign alone reads as 0
        {"-2.9", {-2}},
        {"1e20;-1e20", {INT_MAX, INT_MIN}},  // saturates instead of overflowing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        core::array<s32> parsed = parseIntList(c.in);
        ASSERT_EQ(c.values.size(), parsed.size());
        for (u32 i = 0; i < parsed.size(); ++i)
            EXPECT_EQ(c.values[i], parsed[i]);
    }
    const struct { std::vector<s32> values; const char* text; } formats[] = {
        {{}, ""},
        {{10, -3, 0}, "10;-3;0"},
        {{INT_MIN}, "-2147483648"},  // no negation that overflows
        {{INT_MAX, INT_MIN, -1}, "2147483647;-2147483648;-1"},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.text);
        core::array<s32> values;
        for (s32 v : f.values)
            values.push_back(v);
        EXPECT_EQ(core::stringc(f.text), formatIntList(values));
        // Formatting and parsing must be inverse for the whole s32 range, and an empty list must
        // come back empty.
        const core::array<s32> back = parseIntList(formatIntList(values));
        ASSERT_EQ(f.values.size(), back.size());
        for (u32 i = 0; i < back.size(); ++i)
            EXPECT_EQ(f.values[i], back[i]);
    }
}

TEST(TextUtils, TrimRemovesOuterBlanksOnly)
{
    const struct { const char* in; const char* out; } cases[] = {
        {" \tabc\r\n", "abc"}, {"\t\t", ""}, {"", ""}, {" a b ", "a b"}, {"x", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        core::stringc text(c.in);
        trim(text);
        EXPECT_EQ(core::stringc(c.out), text);
    }
}

TEST(TextUtils, SplitNameIdsSkipsEmptyPieces)
{
    // Pieces are trimmed before the test for emptiness, so " ;\t" gives no id at all.
    const struct { const char* in; std::vector<const char*> names; } cases[] = {
        {"a; b ;;c", {"a", "b", "c"}}, {";;", {}}, {"x", {"x"}}, {"", {}}, {" ;\t", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        core::array<CStringId> ids = splitNameIds(c.in);
        ASSERT_EQ(c.names.size(), ids.size());
        for (u32 i = 0; i < ids.size(); ++i)
            EXPECT_EQ(CStringId(c.names[i]), ids[i]);
    }
}

TEST(TextUtils, SplitStringKeepsEmptyPieces)
{
    // The piece count is the number of separators plus one, so even an empty text gives one empty
    // piece.
    const struct { const char* in; std::vector<const char*> pieces; } cases[] = {
        {"a;;b", {"a", "", "b"}}, {"", {""}}, {";", {"", ""}}, {"one", {"one"}}, {"a;b;", {"a", "b", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        core::array<core::stringc> pieces = splitString(c.in, ';');
        ASSERT_EQ(c.pieces.size(), pieces.size());
        for (u32 i = 0; i < pieces.size(); ++i)
            EXPECT_EQ(core::stringc(c.pieces[i]), pieces[i]);
    }
}

TEST(TextUtils, FormatMinutesSeconds)
{
    // Part seconds are dropped, not rounded: 59999 ms shows 00:59. Minutes wrap at the hour, so
    // 3600000 ms shows 00:00 again.
    const struct { u32 ms; const wchar_t* text; } cases[] = {
        {0, L"00:00"}, {59999, L"00:59"}, {65000, L"01:05"}, {600000, L"10:00"}, {3600000, L"00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(core::stringw(c.text), formatMinutesSeconds(c.ms));
    }
}

TEST(TextUtils, FormatIntWithSeparatorGroupsThousands)
{
    // The sign does not count as a digit when grouping: -100 gets no separator after the minus.
    const struct { s32 value; const wchar_t* text; } cases[] = {
        {0, L"0"},
        {999, L"999"},
        {1000, L"1,000"},
        {1234567, L"1,234,567"},
        {-100, L"-100"},
        {-1234, L"-1,234"},
        {-100000, L"-100,000"},
        {INT_MAX, L"2,147,483,647"},
        {INT_MIN, L"-2,147,483,648"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(core::stringw(c.text), formatIntWithSeparator(c.value, L','));
    }
}

TEST(TextUtils, FloatTextHasSixDecimals)
{
    EXPECT_EQ(core::stringc("0.500000"), floatToText(0.5f));
    EXPECT_EQ(core::stringc("-2.250000"), floatToText(-2.25f));
    core::stringc appended("x=");
    // Appending a float to a string uses the same six decimals as floatToText.
    appended += 1.5f;
    EXPECT_EQ(core::stringc("x=1.500000"), appended);
}

TEST(TextUtils, PrefixConcatenation)
{
    EXPECT_EQ(core::stringc("ab"), "a" + core::stringc("b"));
    EXPECT_EQ(core::stringw(L"ab"), L"a" + core::stringw(L"b"));
}

TEST(TextUtils, ModulateColorMultipliesChannels)
{
    // Each channel is the product divided by 255 and cut to a whole number: 200 * 128 / 255 gives
    // 100, and 10 * 128 / 255 gives 5. White therefore leaves a colour unchanged.
    const video::SColor c(200, 10, 128, 255);
    EXPECT_EQ(c, modulateColor(video::SColor(255, 255, 255, 255), c));
    EXPECT_EQ(video::SColor(0, 0, 0, 0), modulateColor(video::SColor(0, 0, 0, 0), c));
    EXPECT_EQ(video::SColor(100, 5, 64, 128), modulateColor(video::SColor(128, 128, 128, 128), c));
}

TEST(TextUtils, ToUtf8EncodesCodePoints)
{
    const struct { const wchar_t* in; const char* out; } cases[] = {
        {L"abc", "abc"},
        {L"Gr\u00fcn", "Gr\xc3\xbcn"},
        {L"\u20ac", "\xe2\x82\xac"},
        {L"\U0001F600", "\xf0\x9f\x98\x80"},
        {L"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        EXPECT_EQ(core::stringc(c.out), toUtf8(c.in));
    }
    // A lone surrogate and the first value above 0x10FFFF have no UTF-8 form; each becomes one
    // question mark.
    const wchar_t bad[] = {0xD800, 0x110000, 0};
    EXPECT_EQ(core::stringc("??"), toUtf8(bad));
    EXPECT_TRUE(toUtf8(static_cast<const wchar_t*>(nullptr)).empty());
}
