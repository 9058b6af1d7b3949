#include "engine/platform/graphics/TextureContent.h"

#include "tests/engine/platform/graphics/TextureContentSupport.h"

namespace corvado {
namespace testing {
namespace {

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
        content->setTexture(second);
        EXPECT_EQ(2, second->getReferenceCount());
        content->setTexture(nullptr);
        EXPECT_EQ(1, second->getReferenceCount());
        content->setTexture(first);
    }
    EXPECT_EQ(1, first->getReferenceCount());
    first->drop();
    second->drop();
}

class TextureContentLoad : public CTextureContentFixture {};

TEST_F(TextureContentLoad, MadeFromAnImageAndCached)
{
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
    EXPECT_EQ(loaded.get(), again.get());
    EXPECT_EQ(1u, log.count("Loaded texture"));

    // Through the image content of the same file, cached and shared under
    // the same name: decoded once.
    EXPECT_EQ(1u, log.count("Loaded image"));
    IContent* image = cached("imag", path);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(1, image->getReferenceCount());
    CSharedRef<IContent> shared = get("imag", path);
    EXPECT_EQ(image, shared.get());
    EXPECT_EQ(1u, log.count("Loaded image"));
}

TEST_F(TextureContentLoad, NoImageGivesNull)
{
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
    writePicture("hero.png", 64, 32);
    gainDriver(driver);
    ASSERT_NE(nullptr, content->getTexture());
    EXPECT_EQ(core::dimension2du(100, 50), content->getImageSize());

    manager->sweepCache();
    EXPECT_EQ(nullptr, cached("imag", path));
    EXPECT_EQ(content, cached("itex", path));
    loseDriver();
    gainDriver(driver);
    ASSERT_NE(nullptr, content->getTexture());
    EXPECT_EQ(core::dimension2du(64, 32), content->getImageSize());
    EXPECT_EQ(2u, log.count("Loaded image"));
}

TEST_F(TextureContentLoad, AFileGoneBeforeTheNewDriverLeavesNoTexture)
{
    const std::string path = writePicture("hero.png", 10, 10);
    CSharedRef<IContent> loaded = get("itex", path);
    ASSERT_TRUE(loaded);
    TextureContent* content = static_cast<TextureContent*>(loaded.get());

    manager->sweepCache();
    loseDriver();
    std::filesystem::remove(path);
    gainDriver(driver);
    EXPECT_EQ(nullptr, content->getTexture());
    EXPECT_EQ(content, cached("itex", path));
}

TEST_F(TextureContentLoad, NothingLoadsWithoutADriver)
{
    const std::string path = writePicture("hero.png", 10, 10);
    loseDriver();
    EXPECT_FALSE(get("itex", path));
    gainDriver(driver);
    EXPECT_TRUE(get("itex", path));
}

} // namespace
} // namespace testing
} // namespace corvado
