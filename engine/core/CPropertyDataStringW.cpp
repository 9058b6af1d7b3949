#include "engine/core/CPropertyDataStringW.h"

#include "engine/core/PropertyDataText.h"

namespace corvado {

CSharedRef<CPropertyDataStringW> CPropertyDataStringW::create(const core::stringw& initial)
{
    return CSharedRef<CPropertyDataStringW>(new CPropertyDataStringW(initial));
}

CPropertyDataStringW::CPropertyDataStringW(const core::stringw& initial) : value(initial) {}

const core::stringw& CPropertyDataStringW::getTypeName() const
{
    static const core::stringw name(L"stringw");
    return name;
}

const core::stringw& CPropertyDataStringW::getClassName() const
{
    static const core::stringw name(L"CPropertyDataStringW");
    return name;
}

bool CPropertyDataStringW::isKindOf(s32 type) const { return type == typeId || type == EPT_NONE; }

CPropertyRef CPropertyDataStringW::clone() const { return CPropertyRef(new CPropertyDataStringW(value)); }

core::stringw CPropertyDataStringW::toStringW() const { return value; }

core::stringc CPropertyDataStringW::toString() const { return narrowText(value); }

void CPropertyDataStringW::fromString(const core::stringc& text) { value = widenText(text); }

void CPropertyDataStringW::fromStringW(const core::stringw& text) { value = text; }

bool CPropertyDataStringW::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const
{
    const CPropertyDataStringW* target = propertyCast<CPropertyDataStringW>(to);
    CPropertyDataStringW* result = propertyCast<CPropertyDataStringW>(out);
    if (!target || !result)
        return false;
    if (!(t >= 1.f))
        return false;
    result->value = target->value;
    return true;
}

} // namespace corvado
