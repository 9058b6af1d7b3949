#pragma once
// A pedestrian of a level: walks a random pedestrian path of the level scene
// three levels up, at 10 to 20 units per second, in spells of walking (10 to
// 30 s) and standing (4 to 6 s, looking about every 1 to 3 s), and is gone
// at the path's end. Without a level or a path it stays put. Created by
// class name from documents; owned by its parent; main thread only.
#include "game/nodes/GWalkerNode.h"

namespace quorvane {

class GPedestrianNode : public corvado::TNodeClass<GPedestrianNode, GWalkerNode, EGT_PEDESTRIAN_NODE> {
public:
    static const wchar_t* staticClassName() { return L"GPedestrianNode"; }
    static constexpr corvado::u32 periodMs = 30;

    enum EWalkState : corvado::s32 { EWS_NONE = 0, EWS_WALKING = 1, EWS_STANDING = 2 };

    struct SRange {
        corvado::f32 min;
        corvado::f32 max;
    };

    GPedestrianNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);

    // Binds "Body".
    void onLoaded() override;
    // GPathMovableNode's copy, then the three time ranges from a pedestrian.
    void copyFrom(const corvado::BaseNode* source, corvado::SceneManager* manager) override;

    // Milliseconds.
    SRange walkTimeRange;
    SRange standTimeRange;
    SRange lookTimeRange;
    corvado::s32 walkState;
    corvado::s32 stateTimeLeft;
    corvado::s32 lookTimeLeft;

protected:
    // A random pedestrian path of the level (backwards half of the time when
    // it is a "b" path), each point spread sideways, and a walking spell.
    void setUp() override;
    // Walks, stands and looks about by the spells' timers; leaves at the end.
    void tick(corvado::u32 periodMs) override;

private:
    // A whole number of milliseconds drawn from range.
    static corvado::s32 draw(const SRange& range);
};

} // namespace quorvane
