#pragma once
// One rocket of a firework: from its placed launch point it flies off with a
// random velocity under a constant acceleration, bursts when its flight time
// is over (its children play "Up" in flight, then "Boost") and removes itself
// once every child has ended "Boost". A rocket whose flight ended never
// starts again. Owned by its parent; main thread only.
#include "game/nodes/GEffectNode.h"
#include "game/nodes/GameNodeTypes.h"

namespace quorvane {

class GFireworkNode : public corvado::TNodeClass<GFireworkNode, GEffectNode, EGT_FIREWORK_NODE> {
public:
    static const wchar_t* staticClassName() { return L"GFireworkNode"; }

    // Everything 0; a 30 ms timer.
    GFireworkNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);

    static const corvado::CPropertyTable& getClassPropertyTable();
    const corvado::CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    // All children ended "Boost": the rocket removes itself (consumed). Any
    // other state is not consumed.
    bool onChildrenStateEnded(corvado::CEventNodeChildrenStateEnded* msg) override;

    // Units per second; z stays 0.
    corvado::core::vector3df velocity;
    // Flight time left, ms; below 0 once the flight ended.
    corvado::s32 moveTimeLeft;
    // Ranges {min, max} of the start velocity's x and y, units per second.
    corvado::core::vector2df velocityXRange;
    corvado::core::vector2df velocityYRange;
    // Units per second squared.
    corvado::core::vector2df acceleration;
    // Range {min, max} of the flight time, ms.
    corvado::core::vector2df moveTimeRange;

protected:
    // Jitters the launch point by up to 10 units sideways and 5 up or down,
    // 2000 deeper; "Up" on the children; the velocity and flight time drawn.
    void setUp() override;
    // Flies until the flight time is over, then "Boost" on the children and
    // off the clock.
    bool tick(corvado::u32 periodMs) override;
    bool mayStart() const override { return moveTimeLeft >= 0; }
};

} // namespace quorvane
