#pragma once
// What the nodes drawing one atlas texture through the quad batch share (the
// sprite and the nine-grid sprite): one reference to the texture, the
// material their quads point to, the node's render-list entry under the
// texture's batch key, the quads handed to the batch with the texture set, and
// the texture as the node's "AtlasTexture" property. A member of its node;
// main thread only.
#include "engine/core/PropertyBinding.h"

#include <irrlicht/SMaterial.h>

namespace corvado {

class AtlasTexture;
class BaseNode;
class CProperties;
class CQuadBatch;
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
    // makes it again); nothing without a batch or a video texture.
    void draw(CQuadBatch* batch, const SQuad* quads, u32 count);
    // Whether quads of node's drawn over rect (screen units, axis-aligned,
    // with uv inside the texture's region) paint it over opaquely: there is
    // a video texture to draw with, node's
    // absolute colour is opaque, the material alpha-blended, and every pixel
    // of the texture's region and of the ring of pixels around it (which
    // filtering may sample) opaque, looked at once per texture. False for a
    // rect smaller than minOpaqueSide on a side, not worth the look.
    bool isOpaqueOver(const BaseNode& node, const core::rectf& rect, const core::rectf& uv) const;
    static constexpr f32 minOpaqueSide = 64.f;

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

private:
    AtlasTexture* texture; // one reference
    video::SMaterial material;
    // Whether the texture's region is wholly opaque: -1 not looked at yet.
    mutable s32 opaqueRegion;
};

} // namespace corvado
