/*
 * Ties a pedestrian's size and speed to its height on the screen, worked out anew on every tick,
 * so that it grows and quickens on its way down.
 */
#include "game/screens/GMainMenuPedestrianNode.h"

#include "game/nodes/GLevelPaths.h"

#include <algorithm>

namespace quorvane {

using namespace corvado;

GMainMenuPedestrianNode::GMainMenuPedestrianNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager, defaultVelocityRange())
{
}

void GMainMenuPedestrianNode::onLoaded()
{
    GMainMenuWalkerNode::onLoaded();
    bindBody();
}

GLevelPath* GMainMenuPedestrianNode::choosePath(GLevelPaths& paths) const
{
    return paths.getRandomPedestrianPath();
}

void GMainMenuPedestrianNode::onDirectionChanged(const core::vector2df& direction)
{
    static const CStringId up("Up");
    static const CStringId down("Down");
    // A purely horizontal direction, with Y 0, counts as "Down".
    directionState = direction.Y < 0.f ? up : down;
    setChildrenState(directionState, nullptr);
}

void GMainMenuPedestrianNode::setUpWalk(const core::array<core::vector2df>& points, bool backwards)
{
    drawBaseSpeed();
    startWalk(points, backwards, false);
    // Serves the pre-advance; the motionStep below replaces it with a speed scaled from baseSpeed,
    // which must be drawn by then.
    speed = 3.f;
    preAdvance(GMainMenuWalkerCounts::instance().pedestrians, preAdvancedPedestrians, 20000, 50000);
    motionStep();
}

void GMainMenuPedestrianNode::motionStep()
{
    // At y 718 s is 0.5, so a baseSpeed of 2.5 gives 1.25. At y 668 and above s is 0, but the
    // floor of 1 keeps the walker moving, so it can still reach the end of its path.
    const f32 s = std::clamp((getPosition().Y - 668.f) / 100.f, 0.f, 1.f);
    setScale(core::vector3df(s, s, 1.f));
    speed = std::max(1.f, s * baseSpeed);
    updateAbsoluteTransform();
}

} // namespace quorvane
