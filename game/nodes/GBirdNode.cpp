/*
 * Sends a bird along a two-point path with the walker's movement and takes it out of its parent
 * when the path ends. setUp chooses the path and starts it; each tick moves first, then checks for
 * the end, and only then deals with flapping.
 */
#include "game/nodes/GBirdNode.h"

#include "engine/core/CRandom.h"

namespace quorvane {

using namespace corvado;

GBirdNode::GBirdNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager, periodMs), flapTimer(0)
{
}

void GBirdNode::onLoaded()
{
    GWalkerNode::onLoaded();
    bindBody();
}

core::vector2df GBirdNode::randomEdgePoint(u32 side)
{
    CRandom& random = CRandom::Instance();
    // The mask folds any number onto the four edges, so 5 means the right edge.
    switch (side & 3) {
    case 0:
        return core::vector2df(random.nextFloatRange(0.f, 1024.f), 0.f);
    case 1:
        return core::vector2df(1024.f, random.nextFloatRange(0.f, 660.f));
    case 2:
        return core::vector2df(random.nextFloatRange(0.f, 1024.f), 680.f);
    default:
        return core::vector2df(-20.f, random.nextFloatRange(0.f, 660.f));
    }
}

void GBirdNode::setUp()
{
    CRandom& random = CRandom::Instance();
    const u32 side1 = random.next() & 3;
    u32 side2 = random.next() & 3;
    // Equal edges would mean a flight along one edge. Stepping on by one, with 3 wrapping to 0,
    // makes the next edge clockwise twice as likely as either of the other two.
    if (side2 == side1)
        side2 = (side2 + 1) & 3;
    core::array<core::vector2df> points(2);
    points.push_back(randomEdgePoint(side1));
    points.push_back(randomEdgePoint(side2));
    speed = 25.f + 10.f * random.nextFloat();
    start(points, CStringId(), false, false);
}

void GBirdNode::tick(u32 period)
{
    updateMovement(period);
    // Checked before body, so that a bird without one still leaves at the end.
    if (!isWalking()) {
        stopBody();
        leaveParent();
        return;
    }
    if (!body)
        return;
    // The timer starts at 0, so the first flap comes as soon as there is a direction; until then
    // the timer is left alone and the next tick tries again.
    if (flapTimer > period) {
        flapTimer -= period;
    } else if (!directionState.isEmpty()) {
        body->setState(CStringId(directionState.getString() + "_Flap"), nullptr);
        flapTimer += static_cast<u32>(CRandom::Instance().nextFloatRange(4000.f, 6000.f));
    }
}

} // namespace quorvane
