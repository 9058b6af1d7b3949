/*
 * Works out display gamma tables in plain arithmetic: one function fills a table, one estimates
 * the gamma back from a table, one fits a table to another length.
 */
#include "engine/platform/os/GammaRamp.h"

#include <cmath>

namespace corvado {

void buildGammaRamp(f32 gamma, f32 brightness, f32 contrast, u16 ramp[gammaRampEntries])
{
    const f64 exponent = gamma > 0.f ? 1.0 / gamma : 0.0;
    // Contrast 0 divides by 255, so only entry 255 reaches full intensity; contrast 1 divides by
    // 127.5, so entries from 128 up are clamped.
    f64 divisor = 255.0 - static_cast<f64>(contrast) * 127.5;
    // Written as a negation so that a NaN also ends up as 1.
    if (!(divisor >= 1.0))
        divisor = 1.0;
    // Clamp before converting: a steep ramp overflows an int long before 65535.
    const f64 offset = std::trunc(static_cast<f64>(brightness) * 16383.75);
    for (u32 i = 0; i < gammaRampEntries; ++i) {
        f64 value = std::trunc(std::pow(i / divisor, exponent) * 65535.0 + 0.5) + offset;
        if (!(value > 0.0))
            value = 0.0;
        else if (value > 65535.0)
            value = 65535.0;
        ramp[i] = static_cast<u16>(value);
    }
}

f32 estimateGamma(const u16 ramp[gammaRampEntries])
{
    f64 sum = 0.0;
    u32 count = 0;
    for (u32 i = 1; i < gammaRampEntries; ++i) {
        if (ramp[i] == 0 || ramp[i] == 65535)
            continue;
        // Dividing by 256 rather than 255 keeps the last logarithm, at i = 255, away from zero.
        sum += std::log(ramp[i] / 65535.0) / std::log(i / 256.0);
        ++count;
    }
    if (count == 0 || sum == 0.0)
        return 1.f;
    return static_cast<f32>(count / sum);
}

void resampleGammaRamp(const u16* from, u32 fromSize, u16* to, u32 toSize)
{
    if (!from || !to || fromSize == 0 || toSize == 0)
        return;
    for (u32 i = 0; i < toSize; ++i) {
        // Adding half the divisor rounds to the nearest entry: from 256 to 1024 entries, i = 2
        // gives 1021 / 1023 = 0 and i = 3 gives 1276 / 1023 = 1. A single target entry takes the
        // first one, as the divisor would be 0.
        const u64 source = toSize == 1 ? 0 : (static_cast<u64>(i) * (fromSize - 1) + (toSize - 1) / 2) / (toSize - 1);
        to[i] = from[source];
    }
}

} // namespace corvado
