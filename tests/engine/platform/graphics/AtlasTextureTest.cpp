/*
 * Checks how an atlas texture takes its name apart and how it holds on to its texture content. The
 * objects are built directly, with no manager and no real texture, because neither the name nor
 * the stored values depend on them.
 */
#include "engine/platform/graphics/AtlasTexture.h"

#include "engine/platform/graphics/TextureContent.h"
#include "tests/engine/platform/graphics/TextureContentSupport.h"

namespace corvado {
namespace testing {
namespace {

TEST(AtlasTexture, SplitsItsNameIntoBaseFrameAndExtension)
{
    // The digits right before the last dot are the frame index, and what precedes them is the base
    // name, so run.001.png gives "run." and 1 after its folder. Without digits the index is -1.
    // Without a dot nothing is split: walk_03 leaves both strings empty and the index at -1.
    const struct {
        const char* name;
        const char* baseName;
        s32 frameIndex;
        const char* extension;
    } cases[] = {
        {"sprites/walk_03.png", "sprites/walk_", 3, ".png"},
        {"button.png", "button", -1, ".png"},
        {"12.png", "", 12, ".png"},
        {"sprites/run.001.png", "sprites/run.", 1, ".png"},
        {"walk_03", "", -1, ""},
        {"", "", -1, ""},
    };
    CSharedRef<TextureContent> content(
        new TextureContent(CContentKey(nullptr, "atlas.png"), "atlas.png", nullptr, core::dimension2du(1, 1)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSharedRef<AtlasTexture> atlas(new AtlasTexture(CContentKey(nullptr, c.name), content.get(),
                                                        core::rectf(0, 0, 1, 1), core::vector2df(),
                                                        core::vector2df()));
        EXPECT_EQ(core::stringc(c.baseName), atlas->getBaseName());
        EXPECT_EQ(c.frameIndex, atlas->getFrameIndex());
        EXPECT_EQ(core::stringc(c.extension), atlas->getExtension());
    }
}

TEST(AtlasTexture, KeepsItsTextureContentAndValues)
{
    CSharedRef<TextureContent> content(
        new TextureContent(CContentKey(nullptr, "atlas.png"), "atlas.png", nullptr, core::dimension2du(1, 1)));
    {
        CSharedRef<AtlasTexture> atlas(new AtlasTexture(CContentKey(nullptr, "f"), content.get(),
                                                        core::rectf(0.1f, 0.2f, 0.3f, 0.4f),
                                                        core::vector2df(1, 2), core::vector2df(3, 4)));
        // One reference is held by the local variable and one by the atlas texture, which gives
        // its own back when the block ends.
        EXPECT_EQ(2, content->getReferenceCount());
        EXPECT_EQ(content.get(), atlas->getTextureContent());
        EXPECT_EQ(core::rectf(0.1f, 0.2f, 0.3f, 0.4f), atlas->getUvRect());
        EXPECT_EQ(core::vector2df(1, 2), atlas->getMarginBefore());
        EXPECT_EQ(core::vector2df(3, 4), atlas->getMarginAfter());
        EXPECT_EQ(ECF_SHARED, atlas->getContentFlags());
        EXPECT_EQ(nullptr, atlas->clone());
    }
    EXPECT_EQ(1, content->getReferenceCount());
}

} // namespace
} // namespace testing
} // namespace corvado
