/*
 * Implements a property value that holds narrow text, which is its own text form, so reading and
 * writing are plain copies. The create functions wrap a new value in a shared reference, from a
 * text or from the text of a string id. Blending waits for the end and then takes the target's
 * text.
 */
#include "engine/core/CPropertyDataString.h"

namespace corvado {

CSharedRef<CPropertyDataString> CPropertyDataString::create(const core::stringc& initial)
{
    return CSharedRef<CPropertyDataString>(new CPropertyDataString(initial));
}

CSharedRef<CPropertyDataString> CPropertyDataString::createFromStringId(CStringId id)
{
    return CSharedRef<CPropertyDataString>(new CPropertyDataString(id.getString()));
}

CPropertyDataString::CPropertyDataString(const core::stringc& initial) : value(initial) {}

const core::stringw& CPropertyDataString::getTypeName() const
{
    static const core::stringw name(L"string");
    return name;
}

const core::stringw& CPropertyDataString::getClassName() const
{
    static const core::stringw name(L"CPropertyDataString");
    return name;
}

bool CPropertyDataString::isKindOf(s32 type) const { return type == typeId || type == EPT_NONE; }

CPropertyRef CPropertyDataString::clone() const { return CPropertyRef(new CPropertyDataString(value)); }

core::stringc CPropertyDataString::toString() const { return value; }

void CPropertyDataString::fromString(const core::stringc& text) { value = text; }

bool CPropertyDataString::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const
{
    const CPropertyDataString* target = propertyCast<CPropertyDataString>(to);
    CPropertyDataString* result = propertyCast<CPropertyDataString>(out);
    if (!target || !result)
        return false;
    // Written as a negation so that a NaN t also leaves out alone. Before the end out is not even
    // set to this value's text.
    if (!(t >= 1.f))
        return false;
    result->value = target->value;
    return true;
}

} // namespace corvado
