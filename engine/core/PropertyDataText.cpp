/*
 * Converts between narrow and wide text one character at a time, and between texts and short lists
 * of floats. Both parseFloatList overloads and the vector readers end in one scanning template, so
 * narrow and wide texts follow the same number rule. formatFloatList joins with ';', which that
 * scan skips, so its output can be read back. Nothing here keeps state.
 */
#include "engine/core/PropertyDataText.h"

#include "engine/core/TextUtils.h"

namespace corvado {

namespace {

// A '.' or '+' does not start a number, so ".5" is read from its 5 and gives 5.
template <class Char>
bool startsNumber(Char c)
{
    return c == Char('-') || (c >= Char('0') && c <= Char('9'));
}

template <class Char>
void scanList(const Char* text, f32* values, u32 count)
{
    // Zeroed first, so every early return leaves defined values: "7" read for three components
    // gives 7, 0, 0. Callers rely on this and pass uninitialised arrays.
    for (u32 i = 0; i < count; ++i)
        values[i] = 0.f;
    if (!text)
        return;
    const Char* at = text;
    for (u32 i = 0; i < count; ++i) {
        while (*at && !startsNumber(*at))
            ++at;
        if (!*at)
            return;
        f32 number = 0.f;
        const Char* next = fast_atof_move(at, number);
        values[i] = number;
        // The scanner always consumes the '-' or the digit it started on.
        at = next && next > at ? next : at + 1;
    }
}

} // namespace

core::stringc narrowText(const core::stringw& text)
{
    core::stringc out;
    out.reserve(text.size() + 1);
    for (u32 i = 0; i < text.size(); ++i) {
        // Compared unsigned, so a negative wchar_t also becomes '?' instead of passing as a small
        // code.
        const u32 c = static_cast<u32>(text[i]);
        out.append(c <= 0xFF ? static_cast<c8>(static_cast<u8>(c)) : '?');
    }
    return out;
}

core::stringw widenText(const c8* text)
{
    core::stringw out;
    if (!text)
        return out;
    // Through u8 first: where c8 is signed, byte 0xE9 would otherwise widen to a negative value,
    // not to 0xE9.
    for (const c8* at = text; *at; ++at)
        out.append(static_cast<wchar_t>(static_cast<u8>(*at)));
    return out;
}

core::stringw widenText(const core::stringc& text)
{
    core::stringw out;
    out.reserve(text.size() + 1);
    for (u32 i = 0; i < text.size(); ++i)
        out.append(static_cast<wchar_t>(static_cast<u8>(text[i])));
    return out;
}

void parseFloatList(const c8* text, f32* values, u32 count) { scanList(text, values, count); }
void parseFloatList(const wchar_t* text, f32* values, u32 count) { scanList(text, values, count); }

core::stringc formatFloatList(const f32* values, u32 count)
{
    core::stringc out;
    for (u32 i = 0; i < count; ++i) {
        if (i)
            out.append(';');
        out.append(floatToText(values[i]));
    }
    return out;
}

core::vector2df parseVector2d(const core::stringc& text)
{
    f32 v[2];
    parseFloatList(text.c_str(), v, 2);
    return core::vector2df(v[0], v[1]);
}

core::vector2df parseVector2d(const core::stringw& text)
{
    f32 v[2];
    parseFloatList(text.c_str(), v, 2);
    return core::vector2df(v[0], v[1]);
}

core::vector3df parseVector3d(const core::stringc& text)
{
    f32 v[3];
    parseFloatList(text.c_str(), v, 3);
    return core::vector3df(v[0], v[1], v[2]);
}

core::vector3df parseVector3d(const core::stringw& text)
{
    f32 v[3];
    parseFloatList(text.c_str(), v, 3);
    return core::vector3df(v[0], v[1], v[2]);
}

} // namespace corvado
