#pragma once
// A property value referring to one piece of loaded content (a font, a sound),
// written to documents as the content's name and loaded by name through the
// content manager. Keeps its content alive; held through CSharedRef. Main
// thread only. Traits gives Content (the content type), typeId, typeName and
// className; Self is the value class, which names the content's accessors.
#include "engine/core/CContentHolder.h"
#include "engine/core/IPropertyData.h"
#include "engine/core/PropertyDataNames.h"

namespace corvado {

template <class Traits, class Self>
class CPropertyDataContent : public IPropertyData {
public:
    using Content = typename Traits::Content;

    static constexpr s32 typeId = Traits::typeId;

    // No content; text read later is loaded through manager (may be null).
    explicit CPropertyDataContent(IContentResolver* manager = nullptr) : content(manager) {}
    // Holds newContent, grabbed through owner, the manager of its key. A null
    // content gives no manager either.
    CPropertyDataContent(Content* newContent, IContentResolver* owner) { content.set(newContent, owner); }

    Content* getContent() const { return content.get(); }
    IContentResolver* getContentManager() const { return content.getManager(); }
    // Grabs the new content and drops the old; a non-null content makes owner
    // the manager, a null one keeps it.
    void setContent(Content* newContent, IContentResolver* owner) { content.set(newContent, owner); }

    const core::stringw& getTypeName() const override { return propertyTypeName<Traits>(); }
    const core::stringw& getClassName() const override { return propertyClassName<Traits>(); }
    s32 getType() const override { return typeId; }
    bool isKindOf(s32 type) const override { return type == typeId || type == EPT_NONE; }
    CPropertyRef clone() const override
    {
        return CPropertyRef(new Self(content.get(), content.getManager()));
    }
    // The content's name relative to the manager's current folder; empty without one.
    core::stringc toString() const override { return content.getName(); }
    // With a manager: the content of that name, resolved against the document
    // being loaded; empty text or missing content leaves none.
    void fromString(const core::stringc& text) override { content.load(text); }
    // Takes to's content at t >= 1, this one's before; true when out's changed.
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override
    {
        const Self* target = propertyCast<Self>(to);
        Self* result = propertyCast<Self>(out);
        if (!target || !result)
            return false;
        const CPropertyDataContent* source = t >= 1.f ? target : this;
        if (result->content.get() == source->content.get())
            return false;
        result->content.set(source->content.get(), source->content.getManager());
        return true;
    }

    bool sameValue(const IPropertyData* other) const override
    {
        const Self* same = propertyCast<Self>(other);
        return same && same->content.get() == content.get();
    }

private:
    CContentHolder<Content> content;
};

} // namespace corvado
