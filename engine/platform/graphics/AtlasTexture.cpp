/*
 * Ties a picture to the texture it is cut from: the constructor takes its own reference and the
 * destructor gives it back, so a maker may drop its reference right after construction. The name
 * parts are split from the key's name once, here.
 */
#include "engine/platform/graphics/AtlasTexture.h"

#include "engine/core/CPropertyDataAtlasTexture.h"
#include "engine/platform/graphics/TextureContent.h"

namespace corvado {

AtlasTexture::AtlasTexture(const CContentKey& key, TextureContent* content, const core::rectf& uv,
                           const core::vector2df& before, const core::vector2df& after)
    : IContent(key), textureContent(content), uvRect(uv), marginBefore(before), marginAfter(after), frameIndex(-1)
{
    contentFlags = ECF_SHARED;
    if (textureContent)
        textureContent->grab();
    const SFrameName parts = splitFrameName(key.getName());
    baseName = parts.baseName;
    frameIndex = parts.frameIndex;
    extension = parts.extension;
}

AtlasTexture::~AtlasTexture()
{
    if (textureContent)
        textureContent->drop();
}

} // namespace corvado
