#include "game/nodes/GEllipseSectorNode.h"

#include "engine/core/CRandom.h"
#include "engine/core/PropertyBinding.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/graphics/CQuadBatch.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

using namespace corvado;

namespace {

// More steps than the sine table has entries only repeat vertices.
constexpr s32 mostSteps = 360;

// The sine of an angle of whole degrees held as s64, reduced before it is
// narrowed, so that angles near the ends of the s32 range keep their place.
f32 sineOf(s64 degrees)
{
    return sineOfDegrees(static_cast<s32>(degrees % 360));
}

} // namespace

GEllipseSectorNode::GEllipseSectorNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), fillColor(defaultFillColor), angle1(defaultAngle1),
      angle2(defaultAngle2), maxVerticesCount(defaultMaxVerticesCount)
{
}

const CPropertyTable& GEllipseSectorNode::getClassPropertyTable()
{
    using E = GEllipseSectorNode;
    static const CPropertyTable& table = makePropertyTable(BaseNode::getClassPropertyTable(), {
        declareProperty<&E::setFillColor, &E::getFillColor>("FillColor", video::SColor(defaultFillColor)),
        declareProperty<&E::setAngle1, &E::getAngle1>("Angle1", defaultAngle1),
        declareProperty<&E::setAngle2, &E::getAngle2>("Angle2", defaultAngle2),
        declareProperty<&E::setMaxVerticesCount, &E::getMaxVerticesCount>("MaxVerticesCount",
                                                                           defaultMaxVerticesCount),
    });
    return table;
}

template <class T>
void GEllipseSectorNode::change(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    markChanged();
}

void GEllipseSectorNode::setFillColor(video::SColor colour)
{
    change(fillColor, colour);
}

void GEllipseSectorNode::setAngle1(s32 degrees)
{
    change(angle1, degrees);
}

void GEllipseSectorNode::setAngle2(s32 degrees)
{
    change(angle2, degrees);
}

void GEllipseSectorNode::setMaxVerticesCount(s32 steps)
{
    change(maxVerticesCount, steps);
}

bool GEllipseSectorNode::getDrawnRect(core::rectf& rect) const
{
    const core::matrix4& absolute = getAbsoluteTransform();
    const f32 scaleX = std::sqrt(absolute[0] * absolute[0] + absolute[1] * absolute[1]);
    const f32 scaleY = std::sqrt(absolute[4] * absolute[4] + absolute[5] * absolute[5]);
    rect = core::rectf(absolute[12], absolute[13], absolute[12] + getBounds().X * scaleX,
                       absolute[13] + getBounds().Y * scaleY);
    return true;
}

void GEllipseSectorNode::renderWith(CQuadBatch* batch)
{
    vertices.set_used(0);
    const core::matrix4& absolute = getAbsoluteTransform();
    const f32 scaleX = std::sqrt(absolute[0] * absolute[0] + absolute[1] * absolute[1]);
    const f32 scaleY = std::sqrt(absolute[4] * absolute[4] + absolute[5] * absolute[5]);
    const f32 rx = getBounds().X * scaleX / 2.f;
    const f32 ry = getBounds().Y * scaleY / 2.f;
    const f32 cx = absolute[12] + rx;
    const f32 cy = absolute[13] + ry;
    const video::SColor colour = modulateColor(fillColor, getAbsoluteColor());
    auto addPoint = [&](s64 degrees) {
        vertices.push_back(plainVertex(cx + rx * sineOf(degrees), cy - ry * sineOf(degrees + 90), colour));
    };

    vertices.push_back(plainVertex(cx, cy, colour));
    // In s64 and by index: neither a span near the s32 range nor a step too
    // small to move a float can make the loop run longer than its steps.
    const s32 steps = std::clamp(maxVerticesCount, 1, mostSteps);
    const f64 step = 360.0 / steps;
    const s64 first = angle1;
    const s64 last = std::min<s64>(angle2, first + 360);
    for (s32 i = 0; i < steps; ++i) {
        const f64 at = static_cast<f64>(first) + i * step;
        if (!(at < static_cast<f64>(last)))
            break;
        addPoint(static_cast<s64>(at));
    }
    addPoint(last);

    if (vertices.size() < 3 || !batch)
        return;
    fillMesh(vertices, irr::scene::EPT_TRIANGLE_FAN);
    drawMesh(*batch);
}

} // namespace quorvane
