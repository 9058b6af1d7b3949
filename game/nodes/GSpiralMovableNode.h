#pragma once
// Moves its children on a spiral around the point where it was placed: the
// distance from that centre and the angle around it (radians) change at
// random constant rates while the node spins about its z axis; it fades out
// over its last second and removes itself. Each copy draws its own values
// when it starts. Owned by its parent; main thread only.
#include "game/nodes/GEffectNode.h"
#include "game/nodes/GameNodeTypes.h"

namespace quorvane {

class GSpiralMovableNode : public corvado::TNodeClass<GSpiralMovableNode, GEffectNode, EGT_SPIRAL_MOVABLE_NODE> {
public:
    static const wchar_t* staticClassName() { return L"GSpiralMovableNode"; }

    // Everything 0; a 30 ms timer.
    GSpiralMovableNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode,
                       corvado::SceneManager* manager);

    static const corvado::CPropertyTable& getClassPropertyTable();
    const corvado::CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    // The run's values: the centre, the radius and its speed (units, units/s),
    // the spin speed (degrees/s), the angle around the centre and its speed
    // (radians, radians/s).
    corvado::core::vector3df centre;
    corvado::f32 radius;
    corvado::f32 radiusVelocity;
    corvado::f32 rotationVelocity;
    corvado::f32 spiralAngle;
    corvado::f32 spiralAngleVelocity;
    // Ranges {min, max} of the values above.
    corvado::core::vector2df rRange;
    corvado::core::vector2df rVelocityRange;
    corvado::core::vector2df rotVelocityRange;
    corvado::core::vector2df angleRange;
    corvado::core::vector2df angleVelocityRange;
    corvado::s32 lifeLeft;
    corvado::s32 lifeTime;

protected:
    // The values drawn, the centre taken, the node placed on the spiral.
    void setUp() override;
    // Ends when no life is left; fades in the last 1000 ms; moves along the
    // spiral and spins.
    bool tick(corvado::u32 periodMs) override;

private:
    void placeOnSpiral();
};

} // namespace quorvane
