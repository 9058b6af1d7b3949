#pragma once
// What the main menu's four walkers share: a walk along a path of the menu's
// background traffic, started at the first render registration inside a
// GMainMenuScene found a fixed number of levels up, driven by a 30 ms timer
// on the scene's clock, and ended by the walker removing itself. The bike,
// cars, clouds and pedestrians derive from it; it is no node class of its
// own. Owned by its parent; main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/CTimerCallback.h"
#include "engine/core/PropertyBinding.h"
#include "game/nodes/GPathMovableNode.h"

namespace quorvane {

class GLevelPath;
class GLevelPaths;

// How many cars, clouds and pedestrians have been pre-advanced along their
// paths in this process; the counts only grow (reset is for tests).
struct GMainMenuWalkerCounts {
    corvado::u32 cars = 0;
    corvado::u32 clouds = 0;
    corvado::u32 pedestrians = 0;

    static GMainMenuWalkerCounts& instance();
    void reset() { *this = GMainMenuWalkerCounts(); }
};

class GMainMenuWalkerNode : public GPathMovableNode, public corvado::CTimerCallback {
public:
    // The table a walking kind answers as its class's: GPathMovableNode's
    // and InitialVelocityRange, whose default is the kind's range (a copy
    // takes it from the same kind only). The cloud's is BaseNode's alone.
    template <class Kind>
    static const corvado::CPropertyTable& getWalkerPropertyTable()
    {
        static const corvado::CPropertyTable& table = corvado::makePropertyTable(
            GPathMovableNode::getClassPropertyTable(),
            {corvado::declareField<&GMainMenuWalkerNode::initialVelocityRange>("InitialVelocityRange",
                                                                              Kind::defaultVelocityRange())});
        return table;
    }

    // The registration, and while the timer is on no clock: the set-up
    // (when the walk has not started) and the timer on the scene's clock.
    void registerForRender(corvado::RenderList* list) override;
    // Advances the walk and takes the motion step; at the walk's end (or
    // without a walk) stops Body's states and removes the walker from its
    // parent, which lets the clock's last reference go at the end of its
    // update. Always true.
    bool onTimer(corvado::u32 periodMs) override;

    // The main menu scene levels up, when it is one.
    corvado::BaseNode* findMainMenu() const;

    // x the least, y the most baseSpeed, units per second.
    corvado::core::vector2df initialVelocityRange;
    corvado::f32 baseSpeed;
    // The direct child "Body", held (bike, car and pedestrian).
    corvado::CSharedRef<corvado::BaseNode> body;

protected:
    GMainMenuWalkerNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode,
                        corvado::SceneManager* manager, const corvado::core::vector2df& defaultRange);

    // Binds Body.
    void bindBody();
    // baseSpeed drawn from the range.
    void drawBaseSpeed();

    // How many levels up the main menu scene is.
    virtual corvado::u32 getMenuDepth() const = 0;
    // The path this walker takes from the menu's paths; null for none.
    virtual GLevelPath* choosePath(GLevelPaths& paths) const = 0;
    // Car and pedestrian walk a "b" path backwards half of the time.
    virtual bool mayWalkBackwards() const { return false; }
    // The class's start on the path's points (two or more), taken last to
    // first when backwards.
    virtual void setUpWalk(const corvado::core::array<corvado::core::vector2df>& points, bool backwards) = 0;
    // GPathMovableNode::start with no end value.
    void startWalk(const corvado::core::array<corvado::core::vector2df>& points, bool backwards, bool looping)
    {
        start(points, corvado::CStringId(), backwards, looping);
    }
    // A pre-advance along the path by a random whole number of milliseconds
    // in [least, most), while fewer than limit walkers of the kind have had
    // one (count grows by one).
    bool preAdvance(corvado::u32& count, corvado::u32 limit, corvado::u32 least, corvado::u32 most);
    // The class's step on every tick while walking.
    virtual void motionStep() {}
    // The car registers after its set-up, the others before.
    virtual bool registersAfterSetUp() const { return false; }

private:
    void setUp();
};

} // namespace quorvane
