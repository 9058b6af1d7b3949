/*
 * Loads pictures as "atex" content through the fixture's content manager and checks the atlas
 * textures that come back. An atlas texture refers to the "itex" texture content cached under the
 * same path and adds the part of the texture the picture covers. Both stay in the cache, so a
 * second request shares the object, and a change of video driver swaps the texture beneath it
 * without a new load.
 */
#include "engine/platform/graphics/CAtlasTextureProcessor.h"

#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/platform/graphics/TextureContent.h"
#include "tests/engine/platform/graphics/TextureContentSupport.h"

namespace corvado {
namespace testing {
namespace {

class CAtlasTextureProcessorTest : public CTextureContentFixture {};

TEST_F(CAtlasTextureProcessorTest, SamePictureTwiceIsOneObjectLoadedOnce)
{
    const std::string path = writePicture("hero.png", 100, 50);
    CSharedRef<IContent> first = get("atex", path);
    ASSERT_TRUE(first);
    ASSERT_EQ(atlasTextureContentType, first->getContentType());
    // The count is taken relative to the first load, so the test does not depend on how many
    // references the cache and the manager hold.
    const s32 count = first->getReferenceCount();
    CSharedRef<IContent> second = get("atex", path);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(count + 1, first->getReferenceCount());
    // Two log lines belong to one load, one for the texture content and one for the atlas texture
    // made from it; the second request adds neither.
    EXPECT_EQ(1u, log.count("Loaded texture"));
    EXPECT_EQ(1u, log.count("Loaded atlas texture"));

    const AtlasTexture* atlas = static_cast<AtlasTexture*>(first.get());
    EXPECT_EQ(cached("itex", path), atlas->getTextureContent());
    // The NULL driver reports no texture size: the picture fills the texture.
    EXPECT_EQ(core::rectf(0, 0, 1, 1), atlas->getUvRect());
    EXPECT_EQ(core::vector2df(0, 0), atlas->getMarginBefore());
    EXPECT_EQ(core::vector2df(0, 0), atlas->getMarginAfter());
}

TEST_F(CAtlasTextureProcessorTest, ContentManagerCountsAndNamesTheAtlasTexturesItHandsOut)
{
    const std::string path = writePicture("hero.png", 100, 50);
    IContentResolver* resolver = manager.get();
    AtlasTexture* atlas = resolver->getAtlasTexture(path.c_str(), false);
    ASSERT_NE(nullptr, atlas);
    EXPECT_EQ(static_cast<IContent*>(atlas), cached("atex", path));
    const s32 count = atlas->getReferenceCount();
    // The grab and the drop after it cancel out. The last drop gives back the reference that came
    // with getAtlasTexture, so the name has to be asked for before it.
    resolver->grabContent(atlas);
    EXPECT_EQ(count + 1, atlas->getReferenceCount());
    resolver->dropContent(atlas);
    EXPECT_EQ(core::stringc(path.c_str()), resolver->getContentName(atlas));
    resolver->dropContent(atlas);
    EXPECT_EQ(nullptr, resolver->getAtlasTexture("", false));
    // The cast gives the null pointer a content type, so this is the same kind of call as the one
    // with a real atlas texture.
    EXPECT_EQ(core::stringc(), resolver->getContentName(static_cast<const AtlasTexture*>(nullptr)));
}

TEST_F(CAtlasTextureProcessorTest, PictureInALargerTextureCoversPartOfIt)
{
    const std::string path = writePicture("hero.png", 100, 50);
    CSizedTexture* texture = new CSizedTexture(core::dimension2du(100, 50), core::dimension2du(128, 64));
    CSharedRef<TextureContent> content(new TextureContent(CContentKey(manager.get(), path.c_str()), path.c_str(),
                                                          texture, core::dimension2du(100, 50)));
    texture->drop();
    // The content must be in the cache before "atex" is asked for: the load then takes it up
    // instead of making one from the file with the NULL driver, which would lose the 128x64
    // texture size.
    ASSERT_TRUE(manager->addToCache(content.get()));

    CSharedRef<IContent> loaded = get("atex", path);
    ASSERT_TRUE(loaded);
    const AtlasTexture* atlas = static_cast<AtlasTexture*>(loaded.get());
    EXPECT_EQ(content.get(), atlas->getTextureContent());
    EXPECT_FLOAT_EQ(0.f, atlas->getUvRect().UpperLeftCorner.X);
    EXPECT_FLOAT_EQ(0.f, atlas->getUvRect().UpperLeftCorner.Y);
    // The picture covers 100 of 128 columns and 50 of 64 rows, and both give 0.78125.
    EXPECT_FLOAT_EQ(0.78125f, atlas->getUvRect().LowerRightCorner.X);
    EXPECT_FLOAT_EQ(0.78125f, atlas->getUvRect().LowerRightCorner.Y);
}

TEST_F(CAtlasTextureProcessorTest, SurvivesADriverChangeWithoutBeingRemade)
{
    const std::string path = writePicture("hero.png", 20, 20);
    CSharedRef<IContent> loaded = get("atex", path);
    ASSERT_TRUE(loaded);
    const AtlasTexture* atlas = static_cast<AtlasTexture*>(loaded.get());
    loseDriver();
    // The texture content outlives its texture: it holds null while there is no driver and gets a
    // texture again with the next one, so a user has to ask for the texture anew and not keep the
    // pointer.
    EXPECT_EQ(nullptr, atlas->getTextureContent()->getTexture());
    gainDriver(driver);
    EXPECT_NE(nullptr, atlas->getTextureContent()->getTexture());
    EXPECT_EQ(atlas, cached("atex", path));
    EXPECT_EQ(1u, log.count("Loaded atlas texture"));
}

TEST_F(CAtlasTextureProcessorTest, MissingOrUnreadablePictureGivesNull)
{
    EXPECT_FALSE(get("atex", folder.at("none.png").c_str()));
    const std::string path = writeText("bad.png", "garbage");
    EXPECT_FALSE(get("atex", path));
    EXPECT_EQ(0u, log.count("Loaded atlas texture"));
}

TEST_F(CAtlasTextureProcessorTest, SavesNothing)
{
    CAtlasTextureProcessor processor(driver);
    EXPECT_FALSE(processor.save(manager.get(), nullptr, nullptr, 0));
    EXPECT_EQ(atlasTextureContentType, processor.getContentType());
    EXPECT_EQ(0, processor.getPriority());
}

} // namespace
} // namespace testing
} // namespace corvado
