#pragma once
// The two pieces of a "shield" burst, both placed relative to their parent,
// whose origin is the burst's centre. GShieldEffectNode starts at a random
// point of a rectangular ring, glides into a random point of an inner
// rectangle with an eased motion, waits and fades out. GShieldStarNode is a
// spark that flies off in a random direction, speeds up or slows down in two
// timed windows, spins and fades out over its last second. Both remove
// themselves. Owned by their parent; main thread only.
#include "game/nodes/GEffectNode.h"
#include "game/nodes/GameNodeTypes.h"

namespace quorvane {

class GShieldEffectNode : public corvado::TNodeClass<GShieldEffectNode, GEffectNode, EGT_SHIELD_EFFECT_NODE> {
public:
    static const wchar_t* staticClassName() { return L"GShieldEffectNode"; }

    enum EFlightPhase : corvado::s32 { EFP_IDLE = 0, EFP_MOVING = 1, EFP_WAITING = 2, EFP_DISAPPEARING = 3 };

    // VelocityPower 1, everything else 0; a 30 ms timer.
    GShieldEffectNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode,
                      corvado::SceneManager* manager);

    static const corvado::CPropertyTable& getClassPropertyTable();
    const corvado::CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    corvado::core::vector3df startPosition;
    corvado::core::vector3df targetPosition;
    corvado::s32 flightPhase;
    // Time spent in the current phase, ms.
    corvado::s32 phaseTime;
    // Sizes (w, h) of the start ring's outer and inner rectangles and of the
    // targets' rectangle, each centred on the parent's origin.
    corvado::core::vector2df area1Rect1Size;
    corvado::core::vector2df area1Rect2Size;
    corvado::core::vector2df area2RectSize;
    // The flight's easing exponent.
    corvado::f32 velocityPower;
    // The phases' lengths, ms.
    corvado::s32 movingTime;
    corvado::s32 disappearWaitTime;
    corvado::s32 disappearTime;

protected:
    // A start on a random side of the ring, a target, "Run" on the children.
    void setUp() override;
    // Refreshes the dirty absolute values.
    void afterJoining() override;
    // The phase's step: moving eased by (time / MovingTime) ^ VelocityPower,
    // waiting, fading; removed at the end of the fade.
    bool tick(corvado::u32 periodMs) override;
};

class GShieldStarNode : public corvado::TNodeClass<GShieldStarNode, GEffectNode, EGT_SHIELD_STAR_NODE> {
public:
    static const wchar_t* staticClassName() { return L"GShieldStarNode"; }

    // Everything 0; a 30 ms timer.
    GShieldStarNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);

    static const corvado::CPropertyTable& getClassPropertyTable();
    const corvado::CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    // The run's values: unit direction, speed (units/s), the two
    // accelerations (units/s^2), the windows as values of lifeLeft, the spin
    // (degrees) and its speed (degrees/s).
    corvado::core::vector3df direction;
    corvado::f32 starSpeed;
    corvado::f32 accel1;
    corvado::f32 accel2;
    corvado::s32 accel1StartLife;
    corvado::s32 accel1EndLife;
    corvado::s32 accel2StartLife;
    corvado::s32 accel2EndLife;
    corvado::f32 spinAngle;
    corvado::f32 spinVelocity;
    // Ranges {min, max}: the windows' opening and closing times counted from
    // the start (ms), the flight direction and start rotation in degrees, the
    // start speed, the accelerations, the spin speed.
    corvado::core::vector2df accel1StartTimeRange;
    corvado::core::vector2df accel1EndTimeRange;
    corvado::core::vector2df accel2StartTimeRange;
    corvado::core::vector2df accel2EndTimeRange;
    corvado::core::vector2df velocityAngleRange;
    corvado::core::vector2df velocityRange;
    corvado::core::vector2df accel1Range;
    corvado::core::vector2df accel2Range;
    corvado::core::vector2df angleRange;
    corvado::core::vector2df angularVelocityRange;
    corvado::s32 lifeLeft;
    corvado::s32 lifeTime;

protected:
    // The direction, speed, accelerations, spin and windows drawn; the life.
    void setUp() override;
    // Ends when no life is left; fades in the last 1000 ms; accelerates in
    // the open windows, flies and spins about z alone.
    bool tick(corvado::u32 periodMs) override;
};

} // namespace quorvane
