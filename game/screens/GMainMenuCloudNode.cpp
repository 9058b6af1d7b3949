#include "game/screens/GMainMenuCloudNode.h"

#include "engine/core/CRandom.h"
#include "game/nodes/GLevelPaths.h"

#include <algorithm>

namespace quorvane {

using namespace corvado;

GMainMenuCloudNode::GMainMenuCloudNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager, core::vector2df(5.f, 5.f))
{
}

GLevelPath* GMainMenuCloudNode::choosePath(GLevelPaths& paths) const
{
    static const CStringId clouds("Clouds");
    return paths.getRandomPath(clouds);
}

void GMainMenuCloudNode::setUpWalk(const core::array<core::vector2df>& points, bool)
{
    startWalk(points, false, false);
    const f32 k = (450.f - getPosition().Y) / 120.f + 1.f;
    drawBaseSpeed();
    baseSpeed = std::clamp(baseSpeed * k, 1.f, 10.f);
    speed = baseSpeed;
    preAdvance(GMainMenuWalkerCounts::instance().clouds, preAdvancedClouds, 10000, 120000);
}

} // namespace quorvane
