#include "engine/platform/graphics/C2DMaterials.h"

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

} // namespace corvado
