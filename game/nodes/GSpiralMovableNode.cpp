/*
 * Drives a node along a spiral worked out in polar form around the spot where it stood at set-up.
 * setUp draws the run's constants and stores that spot; each tick then counts the life down, moves
 * radius and angle on and has placeOnSpiral turn them into a position. The position is rewritten
 * whole from the stored centre, so a move made from outside is lost at the next tick.
 */
#include "game/nodes/GSpiralMovableNode.h"

#include "engine/core/PropertyBinding.h"

#include <cmath>

namespace quorvane {

using namespace corvado;

GSpiralMovableNode::GSpiralMovableNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager, 30), radius(0.f), radiusVelocity(0.f), rotationVelocity(0.f),
      spiralAngle(0.f), spiralAngleVelocity(0.f), lifeLeft(0), lifeTime(0)
{
}

const CPropertyTable& GSpiralMovableNode::getClassPropertyTable()
{
    static const CPropertyTable& table = makePropertyTable(BaseNode::getClassPropertyTable(), {
        declareField<&GSpiralMovableNode::rRange>("RRange", {}),
        declareField<&GSpiralMovableNode::rVelocityRange>("RVelocityRange", {}),
        declareField<&GSpiralMovableNode::rotVelocityRange>("RotVelocityRange", {}),
        declareField<&GSpiralMovableNode::angleRange>("AngleRange", {}),
        declareField<&GSpiralMovableNode::angleVelocityRange>("AngleVelocityRange", {}),
        declareField<&GSpiralMovableNode::lifeTime>("LifeTime", 0),
    });
    return table;
}

void GSpiralMovableNode::setUp()
{
    radius = drawInRange(rRange);
    radiusVelocity = drawInRange(rVelocityRange);
    rotationVelocity = drawInRange(rotVelocityRange);
    spiralAngle = drawInRange(angleRange);
    spiralAngleVelocity = drawInRange(angleVelocityRange);
    lifeLeft = lifeTime;
    // Must come before placeOnSpiral, which overwrites the position.
    centre = getPosition();
    placeOnSpiral();
}

bool GSpiralMovableNode::tick(u32 periodMs)
{
    // Taken in f64 because s32 minus u32 would be computed unsigned: 20 left minus 30 must give
    // -10 and end the node, not wrap to a huge value.
    lifeLeft = saturatedToS32(static_cast<f64>(lifeLeft) - periodMs);
    if (lifeLeft <= 0) {
        removeSelf();
        return false;
    }
    if (lifeLeft < 1000)
        setTintAlpha(*this, fadeAlpha(lifeLeft));
    const f32 t = periodMs / 1000.f;
    radius += radiusVelocity * t;
    spiralAngle += spiralAngleVelocity * t;
    placeOnSpiral();
    core::vector3df turn = getRotation();
    turn.Z += rotationVelocity * t;
    setRotation(turn);
    return true;
}

void GSpiralMovableNode::placeOnSpiral()
{
    setPosition(centre + core::vector3df(std::cos(spiralAngle) * radius, std::sin(spiralAngle) * radius, 0.f));
}

} // namespace quorvane
