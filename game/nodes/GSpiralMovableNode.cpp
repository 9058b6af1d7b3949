#include "game/nodes/GSpiralMovableNode.h"

#include "engine/core/CProperties.h"
#include "engine/core/PropertyBinding.h"
#include "game/nodes/GPropertyEntries.h"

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
        bindField<&GSpiralMovableNode::rRange>("RRange"),
        bindField<&GSpiralMovableNode::rVelocityRange>("RVelocityRange"),
        bindField<&GSpiralMovableNode::rotVelocityRange>("RotVelocityRange"),
        bindField<&GSpiralMovableNode::angleRange>("AngleRange"),
        bindField<&GSpiralMovableNode::angleVelocityRange>("AngleVelocityRange"),
        bindField<&GSpiralMovableNode::lifeTime>("LifeTime"),
    });
    return table;
}

void GSpiralMovableNode::getProperties(CProperties* bag) const
{
    if (!bag)
        return;
    BaseNode::getProperties(bag);
    addSetRanges(*bag, {{"RRange", rRange},
                        {"RVelocityRange", rVelocityRange},
                        {"RotVelocityRange", rotVelocityRange},
                        {"AngleRange", angleRange},
                        {"AngleVelocityRange", angleVelocityRange}});
    if (lifeTime != 0)
        bag->addInt("LifeTime", lifeTime);
}

void GSpiralMovableNode::setProperties(CProperties* bag)
{
    if (!bag)
        return;
    BaseNode::setProperties(bag);
    applyPresentProperties(*this, *bag,
                           {"RRange", "RVelocityRange", "RotVelocityRange", "AngleRange", "AngleVelocityRange",
                            "LifeTime"});
}

void GSpiralMovableNode::copyFrom(const BaseNode* source, SceneManager* manager)
{
    BaseNode::copyFrom(source, manager);
    const GSpiralMovableNode* other = nodeCast<GSpiralMovableNode>(source);
    if (!other || other == this)
        return;
    rRange = other->rRange;
    rVelocityRange = other->rVelocityRange;
    rotVelocityRange = other->rotVelocityRange;
    angleRange = other->angleRange;
    angleVelocityRange = other->angleVelocityRange;
    lifeTime = other->lifeTime;
}

void GSpiralMovableNode::setUp()
{
    radius = drawInRange(rRange);
    radiusVelocity = drawInRange(rVelocityRange);
    rotationVelocity = drawInRange(rotVelocityRange);
    spiralAngle = drawInRange(angleRange);
    spiralAngleVelocity = drawInRange(angleVelocityRange);
    lifeLeft = lifeTime;
    centre = getPosition();
    placeOnSpiral();
}

bool GSpiralMovableNode::tick(u32 periodMs)
{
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
