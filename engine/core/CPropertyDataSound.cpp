/*
 * Implements a property value that refers to a sound through a content holder, which pairs the
 * sound with the manager it belongs to. Saving yields the content's name, and reading text asks
 * the holder to load by that name. Blending switches from one sound to the other, never mixing
 * them.
 */
#include "engine/core/CPropertyDataSound.h"

namespace corvado {

CPropertyDataSound::CPropertyDataSound(IContentResolver* manager) : content(manager) {}

CPropertyDataSound::CPropertyDataSound(ISound* sound, IContentResolver* owner) { content.set(sound, owner); }

void CPropertyDataSound::setSound(ISound* sound, IContentResolver* owner) { content.set(sound, owner); }

const core::stringw& CPropertyDataSound::getTypeName() const
{
    static const core::stringw name(L"sound");
    return name;
}

const core::stringw& CPropertyDataSound::getClassName() const
{
    static const core::stringw name(L"CPropertyDataSound");
    return name;
}

bool CPropertyDataSound::isKindOf(s32 type) const { return type == typeId || type == EPT_NONE; }

CPropertyRef CPropertyDataSound::clone() const
{
    // Both values then refer to one sound; only the reference is new.
    return CPropertyRef(new CPropertyDataSound(content.get(), content.getManager()));
}

core::stringc CPropertyDataSound::toString() const { return content.getName(); }

void CPropertyDataSound::fromString(const core::stringc& text) { content.load(text); }

bool CPropertyDataSound::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const
{
    const CPropertyDataSound* target = propertyCast<CPropertyDataSound>(to);
    CPropertyDataSound* result = propertyCast<CPropertyDataSound>(out);
    if (!target || !result)
        return false;
    // At t = 0.5 out receives this value's sound, at t = 1 the target's.
    const CPropertyDataSound* source = t >= 1.f ? target : this;
    // Only the sounds are compared, so a differing manager alone does not count as a change and is
    // not copied.
    if (result->content.get() == source->content.get())
        return false;
    result->content.set(source->content.get(), source->content.getManager());
    return true;
}

} // namespace corvado
