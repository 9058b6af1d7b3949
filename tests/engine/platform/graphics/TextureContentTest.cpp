/*
 * Checks how a TextureContent holds its Irrlicht texture, how the content manager loads and caches
 * it, and how it survives the loss of the video driver. Hand-made textures serve the reference
 * counts, Irrlicht's NULL driver the loading and rebuilding, and a real OpenGL window the opacity
 * of texels. Tests fetch content by path, send driver-lost and driver-created messages through the
 * fixture, then compare object identity, sizes and the number of captured log lines. The content
 * object stays the same through a driver change while its texture is replaced, and the image
 * content in the cache decides whether a rebuild decodes the file again.
 */
#include "engine/platform/graphics/TextureContent.h"

#include "tests/engine/platform/graphics/TextureContentSupport.h"
#include "tests/support/OpenGLTestDevice.h"

namespace corvado {
namespace testing {
namespace {

// Irrlicht objects start with a count of 1 owned by their creator, so 2 means the test and the
// content each hold one reference, and 1 means the content has let go.
TEST(TextureContent, HoldsOneIrrlichtReferenceToItsTexture)
{
    CSizedTexture* first = new CSizedTexture(core::dimension2du(4, 4), core::dimension2du(4, 4));
    CSizedTexture* second = new CSizedTexture(core::dimension2du(8, 8), core::dimension2du(8, 8));
    {
        CSharedRef<TextureContent> content(
            new TextureContent(CContentKey(nullptr, "a.png"), "a.png", first, core::dimension2du(4, 4)));
        EXPECT_EQ(2, first->getReferenceCount());
        EXPECT_EQ(ECF_SHARED, content->getContentFlags());
        EXPECT_EQ(nullptr, content->clone());

        content->setTexture(second);
        EXPECT_EQ(1, first->getReferenceCount());
        EXPECT_EQ(2, second->getReferenceCount());
        // Setting the texture already held must be neutral: the count stays at 2, neither growing
        // to 3 nor falling to 1.
        content->setTexture(second);
        EXPECT_EQ(2, second->getReferenceCount());
        content->setTexture(nullptr);
        EXPECT_EQ(1, second->getReferenceCount());
        // Gives the content a texture to hold at the end of the scope, so that the check below
        // covers the release in its destructor.
        content->setTexture(first);
    }
    EXPECT_EQ(1, first->getReferenceCount());
    // The creator's own references go last; dropping them earlier would leave the count checks
    // reading freed objects.
    first->drop();
    second->drop();
}

class TextureContentLoad : public CTextureContentFixture {};

TEST_F(TextureContentLoad, MadeFromAnImageAndCached)
{
    // Unequal sides, so that a swapped width and height would fail the size check.
    const std::string path = writePicture("pics/hero.png", 100, 50);
    CSharedRef<IContent> loaded = get("itex", path);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(textureContentType, loaded->getContentType());
    TextureContent* content = static_cast<TextureContent*>(loaded.get());
    EXPECT_NE(nullptr, content->getTexture());
    EXPECT_EQ(core::dimension2du(100, 50), content->getImageSize());
    EXPECT_EQ(core::stringc(path.c_str()), content->getFileName());
    EXPECT_EQ(1u, log.count("Loaded texture"));

    CSharedRef<IContent> again = get("itex", path);
    // The same object and an unchanged log count together show that the second request was served
    // from the cache.
    EXPECT_EQ(loaded.get(), again.get());
    EXPECT_EQ(1u, log.count("Loaded texture"));

    // Through the image content of the same file, cached and shared under
    // the same name: decoded once.
    EXPECT_EQ(1u, log.count("Loaded image"));
    IContent* image = cached("imag", path);
    ASSERT_NE(nullptr, image);
    // The texture content is still alive here, yet the image has a single holder. The later tests
    // depend on this: a sweep can take the image while the texture stays.
    EXPECT_EQ(1, image->getReferenceCount());
    CSharedRef<IContent> shared = get("imag", path);
    EXPECT_EQ(image, shared.get());
    EXPECT_EQ(1u, log.count("Loaded image"));
}

TEST_F(TextureContentLoad, NoImageGivesNull)
{
    // The name ends in .png but the bytes are no picture, so the load must fail on the contents
    // and return null instead of a content without a texture.
    const std::string path = writeText("broken.png", "not a picture at all");
    EXPECT_FALSE(get("itex", path));
    EXPECT_EQ(0u, log.count("Loaded texture"));
}

TEST_F(TextureContentLoad, DroppedOnDriverLossAndRebuiltWithTheSameSize)
{
    const std::string path = writePicture("hero.png", 100, 50);
    CSharedRef<IContent> loaded = get("itex", path);
    ASSERT_TRUE(loaded);
    TextureContent* content = static_cast<TextureContent*>(loaded.get());
    video::ITexture* before = content->getTexture();
    ASSERT_NE(nullptr, before);

    // Losing the driver empties the content but leaves it cached. Whoever holds the content must
    // ask for the texture again after a driver change, not keep the old pointer.
    loseDriver();
    EXPECT_EQ(nullptr, content->getTexture());
    EXPECT_EQ(content, cached("itex", path));

    // A new texture, made from the cached image: the file is not decoded again.
    gainDriver(driver);
    ASSERT_NE(nullptr, content->getTexture());
    EXPECT_EQ(core::dimension2du(100, 50), content->getImageSize());
    EXPECT_EQ(content, cached("itex", path));
    EXPECT_EQ(1u, log.count("Loaded image"));
}

// The cached image serves while it is cached; once a sweep took it, the
// rebuild reads the file as it is now.
TEST_F(TextureContentLoad, RebuildTakesTheFileAsItIsNowOnceTheImageIsSwept)
{
    const std::string path = writePicture("hero.png", 100, 50);
    CSharedRef<IContent> loaded = get("itex", path);
    ASSERT_TRUE(loaded);
    TextureContent* content = static_cast<TextureContent*>(loaded.get());

    loseDriver();
    // Rewritten between loss and gain with another size: the 100 x 50 expected below can then only
    // come from the cached image, not from the file.
    writePicture("hero.png", 64, 32);
    gainDriver(driver);
    ASSERT_NE(nullptr, content->getTexture());
    EXPECT_EQ(core::dimension2du(100, 50), content->getImageSize());

    // Nothing but the cache holds the image, so the sweep removes it; the texture content stays
    // because loaded still refers to it.
    manager->sweepCache();
    EXPECT_EQ(nullptr, cached("imag", path));
    EXPECT_EQ(content, cached("itex", path));
    loseDriver();
    gainDriver(driver);
    ASSERT_NE(nullptr, content->getTexture());
    EXPECT_EQ(core::dimension2du(64, 32), content->getImageSize());
    // One decode for the first load and one for the rebuild after the sweep; the rebuild before
    // the sweep added none.
    EXPECT_EQ(2u, log.count("Loaded image"));
}

TEST_F(TextureContentLoad, AFileGoneBeforeTheNewDriverLeavesNoTexture)
{
    const std::string path = writePicture("hero.png", 10, 10);
    CSharedRef<IContent> loaded = get("itex", path);
    ASSERT_TRUE(loaded);
    TextureContent* content = static_cast<TextureContent*>(loaded.get());

    // The sweep must come first: with the image still cached, the rebuild would succeed without
    // looking for the file.
    manager->sweepCache();
    loseDriver();
    std::filesystem::remove(path);
    gainDriver(driver);
    EXPECT_EQ(nullptr, content->getTexture());
    // A failed rebuild does not evict the content, so a cached texture content may have a null
    // texture.
    EXPECT_EQ(content, cached("itex", path));
}

TEST_F(TextureContentLoad, NothingLoadsWithoutADriver)
{
    const std::string path = writePicture("hero.png", 10, 10);
    loseDriver();
    EXPECT_FALSE(get("itex", path));
    gainDriver(driver);
    // The failure above is not remembered: the same path loads as soon as a driver is there.
    EXPECT_TRUE(get("itex", path));
}

TEST_F(TextureContentLoad, ATextureOfAnotherSizeThanItsPictureKnowsNoOpaqueTexel)
{
    // Irrlicht's NULL driver makes textures of no size.
    const std::string path = writePicture("hero.png", 8, 8);
    CSharedRef<IContent> loaded = get("itex", path);
    ASSERT_TRUE(loaded);
    const TextureContent* content = static_cast<TextureContent*>(loaded.get());
    ASSERT_TRUE(content->getOpacity());
    // The picture is 8 x 8 but its texture 0 x 0. The opacity object still exists, with no size,
    // and answers that nothing is opaque.
    EXPECT_EQ(core::dimension2du(0, 0), content->getOpacity()->getSize());
    EXPECT_FALSE(content->getOpacity()->isOpaque(core::rectf(0.f, 0.f, 1.f, 1.f)));
}

// The texture processor on a real OpenGL driver, which keeps a picture's size.
class TextureContentOnOpenGL : public CTextureContentFixture {
protected:
    // The fixture has already set up its processors with the NULL driver; gainDriver hands them
    // the window's driver instead. The driver member stays the NULL one and goes on writing the
    // pictures.
    void SetUp() override
    {
        if (!test::XvfbServer::isInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        const std::string failure = window.open(16, 16);
        ASSERT_TRUE(failure.empty()) << failure;
        gainDriver(window.driver);
    }
    // Also runs when SetUp skipped or failed, hence the check for a driver.
    void TearDown() override
    {
        // The textures go before their driver.
        if (window.driver)
            loseDriver();
        window.close();
    }

    // A width x height PNG of opaque white, but texel (x, y) clear when clear.
    std::string writeWhite(const std::string& relative, u32 width, u32 height, bool clear, u32 x = 0, u32 y = 0)
    {
        folder.write(relative, "");
        video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(width, height));
        image->fill(video::SColor(255, 255, 255, 255));
        if (clear)
            image->setPixel(x, y, video::SColor(0, 255, 255, 255));
        const core::stringc path = folder.at(relative);
        EXPECT_TRUE(driver->writeImageToFile(image, path.c_str()));
        image->drop();
        return path.c_str();
    }

