#pragma once
// A node that walks a polyline at a set speed, in its parent's coordinates,
// keeping its depth equal to its y so that walkers are drawn by their height.
// It draws nothing itself: its children show it through direction states. It
// owns no timer: whoever drives it calls updateMovement with the elapsed
// time. The base of every walker and vehicle. Owned by its parent; main
// thread only.
#include "engine/core/BaseNode.h"
#include "engine/core/CSharedRef.h"
#include "game/nodes/GLevelPath.h"
#include "game/nodes/GameNodeTypes.h"
#include "game/nodes/IGCarTraffic.h"

#include <initializer_list>
#include <vector>

namespace quorvane {

// Direction names by sectors of the angle: each sector ends below its bound,
// and the first bound strictly above the angle names it. Names are interned
// when the table is made (once, by its user). Immutable after that.
class GDirectionSectors {
public:
    struct SSector {
        corvado::f32 below;
        const corvado::c8* name;
    };
    GDirectionSectors(std::initializer_list<SSector> sectors);
    // The name of the first sector whose bound lies above angle; empty when none.
    corvado::CStringId pick(corvado::f32 angle) const;

private:
    std::vector<corvado::f32> bounds;
    std::vector<corvado::CStringId> names;
};

class GPathMovableNode : public corvado::TNodeClass<GPathMovableNode, corvado::BaseNode, EGT_PATH_MOVABLE_NODE> {
public:
    static const wchar_t* staticClassName() { return L"GPathMovableNode"; }
    static constexpr corvado::f32 defaultSpeed = 100.f;

    // Idle, speed 100.
    GPathMovableNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);

    // BaseNode's copy only: a copy is idle, at its own speed.
    // Leaves its car traffic.
    ~GPathMovableNode() override;

    // Copies no traffic link.
    void copyFrom(const corvado::BaseNode* source, corvado::SceneManager* manager) override;

    // Leaves the traffic it drives in and joins traffic (held; null: none)
    // with the obstacle flag.
    void setCarTraffic(IGCarTraffic* traffic, bool obstacle);
    IGCarTraffic* getCarTraffic() const { return carTraffic.get(); }

    // Walks path (first to last; last to first with keepOrder), again and
    // again as a closed circuit with loop: stands on its first point, plays
    // "Start" on the children and calls onDirectionChanged for the first
    // segment. A running walk is replaced without "Stop". With fewer than two
    // points the node goes idle and plays nothing.
    void start(const corvado::core::array<corvado::core::vector2df>& path, corvado::CStringId endValue, bool keepOrder,
               bool loop);
    // A walk is abandoned: "Stop" on the children, no end message. Nothing
    // while idle.
    void stop();
    // Moves elapsedMs at the speed, calling onDirectionChanged for every
    // segment entered, in order. At the end of a walk that does not loop the
    // node stands on the last point, plays "Stop" and sends its parent one
    // child-state-ended message (EET_NODE_CHILD_STATE_ENDED) carrying the end
    // value. A looping circuit of length 0 stands on its point; a longer one
    // passes whole circuits at once, so the work of one update stays bounded.
    void updateMovement(corvado::u32 elapsedMs);

    // Walking: two or more points left.
    bool isWalking() const { return workingPath.size() >= 2; }

    // One of eight names by the direction's angle (counter-clockwise from the
    // right, y down the screen): the axes cover 30 degrees each, the
    // diagonals 60; -1 for exactly 360.
    static corvado::CStringId getDirectionState(const corvado::core::vector2df& direction);
    // atan2(-y, x) in degrees, raised into [0, 360] (y grows down the screen).
    static corvado::f32 getDirectionAngle(const corvado::core::vector2df& direction);
    // Called whenever a segment begins; plays getDirectionState on the
    // children and keeps it as directionState.
    virtual void onDirectionChanged(const corvado::core::vector2df& direction);

    // Units per second; written directly by users.
    corvado::f32 speed;
    corvado::CStringId endValue;
    // The points still to walk, the node going from the last towards the first.
    corvado::core::array<corvado::core::vector2df> workingPath;
    corvado::core::array<corvado::core::vector2df> storedPath;
    bool loop;
    // Distance travelled from the last point of workingPath.
    corvado::f32 segmentDistance;
    corvado::CStringId directionState;

private:
    void standOn(const corvado::core::vector2df& point);
    void endWalk();

    // Length of the looping circuit, closing segment included; 0 when not looping.
    corvado::f32 circuitLength;
    corvado::CSharedRef<IGCarTraffic> carTraffic;
};

// points[index] moved sideways by a random offset in [-d1, d2] along the
// normal of the path there (positive: to the right-hand side of the listed
// direction). The point itself without spread or with fewer than two
// points; (0, 0) for an index outside the list.
corvado::core::vector2df& randomizePathPoint(corvado::core::vector2df& out, corvado::s32 index,
                                             const corvado::core::array<SPathPoint>& points);

} // namespace quorvane
