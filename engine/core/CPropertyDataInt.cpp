#include "engine/core/CPropertyDataInt.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace corvado {

namespace {

s32 clampToInt(f64 number)
{
    if (std::isnan(number))
        return 0;
    if (number >= static_cast<f64>(std::numeric_limits<s32>::max()))
        return std::numeric_limits<s32>::max();
    if (number <= static_cast<f64>(std::numeric_limits<s32>::min()))
        return std::numeric_limits<s32>::min();
    return static_cast<s32>(number);
}

} // namespace

CSharedRef<CPropertyDataInt> CPropertyDataInt::create(s32 initial)
{
    return CSharedRef<CPropertyDataInt>(new CPropertyDataInt(initial));
}

CPropertyDataInt::CPropertyDataInt(s32 initial) : value(initial) {}

const core::stringw& CPropertyDataInt::getTypeName() const
{
    static const core::stringw name(L"int");
    return name;
}

const core::stringw& CPropertyDataInt::getClassName() const
{
    static const core::stringw name(L"CPropertyDataInt");
    return name;
}

bool CPropertyDataInt::isKindOf(s32 type) const { return type == typeId || type == EPT_NONE; }

CPropertyRef CPropertyDataInt::clone() const { return CPropertyRef(new CPropertyDataInt(value)); }

core::stringc CPropertyDataInt::toString() const
{
    c8 buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value));
    return core::stringc(buffer);
}

// atoi's rule (leading blanks, optional sign, digits), saturating at the s32 range.
void CPropertyDataInt::fromString(const core::stringc& text)
{
    const long long number = std::strtoll(text.c_str(), nullptr, 10);
    value = clampToInt(static_cast<f64>(number));
}

bool CPropertyDataInt::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const
{
    const CPropertyDataInt* target = propertyCast<CPropertyDataInt>(to);
    CPropertyDataInt* result = propertyCast<CPropertyDataInt>(out);
    if (!target || !result)
        return false;
    // The difference in 64 bits: from and to may lie further apart than an s32 holds.
    const s64 difference = static_cast<s64>(target->value) - static_cast<s64>(value);
    f32 step = static_cast<f32>(difference) * t;
    if (std::isnan(step))
        step = 0.f;
    result->value = clampToInt(static_cast<f64>(value) + std::trunc(static_cast<f64>(step)));
    return true;
}

} // namespace corvado
