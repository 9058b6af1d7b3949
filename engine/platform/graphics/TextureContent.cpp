/*
 * Ties a driver texture to its cache entry and lists each live entry from constructor to
 * destructor. madeBy searches that list by maker, and setTexture does the reference counting for
 * construction, replacement and destruction alike.
 */
#include "engine/platform/graphics/TextureContent.h"

#include <irrlicht/ITexture.h>

#include <algorithm>
#include <utility>

namespace corvado {

namespace {

std::vector<TextureContent*>& liveContents()
{
    // Never destroyed: contents held by singletons go after the statics.
    static std::vector<TextureContent*>* live = new std::vector<TextureContent*>;
    return *live;
}

// Never destroyed, like the list above.
const std::shared_ptr<const CTexelOpacity>& unknownOpacity()
{
    static const std::shared_ptr<const CTexelOpacity>* unknown =
        new std::shared_ptr<const CTexelOpacity>(std::make_shared<const CTexelOpacity>());
    return *unknown;
}

} // namespace

TextureContent::TextureContent(const CContentKey& key, const core::stringc& name, video::ITexture* newTexture,
                               const core::dimension2du& size)
    : IContent(key), texture(nullptr), maker(nullptr), fileName(name), imageSize(size),
      opacity(unknownOpacity())
{
    contentFlags = ECF_SHARED;
    // texture is already null here, so this only grabs; an unset pointer would be dropped as if it
    // were held.
    setTexture(newTexture);
    liveContents().push_back(this);
}

TextureContent::~TextureContent()
{
    std::vector<TextureContent*>& live = liveContents();
    live.erase(std::find(live.begin(), live.end(), this));
    setTexture(nullptr);
}

std::vector<TextureContent*> TextureContent::madeBy(const IContentProcessor* processor)
{
    std::vector<TextureContent*> made;
    // Contents without a maker hold null too, so a null processor would otherwise match them all.
    if (!processor)
        return made;
    for (TextureContent* content : liveContents())
        if (content->maker == processor)
            made.push_back(content);
    return made;
}

void TextureContent::setOpacity(std::shared_ptr<const CTexelOpacity> texels)
{
    // Null falls back to the shared unknown object, which keeps getOpacity from ever returning
    // null.
    opacity = texels ? std::move(texels) : unknownOpacity();
}

// Null just releases the held texture. Passing the held one takes its count from 1 to 2 and back
// to 1.
void TextureContent::setTexture(video::ITexture* newTexture)
{
    // Grab first: the new texture may be the one held.
    if (newTexture)
        newTexture->grab();
    if (texture)
        texture->drop();
    texture = newTexture;
}

} // namespace corvado
