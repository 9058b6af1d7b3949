/*
 * Keeps an item's texts and images in arrays indexed by slot, which grow on writing and read as
 * empty or null past their end. The images are raw pointers, so copying, assigning, replacing and
 * destroying balance their references by hand, while the other members manage themselves.
 */
#include "engine/widgets/ListNodeItem.h"

#include "engine/core/TextUtils.h"
#include "engine/platform/graphics/AtlasTexture.h"

namespace corvado {

namespace {

// Null entries are skipped because setImage pads unset slots with null.
void grabAll(const core::array<AtlasTexture*>& images)
{
    for (u32 i = 0; i < images.size(); ++i)
        if (images[i])
            images[i]->grab();
}

void dropAll(const core::array<AtlasTexture*>& images)
{
    for (u32 i = 0; i < images.size(); ++i)
        if (images[i])
            images[i]->drop();
}

} // namespace

ListNodeItem::ListNodeItem() : checked(false), enabled(true) {}

ListNodeItem::~ListNodeItem()
{
    dropAll(images);
}

ListNodeItem::ListNodeItem(const ListNodeItem& other)
    : texts(other.texts), images(other.images), templateId(other.templateId), checked(other.checked),
      enabled(other.enabled), userData(other.userData)
{
    grabAll(images);
}

ListNodeItem& ListNodeItem::operator=(const ListNodeItem& other)
{
    if (this == &other)
        return *this;
    // Grab first: other's images may be held only through this item.
    grabAll(other.images);
    // The old images must be dropped before the array is overwritten, as their pointers are lost
    // then.
    dropAll(images);
    texts = other.texts;
    images = other.images;
    templateId = other.templateId;
    checked = other.checked;
    enabled = other.enabled;
    userData = other.userData;
    return *this;
}

void ListNodeItem::setText(u32 slot, const core::stringw& text)
{
    // Setting slot 2 of an empty item adds three empty texts, so slots 0 and 1 exist too.
    while (texts.size() <= slot)
        texts.push_back(core::stringw());
    texts[slot] = text;
}

const core::stringw& ListNodeItem::getText(u32 slot) const
{
    return slot < texts.size() ? texts[slot] : emptyStringw();
}

void ListNodeItem::setImage(u32 slot, AtlasTexture* image)
{
    while (images.size() <= slot)
        images.push_back(nullptr);
    // Grabbing before dropping keeps the image alive when the slot already holds its last
    // reference.
    if (image)
        image->grab();
    if (images[slot])
        images[slot]->drop();
    images[slot] = image;
}

AtlasTexture* ListNodeItem::getImage(u32 slot) const
{
    return slot < images.size() ? images[slot] : nullptr;
}

void ListNodeItem::setUserData(IReferenceCounted* data)
{
    userData = CSharedRef<IReferenceCounted>::share(data);
}

} // namespace corvado
