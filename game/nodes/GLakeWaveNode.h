#pragma once
// Water decoration: the child "Wave" plays its animation from a random phase
// while the node drifts at a constant velocity, and the child "Star", a
// glint, blinks at random places inside the node's Bounds at random
// intervals. With a LifeTime the node fades out over its last 1500 ms and
// removes itself; without one it runs as long as it lives. Owned by its
// parent; main thread only.
#include "engine/core/CSharedRef.h"
#include "game/nodes/GEffectNode.h"
#include "game/nodes/GameNodeTypes.h"

namespace quorvane {

class GLakeWaveNode : public corvado::TNodeClass<GLakeWaveNode, GEffectNode, EGT_LAKE_WAVE_NODE> {
public:
    static const wchar_t* staticClassName() { return L"GLakeWaveNode"; }
    // Fade-out length of a wave with a LifeTime.
    static constexpr corvado::s32 fadeMs = 1500;

    // StarBlinkRange (5000, 10000), no velocity, LifeTime -1; a 60 ms timer.
    GLakeWaveNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);

    static const corvado::CPropertyTable& getClassPropertyTable();
    const corvado::CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }
    // Binds "Wave" and "Star" among the direct children.
    void onLoaded() override;

    // Range {min, max} of the time between blinks, ms.
    corvado::core::vector2df starBlinkRange;
    // Drift, units per second.
    corvado::core::vector3df velocity;
    // Time left to live, ms, counting down while it runs; 0 or less: forever.
    corvado::s32 lifeTime;
    // Time to the next blink, ms.
    corvado::s32 blinkTimer;

    corvado::CSharedRef<corvado::BaseNode> wave;
    corvado::CSharedRef<corvado::BaseNode> star;

protected:
    // "Normal" on the wave, its key-frame animation moved to a random time;
    // the first blink at least 500 ms away; the star hidden.
    void setUp() override;
    // Drifts; with a LifeTime fades and, when it is used up, stops the
    // star's states and removes itself (off the clock, so that a catch-up
    // calls no detached wave again); then the blink.
    bool tick(corvado::u32 periodMs) override;
};

} // namespace quorvane
