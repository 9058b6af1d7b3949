/*
 * Takes the Irrlicht image without a grab, so the destructor's drop balances it.
 */
#include "engine/platform/graphics/CImage.h"

#include <irrlicht/IImage.h>

namespace corvado {

CImage::CImage(video::IImage* loaded, const CContentKey& contentKey) : image(loaded), key(contentKey) {}

CImage::~CImage()
{
    image->drop();
}

} // namespace corvado
