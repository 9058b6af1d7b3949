#pragma once
// What the nodes drawing one atlas texture through the quad batch share (the
// sprite and the nine-grid sprite): one reference to the texture, the
// material their quads point to, the node's render-list entry under the
// texture's batch key, the quads handed to the batch with the texture set, and
// the texture as the node's "AtlasTexture" property. A member of its node;
// main thread only.
#include "engine/core/PropertyBinding.h"

#include <irrlicht/SMaterial.h>

#include <array>
#include <memory>

namespace corvado {

class AtlasTexture;
class BaseNode;
class CProperties;
class CQuadBatch;
class CTexelOpacity;
class RenderList;
class TextureContent;
struct SQuad;

class CAtlasTextureDrawing {
public:
    // No texture; alpha-blended.
    CAtlasTextureDrawing();
    ~CAtlasTextureDrawing();
    CAtlasTextureDrawing(const CAtlasTextureDrawing&) = delete;
    CAtlasTextureDrawing& operator=(const CAtlasTextureDrawing&) = delete;

    // Grabs texture and drops the old one.
    void setTexture(AtlasTexture* texture);
    // Lent.
    AtlasTexture* getTexture() const { return texture; }
    // The texture's content; null without a texture.
    const TextureContent* getContent() const;
    // Whether the content has a video texture to draw with.
    bool canDraw() const;

    // A fresh material of that E2DMaterialType; the texture joins at drawing.
    void setMaterialType(s32 type);
    // Lives as long as this: quads point to it.
    video::SMaterial& getMaterial() { return material; }
    const video::SMaterial& getMaterial() const { return material; }

    // Adds node to list under the texture's batch key while there is a
    // content and node's absolute colour is not fully transparent, then lets
    // its children register. The node checks its visibility and refreshes
    // its absolute values first.
    void registerNode(BaseNode& node, RenderList& list) const;
    // The quads to batch, with the texture taken anew (a new video driver
    // makes it again); nothing without a batch or a video texture. A quad of
    // the alpha-blended material whose vertex colours are opaque and whose
    // texture coordinates cover only opaque texels goes with blending off
    // (C2DMaterials::opaque), which draws the same pixels for less.
    void draw(CQuadBatch* batch, const SQuad* quads, u32 count);
    // Whether quads of node's drawn over rect (screen units, axis-aligned,
    // with uv inside the texture's region) paint it over opaquely: there is
    // a video texture to draw with, node's
    // absolute colour is opaque, the material alpha-blended, and every texel
    // of the texture's region and of the ring of texels around it (which
    // filtering may sample) opaque, looked at once per texture. False for a
    // rect smaller than minOpaqueSide on a side, not worth the look.
    bool isOpaqueOver(const BaseNode& node, const core::rectf& rect, const core::rectf& uv) const;
    static constexpr f32 minOpaqueSide = 64.f;
    // Whether quads of node's drawn with texture coordinates within uv
    // (inside the texture's region) paint opaquely: as isOpaqueOver, for the
    // texels within uv and the ring around them alone, looked at each time.
    bool isOpaqueWithin(const BaseNode& node, const core::rectf& uv) const;

    // Writes "AtlasTexture" when the texture's content manager knows it (a
    // texture it does not know has no name to write).
    void writeTo(CProperties& bag) const;
    // The texture a property value holds; null for any other value.
    static AtlasTexture* textureOf(const CPropertyRef& value);
    // A value holding picture, by its content manager; an empty one for a
    // picture no manager knows.
    static CPropertyRef propertyOf(AtlasTexture* picture);

    // The "AtlasTexture" entry of Node's property table, through its
    // setAtlasTexture and getAtlasTexture.
    template <class Node>
    static SPropertyDescriptor tableEntry()
    {
        return bindProperty<&Node::setAtlasTexture, &Node::getAtlasTexture,
                            SPropertyConversionBy<&textureOf, &propertyOf>>("AtlasTexture");
    }

    // The same entry as a document property (PropertyBinding.h): read, saved
    // while a content manager names the picture (as writeTo) and copied from
    // a template through setAtlasTexture.
    template <class Node>
    static SPropertyDescriptor declaredEntry();

    // How many quads of a node the opacity of each is kept for: a nine-grid's.
    static constexpr u32 rememberedQuads = 9;

private:
    // Drawable, opaque in colour and material, uv inside the texture's region.
    bool mayPaintOpaquely(const BaseNode& node, const core::rectf& uv) const;
    // A quad's opacity for the texture coordinates it had and the texture
    // opacity it was read from.
    struct SQuadOpacity {
        std::shared_ptr<const CTexelOpacity> texels;
        core::rectf uv;
        bool opaque = false;
    };

    bool isOpaque(u32 index, const SQuad& quad, const TextureContent& content);

    AtlasTexture* texture; // one reference
    video::SMaterial material;
    // The material's unblended form, while it is the alpha-blended one.
    video::SMaterial opaqueMaterial;
    bool drawsOpaqueQuads;
    std::array<SQuadOpacity, rememberedQuads> remembered;
    // Whether the texture's region (with the texels around it) is wholly
    // opaque, for the texel opacity it was read from.
    mutable SQuadOpacity region;
};

// The picture's value, equal to no picture while no manager names it.
struct SAtlasPictureConversion
    : SPropertyConversionBy<&CAtlasTextureDrawing::textureOf, &CAtlasTextureDrawing::propertyOf> {
    static bool same(const AtlasTexture* picture, const AtlasTexture* fallback);
};

template <class Node>
SPropertyDescriptor CAtlasTextureDrawing::declaredEntry()
{
    SPropertyDescriptor entry =
        declareProperty<&Node::setAtlasTexture, &Node::getAtlasTexture, SAtlasPictureConversion>("AtlasTexture",
                                                                                                nullptr);
    // Node's, not that of the class between that answers getAtlasTexture.
    entry.ownerType = propertyBinding::STypeIdOf<Node>::value;
    return entry;
}

} // namespace corvado
