#include "engine/platform/graphics/TextureContent.h"

#include <irrlicht/ITexture.h>

namespace corvado {

TextureContent::TextureContent(const CContentKey& key, const core::stringc& name, video::ITexture* newTexture,
                               const core::dimension2du& size)
    : IContent(key), texture(nullptr), fileName(name), imageSize(size)
{
    contentFlags = ECF_SHARED;
    setTexture(newTexture);
}

TextureContent::~TextureContent()
{
    setTexture(nullptr);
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
