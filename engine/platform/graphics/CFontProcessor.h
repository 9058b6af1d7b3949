#pragma once
// The content processor of fonts ("font"): reads a font document's "Font"
// element of type "Bitmap" into a new BitmapFont. Owned by the content
// processors manager; holds the file system and follows the video driver.
// Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/platform/content/IContentProcessor.h"

namespace irr {
namespace video {
class IVideoDriver;
}
} // namespace irr

namespace corvado {

class IFileSystem;

class CFontProcessor : public IContentProcessor {
public:
    // Holds one reference to fileSystem (may be null: then nothing loads) and
    // one Irrlicht reference to videoDriver (may be null).
    CFontProcessor(IFileSystem* fileSystem, video::IVideoDriver* videoDriver);
    ~CFontProcessor() override;
    CFontProcessor(const CFontProcessor&) = delete;
    CFontProcessor& operator=(const CFontProcessor&) = delete;

    u32 getContentType() const override;
    // A BitmapFont under key from the document's first "Font" element whose
    // "Type" is "Bitmap", read with the file's name on manager's folder stack;
    // other font types are passed over. Logs "Loaded font" with the file's
    // name whatever came of it; null when no font was read.
    IContent* load(CContentManager* manager, IReadFile* file, const CContentKey& key) override;
    // Fonts are not saved: false, nothing written.
    bool save(CContentManager* manager, IContent* content, IWriteFile* file, u32 flags) override;

    bool onVideoDriverDestroyed(CEventVideoDriverDestroyed* msg) override;
    bool onVideoDriverCreated(CEventVideoDriverCreated* msg) override;

    video::IVideoDriver* getVideoDriver() const { return videoDriver; }

private:
    void setVideoDriver(video::IVideoDriver* driver);

    CSharedRef<IFileSystem> fileSystem;
    video::IVideoDriver* videoDriver; // one Irrlicht reference
};

} // namespace corvado
