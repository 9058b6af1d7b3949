#include "engine/core/CPropertyDataColorf.h"

#include "engine/core/PropertyDataText.h"

namespace corvado {

namespace {

video::SColorf fromList(const f32* v) { return video::SColorf(v[0], v[1], v[2], v[3]); }

} // namespace

CPropertyDataColorf::CPropertyDataColorf(const video::SColorf& initial) : value(initial) {}

const core::stringw& CPropertyDataColorf::getTypeName() const
{
    static const core::stringw name(L"colorf");
    return name;
}

const core::stringw& CPropertyDataColorf::getClassName() const
{
    static const core::stringw name(L"CPropertyDataColorf");
    return name;
}

bool CPropertyDataColorf::isKindOf(s32 type) const { return type == typeId || type == EPT_NONE; }

CPropertyRef CPropertyDataColorf::clone() const { return CPropertyRef(new CPropertyDataColorf(value)); }

core::stringc CPropertyDataColorf::toString() const
{
    const f32 v[4] = {value.r, value.g, value.b, value.a};
    return formatFloatList(v, 4);
}

void CPropertyDataColorf::fromString(const core::stringc& text)
{
    f32 v[4];
    parseFloatList(text.c_str(), v, 4);
    value = fromList(v);
}

void CPropertyDataColorf::fromStringW(const core::stringw& text)
{
    f32 v[4];
    parseFloatList(text.c_str(), v, 4);
    value = fromList(v);
}

bool CPropertyDataColorf::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const
{
    const CPropertyDataColorf* target = propertyCast<CPropertyDataColorf>(to);
    CPropertyDataColorf* result = propertyCast<CPropertyDataColorf>(out);
    if (!target || !result)
        return false;
    const video::SColorf& a = value;
    const video::SColorf& b = target->value;
    const f32 s = 1.f - t;
    result->value = video::SColorf(s * a.r + t * b.r, s * a.g + t * b.g, s * a.b + t * b.b, s * a.a + t * b.a);
    return true;
}

} // namespace corvado
