/*
 * Moves a node along a polyline by using up points from the end of an array: start lays the path
 * out with the departure point last, and updateMovement adds the distance travelled and drops
 * points whose segments are spent. There is no walking flag: the node walks while workingPath
 * holds two points or more, and storedPath keeps the full list to refill a loop. A segment entered
 * reaches the children as a direction name looked up by its angle. A free function at the end
 * shifts path points sideways by a random amount.
 */
#include "game/nodes/GPathMovableNode.h"

#include "engine/core/CEventNode.h"
#include "engine/core/CRandom.h"
#include "engine/core/CSharedRef.h"

#include <cmath>

namespace quorvane {

using namespace corvado;

namespace {

const CStringId& startStateId()
{
    static const CStringId id("Start");
    return id;
}

const CStringId& stopStateId()
{
    static const CStringId id("Stop");
    return id;
}

// The segment from the last point of path to the one before it.
core::vector2df lastSegment(const core::array<core::vector2df>& path)
{
    // Needs two points or more: n is unsigned, so n - 2 would wrap.
    const u32 n = path.size();
    return path[n - 2] - path[n - 1];
}

} // namespace

GPathMovableNode::GPathMovableNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), speed(defaultSpeed), loop(false), segmentDistance(0.f),
      circuitLength(0.f)
{
}

GPathMovableNode::~GPathMovableNode()
{
    setCarTraffic(nullptr, false);
}

void GPathMovableNode::setCarTraffic(IGCarTraffic* traffic, bool obstacle)
{
    if (carTraffic) {
        // The local reference keeps the traffic alive through removeCar, and carTraffic is already
        // empty if that call comes back to this node.
        const CSharedRef<IGCarTraffic> left = carTraffic;
        carTraffic.reset();
        left->removeCar(this);
    }
    if (traffic) {
        carTraffic = CSharedRef<IGCarTraffic>::share(traffic);
        traffic->addCar(this, obstacle);
    }
}

void GPathMovableNode::copyFrom(const BaseNode* source, SceneManager* manager)
{
    BaseNode::copyFrom(source, manager);
}

void GPathMovableNode::start(const core::array<core::vector2df>& path, CStringId value, bool keepOrder,
                             bool looping)
{
    // endValue and loop keep their old values here, and no end message is sent.
    if (path.size() < 2) {
        workingPath.clear();
        storedPath.clear();
        return;
    }
    endValue = value;
    storedPath = path;
    loop = looping;
    const u32 n = storedPath.size();
    // The walk runs from the last element to the first, so A, B, C is stored as C, B, A to leave
    // from A.
    if (!keepOrder) {
        for (u32 i = 0; i < n / 2; ++i) {
            const core::vector2df swapped = storedPath[i];
            storedPath[i] = storedPath[n - 1 - i];
            storedPath[n - 1 - i] = swapped;
        }
    }
    // For (0,0), (3,0), (3,4) the sum is 4 + 3 plus the closing 5, so 12.
    circuitLength = 0.f;
    if (loop) {
        for (u32 i = 0; i + 1 < n; ++i)
            circuitLength += (storedPath[i + 1] - storedPath[i]).getLength();
        circuitLength += (storedPath[n - 1] - storedPath[0]).getLength();
    }
    segmentDistance = 0.f;
    workingPath = storedPath;
    standOn(workingPath[n - 1]);
    updateAbsoluteTransform();
    setChildrenState(startStateId(), nullptr);
    onDirectionChanged(lastSegment(workingPath));
}

void GPathMovableNode::stop()
{
    if (!isWalking())
        return;
    workingPath.clear();
    setChildrenState(stopStateId(), nullptr);
}

void GPathMovableNode::updateMovement(u32 elapsedMs)
{
    if (!isWalking())
        return;
    // The parent's answer to the end message may release this node.
    const CSharedRef<BaseNode> held = CSharedRef<BaseNode>::share(this);
    if (loop && !(circuitLength > 0.f)) {
        // Every segment has length 0: nothing would ever be left to walk.
        standOn(workingPath[workingPath.size() - 1]);
        return;
    }
    segmentDistance += static_cast<f32>(elapsedMs) * 0.001f * speed;
    // Whole circuits end where they began, so dropping them keeps the position; the segments
    // skipped this way get no onDirectionChanged.
    if (loop && segmentDistance >= circuitLength)
        segmentDistance = std::fmod(segmentDistance, circuitLength);

    core::vector2df from = workingPath[workingPath.size() - 1];
    core::vector2df segment = lastSegment(workingPath);
    f32 length = segment.getLength();
    // With (0,0), (10,0), (10,20) walked in that order at speed 100, 150 ms give 15 units: the
    // first segment takes 10, and the remaining 5 put the node at (10,5). The <= also passes
    // zero-length segments at once.
    while (length <= segmentDistance) {
        segmentDistance -= length;
        workingPath.erase(workingPath.size() - 1);
        // With A, B, C stored, the first lap goes C, B, A. The refill A, B, C, A then starts with
        // the closing segment from A to C.
        if (loop && workingPath.size() <= 1) {
            workingPath = storedPath;
            workingPath.push_back(storedPath[0]);
        }
        if (workingPath.size() <= 1) {
            endWalk();
            return;
        }
        from = workingPath[workingPath.size() - 1];
        segment = lastSegment(workingPath);
        length = segment.getLength();
        onDirectionChanged(segment);
        // A handler may have stopped or restarted the walk.
        if (!isWalking())
            return;
    }
    core::vector2df at = from;
    if (length > 0.f)
        at += segment / length * segmentDistance;
    standOn(at);
}

