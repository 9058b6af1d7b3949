#include "engine/core/CPropertyDataColor.h"

#include <cmath>
#include <cstdio>
#include <cwchar>

namespace corvado {

namespace {

// Extrapolation may leave 0..255: clamp before converting.
u32 blendChannel(u32 from, u32 to, f32 t)
{
    const f32 mixed = (1.f - t) * static_cast<f32>(from) + t * static_cast<f32>(to);
    if (!(mixed > 0.f))
        return 0;
    if (mixed >= 255.f)
        return 255;
    return static_cast<u32>(mixed);
}

} // namespace

CSharedRef<CPropertyDataColor> CPropertyDataColor::create(video::SColor initial)
{
    return CSharedRef<CPropertyDataColor>(new CPropertyDataColor(initial));
}

CPropertyDataColor::CPropertyDataColor(video::SColor initial) : value(initial) {}

const core::stringw& CPropertyDataColor::getTypeName() const
{
    static const core::stringw name(L"color");
    return name;
}

const core::stringw& CPropertyDataColor::getClassName() const
{
    static const core::stringw name(L"CPropertyDataColor");
    return name;
}

bool CPropertyDataColor::isKindOf(s32 type) const { return type == typeId || type == EPT_NONE; }

CPropertyRef CPropertyDataColor::clone() const { return CPropertyRef(new CPropertyDataColor(value)); }

core::stringc CPropertyDataColor::toString() const
{
    c8 buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08x", static_cast<unsigned>(value.color));
    return core::stringc(buffer);
}

// Text without a hexadecimal number gives transparent black.
void CPropertyDataColor::fromString(const core::stringc& text)
{
    unsigned number = 0;
    value.color = std::sscanf(text.c_str(), "%8x", &number) == 1 ? number : 0u;
}

void CPropertyDataColor::fromStringW(const core::stringw& text)
{
    unsigned number = 0;
    value.color = std::swscanf(text.c_str(), L"%8x", &number) == 1 ? number : 0u;
}

bool CPropertyDataColor::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const
{
    const CPropertyDataColor* target = propertyCast<CPropertyDataColor>(to);
    CPropertyDataColor* result = propertyCast<CPropertyDataColor>(out);
    if (!target || !result)
        return false;
    const video::SColor& a = value;
    const video::SColor& b = target->value;
    result->value
        = video::SColor(blendChannel(a.getAlpha(), b.getAlpha(), t), blendChannel(a.getRed(), b.getRed(), t),
                        blendChannel(a.getGreen(), b.getGreen(), t), blendChannel(a.getBlue(), b.getBlue(), t));
    return true;
}

} // namespace corvado
