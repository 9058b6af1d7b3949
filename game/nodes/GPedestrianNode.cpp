/*
 * Walks a node along a randomised path under a two-state timer. setUp finds the level, picks the
 * path, hands its points to the inherited start and enters the walking state. After that tick
 * counts stateTimeLeft down, a timer both states share, and switches between walking and standing
 * when it runs out. While walkState is EWS_NONE tick moves nothing, so a setUp that returns early
 * leaves a new node idle.
 */
#include "game/nodes/GPedestrianNode.h"

#include "engine/core/CRandom.h"
#include "game/nodes/GLevelPaths.h"
#include "game/nodes/GLevelSceneBase.h"

namespace quorvane {

using namespace corvado;

GPedestrianNode::GPedestrianNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager, periodMs), walkTimeRange{10000.f, 30000.f},
      standTimeRange{4000.f, 6000.f}, lookTimeRange{1000.f, 3000.f}, walkState(EWS_NONE), stateTimeLeft(0),
      lookTimeLeft(0)
{
}

void GPedestrianNode::onLoaded()
{
    GWalkerNode::onLoaded();
    bindBody();
}

void GPedestrianNode::copyFrom(const BaseNode* source, SceneManager* manager)
{
    GWalkerNode::copyFrom(source, manager);
    const GPedestrianNode* pedestrian = nodeCast<GPedestrianNode>(source);
    // The spell in progress, walkState and both timers, is not taken over here.
    if (!pedestrian || pedestrian == this)
        return;
    walkTimeRange = pedestrian->walkTimeRange;
    standTimeRange = pedestrian->standTimeRange;
    lookTimeRange = pedestrian->lookTimeRange;
}

s32 GPedestrianNode::draw(const SRange& range)
{
    return static_cast<s32>(CRandom::Instance().nextFloatRange(range.min, range.max));
}

void GPedestrianNode::setUp()
{
    BaseNode* up = getParent();
    // up already holds the parent, so two more steps reach the third ancestor; a shorter chain
    // ends with up null.
    for (u32 level = 1; up && level < 3; ++level)
        up = up->getParent();
    const GLevelSceneBase* level = nodeCast<GLevelSceneBase>(up);
    GLevelPaths* paths = level ? level->getLevelPaths() : nullptr;
    const GLevelPath* path = paths ? paths->getRandomPedestrianPath() : nullptr;
    if (!path || path->points.size() < 2)
        return;
    CRandom& random = CRandom::Instance();
    speed = random.nextFloatRange(10.f, 20.f);
    const s32 n = static_cast<s32>(path->points.size());
    const bool backwards = path->b && (random.next() & 1) == 0;
    core::array<core::vector2df> points(n);
    for (s32 i = 0; i < n; ++i) {
        core::vector2df point;
        points.push_back(randomizePathPoint(point, backwards ? n - 1 - i : i, path->points));
    }
    start(points, CStringId(), false, false);
    walkState = EWS_WALKING;
    stateTimeLeft = draw(walkTimeRange);
}

void GPedestrianNode::tick(u32 period)
{
    stateTimeLeft -= static_cast<s32>(period);
    if (walkState == EWS_WALKING) {
        if (stateTimeLeft > 0) {
            updateMovement(period);
            // The path ran out during this step; the tick returns right after leaveParent and
            // touches no member again.
            if (!isWalking()) {
                stopBody();
                leaveParent();
            }
            return;
        }
        stateTimeLeft = draw(standTimeRange);
        walkState = EWS_STANDING;
        // Zero makes the next standing tick negative (0 - 30 = -30), so the first look is picked
        // at once.
        lookTimeLeft = 0;
        return;
    }
    if (walkState != EWS_STANDING)
        return;
    if (stateTimeLeft <= 0) {
        stateTimeLeft = draw(walkTimeRange);
        walkState = EWS_WALKING;
        // The looks turned the body while it stood, so the heading is reported again, as the
        // vector from the last entry of workingPath to the one before it.
        if (isWalking()) {
            const u32 n = workingPath.size();
            onDirectionChanged(workingPath[n - 2] - workingPath[n - 1]);
        }
        return;
    }
    lookTimeLeft -= static_cast<s32>(period);
    if (lookTimeLeft >= 0)
        return;
    lookTimeLeft = draw(lookTimeRange);
    if (!body)
        return;
    static const CStringId looks[8] = {CStringId("Right"),    CStringId("RightUp"), CStringId("Up"),
                                       CStringId("LeftUp"),   CStringId("Left"),    CStringId("LeftDown"),
                                       CStringId("Down"),     CStringId("RightDown")};
    // The mask 7 fits exactly eight looks; a table of another length needs another way to draw the
    // index.
    body->setState(looks[CRandom::Instance().next() & 7], nullptr);
    body->stopAllStates(false);
}

} // namespace quorvane
