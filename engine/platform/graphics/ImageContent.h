#pragma once
// An image as content ("imag"): an Irrlicht image loaded through the image
// registry, cached and shared under the name of its file, so that the
// textures made from one file share one decoded picture. Made by the image
// processor; holders keep it through the engine's count. Main thread only.
#include "engine/core/IContent.h"

namespace irr {
namespace video {
class IImage;
}
} // namespace irr

namespace corvado {

constexpr u32 imageContentType = makeContentType("imag");

class ImageContent : public IContent {
public:
    // Takes its own Irrlicht reference to image, which must not be null.
    ImageContent(const CContentKey& key, video::IImage* image);
    ~ImageContent() override;
    ImageContent(const ImageContent&) = delete;
    ImageContent& operator=(const ImageContent&) = delete;

    u32 getContentType() const override { return imageContentType; }

    // Lent; grab it with Irrlicht's grab() to keep it beyond this content.
    video::IImage* getImage() const { return image; }

private:
    video::IImage* image; // one Irrlicht reference
};

} // namespace corvado
