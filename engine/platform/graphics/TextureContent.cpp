#include "engine/platform/graphics/TextureContent.h"

#include <irrlicht/ITexture.h>

#include <algorithm>

namespace corvado {

namespace {

std::vector<TextureContent*>& liveContents()
{
    // Never destroyed: contents held by singletons go after the statics.
    static std::vector<TextureContent*>* live = new std::vector<TextureContent*>;
    return *live;
}

} // namespace

TextureContent::TextureContent(const CContentKey& key, const core::stringc& name, video::ITexture* newTexture,
                               const core::dimension2du& size)
    : IContent(key), texture(nullptr), maker(nullptr), fileName(name), imageSize(size)
{
    contentFlags = ECF_SHARED;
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
    if (!processor)
        return made;
    for (TextureContent* content : liveContents())
        if (content->maker == processor)
            made.push_back(content);
    return made;
}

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
