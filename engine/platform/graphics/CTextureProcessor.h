#pragma once
// The content processor of textures ("itex"): makes a TextureContent through
// the video driver it holds from the image content ("imag") of the same file,
// which the content manager caches and shares, and on a change of video driver
// releases the texture of every live content it made
// (EET_VIDEO_DRIVER_DESTROYED), cached or only held by screens, and makes it
// again from that image, or from the file once the image has left the cache
// (EET_VIDEO_DRIVER_CREATED). Owned by the content processors manager. Main
// thread.
#include "engine/platform/content/IContentProcessor.h"

#include <memory>

namespace irr {
namespace video {
class IVideoDriver;
class ITexture;
}
} // namespace irr

namespace corvado {

class CTexelOpacity;
class TextureContent;

class CTextureProcessor : public IContentProcessor {
public:
    // Holds one Irrlicht reference to videoDriver (may be null: nothing loads).
    explicit CTextureProcessor(video::IVideoDriver* videoDriver);
    ~CTextureProcessor() override;
    CTextureProcessor(const CTextureProcessor&) = delete;
    CTextureProcessor& operator=(const CTextureProcessor&) = delete;

    s32 getPriority() const override { return 1; }
    u32 getContentType() const override;
    // A TextureContent made from the image content of file (the manager's
    // getContent), or null (no driver, no image, no texture). Logs "Loaded
    // texture" with the file's name.
    IContent* load(CContentManager* manager, IReadFile* file, const CContentKey& key) override;
    bool save(CContentManager* manager, IContent* content, IWriteFile* file, u32 flags) override;

    // Every live texture content this processor made lets its texture go,
    // before the old driver does.
    bool onVideoDriverDestroyed(CEventVideoDriverDestroyed* msg) override;
    // The new driver is taken and each of those contents is made again from
    // the image under its file's name, through its own key's content manager
    // (one whose image cannot be had again stays without).
    bool onVideoDriverCreated(CEventVideoDriverCreated* msg) override;

    video::IVideoDriver* getVideoDriver() const { return videoDriver; }

private:
    // A texture of the driver made from image (image content, or null), with
    // one reference for the caller (the driver keeps none), or null;
    // imageSize gets the image's size, opacity its texels' opacity (unknown
    // when the driver resized the picture).
    video::ITexture* makeTexture(IContent* image, const core::stringc& fileName, core::dimension2du& imageSize,
                                 std::shared_ptr<const CTexelOpacity>& opacity) const;
    void setVideoDriver(video::IVideoDriver* driver);
    void remakeTexture(TextureContent* content) const;

    video::IVideoDriver* videoDriver; // one Irrlicht reference
};

} // namespace corvado
