#include "engine/core/CPropertyDataFloat.h"

#include "engine/core/TextUtils.h"

namespace corvado {

CSharedRef<CPropertyDataFloat> CPropertyDataFloat::create(f32 initial)
{
    return CSharedRef<CPropertyDataFloat>(new CPropertyDataFloat(initial));
}

CPropertyDataFloat::CPropertyDataFloat(f32 initial) : value(initial) {}

const core::stringw& CPropertyDataFloat::getTypeName() const
{
    static const core::stringw name(L"float");
    return name;
}

const core::stringw& CPropertyDataFloat::getClassName() const
{
    static const core::stringw name(L"CPropertyDataFloat");
    return name;
}

bool CPropertyDataFloat::isKindOf(s32 type) const { return type == typeId || type == EPT_NONE; }

CPropertyRef CPropertyDataFloat::clone() const { return CPropertyRef(new CPropertyDataFloat(value)); }

core::stringc CPropertyDataFloat::toString() const { return floatToText(value); }

void CPropertyDataFloat::fromString(const core::stringc& text)
{
    f32 number = 0.f;
    fast_atof_move(text.c_str(), number);
    value = number;
}

bool CPropertyDataFloat::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const
{
    const CPropertyDataFloat* target = propertyCast<CPropertyDataFloat>(to);
    CPropertyDataFloat* result = propertyCast<CPropertyDataFloat>(out);
    if (!target || !result)
        return false;
    result->value = value + (target->value - value) * t;
    return true;
}

} // namespace corvado
