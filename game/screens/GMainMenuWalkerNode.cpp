/*
 * Takes a walker from its first registration for rendering to its removal. registerForRender sets
 * up the walk and joins the clock; setUp finds the menu, asks the derived class for a path and
 * hands it the points through setUpWalk. From then on onTimer moves the walker and calls
 * motionStep until the walk is over. The pre-advance counts belong to the process, so they carry
 * over from one menu scene to the next.
 */
#include "game/screens/GMainMenuWalkerNode.h"

#include "engine/core/CProperties.h"
#include "engine/core/CRandom.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/PropertyBinding.h"
#include "game/nodes/GLevelPaths.h"
#include "game/screens/GMainMenuScene.h"

namespace quorvane {

using namespace corvado;

GMainMenuWalkerCounts& GMainMenuWalkerCounts::instance()
{
    static GMainMenuWalkerCounts counts;
    return counts;
}

GMainMenuWalkerNode::GMainMenuWalkerNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager,
                                         const core::vector2df& defaultRange)
    : GPathMovableNode(key, parentNode, manager), initialVelocityRange(defaultRange), baseSpeed(0.f)
{
}

void GMainMenuWalkerNode::bindBody()
{
    body = CSharedRef<BaseNode>::share(findChild(CStringId("Body"), 1));
}

void GMainMenuWalkerNode::drawBaseSpeed()
{
    baseSpeed = CRandom::Instance().nextFloatRange(initialVelocityRange.X, initialVelocityRange.Y);
}

BaseNode* GMainMenuWalkerNode::findMainMenu() const
{
    BaseNode* at = getParent();
    // The parent is level 1, so a depth of 5 climbs four more; a chain that ends sooner gives
    // null.
    for (u32 level = 1; at && level < getMenuDepth(); ++level)
        at = at->getParent();
    return at && at->isKindOf(EGT_MAIN_MENU_SCENE) ? at : nullptr;
}

void GMainMenuWalkerNode::registerForRender(RenderList* list)
{
    if (!isVisible())
        return;
    if (!registersAfterSetUp())
        GPathMovableNode::registerForRender(list);
    if (!getManager()) {
        if (!isWalking())
            setUp();
        // Joined even when setUp found no menu or no usable path: the first tick then sees no walk
        // and removes the walker.
        if (CTimersManager* clock = getStateClock())
            clock->add(this);
    }
    if (registersAfterSetUp())
        GPathMovableNode::registerForRender(list);
}

void GMainMenuWalkerNode::setUp()
{
    GMainMenuScene* menu = static_cast<GMainMenuScene*>(findMainMenu());
    if (!menu || !menu->trafficPaths)
        return;
    const GLevelPath* path = choosePath(*menu->trafficPaths);
    if (!path || path->points.size() < 2)
        return;
    const u32 n = path->points.size();
    core::array<core::vector2df> points(n);
    for (u32 i = 0; i < n; ++i) {
        core::vector2df point;
        points.push_back(randomizePathPoint(point, static_cast<s32>(i), path->points));
    }
    // A random number is drawn only when the kind may turn round and the path has b set; an even
    // one means backwards.
    const bool backwards = mayWalkBackwards() && path->b && (CRandom::Instance().next() & 1) == 0;
    setUpWalk(points, backwards);
}

bool GMainMenuWalkerNode::preAdvance(u32& count, u32 limit, u32 least, u32 most)
{
    // With a limit of 4, a count of 3 still advances and becomes 4; the next call returns false
    // and draws no random number.
    if (count >= limit)
        return false;
    updateMovement(CRandom::Instance().nextRange(least, most));
    ++count;
    return true;
}

bool GMainMenuWalkerNode::onTimer(u32 periodMs)
{
    // A removal from inside the tick waits for its end; the clock's own
    // reference keeps the walker until its update sweeps it.
    const CCallbackScope scope(this);
    // Moves first and asks afterwards, so the tick that finishes the walk takes no further
    // motionStep.
    updateMovement(periodMs);
    if (isWalking()) {
        motionStep();
        return true;
    }
    if (body)
        body->stopAllStates(false);
    if (BaseNode* parent = getParent())
        parent->removeChild(this);
    return true;
}

} // namespace quorvane
