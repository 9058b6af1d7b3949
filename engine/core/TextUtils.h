#pragma once
// Small text and number helpers shared by the engine and the game: number
// scanners for narrow and wide text, number lists, name lists, trimming, clock
// and money texts, colour modulation.
// Main thread (the name helpers intern names).
#include "engine/core/CStringId.h"
#include "engine/core/Types.h"

namespace corvado {

const core::stringc& emptyStringc();
const core::stringw& emptyStringw();

// Floats become text with "%0f" (six decimals).
core::stringc floatToText(f32 value);

// Optional '-' or '+', then decimal digits, saturating at 2147483647 (the digit
// that overflows is the last one read). Null text gives 0.
s32 strtol10(const c8* in, const c8** out = nullptr);
s32 strtol10(const wchar_t* in, const wchar_t** out = nullptr);

// Decimal digits only: no sign, no point. Null text gives 0.
f32 strtof10(const c8* in, const c8** out = nullptr);
f32 strtof10(const wchar_t* in, const wchar_t** out = nullptr);

// Optional '-' (not '+'), digits, optional fraction, optional exponent. Returns
// the position after the number; null text gives 0 and null.
const c8* fast_atof_move(const c8* in, f32& result);
const wchar_t* fast_atof_move(const wchar_t* in, f32& result);

// Every number in the text, truncated toward zero (saturating at the s32 range).
core::array<s32> parseIntList(const core::stringc& text);
// The values joined by ";".
core::stringc formatIntList(const core::array<s32>& values);

// The ";"-separated pieces, trimmed, empty ones skipped, interned.
core::array<CStringId> splitNameIds(const core::stringc& text);
// The pieces between separators, empty ones kept: "a;;b" gives a, "", b.
core::array<core::stringc> splitString(const core::stringc& text, c8 separator);

// Code points as UTF-8; surrogates and values beyond U+10FFFF become '?'.
core::stringc toUtf8(const wchar_t* text);
core::stringc toUtf8(const core::stringw& text);

// Every control byte (below 0x20 and 0x7f) and every C1 control written in
// UTF-8 (C2 80 to C2 9F) as \xNN, each of its bytes; everything else as it
// is. So a name taken from a file can neither break a log line nor steer a
// terminal.
core::stringc escapeControlBytes(const c8* text);

// Removes " \t\n\r" from both ends.
void trim(core::stringc& text);

// "MM:SS" of a time in milliseconds; hours are not shown.
core::stringw formatMinutesSeconds(u32 milliseconds);
// 1234567 with ',' gives "1,234,567"; the sign stays in front.
core::stringw formatIntWithSeparator(s32 value, wchar_t separator);

core::stringc operator+(const c8* text, const core::stringc& tail);
core::stringw operator+(const wchar_t* text, const core::stringw& tail);

// Each channel trunc(a * b / 255).
video::SColor modulateColor(video::SColor a, video::SColor b);

} // namespace corvado
