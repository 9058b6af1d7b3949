#pragma once
// An atlas collection document ("atxc"): the list of atlas images and, for
// every frame, its name, image and pixel rectangle. Reading one makes an
// AtlasTexture per frame and enters it in the content cache under the frame's
// name. Not cacheable: the caller owns it; its frames live on in the cache.
// Main thread only.
#include "engine/core/IContent.h"

#include <vector>

namespace corvado {

class AtlasTexture;
class IXMLReader;
class IXMLWriter;

constexpr u32 atlasTextureCollectionContentType = makeContentType("atxc");

class AtlasTextureCollection : public IContent {
public:
    // A document listing more images or frames than these is refused.
    static constexpr u32 maxImageFiles = 4096;
    static constexpr u32 maxFrames = 65536;

    explicit AtlasTextureCollection(const CContentKey& key);
    // Drops its reference to every frame; the cache keeps its own.
    ~AtlasTextureCollection() override;
    AtlasTextureCollection(const AtlasTextureCollection&) = delete;
    AtlasTextureCollection& operator=(const AtlasTextureCollection&) = delete;

    u32 getContentType() const override { return atlasTextureCollectionContentType; }

    // Reads a collection from reader, its images through the key's manager
    // (paths relative to its current folder). Frames with an empty name, an
    // image index out of range, an image that does not load or a rectangle
    // outside its image are skipped; a reversed rectangle becomes the whole
    // image; each with a warning where the data is wrong. A document without
    // the root element, cut off before its end, or listing too many images or
    // frames is refused with an error: false, and nothing enters the cache or
    // this collection. Frames of an earlier read are kept.
    bool readXml(IXMLReader* reader);
    // "AtlasTextureCollection" with one "a" per image ("Index", "Filename"
    // and the "f" that readXml takes), then one "t" per frame of the reads
    // (name, image index, pixel rectangle as used, margins): what readXml
    // takes back whole.
    bool writeXml(IXMLWriter* writer) const;

    const std::vector<core::stringc>& getImageFiles() const { return imageFiles; }
    u32 getFrameCount() const { return static_cast<u32>(atlasTextures.size()); }
    // Lent; null past the end.
    AtlasTexture* getFrame(u32 index) const;
    // The frame of this collection named name (the last read first), or null. Lent.
    AtlasTexture* findFrame(const core::stringc& name) const;

private:
    // Where a frame was cut from: its image path and its pixel rectangle.
    struct SFrameSource {
        core::stringc image;
        s32 rect[4];
    };

    std::vector<core::stringc> imageFiles;
    std::vector<AtlasTexture*> atlasTextures; // one reference each
    std::vector<SFrameSource> frameSources;   // one per atlasTextures entry
};

} // namespace corvado
