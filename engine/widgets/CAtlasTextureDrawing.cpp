#include "engine/widgets/CAtlasTextureDrawing.h"

#include "engine/core/BaseNode.h"
#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataAtlasTexture.h"
#include "engine/core/RenderList.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/platform/graphics/C2DMaterials.h"
#include "engine/platform/graphics/CQuadBatch.h"
#include "engine/platform/graphics/TextureContent.h"
#include "engine/widgets/TexturePixels.h"

namespace corvado {

CAtlasTextureDrawing::CAtlasTextureDrawing()
    : texture(nullptr), material(C2DMaterials::make(E2DMT_ALPHA_BLENDED)), opaqueRegion(-1)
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
    opaqueRegion = -1;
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
}

void CAtlasTextureDrawing::registerNode(BaseNode& node, RenderList& list) const
{
    const TextureContent* content = getContent();
    if (content && node.getAbsoluteColor().getAlpha() != 0)
        list.add(&node, node.getAbsoluteDepth(), spriteBatchKey(*content));
    for (u32 i = 0; i < node.getChildCount(); ++i)
        node.getChild(i)->registerForRender(&list);
}

void CAtlasTextureDrawing::draw(CQuadBatch* batch, const SQuad* quads, u32 count)
{
    if (!batch || !canDraw())
        return;
    material.setTexture(0, getContent()->getTexture());
    for (u32 i = 0; i < count; ++i)
        batch->addQuad(quads[i]);
}

bool CAtlasTextureDrawing::isOpaqueOver(const BaseNode& node, const core::rectf& rect, const core::rectf& uv) const
{
    const TextureContent* content = getContent();
    if (!canDraw() || node.getAbsoluteColor().getAlpha() != 255 ||
        C2DMaterials::typeOf(material) != E2DMT_ALPHA_BLENDED || rect.getWidth() < minOpaqueSide ||
        rect.getHeight() < minOpaqueSide)
        return false;
    const core::rectf& region = texture->getUvRect();
    if (uv.UpperLeftCorner.X < region.UpperLeftCorner.X || uv.UpperLeftCorner.Y < region.UpperLeftCorner.Y ||
        uv.LowerRightCorner.X > region.LowerRightCorner.X || uv.LowerRightCorner.Y > region.LowerRightCorner.Y)
        return false;
    if (opaqueRegion < 0)
        opaqueRegion = isRegionOpaque(*content, region, 1) ? 1 : 0;
    return opaqueRegion == 1;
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

CPropertyRef CAtlasTextureDrawing::propertyOf(AtlasTexture* picture)
{
    CContentManager* manager = picture ? CContentManager::fromKey(picture->getContentKey()) : nullptr;
    return CPropertyDataAtlasTexture::create(manager ? picture : nullptr, manager);
}

} // namespace corvado
