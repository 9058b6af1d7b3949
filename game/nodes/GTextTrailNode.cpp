/*
 * Runs a two-stage life on the walker's timer: it moves until isWalking turns false, then counts
 * dieTimer down and leaves the parent. dieTimer itself tells the stages apart.
 */
#include "game/nodes/GTextTrailNode.h"

#include "engine/widgets/TextNode.h"

namespace quorvane {

using namespace corvado;

GTextTrailNode::GTextTrailNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager, periodMs), dieTimer(-1)
{
}

void GTextTrailNode::setText(const core::stringw& text)
{
    if (TextNode* shown = nodeCast<TextNode>(findChild(CStringId("Text"), 1)))
        shown->setText(text);
}

void GTextTrailNode::onDirectionChanged(const core::vector2df&) {}

void GTextTrailNode::setUp()
{
    static const CStringId startState("Start");
    joinSceneClock();
    setChildrenState(startState, nullptr);
    setState(startState, nullptr);
}

void GTextTrailNode::tick(u32 period)
{
    if (dieTimer == -1) {
        updateMovement(period);
        core::vector3df at = getPosition();
        // setUp sets no depth, so the node first gets it here.
        at.Z = depth;
        setPosition(at);
        if (!isWalking()) {
            setChildrenState(CStringId("Die"), nullptr);
            dieTimer = dieMs;
        }
        return;
    }
    // The tick that starts "Die" returns before this, so at 10 ms a tick 200 more follow.
    if (dieTimer > 0) {
        dieTimer -= static_cast<s32>(period);
        if (dieTimer <= 0)
            leaveParent();
    }
}

} // namespace quorvane
