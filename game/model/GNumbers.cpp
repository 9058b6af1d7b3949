/*
 * Brings floating amounts into the s32 range and builds count texts with grouped digits, worded by
 * the device's dictionary if there is one.
 */
#include "game/model/GNumbers.h"

#include "engine/core/TextUtils.h"
#include "engine/platform/content/CDictionary.h"
#include "engine/platform/device/IDevice.h"

#include <cmath>
#include <limits>

namespace quorvane {

using namespace corvado;

s32 truncatedToS32(f64 value)
{
    // NaN would fail both comparisons below and reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    // Both limits are exact in f64, so whatever passes these two tests fits the cast.
    if (value >= static_cast<f64>(std::numeric_limits<s32>::max()))
        return std::numeric_limits<s32>::max();
    if (value <= static_cast<f64>(std::numeric_limits<s32>::min()))
        return std::numeric_limits<s32>::min();
    return static_cast<s32>(value);
}

core::stringw formatCountText(const c8* key, s32 value)
{
    const core::stringw digits = formatIntWithSeparator(value, L',');
    CDictionary* dictionary = IDevice::Instance().getDictionary();
    return dictionary ? dictionary->format(key, digits, L"", L"", L"") : digits;
}

core::stringw formatMoneyText(s32 amount)
{
    return formatCountText("MoneyDollar", amount);
}

} // namespace quorvane
