#include "engine/widgets/TexturePixels.h"

#include "engine/core/CSharedRef.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/graphics/CQuadBatch.h"
#include "engine/platform/graphics/ImageContent.h"
#include "engine/platform/graphics/TextureContent.h"

#include <irrlicht/IImage.h>
#include <irrlicht/ITexture.h>

namespace corvado {

CQuadBatch* getNodeQuadBatch(const BaseNode& node, video::IVideoDriver* driver)
{
    SceneManager* manager = node.getSceneManager();
    // The device's batch is a quad batch; a manager's own may be anything.
    return manager ? dynamic_cast<CQuadBatch*>(manager->getRenderBatch(driver)) : nullptr;
}

namespace {

// The alpha of a locked pixel of format; -1 for formats without a readable one.
s32 alphaOf(const u8* pixel, video::ECOLOR_FORMAT format)
{
    switch (format) {
    case video::ECF_A8R8G8B8: {
        u32 value = 0;
        for (u32 i = 0; i < 4; ++i)
            value |= u32(pixel[i]) << (8 * i); // little-endian, as Irrlicht stores it
        return s32(value >> 24);
    }
    case video::ECF_A1R5G5B5: {
        const u16 value = u16(pixel[0] | (pixel[1] << 8));
        return (value & 0x8000) ? 255 : 0;
    }
    case video::ECF_R5G6B5:
    case video::ECF_R8G8B8:
        return 255;
    default:
        return -1;
    }
}

u32 bytesPerPixel(video::ECOLOR_FORMAT format)
{
    switch (format) {
    case video::ECF_A8R8G8B8:
        return 4;
    case video::ECF_R8G8B8:
        return 3;
    case video::ECF_A1R5G5B5:
    case video::ECF_R5G6B5:
        return 2;
    default:
        return 0;
    }
}

s32 alphaFromTexture(video::ITexture* texture, u32 x, u32 y)
{
    const core::dimension2du& size = texture->getSize();
    const video::ECOLOR_FORMAT format = texture->getColorFormat();
    const u32 bytes = bytesPerPixel(format);
    if (bytes == 0 || x >= size.Width || y >= size.Height)
        return -1;
    const u32 pitch = texture->getPitch();
    if (pitch < size.Width * bytes)
        return -1;
    const u8* data = static_cast<const u8*>(texture->lock(video::ETLM_READ_ONLY));
    if (!data)
        return -1;
    const s32 alpha = alphaOf(data + y * pitch + x * bytes, format);
    texture->unlock();
    return alpha;
}

} // namespace

core::dimension2du getTextureSize(const TextureContent& content)
{
    if (const video::ITexture* texture = content.getTexture()) {
        const core::dimension2du& size = texture->getSize();
        if (size.Width > 0 && size.Height > 0)
            return size;
    }
    return content.getImageSize();
}

u32 spriteBatchKey(const TextureContent& content)
{
    // Name ids start at 0; 0 stays the key of nodes without a texture.
    return static_cast<u32>(content.getContentKey().nameId) + 1u;
}

bool isPixelAlphaAbove(const TextureContent& content, s32 x, s32 y, u32 threshold)
{
    const core::dimension2du& picture = content.getImageSize();
    if (x < 0 || y < 0 || u32(x) >= picture.Width || u32(y) >= picture.Height)
        return false;
    s32 alpha = -1;
    if (CContentManager* manager = CContentManager::fromKey(content.getContentKey())) {
        CSharedRef<IContent> loaded(manager->getContentByPath(imageContentType, content.getFileName(), false));
        if (loaded && loaded->getContentType() == imageContentType) {
            const video::IImage* image = static_cast<ImageContent*>(loaded.get())->getImage();
            const core::dimension2du& size = image->getDimension();
            if (u32(x) < size.Width && u32(y) < size.Height)
                alpha = s32(image->getPixel(u32(x), u32(y)).getAlpha());
        }
    }
    if (alpha < 0 && content.getTexture())
        alpha = alphaFromTexture(content.getTexture(), u32(x), u32(y));
    return alpha > s32(threshold);
}

} // namespace corvado
