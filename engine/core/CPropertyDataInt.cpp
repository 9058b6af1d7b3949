/*
 * Converts 32-bit integers to and from decimal text and blends them; reading and blending both end
 * in one clamp to the s32 range.
 */
#include "engine/core/CPropertyDataInt.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace corvado {

namespace {

s32 clampToInt(f64 number)
{
    // NaN would fail both range checks below, and casting it to an integer is undefined.
    if (std::isnan(number))
        return 0;
    if (number >= static_cast<f64>(std::numeric_limits<s32>::max()))
        return std::numeric_limits<s32>::max();
    if (number <= static_cast<f64>(std::numeric_limits<s32>::min()))
        return std::numeric_limits<s32>::min();
    return static_cast<s32>(number);
}

} // namespace

core::stringc SIntValueTraits::write(s32 value)
{
    c8 buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value));
    return core::stringc(buffer);
}

s32 SIntValueTraits::read(const core::stringc& text)
{
    // strtoll itself saturates on overflow, so "3000000000" and far longer numbers all end at
    // 2147483647.
    const long long number = std::strtoll(text.c_str(), nullptr, 10);
    return clampToInt(static_cast<f64>(number));
}

bool SIntValueTraits::interpolate(s32 from, s32 to, s32& out, f32 t)
{
    // The difference in 64 bits: from and to may lie further apart than an s32 holds.
    const s64 difference = static_cast<s64>(to) - static_cast<s64>(from);
    f32 step = static_cast<f32>(difference) * t;
    if (std::isnan(step))
        step = 0.f;
    // From 10 to 13 at t = 0.5 the step 1.5 becomes 1, giving 11; from 10 to 7 it gives 9.
    out = clampToInt(static_cast<f64>(from) + std::trunc(static_cast<f64>(step)));
    return true;
}

} // namespace corvado
