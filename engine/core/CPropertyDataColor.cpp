/*
 * Converts a packed colour to and from hexadecimal text and blends two colours channel by channel
 * in floating point.
 */
#include "engine/core/CPropertyDataColor.h"

#include <cmath>
#include <cstdio>
#include <cwchar>

namespace corvado {

namespace {

// Extrapolation may leave 0..255: clamp before converting.
u32 blendChannel(u32 from, u32 to, f32 t)
{
    const f32 mixed = (1.f - t) * static_cast<f32>(from) + t * static_cast<f32>(to);
    // Written as a negation so that a result that is not a number also gives 0 and never reaches
    // the conversion.
    if (!(mixed > 0.f))
        return 0;
    if (mixed >= 255.f)
        return 255;
    // Drops the fraction: 0 to 255 at 0.5 gives 127.
    return static_cast<u32>(mixed);
}

} // namespace

core::stringc SColorValueTraits::write(video::SColor value)
{
    c8 buffer[16];
    // Leading zeros keep the text at eight digits even when alpha is 0.
    std::snprintf(buffer, sizeof buffer, "%08x", static_cast<unsigned>(value.color));
    return core::stringc(buffer);
}

video::SColor SColorValueTraits::read(const core::stringc& text)
{
    unsigned number = 0;
    // Reads at most eight digits, so the number fits 32 bits.
    return video::SColor(std::sscanf(text.c_str(), "%8x", &number) == 1 ? number : 0u);
}

video::SColor SColorValueTraits::readWide(const core::stringw& text)
{
    unsigned number = 0;
    return video::SColor(std::swscanf(text.c_str(), L"%8x", &number) == 1 ? number : 0u);
}

bool SColorValueTraits::interpolate(video::SColor from, video::SColor to, video::SColor& out, f32 t)
{
    out = video::SColor(blendChannel(from.getAlpha(), to.getAlpha(), t), blendChannel(from.getRed(), to.getRed(), t),
                        blendChannel(from.getGreen(), to.getGreen(), t), blendChannel(from.getBlue(), to.getBlue(), t));
    // Reports a change even when out already had this colour.
    return true;
}

} // namespace corvado
