#pragma once
// The device's gamma formula on 256-entry ramps of 16-bit intensities, apart
// from any display so that it can be checked alone. Pure functions. Any thread.
#include "engine/core/Types.h"

namespace corvado {

constexpr u32 gammaRampEntries = 256;

// entry i = clamp(pow(i / (255 - contrast * 127.5), 1 / gamma) * 65535 + 0.5
//                 + brightness * 16383.75, 0, 65535);
// a gamma of 0 or below gives the exponent 0 (a flat ramp at full intensity).
// A contrast of 2 or more would divide by zero or a negative: the divisor is
// held at 1 or more instead.
void buildGammaRamp(f32 gamma, f32 brightness, f32 contrast, u16 ramp[gammaRampEntries]);

// 1 / mean over i in 1..255 of ln(entry / 65535) / ln(i / 256), skipping the
// entries 0 and 65535; 1 when none is left.
f32 estimateGamma(const u16 ramp[gammaRampEntries]);

// Nearest-entry resampling between ramps of other sizes (a display may use
// 1024 or 2048 entries). Both sizes at least 1.
void resampleGammaRamp(const u16* from, u32 fromSize, u16* to, u32 toSize);

} // namespace corvado
