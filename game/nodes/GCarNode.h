#pragma once
// A car driven along what its user starts, every 10 ms; removed from its
// parent at its path's end unless removeAtPathEnd was cleared. Created by
// class name from documents and templates; owned by its parent; main thread
// only.
#include "game/nodes/GWalkerNode.h"

namespace quorvane {

class GCarNode : public corvado::TNodeClass<GCarNode, GWalkerNode, EGT_CAR_NODE> {
public:
    static const wchar_t* staticClassName() { return L"GCarNode"; }
    static constexpr corvado::u32 periodMs = 10;

    GCarNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);

    // Cleared by the one-time spawner on its cars, which then stay at the end.
    bool removeAtPathEnd;

protected:
    // Drives; leaves at the end (also when never started) with removeAtPathEnd.
    void tick(corvado::u32 periodMs) override;
};

} // namespace quorvane
