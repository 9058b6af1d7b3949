/*
 * Pairs one grab of the picture with one drop, so it lives at least as long as its content.
 */
#include "engine/platform/graphics/ImageContent.h"

#include <irrlicht/IImage.h>

#include <cassert>

namespace corvado {

ImageContent::ImageContent(const CContentKey& key, video::IImage* picture) : IContent(key), image(picture)
{
    assert(image);
    contentFlags = ECF_SHARED;
    image->grab();
}

ImageContent::~ImageContent()
{
    image->drop();
}

} // namespace corvado
