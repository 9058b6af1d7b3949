#pragma once
// Every picture the engine draws ("atex"): a rectangle of a TextureContent's
// texture in texture coordinates plus the empty margins before and after it in
// the frame's logical area. Made for a whole image file or for one frame of an
// AtlasTextureCollection; cached and shared. Main thread only.
#include "engine/core/IContent.h"

namespace corvado {

class TextureContent;

constexpr u32 atlasTextureContentType = makeContentType("atex");

class AtlasTexture : public IContent {
public:
    // Grabs textureContent (must not be null). uvRect: left, top, right, bottom.
    AtlasTexture(const CContentKey& key, TextureContent* textureContent, const core::rectf& uvRect,
                 const core::vector2df& marginBefore, const core::vector2df& marginAfter);
    ~AtlasTexture() override;
    AtlasTexture(const AtlasTexture&) = delete;
    AtlasTexture& operator=(const AtlasTexture&) = delete;

    u32 getContentType() const override { return atlasTextureContentType; }

    // Lent; its texture may be null while no video driver exists.
    TextureContent* getTextureContent() const { return textureContent; }
    const core::rectf& getUvRect() const { return uvRect; }
    const core::vector2df& getMarginBefore() const { return marginBefore; }
    const core::vector2df& getMarginAfter() const { return marginAfter; }

    // The parts of the content name: "walk_03.png" is "walk_", 3 and ".png".
    const core::stringc& getBaseName() const { return baseName; }
    s32 getFrameIndex() const { return frameIndex; }
    const core::stringc& getExtension() const { return extension; }

private:
    TextureContent* textureContent; // one reference
    core::rectf uvRect;
    core::vector2df marginBefore;
    core::vector2df marginAfter;
    core::stringc baseName;
    s32 frameIndex;
    core::stringc extension;
};

} // namespace corvado
