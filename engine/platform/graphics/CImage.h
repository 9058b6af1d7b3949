#pragma once
// An image loaded through CImageLoaderRegistry together with the content key
// it was loaded for. Holds one Irrlicht reference to the Irrlicht image (the
// holder's own count is the engine's). Main thread.
#include "engine/core/CContentKey.h"
#include "engine/core/IReferenceCounted.h"

namespace irr {
namespace video {
class IImage;
}
} // namespace irr

namespace corvado {

class CImage : public virtual IReferenceCounted {
public:
    // Adopts the creation reference of image, which must not be null.
    CImage(video::IImage* image, const CContentKey& key);
    ~CImage() override;
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    // Lent; grab it with Irrlicht's grab() to keep it beyond this holder.
    video::IImage* getImage() const { return image; }
    const CContentKey& getKey() const { return key; }

private:
    video::IImage* image;
    CContentKey key;
};

} // namespace corvado
