#pragma once
// Pictures for the sprite node tests without a video driver: a texture of
// chosen sizes that can be locked, atlas frames over it cached in a content
// manager, and the picture's pixels as a cached image for the hit tests.
#include "engine/core/CSharedRef.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/platform/graphics/C2DMaterials.h"
#include "engine/platform/graphics/CQuadBatch.h"
#include "engine/platform/graphics/CTexelOpacity.h"
#include "engine/platform/graphics/CImageLoaderRegistry.h"
#include "engine/platform/graphics/ImageContent.h"
#include "engine/platform/graphics/TextureContent.h"
#include "tests/engine/platform/files/TestFiles.h"

#include <gtest/gtest.h>
#include <irrlicht/IImage.h>
#include <irrlicht/ITexture.h>
#include <irrlicht/IVideoDriver.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace corvado {
namespace testing {

// Answers lock with its own A8R8G8B8 pixels, all transparent until set.
class CPixelTexture : public video::ITexture {
public:
    explicit CPixelTexture(const core::dimension2du& textureSize)
        : video::ITexture("pixels"), size(textureSize), pixels(textureSize.getArea(), 0u)
    {
    }
    void* lock(video::E_TEXTURE_LOCK_MODE, u32) override { return pixels.data(); }
    void unlock() override {}
    const core::dimension2du& getOriginalSize() const override { return size; }
    const core::dimension2du& getSize() const override { return size; }
    video::E_DRIVER_TYPE getDriverType() const override { return video::EDT_NULL; }
    video::ECOLOR_FORMAT getColorFormat() const override { return video::ECF_A8R8G8B8; }
    u32 getPitch() const override { return size.Width * 4; }
    void regenerateMipMapLevels(void*) override {}

    void setAlpha(u32 x, u32 y, u32 alpha) { pixels[y * size.Width + x] = (alpha << 24) | 0x00FFFFFFu; }

private:
    core::dimension2du size;
    std::vector<u32> pixels;
};

// Whether quad goes to the batch unblended, with content's texture.
inline bool isUnblended(const SQuad& quad, const TextureContent& content)
{
    return quad.material && quad.material->MaterialTypeParam == C2DMaterials::opaque().MaterialTypeParam &&
           quad.material->getTexture(0) == content.getTexture();
}

class CSpriteFixture : public ::testing::Test {
protected:
    // A texture content named name over a texture of textureSize; imageSize
    // is the picture inside it (the texture's size when zero).
    CSharedRef<TextureContent> makeTexture(const char* name, const core::dimension2du& textureSize,
                                           core::dimension2du imageSize = core::dimension2du())
    {
        if (imageSize.Width == 0)
            imageSize = textureSize;
        CPixelTexture* texture = new CPixelTexture(textureSize);
        CSharedRef<TextureContent> content(
            new TextureContent(CContentKey(manager.get(), name), name, texture, imageSize));
        texture->drop();
        EXPECT_TRUE(manager->addToCache(content.get()));
        return content;
    }

    // A frame over content, cached under name.
    CSharedRef<AtlasTexture> makeFrame(const char* name, TextureContent* content, const core::rectf& uv,
                                       const core::vector2df& before = core::vector2df(0.f, 0.f),
                                       const core::vector2df& after = core::vector2df(0.f, 0.f))
    {
        CSharedRef<AtlasTexture> frame(new AtlasTexture(CContentKey(manager.get(), name), content, uv, before, after));
        EXPECT_TRUE(manager->addToCache(frame.get()));
        return frame;
    }

    // The picture of content as a cached image, every pixel of alpha
    // `alpha`; the hit tests read it from there.
    video::IImage* cachePicture(const TextureContent& content, u32 alpha)
    {
        video::IImage* picture = CImageLoaderRegistry::Instance().getNullDriver()->createImage(
            video::ECF_A8R8G8B8, content.getImageSize());
        picture->fill(video::SColor(alpha, 255, 255, 255));
        CSharedRef<ImageContent> image(new ImageContent(content.getContentKey(), picture));
        picture->drop();
        EXPECT_TRUE(manager->addToCache(image.get()));
        return image->getImage(); // the cache keeps it
    }

    // Gives content the opacity of a picture of its image size, opaque but
    // for the clear texels listed.
    static void setOpacity(TextureContent& content, std::initializer_list<core::vector2di> clear)
    {
        video::IImage* picture = CImageLoaderRegistry::Instance().getNullDriver()->createImage(
            video::ECF_A8R8G8B8, content.getImageSize());
        picture->fill(video::SColor(255, 255, 255, 255));
        for (const core::vector2di& texel : clear)
            picture->setPixel(u32(texel.X), u32(texel.Y), video::SColor(0, 255, 255, 255));
        content.setOpacity(std::make_shared<const CTexelOpacity>(picture));
        picture->drop();
    }

    CLogCapture log;
    CSharedRef<CContentManager> manager{new CContentManager(nullptr, nullptr, nullptr)};
};

} // namespace testing
} // namespace corvado
