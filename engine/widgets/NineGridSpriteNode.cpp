/*
 * Draws a texture as three by three quads, so that the corners keep the size given by two deltas
 * while the edges and the middle stretch with the bounds. Every draw recomputes the vertices from
 * the current bounds, deltas, transform and colour, so changes to these need no separate update of
 * the cells. The queries for the drawn and the opaque area work from the same values without
 * needing a draw first.
 */
#include "engine/widgets/NineGridSpriteNode.h"

#include "engine/core/CProperties.h"
#include "engine/core/PropertyBinding.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/platform/graphics/TextureContent.h"
#include "engine/widgets/SpriteNode.h"
#include "engine/widgets/TexturePixels.h"

namespace corvado {

namespace {

const core::vector2df defaultDelta(10.f, 10.f);

// pixels in texture coordinates of a texture extent pixels long; 0 for a
// texture of no size.
f32 texels(f32 pixels, u32 extent)
{
    // 10 pixels of a 200 pixel extent give 0.05; the check avoids dividing by zero.
    return extent > 0 ? pixels / f32(extent) : 0.f;
}

} // namespace

NineGridSpriteNode::NineGridSpriteNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TAtlasDrawingNode(key, parentNode, manager),
      topLeftDelta(defaultDelta),
      bottomRightDelta(defaultDelta)
{
    for (SQuad& cell : cells) {
        // The material lives in this node's drawing member, so the pointer is set once here and
        // updateCells rewrites only the vertices.
        cell.material = &drawing.getMaterial();
        for (video::S3DVertex& vertex : cell.vertices) {
            vertex.Pos.Z = 0.f;
            vertex.Color = getAbsoluteColor();
        }
    }
}

const CPropertyTable& NineGridSpriteNode::getClassPropertyTable()
{
    using N = NineGridSpriteNode;
    // The declared defaults are the constant the constructor uses, so a new node's deltas equal
    // their defaults. Changing one without the other would break that.
    static const CPropertyTable& table = makePropertyTable(BaseNode::getClassPropertyTable(), {
        CAtlasTextureDrawing::declaredEntry<N>(),
        declareField<&N::topLeftDelta>("TopLeftDelta", defaultDelta),
        declareField<&N::bottomRightDelta>("BottomRightDelta", defaultDelta),
    });
    return table;
}

void NineGridSpriteNode::setAtlasTexture(AtlasTexture* texture)
{
    markChanged();
    drawing.setTexture(texture);
}

void NineGridSpriteNode::updateCells()
{
    // Without content there is no size to convert pixels with, so the cells keep their former
    // vertices.
    const TextureContent* content = drawing.getContent();
    if (!content)
        return;
    const core::rectf& uv = drawing.getTexture()->getUvRect();
    const core::dimension2du size = getTextureSize(*content);
    const core::vector3df& bounds = getBounds();
    // Four cut lines bound three columns: a width of 100 with deltas of 10 gives 0, 10, 90 and
    // 100. A width of 15 gives 0, 10, 5 and 15, so the inner lines cross and the middle column is
    // mirrored.
    const f32 xs[4] = {0.f, topLeftDelta.X, bounds.X - bottomRightDelta.X, bounds.X};
    const f32 ys[4] = {0.f, topLeftDelta.Y, bounds.Y - bottomRightDelta.Y, bounds.Y};
    // The same cuts within the texture's part of the content: a part from 0.25 to 0.75 with deltas
    // of 10 in a width of 200 gives 0.25, 0.3, 0.7 and 0.75.
    const f32 us[4] = {uv.UpperLeftCorner.X, uv.UpperLeftCorner.X + texels(topLeftDelta.X, size.Width),
                       uv.LowerRightCorner.X - texels(bottomRightDelta.X, size.Width), uv.LowerRightCorner.X};
    const f32 vs[4] = {uv.UpperLeftCorner.Y, uv.UpperLeftCorner.Y + texels(topLeftDelta.Y, size.Height),
                       uv.LowerRightCorner.Y - texels(bottomRightDelta.Y, size.Height), uv.LowerRightCorner.Y};
    const core::matrix4& m = getAbsoluteTransform();
    const video::SColor colour = getAbsoluteColor();
    // Corner order of a quad as column and row offsets.
    const u32 cornerColumn[4] = {0, 1, 1, 0};
    const u32 cornerRow[4] = {0, 0, 1, 1};
    for (u32 row = 0; row < 3; ++row) {
        for (u32 column = 0; column < 3; ++column) {
            SQuad& cell = cells[3 * row + column];
            for (u32 corner = 0; corner < 4; ++corner) {
                const u32 c = column + cornerColumn[corner];
                const u32 r = row + cornerRow[corner];
                video::S3DVertex& vertex = cell.vertices[corner];
                // Only the flat part of the transform is applied: local depth is 0 and the
                // resulting depth is discarded.
                vertex.Pos.X = xs[c] * m[0] + ys[r] * m[4] + m[12];
                vertex.Pos.Y = xs[c] * m[1] + ys[r] * m[5] + m[13];
                vertex.Pos.Z = 0.f;
                vertex.TCoords.X = us[c];
                vertex.TCoords.Y = vs[r];
                vertex.Color = colour;
            }
        }
    }
}

void NineGridSpriteNode::renderWith(CQuadBatch* batch)
{
    if (!batch || !drawing.canDraw())
        return;
    updateCells();
    drawing.draw(batch, cells, cellCount);
}

bool NineGridSpriteNode::getDrawnRect(core::rectf& rect) const
{
    // Deltas larger than the bounds put inner cell edges outside them.
    const core::vector3df& bounds = getBounds();
    // Starts from the bounds and grows to take in the inner cuts. Bounds of 15 by 15 with deltas
    // of 30 add the points 30, 30 and -15, -15, so the rectangle runs from -15 to 30 on both axes.
    core::rectf local(0.f, 0.f, bounds.X, bounds.Y);
    local.addInternalPoint(topLeftDelta.X, topLeftDelta.Y);
    local.addInternalPoint(bounds.X - bottomRightDelta.X, bounds.Y - bottomRightDelta.Y);
    rect = placedRect(getAbsoluteTransform(), local);
    return true;
}

bool NineGridSpriteNode::getOpaqueRect(core::rectf& rect) const
{
    const core::matrix4& m = getAbsoluteTransform();
    // With rotation or skew the upright rectangle around the quads also covers places they do not
    // draw, so no opaque area is claimed. The texture check must come first, as its rectangle is
    // read below.
    if (!drawing.getTexture() || m[1] != 0.f || m[4] != 0.f || !getDrawnRect(rect))
        return false;
    // rect is already filled in at this point even if the answer is false, so it means something
    // only when true is returned.
    return drawing.isOpaqueOver(*this, rect, drawing.getTexture()->getUvRect());
}

bool NineGridSpriteNode::isHit(const core::vector3df& point) const
{
    // Uses the node's own tint, not the absolute colour the vertices get; an alpha exactly at the
    // threshold is not hit.
    return getCanBeHit() && isVisible() && getTintColor().getAlpha() > SpriteNode::hitAlphaThreshold &&
           isPointInside(point);
}

void NineGridSpriteNode::setProperties(CProperties* bag)
{
    markChanged();
    BaseNode::setProperties(bag);
}

} // namespace corvado
