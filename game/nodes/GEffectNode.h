#pragma once
// What the self-starting effect nodes share: a timer on their scene's clock,
// joined at the first render registration that finds one (the set-up runs
// then, and never again while the timer runs), a tick run as a callback of
// the node, so that a node removing itself inside it is detached when the
// tick returns and freed by its clock's sweep, and the draws and fades their
// ticks use. Not a node class of its own. Owned by its parent; main thread
// only.
#include "engine/core/BaseNode.h"
#include "engine/core/CTimerCallback.h"

namespace quorvane {

// Truncated toward zero into the s32 range; NaN gives 0.
corvado::s32 saturatedToS32(corvado::f64 value);
// A value of the range {min, max}: min when both are equal, else between the
// two (either way round).
corvado::f32 drawInRange(const corvado::core::vector2df& range);
// A whole number of ms in [trunc(min), trunc(max)), max excluded; the minimum
// without a draw when the range is empty or reversed.
corvado::s32 drawWholeMs(const corvado::core::vector2df& range);
// life less a drawWholeMs of range, saturated.
corvado::s32 lifeLessDraw(corvado::s32 life, const corvado::core::vector2df& range);
// floor(remainingMs / 1000 x 255 + 0.5), within 0 to 255.
corvado::u32 fadeAlpha(corvado::s32 remainingMs);
// TintColor with its colour channels kept and alpha replaced.
void setTintAlpha(corvado::BaseNode& node, corvado::u32 alpha);

class GEffectNode : public corvado::BaseNode, public corvado::CTimerCallback {
public:
    // BaseNode's registration; then, for a visible node whose timer is on no
    // clock and that may start, the set-up and the timer on getStateClock(),
    // when there is one (without one nothing starts).
    void registerForRender(corvado::RenderList* list) override;
    // tick inside a CCallbackScope.
    bool onTimer(corvado::u32 periodMs) override;

protected:
    GEffectNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager,
                corvado::u32 periodMs);

    // Draws the run's values; the node is about to join clock.
    virtual void setUp() = 0;
    // One period of the effect; false takes the timer off its clock.
    virtual bool tick(corvado::u32 periodMs) = 0;
    // False keeps a node from starting again (a firework whose flight ended).
    virtual bool mayStart() const { return true; }
    // After joining the clock (the shield effect refreshes its values).
    virtual void afterJoining() {}
    // The parent's removeChild: inside the tick the detach waits for its end.
    void removeSelf();
};

} // namespace quorvane
