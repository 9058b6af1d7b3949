#pragma once
// The content processor of whole-image atlas textures ("atex"): one
// AtlasTexture covering the picture of an image file, over that file's
// TextureContent from the content manager. Frames of atlas collections reach
// the cache through AtlasTextureCollection instead. Owned by the content
// processors manager; holds the video driver. Main thread only.
#include "engine/platform/content/IContentProcessor.h"

namespace irr {
namespace video {
class IVideoDriver;
}
} // namespace irr

namespace corvado {

class CAtlasTextureProcessor : public IContentProcessor {
public:
    // Holds one Irrlicht reference to videoDriver (may be null).
    explicit CAtlasTextureProcessor(video::IVideoDriver* videoDriver);
    ~CAtlasTextureProcessor() override;
    CAtlasTextureProcessor(const CAtlasTextureProcessor&) = delete;
    CAtlasTextureProcessor& operator=(const CAtlasTextureProcessor&) = delete;

    u32 getContentType() const override;
    // An AtlasTexture over the whole picture of file's texture ("itex" content
    // of the same file through manager), or null. Logs "Loaded atlas texture".
    IContent* load(CContentManager* manager, IReadFile* file, const CContentKey& key) override;
    bool save(CContentManager* manager, IContent* content, IWriteFile* file, u32 flags) override;

    bool onVideoDriverDestroyed(CEventVideoDriverDestroyed* msg) override;
    bool onVideoDriverCreated(CEventVideoDriverCreated* msg) override;

    video::IVideoDriver* getVideoDriver() const { return videoDriver; }

private:
    void setVideoDriver(video::IVideoDriver* driver);

    video::IVideoDriver* videoDriver; // one Irrlicht reference
};

} // namespace corvado
