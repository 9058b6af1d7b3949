#include "engine/core/CPropertyDataRect.h"

#include "engine/core/PropertyDataText.h"

namespace corvado {

namespace {

core::rectf fromList(const f32* v) { return core::rectf(v[0], v[1], v[2], v[3]); }

} // namespace

CPropertyDataRect::CPropertyDataRect(const core::rectf& initial) : value(initial) {}

const core::stringw& CPropertyDataRect::getTypeName() const
{
    static const core::stringw name(L"rect");
    return name;
}

const core::stringw& CPropertyDataRect::getClassName() const
{
    static const core::stringw name(L"CPropertyDataRect");
    return name;
}

bool CPropertyDataRect::isKindOf(s32 type) const { return type == typeId || type == EPT_NONE; }

CPropertyRef CPropertyDataRect::clone() const { return CPropertyRef(new CPropertyDataRect(value)); }

core::stringc CPropertyDataRect::toString() const
{
    const f32 v[4]
        = {value.UpperLeftCorner.X, value.UpperLeftCorner.Y, value.LowerRightCorner.X, value.LowerRightCorner.Y};
    return formatFloatList(v, 4);
}

void CPropertyDataRect::fromString(const core::stringc& text)
{
    f32 v[4];
    parseFloatList(text.c_str(), v, 4);
    value = fromList(v);
}

void CPropertyDataRect::fromStringW(const core::stringw& text)
{
    f32 v[4];
    parseFloatList(text.c_str(), v, 4);
    value = fromList(v);
}

bool CPropertyDataRect::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const
{
    const CPropertyDataRect* target = propertyCast<CPropertyDataRect>(to);
    CPropertyDataRect* result = propertyCast<CPropertyDataRect>(out);
    if (!target || !result)
        return false;
    result->value.UpperLeftCorner = value.UpperLeftCorner + (target->value.UpperLeftCorner - value.UpperLeftCorner) * t;
    result->value.LowerRightCorner
        = value.LowerRightCorner + (target->value.LowerRightCorner - value.LowerRightCorner) * t;
    return true;
}

} // namespace corvado
