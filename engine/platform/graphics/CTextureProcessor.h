#pragma once
// The content processor of textures ("itex"): makes a TextureContent through
// the video driver it holds from the image content ("imag") of the same file,
// which the content manager caches and shares, and on a change of video
// driver releases every cached texture (message 9) and makes it again from
// that image, or from the file once the image has left the cache (message 10).
// Owned by the content processors manager. Main thread.
#include "engine/platform/content/IContentProcessor.h"

namespace irr {
namespace video {
class IVideoDriver;
class ITexture;
}
} // namespace irr

namespace corvado {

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
    // 9: every cached texture content lets its texture go; 10: each is made
    // again from the image under its file's name (one whose image cannot be
    // had again stays without).
    void onBroadcast(CEvent* msg, ContentCache& cache) override;

    bool onVideoDriverDestroyed(CEventVideoDriverDestroyed* msg) override;
    bool onVideoDriverCreated(CEventVideoDriverCreated* msg) override;

    video::IVideoDriver* getVideoDriver() const { return videoDriver; }

private:
    // A texture of the driver made from image (image content, or null), with
    // one reference for the caller (the driver keeps none), or null;
    // imageSize gets the image's size.
    video::ITexture* makeTexture(IContent* image, const core::stringc& fileName, core::dimension2du& imageSize) const;
    void setVideoDriver(video::IVideoDriver* driver);

    video::IVideoDriver* videoDriver; // one Irrlicht reference
};

} // namespace corvado
