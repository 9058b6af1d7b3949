/*
 * Finds the quad batch for drawing nodes and answers what they ask of a texture content: its size,
 * its batch key, one pixel's alpha, and whether a region is fully opaque. Both alpha questions
 * first look for the cached image of the content's file and hold a reference to it while reading.
 * Only the single-pixel test goes on to lock the texture itself when the image gives no answer.
 */
#include "engine/widgets/TexturePixels.h"

#include "engine/core/CSharedRef.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/graphics/CQuadBatch.h"
#include "engine/platform/graphics/ImageContent.h"
#include "engine/platform/graphics/TextureContent.h"

#include <irrlicht/IImage.h>
#include <irrlicht/ITexture.h>

#include <algorithm>
#include <cmath>

namespace corvado {

// The cast gives null for a batch of another type, so callers must check the result even when the
// node has a manager.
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
        // Bytes 10 20 30 FF (hex) assemble to 0xFF302010, whose top byte gives alpha 255.
        u32 value = 0;
        for (u32 i = 0; i < 4; ++i)
            value |= u32(pixel[i]) << (8 * i); // little-endian, as Irrlicht stores it
        return s32(value >> 24);
    }
    case video::ECF_A1R5G5B5: {
        const u16 value = u16(pixel[0] | (pixel[1] << 8));
        // The format has a single alpha bit, so a pixel is either fully opaque or fully
        // transparent.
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
        // Zero marks a format whose alpha cannot be read here; alphaFromTexture gives up on it
        // before locking.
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
    // Rows are addressed by pitch, which may exceed the pixel bytes because of padding; a smaller
    // one could not hold a row. With pitch 16 and 4 bytes per pixel, pixel (2, 1) lies at offset
    // 24.
    if (pitch < size.Width * bytes)
        return -1;
    const u8* data = static_cast<const u8*>(texture->lock(video::ETLM_READ_ONLY));
    if (!data)
        return -1;
    // The alpha is taken before the unlock because the data pointer is valid only while the
    // texture is locked.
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

namespace {

// The cached image of content's file, held by holder; null when there is none.
const video::IImage* cachedImage(const TextureContent& content, CSharedRef<IContent>& holder)
{
    CContentManager* manager = CContentManager::fromKey(content.getContentKey());
    if (!manager)
        return nullptr;
    // The returned image pointer is borrowed from the content in holder, so the caller has to keep
    // holder alive for as long as it reads the image. The type is checked before the static_cast,
    // which checks nothing itself.
    holder = CSharedRef<IContent>(manager->getContentByPath(imageContentType, content.getFileName(), false));
    if (!holder || holder->getContentType() != imageContentType)
        return nullptr;
    return static_cast<ImageContent*>(holder.get())->getImage();
}

} // namespace

bool isPixelAlphaAbove(const TextureContent& content, s32 x, s32 y, u32 threshold)
{
    const core::dimension2du& picture = content.getImageSize();
    if (x < 0 || y < 0 || u32(x) >= picture.Width || u32(y) >= picture.Height)
        return false;
    // Stays -1 until a source yields an alpha. The final comparison is signed because -1 taken as
    // unsigned would exceed every ordinary threshold.
    s32 alpha = -1;
    CSharedRef<IContent> holder;
    if (const video::IImage* image = cachedImage(content, holder)) {
        const core::dimension2du& size = image->getDimension();
        if (u32(x) < size.Width && u32(y) < size.Height)
            alpha = s32(image->getPixel(u32(x), u32(y)).getAlpha());
    }
    if (alpha < 0 && content.getTexture())
        alpha = alphaFromTexture(content.getTexture(), u32(x), u32(y));
    return alpha > s32(threshold);
}

bool isRegionOpaque(const TextureContent& content, const core::rectf& uv, u32 ring)
{
    CSharedRef<IContent> holder;
    const video::IImage* image = cachedImage(content, holder);
    if (!image)
        return false;
    const core::dimension2du& size = image->getDimension();
    const f32 w = f32(size.Width), h = f32(size.Height), widen = f32(ring);
    // Rounding outward takes in partly covered pixels: on a width of 64, u from 0.26 to 0.49 spans
    // 16.64 to 31.36 and becomes pixels 16 to 31.
    f32 left = std::floor(uv.UpperLeftCorner.X * w), top = std::floor(uv.UpperLeftCorner.Y * h);
    f32 right = std::ceil(uv.LowerRightCorner.X * w), bottom = std::ceil(uv.LowerRightCorner.Y * h);
    // Written as a negated conjunction so that NaN coordinates, which fail every comparison, are
    // refused too. It runs before the widening: a region that itself leaves the picture is
    // refused, while a ring that does is merely cut off.
    if (!(left >= 0.f && top >= 0.f && right <= w && bottom <= h && left < right && top < bottom))
        return false;
    left = std::max(0.f, left - widen);
    top = std::max(0.f, top - widen);
    right = std::min(w, right + widen);
    bottom = std::min(h, bottom + widen);
    // The usual format read in place; the others pixel by pixel.
    const u8* bytes = image->getColorFormat() == video::ECF_A8R8G8B8
                          ? static_cast<const u8*>(const_cast<video::IImage*>(image)->lock())
                          : nullptr;
    bool opaque = true;
    // Both loops end at the first pixel that is not fully opaque, by condition rather than by
    // return, so the unlock below is still reached.
    for (u32 y = u32(top); y < u32(bottom) && opaque; ++y) {
        for (u32 x = u32(left); x < u32(right) && opaque; ++x) {
            const s32 alpha = bytes ? alphaOf(bytes + y * image->getPitch() + x * 4, video::ECF_A8R8G8B8)
                                    : s32(image->getPixel(x, y).getAlpha());
            opaque = alpha == 255;
        }
    }
    // Only a lock that succeeded is undone; bytes is null for other formats and for a failed lock.
    if (bytes)
        const_cast<video::IImage*>(image)->unlock();
    return opaque;
}

} // namespace corvado
