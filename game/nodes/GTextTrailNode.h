#pragma once
// A text that floats along the path its user starts, drawn above the level
// (depth 3000), plays "Die" on its children at the end and is gone 2000 ms
// later: the flying points of a sale. Created by class name from documents
// and templates; owned by its parent; main thread only.
#include "game/nodes/GWalkerNode.h"

namespace quorvane {

class GTextTrailNode : public corvado::TNodeClass<GTextTrailNode, GWalkerNode, EGT_TEXT_TRAIL_NODE> {
public:
    static const wchar_t* staticClassName() { return L"GTextTrailNode"; }
    static constexpr corvado::u32 periodMs = 10;
    static constexpr corvado::f32 depth = 3000.f;
    static constexpr corvado::s32 dieMs = 2000;

    GTextTrailNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);

    // The direct child "Text" shows text, when it is a TextNode.
    void setText(const corvado::core::stringw& text);

    // The trail shows no direction.
    void onDirectionChanged(const corvado::core::vector2df& direction) override;

    // -1 while moving, then the time left before it goes.
    corvado::s32 dieTimer;

protected:
    // Joins the scene's timers manager, plays "Start" on the children and
    // enters its own "Start".
    void setUp() override;
    // Moves at depth 3000; "Die" at the end (at once when never started), then
    // gone dieMs later.
    void tick(corvado::u32 periodMs) override;
};

} // namespace quorvane
