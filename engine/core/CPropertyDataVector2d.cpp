#include "engine/core/CPropertyDataVector2d.h"

#include "engine/core/PropertyDataText.h"

namespace corvado {

CSharedRef<CPropertyDataVector2d> CPropertyDataVector2d::create(const core::vector2df& initial)
{
    return CSharedRef<CPropertyDataVector2d>(new CPropertyDataVector2d(initial));
}

CPropertyDataVector2d::CPropertyDataVector2d(const core::vector2df& initial) : value(initial) {}

const core::stringw& CPropertyDataVector2d::getTypeName() const
{
    static const core::stringw name(L"vector2d");
    return name;
}

const core::stringw& CPropertyDataVector2d::getClassName() const
{
    static const core::stringw name(L"CPropertyDataVector2d");
    return name;
}

bool CPropertyDataVector2d::isKindOf(s32 type) const { return type == typeId || type == EPT_NONE; }

CPropertyRef CPropertyDataVector2d::clone() const { return CPropertyRef(new CPropertyDataVector2d(value)); }

core::stringc CPropertyDataVector2d::toString() const
{
    const f32 v[2] = {value.X, value.Y};
    return formatFloatList(v, 2);
}

void CPropertyDataVector2d::fromString(const core::stringc& text) { value = parseVector2d(text); }

void CPropertyDataVector2d::fromStringW(const core::stringw& text) { value = parseVector2d(text); }

bool CPropertyDataVector2d::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const
{
    const CPropertyDataVector2d* target = propertyCast<CPropertyDataVector2d>(to);
    CPropertyDataVector2d* result = propertyCast<CPropertyDataVector2d>(out);
    if (!target || !result)
        return false;
    result->value = value + (target->value - value) * t;
    return true;
}

} // namespace corvado
