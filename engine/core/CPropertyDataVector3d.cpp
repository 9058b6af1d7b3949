#include "engine/core/CPropertyDataVector3d.h"

#include "engine/core/PropertyDataText.h"

namespace corvado {

CSharedRef<CPropertyDataVector3d> CPropertyDataVector3d::create(const core::vector3df& initial)
{
    return CSharedRef<CPropertyDataVector3d>(new CPropertyDataVector3d(initial));
}

CPropertyDataVector3d::CPropertyDataVector3d(const core::vector3df& initial) : value(initial) {}

const core::stringw& CPropertyDataVector3d::getTypeName() const
{
    static const core::stringw name(L"vector3d");
    return name;
}

const core::stringw& CPropertyDataVector3d::getClassName() const
{
    static const core::stringw name(L"CPropertyDataVector3d");
    return name;
}

bool CPropertyDataVector3d::isKindOf(s32 type) const { return type == typeId || type == EPT_NONE; }

CPropertyRef CPropertyDataVector3d::clone() const { return CPropertyRef(new CPropertyDataVector3d(value)); }

core::stringc CPropertyDataVector3d::toString() const
{
    const f32 v[3] = {value.X, value.Y, value.Z};
    return formatFloatList(v, 3);
}

void CPropertyDataVector3d::fromString(const core::stringc& text) { value = parseVector3d(text); }

void CPropertyDataVector3d::fromStringW(const core::stringw& text) { value = parseVector3d(text); }

bool CPropertyDataVector3d::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const
{
    const CPropertyDataVector3d* target = propertyCast<CPropertyDataVector3d>(to);
    CPropertyDataVector3d* result = propertyCast<CPropertyDataVector3d>(out);
    if (!target || !result)
        return false;
    result->value = value + (target->value - value) * t;
    return true;
}

} // namespace corvado
