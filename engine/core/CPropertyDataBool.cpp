/*
 * Keeps a yes/no value that is written as a word and switches in one step instead of blending.
 */
#include "engine/core/CPropertyDataBool.h"

namespace corvado {

CSharedRef<CPropertyDataBool> CPropertyDataBool::create(bool initial)
{
    return CSharedRef<CPropertyDataBool>(new CPropertyDataBool(initial));
}

CPropertyDataBool::CPropertyDataBool(bool initial) : value(initial) {}

const core::stringw& CPropertyDataBool::getTypeName() const
{
    static const core::stringw name(L"bool");
    return name;
}

const core::stringw& CPropertyDataBool::getClassName() const
{
    static const core::stringw name(L"CPropertyDataBool");
    return name;
}

bool CPropertyDataBool::isKindOf(s32 type) const { return type == typeId || type == EPT_NONE; }

CPropertyRef CPropertyDataBool::clone() const { return CPropertyRef(new CPropertyDataBool(value)); }

core::stringc CPropertyDataBool::toString() const { return core::stringc(value ? "true" : "false"); }

// The comparison is exact, so "TRUE", "1" and empty text all read as false.
void CPropertyDataBool::fromString(const core::stringc& text) { value = text == "true"; }

bool CPropertyDataBool::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const
{
    const CPropertyDataBool* target = propertyCast<CPropertyDataBool>(to);
    CPropertyDataBool* result = propertyCast<CPropertyDataBool>(out);
    if (!target || !result)
        return false;
    // Only t equal to 1 takes the target's value; 0.99 still gives this one's.
    const bool next = t == 1.f ? target->value : value;
    // Compared before the assignment, since the old value of out is needed to report a change.
    const bool changed = result->value != next;
    result->value = next;
    return changed;
}

} // namespace corvado
