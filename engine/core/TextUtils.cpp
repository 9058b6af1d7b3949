/*
 * Turns text into numbers and back, cuts and cleans strings, and multiplies colours, on Irrlicht's
 * string and array types. The scanners are templates in the unnamed namespace, so narrow and wide
 * text share one implementation behind the public overloads. scanFloat is put together from
 * scanDigits, for the whole part and the fraction, and scanInt, for the exponent; parseIntList
 * walks a text with it and saturates each result. splitNameIds stands in the same way on
 * splitString and trim. The functions share constants but keep no changing state of their own
 * between calls.
 */
#include "engine/core/TextUtils.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <limits>

namespace corvado {

namespace {

// Entry n is 10^-n; longer fractions are scaled by a computed power.
const f32 fractionScale[16] = {
    0.f,   1e-1f,  1e-2f,  1e-3f,  1e-4f,  1e-5f,  1e-6f,  1e-7f,
    1e-8f, 1e-9f, 1e-10f, 1e-11f, 1e-12f, 1e-13f, 1e-14f, 1e-15f,
};

// Compares with the ASCII range directly, so a wide character of any value is a legal argument and
// the locale plays no part.
template <class Char>
bool isDigit(Char c)
{
    return c >= Char('0') && c <= Char('9');
}

// Gathers the digits in 64 bits and applies the sign last. The magnitude stops at 2147483647, so
// the negation cannot overflow and the lowest result is -2147483647. Text without digits gives 0,
// with out left after the sign if there was one.
template <class Char>
s32 scanInt(const Char* in, const Char** out)
{
    if (!in) {
        if (out)
            *out = in;
        return 0;
    }
    bool negative = false;
    if (*in == Char('-')) {
        negative = true;
        ++in;
    } else if (*in == Char('+')) {
        ++in;
    }
    s64 value = 0;
    while (isDigit(*in)) {
        value = value * 10 + (*in - Char('0'));
        ++in;
        // Tested after each digit, so the s64 never comes near its own limit: 2147483648 becomes
        // 2147483647 here and the scan ends.
        if (value > 2147483647) {
            value = 2147483647;
            break;
        }
    }
    if (out)
        *out = in;
    return negative ? -static_cast<s32>(value) : static_cast<s32>(value);
}

template <class Char>
f32 scanDigits(const Char* in, const Char** out)
{
    if (!in) {
        if (out)
            *out = in;
        return 0.f;
    }
    // Up to this value one more digit still fits a u32: 429496718 * 10 + 9 = 4294967189, below
    // 4294967295.
    const u32 maxSafe = 429496718u;
    u32 intValue = 0;
    while (isDigit(*in) && intValue <= maxSafe) {
        intValue = intValue * 10 + static_cast<u32>(*in - Char('0'));
        ++in;
    }
    f32 value = static_cast<f32>(intValue);
    // Digits the integer has no room for go on in floating point, trading exactness for range:
    // "12345678901" gathers 1234567890 as an integer and only the last 1 here.
    while (isDigit(*in)) {
        value = value * 10.f + static_cast<f32>(*in - Char('0'));
        ++in;
        if (value > std::numeric_limits<f32>::max())
            break;
    }
    if (out)
        *out = in;
    return value;
}

// Passing &in lets each helper move this scan's own position on. "-12.5e1" puts the sign aside,
// scans 12 and 5, adds 5 * 0.1 to get 12.5, multiplies by 10 and negates last: -125.
template <class Char>
const Char* scanFloat(const Char* in, f32& result)
{
    if (!in) {
        result = 0.f;
        return nullptr;
    }
    bool negative = false;
    if (*in == Char('-')) {
        negative = true;
        ++in;
    }
    f32 value = scanDigits(in, &in);
    if (*in == Char('.')) {
        const Char* start = ++in;
        f32 fraction = scanDigits(in, &in);
        // The digit count sets the scale, leading zeros included: "1.05" scans the fraction 5 over
        // two digits, so 5 * 0.01 is added. A point with nothing after it gives count 0 and
        // fraction 0.
        const size_t digits = static_cast<size_t>(in - start);
        if (digits < 16)
            value += fraction * fractionScale[digits];
        else
            value += static_cast<f32>(fraction * std::pow(10.0, -static_cast<f64>(digits)));
        // A fraction too long for a float leaves digits behind: they add nothing.
        while (isDigit(*in))
            ++in;
    }
    if (*in == Char('e') || *in == Char('E')) {
        // scanInt takes either sign here. Without digits after the letter the exponent is 0, so
        // value is multiplied by 1 and the letter stays consumed.
        ++in;
        const s32 exponent = scanInt(in, &in);
        value *= std::pow(10.f, static_cast<f32>(exponent));
    }
    result = negative ? -value : value;
    return in;
}

// Casting NaN or a float outside the s32 range to an integer is undefined, so those cases are
// settled before the cast. 2147483647.f is stored as 2147483648; the next float below it,
// 2147483520, fits.
s32 saturateToInt(f32 value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.f)
        return std::numeric_limits<s32>::max();
    if (value <= -2147483648.f)
        return std::numeric_limits<s32>::min();
    return static_cast<s32>(value);
}

bool isBlank(c8 c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

core::stringw twoDigits(u32 value)
{
    // formatMinutesSeconds passes values below 60, so two digits and the terminator are all that
    // is stored.
    wchar_t buffer[8];
    std::swprintf(buffer, 8, L"%02u", value);
    return core::stringw(buffer);
}

} // namespace

// Made at the first call and shared by every caller, so a function that returns a reference has an
// empty string that outlives the call.
const core::stringc& emptyStringc()
{
    static const core::stringc empty;
    return empty;
}

const core::stringw& emptyStringw()
{
    static const core::stringw empty;
    return empty;
}

core::stringc floatToText(f32 value)
{
    // The longest finite float needs 48 places: sign, 39 digits, point, six decimals and the
    // terminator.
    c8 buffer[64];
    std::snprintf(buffer, sizeof buffer, "%0f", static_cast<f64>(value));
    return core::stringc(buffer);
}

s32 strtol10(const c8* in, const c8** out) { return scanInt(in, out); }
s32 strtol10(const wchar_t* in, const wchar_t** out) { return scanInt(in, out); }
f32 strtof10(const c8* in, const c8** out) { return scanDigits(in, out); }
f32 strtof10(const wchar_t* in, const wchar_t** out) { return scanDigits(in, out); }
const c8* fast_atof_move(const c8* in, f32& result) { return scanFloat(in, result); }
const wchar_t* fast_atof_move(const wchar_t* in, f32& result) { return scanFloat(in, result); }

// Whatever does not start a number is skipped: "10; 7.9 x -3" gives 10, 7, -3. Reading with
// fast_atof_move takes the fraction as part of its number; otherwise the 9 would become an entry
// of its own. Both branches move at forward, so the loop ends.
core::array<s32> parseIntList(const core::stringc& text)
{
    core::array<s32> values;
    const c8* at = text.c_str();
    while (*at) {
        if (*at == '-' || isDigit(*at)) {
            f32 number = 0.f;
            at = fast_atof_move(at, number);
            values.push_back(saturateToInt(number));
        } else {
            ++at;
        }
    }
    return values;
}

core::stringc formatIntList(const core::array<s32>& values)
{
    core::stringc text;
    for (u32 i = 0; i < values.size(); ++i) {
        // The separator goes before each value but the first, so neither end carries one and an
        // empty array gives empty text.
        if (i)
            text += ";";
        // Not Irrlicht's number constructor: it negates INT_MIN, which overflows.
        c8 digits[16];
        std::snprintf(digits, sizeof digits, "%d", static_cast<int>(values[i]));
        text += digits;
    }
    return text;
}

// Order and repeats are kept. Trimming comes before the empty test, so a blank piece is skipped
// too: " a ; ;b" gives the ids of "a" and "b".
core::array<CStringId> splitNameIds(const core::stringc& text)
{
    core::array<CStringId> ids;
    core::array<core::stringc> pieces = splitString(text, ';');
    for (u32 i = 0; i < pieces.size(); ++i) {
        core::stringc& piece = pieces[i];
        trim(piece);
        if (!piece.empty())
            ids.push_back(CStringId(piece));
    }
    return ids;
}

core::array<core::stringc> splitString(const core::stringc& text, c8 separator)
{
    core::array<core::stringc> pieces;
    s32 start = 0;
    const s32 length = static_cast<s32>(text.size());
    // The piece that reaches the end of the text is stored before the loop stops, so there is one
    // piece more than there are separators: "" gives one empty piece, "a;" gives "a" and "".
    while (true) {
        s32 end = text.findNext(separator, static_cast<u32>(start));
        if (end < 0)
            end = length;
        pieces.push_back(text.subString(static_cast<u32>(start), end - start));
        if (end >= length)
            break;
        start = end + 1;
    }
    return pieces;
}

core::stringc escapeControlBytes(const c8* text)
{
    core::stringc out;
    if (!text)
        return out;
    // Irrlicht's string grows by one byte an append: room for the plain text
    // first, so that a line is not copied once a character.
    out.reserve(static_cast<u32>(std::strlen(text)) + 1);
    static const c8 digits[] = "0123456789abcdef";
    auto escape = [&out](u8 byte) {
        const c8 code[5] = {'\\', 'x', digits[byte >> 4], digits[byte & 15], 0};
        out.append(code);
    };
    // Read as u8 because c8 may be signed: bytes from 0x80 up would then be negative and pass for
    // control bytes.
    for (const u8* at = reinterpret_cast<const u8*>(text); *at; ++at) {
        if (*at < 0x20 || *at == 0x7f) {
            escape(*at);
        } else if (*at == 0xc2 && at[1] >= 0x80 && at[1] <= 0x9f) {
            // The byte after 0xc2 may be looked at because 0xc2 is not the terminator. Bytes C2 85
            // come out as \xc2\x85, and the extra step keeps the second one from being read again.
            escape(at[0]);
            escape(at[1]);
            ++at;
        } else {
            out.append(static_cast<c8>(*at));
        }
    }
    return out;
}

core::stringc toUtf8(const wchar_t* text)
{
    core::stringc out;
    if (!text)
        return out;
    out.reserve(static_cast<u32>(std::wcslen(text)) + 1);
    for (; *text; ++text) {
        // Where wchar_t is signed, a negative value becomes a huge u32 here and so turns into '?'
        // as well.
        u32 c = static_cast<u32>(*text);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = '?';
        if (c < 0x80) {
            out += static_cast<c8>(c);
        } else if (c < 0x800) {
            out += static_cast<c8>(0xC0 | (c >> 6));
            out += static_cast<c8>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // U+20AC takes this branch and becomes E2 82 AC: the top 4 bits, then two groups of 6.
            out += static_cast<c8>(0xE0 | (c >> 12));
            out += static_cast<c8>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<c8>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<c8>(0xF0 | (c >> 18));
            out += static_cast<c8>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<c8>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<c8>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

core::stringc toUtf8(const core::stringw& text) { return toUtf8(text.c_str()); }

void trim(core::stringc& text)
{
    const c8* s = text.c_str();
    // begin never passes end, so text made only of blanks is left with length 0 and becomes empty.
    s32 begin = 0;
    s32 end = static_cast<s32>(text.size());
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    text = text.subString(static_cast<u32>(begin), end - begin);
}

core::stringw formatMinutesSeconds(u32 milliseconds)
{
    // 3725000 ms is 62 minutes and 5 seconds, shown as "02:05".
    const u32 minutes = (milliseconds / 60000) % 60;
    const u32 seconds = (milliseconds / 1000) % 60;
    return twoDigits(minutes) + L":" + twoDigits(seconds);
}

core::stringw formatIntWithSeparator(s32 value, wchar_t separator)
{
    // The magnitude in 64 bits, so the lowest s32 has one too.
    s64 magnitude = value;
    if (magnitude < 0)
        magnitude = -magnitude;
    wchar_t digits[32];
    const int count = std::swprintf(digits, 32, L"%lld", static_cast<long long>(magnitude));
    core::stringw text;
    if (value < 0)
        text += L'-';
    for (int i = 0; i < count; ++i) {
        // In 1234567 a separator goes before index 1, with six digits left, and before index 4,
        // with three left. The i > 0 test keeps one off the front of "123".
        const int fromRight = count - i;
        if (i > 0 && fromRight % 3 == 0)
            text += separator;
        text += digits[i];
    }
    return text;
}

// Lets a plain C string stand on the left, where the string's own member operator cannot serve;
// null counts as empty.
core::stringc operator+(const c8* text, const core::stringc& tail)
{
    core::stringc joined(text ? text : "");
    joined += tail;
    return joined;
}

core::stringw operator+(const wchar_t* text, const core::stringw& tail)
{
    core::stringw joined(text ? text : L"");
    joined += tail;
    return joined;
}

video::SColor modulateColor(video::SColor a, video::SColor b)
{
    // 255 leaves the other channel as it is, and the result never exceeds either input: 255 with
    // 90 gives 90, 128 with 128 gives 64.
    auto channel = [](u32 x, u32 y) { return x * y / 255; };
    return video::SColor(channel(a.getAlpha(), b.getAlpha()), channel(a.getRed(), b.getRed()),
                         channel(a.getGreen(), b.getGreen()), channel(a.getBlue(), b.getBlue()));
}

} // namespace corvado
