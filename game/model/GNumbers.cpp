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
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<f64>(std::numeric_limits<s32>::max()))
        return std::numeric_limits<s32>::max();
    if (value <= static_cast<f64>(std::numeric_limits<s32>::min()))
        return std::numeric_limits<s32>::min();
    return static_cast<s32>(value);
}

core::stringw formatMoneyText(s32 amount)
{
    const core::stringw digits = formatIntWithSeparator(amount, L',');
    CDictionary* dictionary = IDevice::Instance().getDictionary();
    return dictionary ? dictionary->format("MoneyDollar", digits, L"", L"", L"") : digits;
}

} // namespace quorvane
