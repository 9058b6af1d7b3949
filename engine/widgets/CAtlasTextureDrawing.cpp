/*
 * Sends a node's quads to the batch for one atlas texture and works out when blending can be left
 * out. draw puts the current video texture into two materials and picks one of them for each quad
 * by its vertex alpha and the texels its coordinates cover. Texel answers are remembered per quad
 * index and once for the whole region, each together with the opacity object and the rectangle it
 * was read for. isOpaqueOver and isOpaqueWithin answer a similar question without drawing, and the
 * last functions convert the texture to and from property values.
 */
#include "engine/widgets/CAtlasTextureDrawing.h"

#include "engine/core/BaseNode.h"
#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataAtlasTexture.h"
#include "engine/core/RenderList.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/platform/graphics/C2DMaterials.h"
#include "engine/platform/graphics/CQuadBatch.h"
#include "engine/platform/graphics/CTexelOpacity.h"
#include "engine/platform/graphics/TextureContent.h"
#include "engine/widgets/TexturePixels.h"

namespace corvado {

namespace {

// Exactly: a coordinate a little off may reach another texel.
bool sameRect(const core::rectf& a, const core::rectf& b)
{
    return a.UpperLeftCorner.X == b.UpperLeftCorner.X && a.UpperLeftCorner.Y == b.UpperLeftCorner.Y &&
           a.LowerRightCorner.X == b.LowerRightCorner.X && a.LowerRightCorner.Y == b.LowerRightCorner.Y;
}

} // namespace

CAtlasTextureDrawing::CAtlasTextureDrawing()
    : texture(nullptr), material(C2DMaterials::make(E2DMT_ALPHA_BLENDED)), opaqueMaterial(C2DMaterials::opaque()),
      drawsOpaqueQuads(true)
{
}

CAtlasTextureDrawing::~CAtlasTextureDrawing()
{
    if (texture)
        texture->drop();
}

void CAtlasTextureDrawing::setTexture(AtlasTexture* picture)
{
    // Grab first: the old texture may be the new one.
    if (picture)
        picture->grab();
    if (texture)
        texture->drop();
    texture = picture;
    // Only the region's answer is reset. The per-quad answers can stay, because isOpaque compares
    // each with the current opacity object and coordinates before using it.
    region = SQuadOpacity();
}

const TextureContent* CAtlasTextureDrawing::getContent() const
{
    return texture ? texture->getTextureContent() : nullptr;
}

bool CAtlasTextureDrawing::canDraw() const
{
    const TextureContent* content = getContent();
    return content && content->getTexture();
}

void CAtlasTextureDrawing::setMaterialType(s32 type)
{
    material = C2DMaterials::make(type);
    // With alpha 255 throughout, source alpha and one minus source alpha
    // give the source; the additive material adds it to what is below.
    drawsOpaqueQuads = C2DMaterials::typeOf(material) == E2DMT_ALPHA_BLENDED;
}

void CAtlasTextureDrawing::registerNode(BaseNode& node, RenderList& list) const
{
    const TextureContent* content = getContent();
    if (content && node.getAbsoluteColor().getAlpha() != 0)
        list.add(&node, node.getAbsoluteDepth(), spriteBatchKey(*content));
    // The children register even when the node adds no entry of its own, be it for lack of content
    // or for an alpha of 0.
    for (u32 i = 0; i < node.getChildCount(); ++i)
        node.getChild(i)->registerForRender(&list);
}

void CAtlasTextureDrawing::draw(CQuadBatch* batch, const SQuad* quads, u32 count)
{
    if (!batch || !canDraw())
        return;
    const TextureContent& content = *getContent();
    // Both materials get the texture, since the quads of one call may be split between them.
    material.setTexture(0, content.getTexture());
    opaqueMaterial.setTexture(0, content.getTexture());
    for (u32 i = 0; i < count; ++i) {
        // Only a quad pointing to this object's own material is considered; one with another
        // material goes through unchanged.
        if (quads[i].material == &material && isOpaque(i, quads[i], content)) {
            // The swap is made on a copy, so the caller's quads keep pointing to the blended
            // material and are judged anew at the next draw.
            SQuad unblended = quads[i];
            unblended.material = &opaqueMaterial;
            batch->addQuad(unblended);
        } else {
            batch->addQuad(quads[i]);
        }
    }
}

bool CAtlasTextureDrawing::isOpaque(u32 index, const SQuad& quad, const TextureContent& content)
{
    if (!drawsOpaqueQuads)
        return false;
    // A single vertex with alpha 254 is enough to keep blending on, because colours are
    // interpolated across the quad.
    for (const video::S3DVertex& vertex : quad.vertices)
        if (vertex.Color.getAlpha() != 255)
            return false;
    // Starts as a point at the first vertex and grows over the other three, so the rectangle comes
    // out ordered even for a mirrored quad: u running from 0.5 to 0.25 gives 0.25 to 0.5.
    core::rectf uv(quad.vertices[0].TCoords.X, quad.vertices[0].TCoords.Y, quad.vertices[0].TCoords.X,
                   quad.vertices[0].TCoords.Y);
    for (u32 i = 1; i < 4; ++i)
        uv.addInternalPoint(quad.vertices[i].TCoords.X, quad.vertices[i].TCoords.Y);
    const std::shared_ptr<const CTexelOpacity>& texels = content.getOpacity();
    // A quad's place in the array is its slot. Indices 0 to 8 have one; a tenth quad, index 9, is
    // looked up afresh each time.
    if (index >= rememberedQuads)
        return texels->isOpaque(uv);
    // The texels are looked at again only when the coordinates or the
    // texture's opacity change, not at every frame.
    SQuadOpacity& known = remembered[index];
    if (known.texels != texels || !sameRect(known.uv, uv)) {
        // Keeping the shared pointer holds the old opacity object alive, so a later one cannot
        // turn up at the same address and be mistaken for it.
        known.texels = texels;
        known.uv = uv;
        known.opaque = texels->isOpaque(uv);
    }
    return known.opaque;
}

bool CAtlasTextureDrawing::isOpaqueOver(const BaseNode& node, const core::rectf& rect, const core::rectf& uv) const
{
    // A rect of 63 by 200 is refused for its width, while a side of exactly 64 passes.
    // mayPaintOpaquely has to succeed before the lines below, as it establishes that the texture
    // and its content exist.
    if (rect.getWidth() < minOpaqueSide || rect.getHeight() < minOpaqueSide || !mayPaintOpaquely(node, uv))
        return false;
    // The question is put for the whole region, not for uv. One transparent texel anywhere in it
    // gives false even where uv misses that texel; in return one stored answer serves different uv
    // rectangles.
    const core::rectf& frame = texture->getUvRect();
    const std::shared_ptr<const CTexelOpacity>& texels = getContent()->getOpacity();
    if (region.texels != texels || !sameRect(region.uv, frame)) {
        region.texels = texels;
        region.uv = frame;
        region.opaque = texels->isOpaque(frame);
    }
    return region.opaque;
}

bool CAtlasTextureDrawing::isOpaqueWithin(const BaseNode& node, const core::rectf& uv) const
{
    if (!mayPaintOpaquely(node, uv))
        return false;
    const std::shared_ptr<const CTexelOpacity>& texels = getContent()->getOpacity();
    return texels && texels->isOpaque(uv);
}

bool CAtlasTextureDrawing::mayPaintOpaquely(const BaseNode& node, const core::rectf& uv) const
{
    if (!canDraw() || node.getAbsoluteColor().getAlpha() != 255 ||
        C2DMaterials::typeOf(material) != E2DMT_ALPHA_BLENDED)
        return false;
    // Touching the region's edge is allowed: for a region with u from 0.25 to 0.5, a uv of exactly
    // that span passes and one starting at 0.24 does not.
    const core::rectf& frame = texture->getUvRect();
    return uv.UpperLeftCorner.X >= frame.UpperLeftCorner.X && uv.UpperLeftCorner.Y >= frame.UpperLeftCorner.Y &&
           uv.LowerRightCorner.X <= frame.LowerRightCorner.X && uv.LowerRightCorner.Y <= frame.LowerRightCorner.Y;
}

void CAtlasTextureDrawing::writeTo(CProperties& bag) const
{
    if (texture && texture->getContentKey().manager)
        bag.addAtlasTexture("AtlasTexture", texture, texture->getContentKey().manager);
}

AtlasTexture* CAtlasTextureDrawing::textureOf(const CPropertyRef& value)
{
    const CPropertyDataAtlasTexture* typed = propertyCast<CPropertyDataAtlasTexture>(value);
    return typed ? typed->getTexture() : nullptr;
}

bool SAtlasPictureConversion::same(const AtlasTexture* picture, const AtlasTexture* fallback)
{
    // A picture without a manager is compared as null, so it equals a null fallback and differs
    // from a real one.
    return (picture && picture->getContentKey().manager ? picture : nullptr) == fallback;
}

CPropertyRef CAtlasTextureDrawing::propertyOf(AtlasTexture* picture)
{
    CContentManager* manager = picture ? CContentManager::fromKey(picture->getContentKey()) : nullptr;
    // Picture and manager are passed on together or not at all: when fromKey finds no manager,
    // both arguments are null.
    return CPropertyDataAtlasTexture::create(manager ? picture : nullptr, manager);
}

} // namespace corvado
