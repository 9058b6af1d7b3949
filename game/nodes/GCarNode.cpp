/*
 * Moves a car on each tick and, while removeAtPathEnd is set, detaches it once it is no longer
 * walking.
 */
#include "game/nodes/GCarNode.h"

namespace quorvane {

using namespace corvado;

GCarNode::GCarNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager, periodMs), removeAtPathEnd(true)
{
}

void GCarNode::tick(u32 period)
{
    updateMovement(period);
    if (removeAtPathEnd && !isWalking())
        leaveParent();
}

} // namespace quorvane
