/*
 * Keeps a cached list of grid lines in local coordinates and draws it over an optional fill.
 * rebuildLines makes the list from cellSize and the bounds; it runs when the cell size or the
 * transform changes, and from renderWith when the bounds no longer match linesBounds. Colour
 * changes only repaint the cached vertices. renderWith places copies of them on the screen, so the
 * cache stays in local coordinates.
 */
#include "game/nodes/GSelectGridNode.h"

#include "engine/core/PropertyBinding.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/graphics/CQuadBatch.h"

namespace quorvane {

using namespace corvado;

GSelectGridNode::GSelectGridNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), gridColor(0), fillColor(0), cellSize(40.f, 40.f)
{
}

const CPropertyTable& GSelectGridNode::getClassPropertyTable()
{
    static const CPropertyTable& table = makePropertyTable(BaseNode::getClassPropertyTable(), {
        declareProperty<&GSelectGridNode::setGridColor, &GSelectGridNode::getGridColor>("GridColor", video::SColor(0)),
        declareProperty<&GSelectGridNode::setFillColor, &GSelectGridNode::getFillColor>("FillColor", video::SColor(0)),
        // Saved unless (0, 0), though a new grid has (40, 40): documents have it so.
        declareProperty<&GSelectGridNode::setCellSize, &GSelectGridNode::getCellSize>("CellSize", {}),
    });
    return table;
}

void GSelectGridNode::setGridColor(video::SColor colour)
{
    gridColor = colour;
    // The positions do not depend on the colour, so the vertices are repainted in place without a
    // rebuild.
    for (u32 i = 0; i < lineVertices.size(); ++i)
        lineVertices[i].Color = gridColor;
    markChanged();
}

void GSelectGridNode::setFillColor(video::SColor colour)
{
    fillColor = colour;
    markChanged();
}

void GSelectGridNode::setCellSize(const core::vector2df& size)
{
    // Stored first, because rebuildLines reads cellSize.
    cellSize = size;
    rebuildLines();
    markChanged();
}

void GSelectGridNode::updateAbsoluteTransform()
{
    BaseNode::updateAbsoluteTransform();
    rebuildLines();
}

void GSelectGridNode::updateAbsoluteColor()
{
    BaseNode::updateAbsoluteColor();
    for (u32 i = 0; i < lineVertices.size(); ++i)
        lineVertices[i].Color = gridColor;
}

void GSelectGridNode::rebuildLines()
{
    lineVertices.set_used(0);
    // Remembered so that renderWith can tell when the list is out of date.
    linesBounds = getBounds();
    const f32 w = linesBounds.X;
    const f32 h = linesBounds.Y;
    // A step of zero or less would never carry x past the width, and the loop would run to its
    // cap.
    if (cellSize.X > 0.f) {
        f32 x = 0.f;
        // A width of 100 with cells of 40 gives lines at 0, 40 and 80, so the right edge gets a
        // line only when the steps land on it. A negative width gives none.
        for (u32 i = 0; i < maxLinesPerAxis && x <= w; ++i, x += cellSize.X) {
            lineVertices.push_back(plainVertex(x, 0.f, gridColor));
            lineVertices.push_back(plainVertex(x, h, gridColor));
        }
    }
    if (cellSize.Y > 0.f) {
        f32 y = 0.f;
        for (u32 i = 0; i < maxLinesPerAxis && y <= h; ++i, y += cellSize.Y) {
            lineVertices.push_back(plainVertex(0.f, y, gridColor));
            lineVertices.push_back(plainVertex(w, y, gridColor));
        }
    }
}

void GSelectGridNode::renderWith(CQuadBatch* batch)
{
    if (!batch)
        return;
    if (linesBounds != getBounds())
        rebuildLines();
    // This modulated value only decides whether the lines are drawn; their vertices keep
    // gridColor.
    const video::SColor grid = modulateColor(gridColor, getAbsoluteColor());
    const video::SColor fill = modulateColor(fillColor, getAbsoluteColor());
    const core::matrix4& m = getAbsoluteTransform();
    const auto placed = [&m](const video::S3DVertex& v) {
        return plainVertex(m[0] * v.Pos.X + m[4] * v.Pos.Y + m[12], m[1] * v.Pos.X + m[5] * v.Pos.Y + m[13],
                           v.Color);
    };
    batch->flush();
    if (fill.getAlpha() != 0) {
        const f32 w = getBounds().X;
        const f32 h = getBounds().Y;
        core::array<video::S3DVertex> corners(4);
        for (const core::vector2df& c : {core::vector2df(0.f, 0.f), core::vector2df(w, 0.f), core::vector2df(w, h),
                                         core::vector2df(0.f, h)})
            corners.push_back(placed(plainVertex(c.X, c.Y, fill)));
        fillMesh(corners, irr::scene::EPT_TRIANGLE_FAN);
        drawMesh(*batch);
    }
    if (grid.getAlpha() != 0 && lineVertices.size() > 1) {
        // fillMesh is not used here, as it would join each vertex to the next and link separate
        // lines. Each pair stands alone instead: six vertices give three lines, not five.
        core::array<video::S3DVertex>& vertices = mesh->getVertices();
        core::array<u16>& indices = mesh->getIndices();
        vertices.set_used(0);
        indices.set_used(0);
        const u32 count = lineVertices.size() & ~1u;
        for (u32 i = 0; i < count; ++i) {
            vertices.push_back(placed(lineVertices[i]));
            // The cap of 4096 lines an axis allows at most 16384 vertices, which fits a 16-bit
            // index; raising the cap must respect that limit.
            indices.push_back(static_cast<u16>(i));
        }
        mesh->setPrimitiveType(irr::scene::EPT_LINES);
        mesh->setPrimitiveCount(count / 2);
        drawMesh(*batch);
    }
}

} // namespace quorvane
