#pragma once
// One item of a ListNode: the texts and images its element shows, the name of
// the template the element takes, a checked and an enabled flag, and a
// caller's object the list never looks into. Copied by value: every copy holds
// its own reference to each image and to the caller's object. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/CStringId.h"
#include "engine/core/Types.h"

namespace corvado {

class AtlasTexture;

class ListNodeItem {
public:
    ListNodeItem();
    ~ListNodeItem();
    ListNodeItem(const ListNodeItem& other);
    ListNodeItem& operator=(const ListNodeItem& other);

    // Text slot i goes to the element's i-th "Text" child. Setting a slot
    // beyond the end first adds empty texts up to it.
    void setText(u32 slot, const core::stringw& text);
    // The empty text for a slot the item lacks.
    const core::stringw& getText(u32 slot) const;
    u32 getTextCount() const { return texts.size(); }

    // Image slot i goes to the element's i-th "Image" child; null: none. The
    // item takes a reference; the one held in the slot before goes.
    void setImage(u32 slot, AtlasTexture* image);
    // Lent; null for a slot the item lacks.
    AtlasTexture* getImage(u32 slot) const;
    u32 getImageCount() const { return images.size(); }

    // The template the element showing the item takes; empty: the element
    // keeps its look.
    CStringId getTemplateId() const { return templateId; }
    void setTemplateId(CStringId id) { templateId = id; }

    bool isChecked() const { return checked; }
    void setChecked(bool on) { checked = on; }
    bool isEnabled() const { return enabled; }
    void setEnabled(bool on) { enabled = on; }

    // One reference held; null: none. Lent back.
    void setUserData(IReferenceCounted* data);
    IReferenceCounted* getUserData() const { return userData.get(); }

private:
    core::array<core::stringw> texts;
    core::array<AtlasTexture*> images; // one reference each (null allowed)
    CStringId templateId;
    bool checked;
    bool enabled;
    CSharedRef<IReferenceCounted> userData;
};

} // namespace corvado
