#pragma once
// A video-driver texture shared through the content cache ("itex"), with the
// name of the file it was made from, so that it can be released when the video
// driver goes away and made again from that file when the next one arrives.
// Cached and shared; holders keep it through the engine's count. Every live
// one is listed, cached or not, so that the processor that made it finds it
// at a driver change. Main thread.
#include "engine/core/IContent.h"
#include "engine/platform/graphics/CTexelOpacity.h"

#include <memory>
#include <vector>

namespace irr {
namespace video {
class ITexture;
}
} // namespace irr

namespace corvado {

class IContentProcessor;

constexpr u32 textureContentType = makeContentType("itex");

class TextureContent : public IContent {
public:
    // Takes one Irrlicht reference to texture (may be null); imageSize is the
    // size in pixels of the image it was made from.
    TextureContent(const CContentKey& key, const core::stringc& fileName, video::ITexture* texture,
                   const core::dimension2du& imageSize);
    ~TextureContent() override;
    TextureContent(const TextureContent&) = delete;
    TextureContent& operator=(const TextureContent&) = delete;

    u32 getContentType() const override { return textureContentType; }

    // Lent; null between the loss of a video driver and the next one.
    video::ITexture* getTexture() const { return texture; }
    // Grabs texture (when not null) and drops the old one.
    void setTexture(video::ITexture* newTexture);
    const core::stringc& getFileName() const { return fileName; }
    // The pixels of the image the texture was made from. Kept here because a
    // driver may report no size (Irrlicht's NULL driver reports 0 x 0).
    const core::dimension2du& getImageSize() const { return imageSize; }
    void setImageSize(const core::dimension2du& size) { imageSize = size; }
    // Which texels of the texture are opaque, read from the image it was made
    // from; never null (knowing nothing by default). Replaced, not changed,
    // when the texture is made again: holders of the old one keep its answers.
    const std::shared_ptr<const CTexelOpacity>& getOpacity() const { return opacity; }
    void setOpacity(std::shared_ptr<const CTexelOpacity> texels);

    // The processor that made the texture and makes it again after a driver
    // change; null for none. Not held.
    const IContentProcessor* getMaker() const { return maker; }
    void setMaker(const IContentProcessor* processor) { maker = processor; }
    // The live contents whose maker is processor, in the order they were made.
    static std::vector<TextureContent*> madeBy(const IContentProcessor* processor);

private:
    video::ITexture* texture; // one Irrlicht reference
    const IContentProcessor* maker;
    core::stringc fileName;
    core::dimension2du imageSize;
    std::shared_ptr<const CTexelOpacity> opacity;
};

} // namespace corvado
