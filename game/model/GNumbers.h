#pragma once
// The model's one way from computed amounts to whole numbers, and the money
// text the screens and the buildings show. Stateless; main thread (the text
// reads the device's dictionary).
#include "engine/core/Types.h"

#include <irrlicht/irrString.h>

namespace quorvane {

// Truncated toward zero into the s32 range (saturating); NaN gives 0.
corvado::s32 truncatedToS32(corvado::f64 value);

// The dictionary's text of key with value, grouped by ',', for its "#p";
// the bare digits without a dictionary.
corvado::core::stringw formatCountText(const corvado::c8* key, corvado::s32 value);
// formatCountText of "MoneyDollar".
corvado::core::stringw formatMoneyText(corvado::s32 amount);

} // namespace quorvane
