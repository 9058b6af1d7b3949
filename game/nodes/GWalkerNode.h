#pragma once
// What the self-driven walkers share (bird, car, pedestrian, text trail): a
// timer callback that joins the timers manager of the walker's scene at the
// first render registration after the class's set-up, a tick run as a
// callback of the node, a held "Body" child, and the walker's removal of
// itself from its parent when it is done. It is no node class of its own.
// Owned by its parent; main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/CTimerCallback.h"
#include "game/nodes/GPathMovableNode.h"

namespace quorvane {

class GWalkerNode : public GPathMovableNode, public corvado::CTimerCallback {
public:
    // BaseNode's registration; then, while the timer is in no manager, the
    // class's set-up and the timer in the timers manager of the node's scene
    // (moved there from any other; none without one).
    void registerForRender(corvado::RenderList* list) override;
    // The class's tick inside a callback scope, so that a removal from inside
    // it waits for its end, and the timers manager's reference keeps the
    // walker until its update sweeps it. Nothing once the walker has left its
    // parent. Always true.
    bool onTimer(corvado::u32 periodMs) override;

    // Whether the walker has removed itself.
    bool hasLeft() const { return left; }

protected:
    GWalkerNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager,
                corvado::u32 periodMs);

    virtual void setUp() {}
    virtual void tick(corvado::u32 periodMs) = 0;

    // The timer into the timers manager of the node's scene, when it has one.
    void joinSceneClock();
    // The direct child "Body", held; null without one.
    void bindBody();
    // Stops Body's states (without jumping) when it is bound.
    void stopBody();
    // Removes the walker from its parent; later ticks do nothing.
    void leaveParent();

    corvado::CSharedRef<corvado::BaseNode> body;

private:
    bool left;
};

} // namespace quorvane
