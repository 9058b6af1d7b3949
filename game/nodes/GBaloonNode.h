#pragma once
// A decoration that floats like a balloon once shown: it sways left and right
// around its starting x, rises or sinks with a speed that may change during
// a first part of its life, fades out over its last second and removes
// itself. Its look is its children. Owned by its parent; main thread only.
#include "game/nodes/GEffectNode.h"
#include "game/nodes/GameNodeTypes.h"

namespace quorvane {

class GBaloonNode : public corvado::TNodeClass<GBaloonNode, GEffectNode, EGT_BALOON_NODE> {
public:
    static const wchar_t* staticClassName() { return L"GBaloonNode"; }

    // Every range and LifeTime 0; a 30 ms timer.
    GBaloonNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);

    static const corvado::CPropertyTable& getClassPropertyTable();
    const corvado::CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    // Half-width of the sway (a turning distance from the start x), speeds in
    // units per second, acceleration in units per second squared, the
    // acceleration's duration in ms (integer parts), life in ms.
    corvado::core::vector2df widthRange;
    corvado::core::vector2df xVelocityRange;
    corvado::core::vector2df yVelocityRange;
    corvado::core::vector2df yAccelRange;
    corvado::core::vector2df yAccelTimeRange;
    corvado::s32 lifeTime;

    // The run's values, drawn at the set-up.
    corvado::core::vector3df startPosition;
    corvado::f32 xVelocity;
    corvado::f32 yVelocity;
    corvado::f32 yAccel;
    corvado::f32 width;
    corvado::s32 accelEndLifeMs;
    corvado::s32 remainingLifeMs;

protected:
    // The four speeds and the width drawn, the life and the acceleration's
    // end, the start, and a random sign of the x speed.
    void setUp() override;
    // Ends when no life is left; fades in the last 1000 ms; turns at the
    // sway's width, accelerates while the acceleration lasts, moves, and
    // lies deeper the lower, the older and the faster it is.
    bool tick(corvado::u32 periodMs) override;
};

} // namespace quorvane
