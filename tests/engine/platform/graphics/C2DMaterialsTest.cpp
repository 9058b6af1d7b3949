#include "engine/platform/graphics/C2DMaterials.h"

#include <gtest/gtest.h>

namespace corvado {
namespace {

TEST(C2DMaterials, TheTwoMaterialsDifferInTheirBlendingOnly)
{
    const video::SMaterial& alpha = C2DMaterials::alphaBlended();
    const video::SMaterial& additive = C2DMaterials::additive();
    EXPECT_EQ(E2DMT_ALPHA_BLENDED, C2DMaterials::typeOf(alpha));
    EXPECT_EQ(E2DMT_ADDITIVE, C2DMaterials::typeOf(additive));
    EXPECT_TRUE(alpha != additive);

    video::SMaterial sameButBlend = additive;
    sameButBlend.MaterialTypeParam = alpha.MaterialTypeParam;
    EXPECT_FALSE(sameButBlend != alpha);

    // 2D drawing state: vertex colours without lighting, no depth, both faces.
    EXPECT_FALSE(alpha.Lighting);
    EXPECT_EQ(video::ECFN_NEVER, alpha.ZBuffer);
    EXPECT_FALSE(alpha.ZWriteEnable);
    EXPECT_FALSE(alpha.BackfaceCulling);
}

TEST(C2DMaterials, TheOpaqueFormIsTheAlphaBlendedOneWithoutAnAlphaSource)
{
    const video::SMaterial& alpha = C2DMaterials::alphaBlended();
    const video::SMaterial& opaque = C2DMaterials::opaque();
    EXPECT_TRUE(alpha != opaque);
    EXPECT_EQ(E2DMT_ALPHA_BLENDED, C2DMaterials::typeOf(opaque));
    EXPECT_TRUE(C2DMaterials::drawsIn2D(opaque));
    video::E_BLEND_FACTOR source, destination;
    video::E_MODULATE_FUNC modulate;
    u32 alphaSource;
    video::unpack_textureBlendFunc(source, destination, modulate, alphaSource, opaque.MaterialTypeParam);
    EXPECT_EQ(u32(video::EAS_NONE), alphaSource);
    EXPECT_EQ(video::EMFN_MODULATE_1X, modulate);

    video::SMaterial sameButAlphaSource = opaque;
    sameButAlphaSource.MaterialTypeParam = alpha.MaterialTypeParam;
    EXPECT_FALSE(sameButAlphaSource != alpha);
}

TEST(C2DMaterials, MakeChoosesByTypeAndPutsTheTexture)
{
    const struct {
        s32 type;
        s32 expected;
    } cases[] = {{24, 24}, {25, 25}, {0, 24}, {26, 24}, {-1, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const video::SMaterial made = C2DMaterials::make(c.type);
        EXPECT_EQ(c.expected, C2DMaterials::typeOf(made));
        EXPECT_EQ(nullptr, made.getTexture(0));
    }
}

TEST(C2DMaterials, OnlyTheAdditiveBlendingNeedsThe3DPath)
{
    EXPECT_TRUE(C2DMaterials::drawsIn2D(C2DMaterials::alphaBlended()));
    EXPECT_FALSE(C2DMaterials::drawsIn2D(C2DMaterials::additive()));
    video::SMaterial solid;
    EXPECT_TRUE(C2DMaterials::drawsIn2D(solid));
    EXPECT_EQ(-1, C2DMaterials::typeOf(solid));
    video::SMaterial other = C2DMaterials::alphaBlended();
    other.MaterialTypeParam = video::pack_textureBlendFunc(video::EBF_ONE, video::EBF_ZERO);
    EXPECT_EQ(-1, C2DMaterials::typeOf(other));
    EXPECT_FALSE(C2DMaterials::drawsIn2D(other));
}

} // namespace
} // namespace corvado
