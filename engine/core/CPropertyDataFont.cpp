/*
 * Implements a property value that refers to a font through a content holder, which pairs the font
 * with the manager it belongs to. Text goes through that holder as well: the content's name is
 * written, and reading a name loads by it. Blending cannot mix two fonts, so it picks one of them.
 */
#include "engine/core/CPropertyDataFont.h"

namespace corvado {

CPropertyDataFont::CPropertyDataFont(IContentResolver* manager) : content(manager) {}

CPropertyDataFont::CPropertyDataFont(BaseFont* font, IContentResolver* owner) { content.set(font, owner); }

void CPropertyDataFont::setFont(BaseFont* font, IContentResolver* owner) { content.set(font, owner); }

const core::stringw& CPropertyDataFont::getTypeName() const
{
    static const core::stringw name(L"font");
    return name;
}

const core::stringw& CPropertyDataFont::getClassName() const
{
    static const core::stringw name(L"CPropertyDataFont");
    return name;
}

bool CPropertyDataFont::isKindOf(s32 type) const { return type == typeId || type == EPT_NONE; }

CPropertyRef CPropertyDataFont::clone() const
{
    // The copy refers to the same font and manager; the font itself is not duplicated.
    return CPropertyRef(new CPropertyDataFont(content.get(), content.getManager()));
}

core::stringc CPropertyDataFont::toString() const { return content.getName(); }

void CPropertyDataFont::fromString(const core::stringc& text) { content.load(text); }

bool CPropertyDataFont::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const
{
    const CPropertyDataFont* target = propertyCast<CPropertyDataFont>(to);
    CPropertyDataFont* result = propertyCast<CPropertyDataFont>(out);
    if (!target || !result)
        return false;
    // Any t below 1, or NaN, keeps this value's font; the target's is taken from 1 on.
    const CPropertyDataFont* source = t >= 1.f ? target : this;
    // False tells the caller that out already held this font.
    if (result->content.get() == source->content.get())
        return false;
    result->content.set(source->content.get(), source->content.getManager());
    return true;
}

} // namespace corvado
