/*
 * Gives a cloud a random "Clouds" path and a speed fixed by the height at which it starts, and
 * handles the velocity range by hand beside the inherited properties.
 */
#include "game/screens/GMainMenuCloudNode.h"

#include "engine/core/CProperties.h"
#include "engine/core/CRandom.h"
#include "game/nodes/GLevelPaths.h"

#include <algorithm>

namespace quorvane {

using namespace corvado;

GMainMenuCloudNode::GMainMenuCloudNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager, defaultVelocityRange())
{
}

void GMainMenuCloudNode::getProperties(CProperties* bag) const
{
    if (!bag)
        return;
    GMainMenuWalkerNode::getProperties(bag);
    // A range of (5, 5) is left out of the bag. Reading such a bag keeps the node's current range,
    // which for a new cloud is the same (5, 5).
    if (initialVelocityRange != defaultVelocityRange())
        bag->addVector2d("InitialVelocityRange", initialVelocityRange);
}

void GMainMenuCloudNode::setProperties(CProperties* bag)
{
    if (!bag)
        return;
    GMainMenuWalkerNode::setProperties(bag);
    if (bag->indexOf("InitialVelocityRange") >= 0)
        initialVelocityRange = propertyAsVector2d(bag->get("InitialVelocityRange"));
}

void GMainMenuCloudNode::copyFrom(const BaseNode* source, SceneManager* manager)
{
    GMainMenuWalkerNode::copyFrom(source, manager);
    // The type test makes the cast below valid; a source of another kind leaves the range alone.
    if (source && source != this && source->getType() == getType())
        initialVelocityRange = static_cast<const GMainMenuCloudNode*>(source)->initialVelocityRange;
}

GLevelPath* GMainMenuCloudNode::choosePath(GLevelPaths& paths) const
{
    static const CStringId clouds("Clouds");
    return paths.getRandomPath(clouds);
}

void GMainMenuCloudNode::setUpWalk(const core::array<core::vector2df>& points, bool)
{
    startWalk(points, false, false);
    // Read after startWalk, so the walk has to be started first. At y 210 the factor is 240 / 120
    // + 1 = 3, and a drawn 5 becomes 15, cut to 10; at y 690 it is -1, and the resulting -5 is
    // raised to 1.
    const f32 k = (450.f - getPosition().Y) / 120.f + 1.f;
    drawBaseSpeed();
    baseSpeed = std::clamp(baseSpeed * k, 1.f, 10.f);
    speed = baseSpeed;
    preAdvance(GMainMenuWalkerCounts::instance().clouds, preAdvancedClouds, 10000, 120000);
}

} // namespace quorvane
