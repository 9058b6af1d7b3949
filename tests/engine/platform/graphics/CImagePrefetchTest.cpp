// An image decoded ahead on a worker and handed to the content cache: the
// texture made from the file later decodes nothing, and a file the prefetch
// cannot take is loaded the usual way.
#include "engine/platform/graphics/CImagePrefetch.h"

#include "engine/platform/graphics/ImageContent.h"
#include "tests/engine/platform/graphics/ImageFileBytes.h"
#include "tests/engine/platform/graphics/TextureContentSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace corvado {
namespace testing {
namespace {

using CImagePrefetchTest = CTextureContentFixture;

TEST_F(CImagePrefetchTest, TheTextureOfAPrefetchedFileDecodesNothing)
{
    const std::string path = writePicture("logos/first.png", 12, 8);
    CImagePrefetch prefetch;
    // The prefetch stays pending from here until adopt has settled its result.
    ASSERT_TRUE(prefetch.start(files.get(), path.c_str()));
    EXPECT_TRUE(prefetch.isPending());
    ASSERT_TRUE(prefetch.adopt(manager.get()));
    EXPECT_FALSE(prefetch.isPending());
    // Adoption accounts for the one decode; the texture made below must leave this count at 1.
    EXPECT_EQ(1u, log.count("Loaded image"));
    IContent* image = cached("imag", path);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(core::dimension2du(12, 8), static_cast<ImageContent*>(image)->getImage()->getDimension());
    // Pixel (11, 7) is the last of a 12 by 8 picture, so a decode that stopped early would show
    // here.
    EXPECT_EQ(video::SColor(255, 10, 20, 30), static_cast<ImageContent*>(image)->getImage()->getPixel(11, 7));

    CSharedRef<IContent> texture = get("itex", path);
    ASSERT_TRUE(texture);
    EXPECT_EQ(1u, log.count("Loaded texture"));
    EXPECT_EQ(1u, log.count("Loaded image"));
    // The same pointer means that loading the texture neither replaced nor evicted the adopted
    // image.
    EXPECT_EQ(image, cached("imag", path));
}

TEST_F(CImagePrefetchTest, AFileItCannotTakeIsLoadedAsUsual)
{
    const std::string bitmap = writeText("logos/bitmap.png", "");
    {
        // A BMP named like a PNG: the registry's probing still finds it.
        video::IImage* picture = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(4, 4));
        picture->fill(video::SColor(255, 1, 2, 3));
        // Irrlicht picks the image writer by the file extension, so the BMP is written under its
        // own name first and then renamed over the empty PNG.
        ASSERT_TRUE(driver->writeImageToFile(picture, folder.at("logos/bitmap.bmp")));
        picture->drop();
        std::filesystem::rename(folder.at("logos/bitmap.bmp").c_str(), bitmap);
    }
    // 65536 by 65536 is 2^32 pixels, one more than a u32 can count: a product computed in 32 bits
    // would wrap to 0.
    const std::string huge = writeText("logos/huge.png", pngClaiming(65536, 65536));
    const std::string gone = writePicture("logos/gone.png", 4, 4);

    // Only the missing file is refused by start; the other rows start and must be refused by
    // adopt. Of all four, only the BMP loads afterwards.
    const struct {
        const char* name;
        std::string path;
        bool starts;
        bool removeBeforeAdopt;
        bool loadsLater;
    } cases[] = {
        {"a missing file", folder.at("logos/missing.png").c_str(), false, false, false},
        {"a BMP named like a PNG", bitmap, true, false, true},
        {"a size over the limit", huge, true, false, false},
        {"a file gone before the adoption", gone, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one fixture, so the lines of the row before must not count here.
        log.lines.clear();
        CImagePrefetch prefetch;
        EXPECT_EQ(c.starts, prefetch.start(files.get(), c.path.c_str()));
        if (c.removeBeforeAdopt)
            std::filesystem::remove(c.path);
        EXPECT_FALSE(prefetch.adopt(manager.get()));
        // A refused adoption leaves no entry behind, so the get below has to go to the file
        // itself.
        EXPECT_EQ(nullptr, cached("imag", c.path));
        EXPECT_EQ(0u, log.count("Loaded image"));
        EXPECT_EQ(c.loadsLater, bool(get("imag", c.path)));
        EXPECT_EQ(c.loadsLater ? 1u : 0u, log.count("Loaded image"));
    }
}

TEST_F(CImagePrefetchTest, EndsCleanlyWithoutAnAdoption)
{
    const std::string path = writePicture("logos/first.png", 64, 64);
    auto prefetch = std::make_unique<CImagePrefetch>();
    ASSERT_TRUE(prefetch->start(files.get(), path.c_str()));
    EXPECT_FALSE(prefetch->start(files.get(), path.c_str())); // one at a time
    // Destroys the prefetch with its work started and never adopted; no image may be reported as
    // loaded for it.
    prefetch.reset();
    CImagePrefetch unstarted;
    EXPECT_FALSE(unstarted.adopt(manager.get()));
    EXPECT_EQ(0u, log.count("Loaded image"));
}

} // namespace
} // namespace testing
} // namespace corvado
