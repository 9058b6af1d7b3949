/*
 * Hooks a path walker to its scene's clock and runs its tick from there. Registration calls setUp
 * and then joinSceneClock; after that the manager drives onTimer, until leaveParent sets the flag
 * that stops further ticks.
 */
#include "game/nodes/GWalkerNode.h"

#include "engine/core/CTimersManager.h"
#include "engine/core/SceneNode.h"

namespace quorvane {

using namespace corvado;

GWalkerNode::GWalkerNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager, u32 periodMs)
    : GPathMovableNode(key, parentNode, manager), left(false)
{
    setPeriodMs(periodMs);
}

void GWalkerNode::registerForRender(RenderList* list)
{
    GPathMovableNode::registerForRender(list);
    // The manager doubles as the mark of a finished set-up: with no scene clock to join, setUp
    // runs again at the next registration.
    if (getManager())
        return;
    setUp();
    joinSceneClock();
}

bool GWalkerNode::onTimer(u32 periodMs)
{
    // A second call of one update (the manager catching up) finds it gone.
    if (left)
        return true;
    const CCallbackScope scope(this);
    tick(periodMs);
    return true;
}

void GWalkerNode::joinSceneClock()
{
    const SceneNode* scene = getScene();
    if (CTimersManager* clock = scene ? scene->getOwnTimersManager() : nullptr)
        setManager(clock);
}

void GWalkerNode::bindBody()
{
    body = CSharedRef<BaseNode>::share(findChild(CStringId("Body"), 1));
}

void GWalkerNode::stopBody()
{
    if (body)
        body->stopAllStates(false);
}

void GWalkerNode::leaveParent()
{
    // Set before removeChild, so it already holds for whatever the removal calls.
    left = true;
    if (BaseNode* parent = getParent())
        parent->removeChild(this);
}

} // namespace quorvane
