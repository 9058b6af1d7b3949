/*
 * Draws a balloon's motion values once, in setUp, and then moves it step by step in tick until its
 * life runs out. The life left is the effect's only clock: it decides the fade, the end of the
 * acceleration and part of the depth.
 */
#include "game/nodes/GBaloonNode.h"

#include "engine/core/CRandom.h"
#include "engine/core/PropertyBinding.h"

#include <cmath>

namespace quorvane {

using namespace corvado;

GBaloonNode::GBaloonNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager, 30), lifeTime(0), xVelocity(0.f), yVelocity(0.f), yAccel(0.f),
      width(0.f), accelEndLifeMs(0), remainingLifeMs(0)
{
}

const CPropertyTable& GBaloonNode::getClassPropertyTable()
{
    static const CPropertyTable& table = makePropertyTable(BaseNode::getClassPropertyTable(), {
        declareField<&GBaloonNode::widthRange>("WidthRange", {}),
        declareField<&GBaloonNode::xVelocityRange>("XVelocityRange", {}),
        declareField<&GBaloonNode::yVelocityRange>("YVelocityRange", {}),
        declareField<&GBaloonNode::yAccelRange>("YAccelRange", {}),
        declareField<&GBaloonNode::yAccelTimeRange>("YAccelTimeRange", {}),
        declareField<&GBaloonNode::lifeTime>("LifeTime", 0),
    });
    return table;
}

void GBaloonNode::setUp()
{
    xVelocity = drawInRange(xVelocityRange);
    yVelocity = drawInRange(yVelocityRange);
    yAccel = drawInRange(yAccelRange);
    width = drawInRange(widthRange);
    remainingLifeMs = lifeTime;
    // Held as life left, not as time passed: a life of 5000 and a draw of 2000 give 3000, so
    // yVelocity changes while more than 3000 ms remain.
    accelEndLifeMs = lifeLessDraw(lifeTime, yAccelTimeRange);
    startPosition = getPosition();
    // The low bit of the second carry word, which is the low bit of a draw.
    if ((CRandom::Instance().next() & 1u) == 0)
        xVelocity = -xVelocity;
}

bool GBaloonNode::tick(u32 periodMs)
{
    // Subtracted as f64 because periodMs is unsigned: in u32, 20 less 30 would wrap instead of
    // giving -10.
    remainingLifeMs = saturatedToS32(static_cast<f64>(remainingLifeMs) - periodMs);
    if (remainingLifeMs <= 0) {
        removeSelf();
        return false;
    }
    if (remainingLifeMs < 1000)
        setTintAlpha(*this, fadeAlpha(remainingLifeMs));
    const f32 dt = periodMs * 0.001f;
    core::vector3df at = getPosition();
    // Tested before this step's move, so the sway can pass the width by up to one step, 0.9 units
    // at 30 units per second and 30 ms.
    if (std::fabs(at.X - startPosition.X) >= width)
        xVelocity = -xVelocity;
    if (remainingLifeMs > accelEndLifeMs)
        yVelocity += yAccel * dt;
    at.X += xVelocity * dt;
    at.Y += yVelocity * dt;
    // At x 400, y 300, with 2000 ms left and a yVelocity of -50, this gives 0.07 + 20 - 5 = 15.07.
    at.Z = (at.X + at.Y) * 0.0001f + remainingLifeMs * 0.01f + yVelocity * 0.1f;
    setPosition(at);
    return true;
}

} // namespace quorvane
