/*
 * Draws a rectangle as up to two meshes, a filled fan and an outline of lines. The setters store
 * the colours and mark the node changed; renderWith combines them with the absolute colour and
 * passes corner lists to drawPolygon. That method places the corners on the screen and reuses the
 * one inherited mesh for each shape, so the fill is handed over before the border overwrites it.
 */
#include "game/nodes/GRectangleNode.h"

#include "engine/core/PropertyBinding.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/graphics/CQuadBatch.h"

#include <cmath>

namespace quorvane {

using namespace corvado;

GRectangleNode::GRectangleNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), borderColor(0), fillColor(0)
{
}

const CPropertyTable& GRectangleNode::getClassPropertyTable()
{
    static const CPropertyTable& table = makePropertyTable(BaseNode::getClassPropertyTable(), {
        declareProperty<&GRectangleNode::setBorderColor, &GRectangleNode::getBorderColor>("BorderColor", video::SColor(0)),
        declareProperty<&GRectangleNode::setFillColor, &GRectangleNode::getFillColor>("FillColor", video::SColor(0)),
    });
    return table;
}

void GRectangleNode::setBorderColor(video::SColor colour)
{
    // Compared before the assignment below, since afterwards the two would always be equal.
    if (colour != borderColor)
        markChanged();
    borderColor = colour;
}

void GRectangleNode::setFillColor(video::SColor colour)
{
    if (colour != fillColor)
        markChanged();
    fillColor = colour;
}

void GRectangleNode::renderWith(CQuadBatch* batch)
{
    if (!batch)
        return;
    const video::SColor border = modulateColor(borderColor, getAbsoluteColor());
    const video::SColor fill = modulateColor(fillColor, getAbsoluteColor());
    const f32 w = getBounds().X;
    const f32 h = getBounds().Y;
    batch->flush();
    if (fill.getAlpha() != 0) {
        const core::vector2df corners[] = {{1.f, 1.f}, {w, 1.f}, {w, h}, {1.f, h}};
        drawPolygon(*batch, corners, 4, fill, irr::scene::EPT_TRIANGLE_FAN);
    }
    if (border.getAlpha() != 0) {
        const core::matrix4& absolute = getAbsoluteTransform();
        // The length of the transformed x axis, so turning the node does not alter it: entries 0.6
        // and 0.8 still give a scale of 1.
        const f32 scaleX = std::sqrt(absolute[0] * absolute[0] + absolute[1] * absolute[1]);
        const f32 i = scaleX > 0.9f ? 0.f : 1.f;
        // Five points make four joined lines, the last returning to (1, 1). Only the first point
        // uses i, so at larger scales the top line starts one unit further left.
        const core::vector2df corners[] = {{i, 1.f}, {w, 1.f}, {w, h}, {1.f, h}, {1.f, 1.f}};
        drawPolygon(*batch, corners, 5, border, irr::scene::EPT_LINES);
    }
}

void GRectangleNode::drawPolygon(CQuadBatch& batch, const core::vector2df* corners, u32 count, video::SColor colour,
                                 irr::scene::E_PRIMITIVE_TYPE type)
{
    // Only the x and y parts of the transform are applied, because the vertices are flat and
    // already in screen coordinates when they enter the mesh.
    const core::matrix4& m = getAbsoluteTransform();
    core::array<video::S3DVertex> vertices;
    for (u32 c = 0; c < count; ++c) {
        const f32 x = corners[c].X;
        const f32 y = corners[c].Y;
        vertices.push_back(plainVertex(m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13], colour));
    }
    fillMesh(vertices, type);
    drawMesh(batch);
}

} // namespace quorvane
