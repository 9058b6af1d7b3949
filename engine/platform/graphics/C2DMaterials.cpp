#include "engine/platform/graphics/C2DMaterials.h"

#include <cstring>

namespace corvado {

namespace {

const u32 materialAlphaSource = video::EAS_VERTEX_COLOR | video::EAS_TEXTURE;

video::SMaterial build(video::E_BLEND_FACTOR destination, u32 alphaSource = materialAlphaSource)
{
    video::SMaterial material;
    material.MaterialType = video::EMT_ONETEXTURE_BLEND;
    material.MaterialTypeParam =
        video::pack_textureBlendFunc(video::EBF_SRC_ALPHA, destination, video::EMFN_MODULATE_1X, alphaSource);
    material.Lighting = false;
    material.ZBuffer = video::ECFN_NEVER; // never: no depth test at all
    material.ZWriteEnable = false;
    material.BackfaceCulling = false;
    material.FrontfaceCulling = false;
    material.UseMipMaps = false;
    material.AntiAliasing = video::EAAM_OFF;
    material.BlendOperation = video::EBO_ADD;
    for (u32 i = 0; i < video::MATERIAL_MAX_TEXTURES; ++i) {
        material.TextureLayer[i].BilinearFilter = true;
        material.TextureLayer[i].TrilinearFilter = false;
        material.TextureLayer[i].TextureWrapU = video::ETC_CLAMP_TO_EDGE;
        material.TextureLayer[i].TextureWrapV = video::ETC_CLAMP_TO_EDGE;
        // Irrlicht's OpenGL driver gives the material it is set a texture
        // matrix in every layer, which a copy without one frees again: with
        // identity matrices of its own, setting a material allocates nothing.
        material.setTextureMatrix(i, core::IdentityMatrix);
    }
    return material;
}

bool blendFactors(const video::SMaterial& material, video::E_BLEND_FACTOR& source, video::E_BLEND_FACTOR& destination)
{
    if (material.MaterialType != video::EMT_ONETEXTURE_BLEND)
        return false;
    video::E_MODULATE_FUNC modulate;
    u32 alphaSource;
    video::unpack_textureBlendFunc(source, destination, modulate, alphaSource, material.MaterialTypeParam);
    return true;
}

using SFloat4 = f32 __attribute__((vector_size(16)));
using SMask4 = s32 __attribute__((vector_size(16)));

// Four entries at a time, each compared as a float.
bool entriesDiffer(const core::matrix4& a, const core::matrix4& b)
{
    const f32* x = a.pointer();
    const f32* y = b.pointer();
    SMask4 differs = {0, 0, 0, 0};
    for (u32 i = 0; i < 16; i += 4) {
        SFloat4 u;
        SFloat4 v;
        std::memcpy(&u, x + i, sizeof u);
        std::memcpy(&v, y + i, sizeof v);
        differs |= u != v;
    }
    return (differs[0] | differs[1] | differs[2] | differs[3]) != 0;
}

bool layersDiffer(const video::SMaterialLayer& a, const video::SMaterialLayer& b)
{
    // Bitwise ors: every field is read anyway when the layers are equal.
    if ((a.Texture != b.Texture) | (a.TextureWrapU != b.TextureWrapU) | (a.TextureWrapV != b.TextureWrapV) |
        (a.BilinearFilter != b.BilinearFilter) | (a.TrilinearFilter != b.TrilinearFilter) |
        (a.AnisotropicFilter != b.AnisotropicFilter) | (a.LODBias != b.LODBias))
        return true;
    // A layer without a matrix of its own lends IdentityMatrix, never one
    // it owns; Irrlicht compares the matrices only when both own one.
    const core::matrix4& first = a.getTextureMatrix();
    const core::matrix4& second = b.getTextureMatrix();
    if (&first == &second || &first == &core::IdentityMatrix || &second == &core::IdentityMatrix)
        return false;
    return entriesDiffer(first, second);
}

} // namespace

const video::SMaterial& C2DMaterials::alphaBlended()
{
    static const video::SMaterial material = build(video::EBF_ONE_MINUS_SRC_ALPHA);
    return material;
}

const video::SMaterial& C2DMaterials::additive()
{
    static const video::SMaterial material = build(video::EBF_ONE);
    return material;
}

const video::SMaterial& C2DMaterials::opaque()
{
    // Irrlicht's 2D drawing switches blending and the alpha test off for a
    // material of EMT_ONETEXTURE_BLEND without an alpha source.
    static const video::SMaterial material = build(video::EBF_ONE_MINUS_SRC_ALPHA, video::EAS_NONE);
    return material;
}

video::SMaterial C2DMaterials::make(s32 type, video::ITexture* texture)
{
    video::SMaterial material = type == E2DMT_ADDITIVE ? additive() : alphaBlended();
    material.setTexture(0, texture);
    return material;
}

s32 C2DMaterials::typeOf(const video::SMaterial& material)
{
    video::E_BLEND_FACTOR source, destination;
    if (!blendFactors(material, source, destination) || source != video::EBF_SRC_ALPHA)
        return -1;
    if (destination == video::EBF_ONE_MINUS_SRC_ALPHA)
        return E2DMT_ALPHA_BLENDED;
    if (destination == video::EBF_ONE)
        return E2DMT_ADDITIVE;
    return -1;
}

bool C2DMaterials::drawsIn2D(const video::SMaterial& material)
{
    video::E_BLEND_FACTOR source, destination;
    if (!blendFactors(material, source, destination))
        return true;
    return source == video::EBF_SRC_ALPHA && destination == video::EBF_ONE_MINUS_SRC_ALPHA;
}

bool C2DMaterials::differ(const video::SMaterial& a, const video::SMaterial& b)
{
    // What tells neighbouring quads apart most often, before the whole walk:
    // their texture and their blending.
    if (a.TextureLayer[0].Texture != b.TextureLayer[0].Texture || a.MaterialTypeParam != b.MaterialTypeParam)
        return true;
    if ((a.MaterialType != b.MaterialType) | (a.AmbientColor != b.AmbientColor) | (a.DiffuseColor != b.DiffuseColor) |
        (a.EmissiveColor != b.EmissiveColor) | (a.SpecularColor != b.SpecularColor) | (a.Shininess != b.Shininess) |
        (a.MaterialTypeParam != b.MaterialTypeParam) | (a.MaterialTypeParam2 != b.MaterialTypeParam2) |
        (a.Thickness != b.Thickness) | (a.Wireframe != b.Wireframe) | (a.PointCloud != b.PointCloud) |
        (a.GouraudShading != b.GouraudShading) | (a.Lighting != b.Lighting) | (a.ZBuffer != b.ZBuffer) |
        (a.ZWriteEnable != b.ZWriteEnable) | (a.BackfaceCulling != b.BackfaceCulling) |
        (a.FrontfaceCulling != b.FrontfaceCulling) | (a.FogEnable != b.FogEnable) |
        (a.NormalizeNormals != b.NormalizeNormals) | (a.AntiAliasing != b.AntiAliasing) | (a.ColorMask != b.ColorMask) |
        (a.ColorMaterial != b.ColorMaterial) | (a.BlendOperation != b.BlendOperation) |
        (a.PolygonOffsetFactor != b.PolygonOffsetFactor) | (a.PolygonOffsetDirection != b.PolygonOffsetDirection) |
        (a.UseMipMaps != b.UseMipMaps))
        return true;
    for (u32 i = 0; i < video::MATERIAL_MAX_TEXTURES; ++i)
        if (layersDiffer(a.TextureLayer[i], b.TextureLayer[i]))
            return true;
    return false;
}

} // namespace corvado
