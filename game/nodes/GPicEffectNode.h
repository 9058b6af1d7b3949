#pragma once
// Moves a picture (its children) for a limited time: up or down with a
// random speed and, for a random first part of its life, a random
// acceleration, swaying sideways on a sine curve and passing behind its
// neighbours on the far half of the sway; it fades out over its last second
// and removes itself. Each copy draws its own values when it starts. Owned by
// its parent; main thread only.
#include "game/nodes/GEffectNode.h"
#include "game/nodes/GameNodeTypes.h"

namespace quorvane {

class GPicEffectNode : public corvado::TNodeClass<GPicEffectNode, GEffectNode, EGT_PIC_EFFECT_NODE> {
public:
    static const wchar_t* staticClassName() { return L"GPicEffectNode"; }

    // AnimTime 1000, everything else 0; a 30 ms timer.
    GPicEffectNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);

    static const corvado::CPropertyTable& getClassPropertyTable();
    const corvado::CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    // The run's values: the position before the sway (its y moves), the
    // vertical speed and acceleration, the sway's amplitude (a sine's, not a
    // turning distance) and the time into the sway's period.
    corvado::core::vector3df basePosition;
    corvado::f32 yVelocity;
    corvado::f32 yAcceleration;
    corvado::f32 swayWidth;
    corvado::s32 swayClock;
    // Ranges {min, max}; the acceleration's time in ms.
    corvado::core::vector2df widthRange;
    corvado::core::vector2df yVelocityRange;
    corvado::core::vector2df yAccelRange;
    corvado::core::vector2df yAccelTimeRange;
    // The sway's period, ms; 0 or less: no sway.
    corvado::s32 animTime;
    // lifeLeft at which the acceleration stops, the time left, the life of each run.
    corvado::s32 accelerationStopLife;
    corvado::s32 lifeLeft;
    corvado::s32 lifeTime;

protected:
    // The width, speed and acceleration drawn; the life, the acceleration's
    // end and the base position.
    void setUp() override;
    // Ends when no life is left; fades in the last 1000 ms; accelerates while
    // the acceleration lasts, moves and sways.
    bool tick(corvado::u32 periodMs) override;
};

} // namespace quorvane