    test::OpenGLTestWindow window;
};

TEST_F(TextureContentOnOpenGL, KnowsTheOpaqueTexelsOfThePictureItWasLastMadeFrom)
{
    // In a picture 8 texels wide, column 6 starts at 6 / 8 = 0.75. The clear texel therefore lies
    // in the right half, and the left half, columns 0 to 3, is opaque throughout.
    const std::string path = writeWhite("spot.png", 8, 4, true, 6, 1);
    CSharedRef<IContent> loaded = get("itex", path);
    ASSERT_TRUE(loaded);
    TextureContent* content = static_cast<TextureContent*>(loaded.get());
    ASSERT_NE(nullptr, content->getTexture());
    const std::shared_ptr<const CTexelOpacity> first = content->getOpacity();
    EXPECT_EQ(core::dimension2du(8, 4), first->getSize());
    EXPECT_FALSE(first->isOpaqueThroughout());
    EXPECT_TRUE(first->isOpaque(core::rectf(0.f, 0.f, 0.5f, 1.f)));
    EXPECT_FALSE(first->isOpaque(core::rectf(0.5f, 0.f, 1.f, 1.f)));

    // Made again from the file as it is now: a new answer, while holders of
    // the old one keep theirs.
    manager->sweepCache();
    // The sweep above has removed the cached image, so the rebuild has to read the file written
    // between these two messages.
    loseDriver();
    writeWhite("spot.png", 8, 4, false);
    gainDriver(window.driver);
    ASSERT_NE(nullptr, content->getTexture());
    EXPECT_NE(first, content->getOpacity());
    EXPECT_TRUE(content->getOpacity()->isOpaqueThroughout());
    // The old object still describes the picture with the clear texel: a rebuild replaces the
    // opacity and does not change it in place.
    EXPECT_FALSE(first->isOpaque(core::rectf(0.5f, 0.f, 1.f, 1.f)));
}

} // namespace
} // namespace testing
} // namespace corvado
