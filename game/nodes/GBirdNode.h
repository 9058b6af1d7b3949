#pragma once
// A bird that crosses the screen once in a straight line between two
// different edges, at 25 to 35 units per second, flapping every 4 to 6 s, and
// is gone at the far edge. Created by class name from documents; owned by its
// parent; main thread only.
#include "game/nodes/GWalkerNode.h"

namespace quorvane {

class GBirdNode : public corvado::TNodeClass<GBirdNode, GWalkerNode, EGT_BIRD_NODE> {
public:
    static const wchar_t* staticClassName() { return L"GBirdNode"; }
    static constexpr corvado::u32 periodMs = 30;

    GBirdNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);

    // Binds "Body".
    void onLoaded() override;

    // A point of a screen edge: 0 top, 1 right, 2 bottom, 3 left (x -20).
    static corvado::core::vector2df randomEdgePoint(corvado::u32 side);

    // Time to the next flap.
    corvado::u32 flapTimer;

protected:
    // Two different edges, a speed, and the flight from the first to the second.
    void setUp() override;
    // Flies; at the end stops Body and leaves. Flaps when the flap timer runs
    // out: "<direction>_Flap" on Body.
    void tick(corvado::u32 periodMs) override;
};

} // namespace quorvane
