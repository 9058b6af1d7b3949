/*
 * Checks the shared 2D materials, the choice between them by type, and the comparison
 * C2DMaterials::differ. The materials are told apart by the blend function packed into
 * MaterialTypeParam, so several tests copy that one field across and expect equality. For differ
 * the reference is Irrlicht's own operator !=, and the last two tests hold the two against each
 * other, first field by field and then on the cases where comparing bytes or pointers would give
 * another answer.
 */
#include "engine/platform/graphics/C2DMaterials.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvado {
namespace {

TEST(C2DMaterials, TheTwoMaterialsDifferInTheirBlendingOnly)
{
    const video::SMaterial& alpha = C2DMaterials::alphaBlended();
    const video::SMaterial& additive = C2DMaterials::additive();
    EXPECT_EQ(E2DMT_ALPHA_BLENDED, C2DMaterials::typeOf(alpha));
    EXPECT_EQ(E2DMT_ADDITIVE, C2DMaterials::typeOf(additive));
    EXPECT_TRUE(alpha != additive);

    // With the blend parameter copied over, the two must be equal, which proves that no other
    // field differs.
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
    // The type does not tell the opaque form from the alpha blended one; only comparing the
    // materials does.
    EXPECT_EQ(E2DMT_ALPHA_BLENDED, C2DMaterials::typeOf(opaque));
    EXPECT_TRUE(C2DMaterials::drawsIn2D(opaque));
    video::E_BLEND_FACTOR source, destination;
    video::E_MODULATE_FUNC modulate;
    u32 alphaSource;
    // The packed parameter is taken apart again to see that the modulate function is plain and
    // that no alpha source is set.
    video::unpack_textureBlendFunc(source, destination, modulate, alphaSource, opaque.MaterialTypeParam);
    EXPECT_EQ(u32(video::EAS_NONE), alphaSource);
    EXPECT_EQ(video::EMFN_MODULATE_1X, modulate);

    video::SMaterial sameButAlphaSource = opaque;
    sameButAlphaSource.MaterialTypeParam = alpha.MaterialTypeParam;
    EXPECT_FALSE(sameButAlphaSource != alpha);
}

TEST(C2DMaterials, MakeChoosesByTypeAndPutsTheTexture)
{
    // 24 and 25 are kept, and any other number tried, below, between or above them, falls back to
    // 24.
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
    // A default material counts as drawable in 2D although typeOf knows no 2D type for it and
    // gives -1.
    EXPECT_TRUE(C2DMaterials::drawsIn2D(solid));
    EXPECT_EQ(-1, C2DMaterials::typeOf(solid));
    video::SMaterial other = C2DMaterials::alphaBlended();
    // Same material type but a blend function that belongs to neither 2D material, so the type is
    // unknown and the 2D path is refused.
    other.MaterialTypeParam = video::pack_textureBlendFunc(video::EBF_ONE, video::EBF_ZERO);
    EXPECT_EQ(-1, C2DMaterials::typeOf(other));
    EXPECT_FALSE(C2DMaterials::drawsIn2D(other));
}

// Every field Irrlicht compares, changed one at a time in a material that
// owns texture matrices, as the 2D materials do.
TEST(C2DMaterials, DifferFindsEveryFieldIrrlichtCompares)
{
    using Change = void (*)(video::SMaterial&);
    // Each change must set a value that the alpha blended material does not already have. One that
    // changes nothing fails the first check in expectDiffers instead of passing unnoticed. A field
    // added to the comparison needs a line here.
    const Change changes[] = {
        [](video::SMaterial& m) { m.MaterialType = video::EMT_SOLID; },
        [](video::SMaterial& m) { m.AmbientColor.setRed(1); },
        [](video::SMaterial& m) { m.DiffuseColor.setAlpha(1); },
        [](video::SMaterial& m) { m.EmissiveColor.setGreen(1); },
        [](video::SMaterial& m) { m.SpecularColor.setBlue(1); },
        [](video::SMaterial& m) { m.Shininess = 2.f; },
        [](video::SMaterial& m) { m.MaterialTypeParam = 0.5f; },
        [](video::SMaterial& m) { m.MaterialTypeParam2 = 0.5f; },
        [](video::SMaterial& m) { m.Thickness = 3.f; },
        [](video::SMaterial& m) { m.Wireframe = true; },
        [](video::SMaterial& m) { m.PointCloud = true; },
        [](video::SMaterial& m) { m.GouraudShading = false; },
        [](video::SMaterial& m) { m.Lighting = true; },
        [](video::SMaterial& m) { m.ZBuffer = video::ECFN_LESSEQUAL; },
        [](video::SMaterial& m) { m.ZWriteEnable = true; },
        [](video::SMaterial& m) { m.BackfaceCulling = true; },
        [](video::SMaterial& m) { m.FrontfaceCulling = true; },
        [](video::SMaterial& m) { m.FogEnable = true; },
        [](video::SMaterial& m) { m.NormalizeNormals = true; },
        [](video::SMaterial& m) { m.AntiAliasing = video::EAAM_SIMPLE; },
        [](video::SMaterial& m) { m.ColorMask = video::ECP_RED; },
        [](video::SMaterial& m) { m.ColorMaterial = video::ECM_NONE; },
        [](video::SMaterial& m) { m.BlendOperation = video::EBO_SUBTRACT; },
        [](video::SMaterial& m) { m.PolygonOffsetFactor = 2; },
        [](video::SMaterial& m) { m.PolygonOffsetDirection = video::EPO_BACK; },
        [](video::SMaterial& m) { m.UseMipMaps = true; },
    };
    using LayerChange = void (*)(video::SMaterialLayer&);
    // The texture pointer is a made-up address that is compared and must not be followed.
    const LayerChange layerChanges[] = {
        [](video::SMaterialLayer& l) { l.Texture = reinterpret_cast<video::ITexture*>(16); },
        [](video::SMaterialLayer& l) { l.TextureWrapU = video::ETC_REPEAT; },
        [](video::SMaterialLayer& l) { l.TextureWrapV = video::ETC_MIRROR; },
        [](video::SMaterialLayer& l) { l.BilinearFilter = false; },
        [](video::SMaterialLayer& l) { l.TrilinearFilter = true; },
        [](video::SMaterialLayer& l) { l.AnisotropicFilter = 4; },
        [](video::SMaterialLayer& l) { l.LODBias = -2; },
    };
    const video::SMaterial base = C2DMaterials::alphaBlended();
    // Irrlicht is asked first, so that a case is valid before differ is judged by it. Both orders
    // are tried because the comparison could treat its two sides differently.
    const auto expectDiffers = [&base](const video::SMaterial& changed) {
        ASSERT_TRUE(base != changed);
        EXPECT_TRUE(C2DMaterials::differ(base, changed));
        EXPECT_TRUE(C2DMaterials::differ(changed, base));
    };
    for (u32 c = 0; c < sizeof changes / sizeof changes[0]; ++c) {
        SCOPED_TRACE(c);
        video::SMaterial changed = base;
        changes[c](changed);
        expectDiffers(changed);
    }
    // Every layer is tried, so a comparison that stops after the first one is caught.
    for (u32 layer = 0; layer < video::MATERIAL_MAX_TEXTURES; ++layer) {
        SCOPED_TRACE(layer);
        for (u32 c = 0; c < sizeof layerChanges / sizeof layerChanges[0]; ++c) {
            SCOPED_TRACE(c);
            video::SMaterial changed = base;
            layerChanges[c](changed.TextureLayer[layer]);
            expectDiffers(changed);
        }
        for (u32 entry = 0; entry < 16; ++entry) {
            SCOPED_TRACE(entry);
            video::SMaterial changed = base;
            // 0.25 is neither the 0 nor the 1 of an identity matrix, so the entry changes wherever
            // it lies.
            changed.getTextureMatrix(layer)[entry] = 0.25f;
            expectDiffers(changed);
        }
    }
    EXPECT_FALSE(C2DMaterials::differ(base, base));
    // The copy has texture matrices of its own with the same values, so comparing matrix pointers
    // would wrongly report a difference.
    const video::SMaterial copy = base;
    EXPECT_FALSE(C2DMaterials::differ(base, copy));
}

// Where Irrlicht's answer is not the obvious one, differ gives the same.
TEST(C2DMaterials, DifferKeepsIrrlichtsRulesForMatricesAndFloats)
{
    const video::SMaterial base = C2DMaterials::alphaBlended();
    video::SMaterial negativeZero = base;
    // -0 equals 0 as a float although its bits differ, so a memcmp of the matrices would disagree
    // with Irrlicht.
    negativeZero.getTextureMatrix(2)[12] = -0.f;
    video::SMaterial notANumber = base;
    notANumber.getTextureMatrix(1)[3] = std::numeric_limits<f32>::quiet_NaN();
    // NaN is unequal even to itself, so a copy with the same bits need not count as equal.
    const video::SMaterial notANumberCopy = notANumber;
    video::SMaterial floatNotANumber = base;
    floatNotANumber.Shininess = std::numeric_limits<f32>::quiet_NaN();
    // Without matrices of their own (a default material) layers equal any.
    const video::SMaterial plain;
    video::SMaterial plainMoved = plain;
    // The non-const getTextureMatrix gives the layer a matrix of its own, which is what separates
    // this material from plain.
    plainMoved.getTextureMatrix(0).setTranslation(core::vector3df(1, 2, 0));
    video::SMaterial plainMovedElsewhere = plain;
    plainMovedElsewhere.getTextureMatrix(0).setTranslation(core::vector3df(3, 2, 0));

    // The members are references, so the cases with the same object really compare it with itself;
    // stored by value they would compare two copies.
    const struct {
        const char* name;
        const video::SMaterial& a;
        const video::SMaterial& b;
    } cases[] = {
        {"0 and -0", base, negativeZero},
        {"NaN in a matrix, copied", notANumber, notANumberCopy},
        {"NaN in a matrix, the same object", notANumber, notANumber},
        {"NaN shininess, the same object", floatNotANumber, floatNotANumber},
        {"a layer without a matrix", plain, plainMoved},
        {"both without matrices", plain, plain},
        {"both with matrices of their own", plainMoved, plainMovedElsewhere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected value is computed by Irrlicht for each pair and not written down, so the
        // test asks for agreement whatever the answer is.
        EXPECT_EQ(c.a != c.b, C2DMaterials::differ(c.a, c.b));
        EXPECT_EQ(c.b != c.a, C2DMaterials::differ(c.b, c.a));
    }
}

} // namespace
} // namespace corvado
