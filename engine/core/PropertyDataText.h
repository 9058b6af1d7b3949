#pragma once
// Text helpers of the property values: the character-by-character conversions
// between narrow and wide text, and the number-list rule of vectors, rectangles
// and four-float colours ("1;2", "1,2" and "1 2" all read as 1 and 2).
// Pure functions; any thread.
#include "engine/core/Types.h"

namespace corvado {

// Each character 0 to 255 as the byte of the same code; others become '?'.
core::stringc narrowText(const core::stringw& text);
// Each byte as the character of the same code (0 to 255).
core::stringw widenText(const core::stringc& text);
core::stringw widenText(const c8* text);

// Fills values[0..count) from the text: each component skips every character
// that is neither '-' nor a digit and reads one number there; components
// without a number are 0.
void parseFloatList(const c8* text, f32* values, u32 count);
void parseFloatList(const wchar_t* text, f32* values, u32 count);
// Four numbers by the list rule, given to T's constructor in order.
template <class T, class Char>
T parseFourFloats(const Char* text)
{
    f32 v[4];
    parseFloatList(text, v, 4);
    return T(v[0], v[1], v[2], v[3]);
}
// The values in the "%0f" form joined by ";".
core::stringc formatFloatList(const f32* values, u32 count);

core::vector2df parseVector2d(const core::stringc& text);
core::vector2df parseVector2d(const core::stringw& text);
core::vector3df parseVector3d(const core::stringc& text);
core::vector3df parseVector3d(const core::stringw& text);

} // namespace corvado