void GPathMovableNode::standOn(const core::vector2df& point)
{
    setPosition(core::vector3df(point.X, point.Y, point.Y));
}

void GPathMovableNode::endWalk()
{
    standOn(workingPath[0]);
    setChildrenState(stopStateId(), nullptr);
    // Sent last, once the node stands on its end point and the children have "Stop", because the
    // parent may release the node or start a new walk in reply.
    CSharedRef<CEventNodeChildStateEnded> ended(new CEventNodeChildStateEnded(this, endValue));
    sendToParent(EDM_SELF, ended.get());
}

GDirectionSectors::GDirectionSectors(std::initializer_list<SSector> sectors)
{
    // Bounds and names share an index, and sectors must be listed by rising bound because pick
    // takes the first match.
    for (const SSector& sector : sectors) {
        bounds.push_back(sector.below);
        names.push_back(CStringId(sector.name));
    }
}

CStringId GDirectionSectors::pick(f32 angle) const
{
    // The comparison is strict: with the direction table, 15 gives "RightUp", and 360 matches
    // nothing.
    for (size_t i = 0; i < bounds.size(); ++i)
        if (bounds[i] > angle)
            return names[i];
    return CStringId();
}

f32 GPathMovableNode::getDirectionAngle(const core::vector2df& direction)
{
    // Straight down, (0,10), gives -90 degrees, raised to 270. A zero vector gives 0 and so counts
    // as "Right".
    f32 angle = std::atan2(-direction.Y, direction.X);
    if (angle < 0.f)
        angle += 2.f * core::PI;
    return core::clamp(angle * 57.29578f, 0.f, 360.f);
}

CStringId GPathMovableNode::getDirectionState(const core::vector2df& direction)
{
    static const GDirectionSectors sectors = {
        {15.f, "Right"},     {75.f, "RightUp"}, {105.f, "Up"},        {165.f, "LeftUp"}, {195.f, "Left"},
        {255.f, "LeftDown"}, {285.f, "Down"},   {345.f, "RightDown"}, {360.f, "Right"},
    };
    return sectors.pick(getDirectionAngle(direction));
}

void GPathMovableNode::onDirectionChanged(const core::vector2df& direction)
{
    // An empty name is still stored, while the children keep the state they had.
    directionState = getDirectionState(direction);
    if (!directionState.isEmpty())
        setChildrenState(directionState, nullptr);
}

core::vector2df& randomizePathPoint(core::vector2df& out, s32 index, const core::array<SPathPoint>& points)
{
    const s32 n = static_cast<s32>(points.size());
    if (index < 0 || index >= n) {
        out = core::vector2df(0.f, 0.f);
        return out;
    }
    const SPathPoint& point = points[index];
    out = core::vector2df(point.x, point.y);
    // Returns before a random number is drawn, so points without spread leave the generator's
    // sequence untouched.
    if ((point.d1 == 0.f && point.d2 == 0.f) || n < 2)
        return out;
    auto at = [&](s32 i) { return core::vector2df(points[i].x, points[i].y); };
    const core::vector2df direction = index == 0       ? at(1) - at(0)
                                      : index == n - 1 ? at(index) - at(index - 1)
                                                       : at(index + 1) - at(index - 1);
    // A direction of (10,0) gives the normal (0,1), so d1 = 5 and d2 = 3 shift y by -5 to 3.
    // Coinciding neighbours leave a zero normal, and the point stays put.
    core::vector2df normal(-direction.Y, direction.X);
    if (normal.getLength() > 0.f)
        normal.normalize();
    out += normal * CRandom::Instance().nextFloatRange(-point.d1, point.d2);
    return out;
}

} // namespace quorvane
