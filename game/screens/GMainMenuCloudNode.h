#pragma once
// A cloud over the main menu's town: drifts along a "Clouds" path once, the
// faster the higher it is, and removes itself at the end. Owned by its
// parent, five levels below the menu; main thread only.
#include "game/screens/GMainMenuWalkerNode.h"

namespace quorvane {

class GMainMenuCloudNode
    : public corvado::TNodeClass<GMainMenuCloudNode, GMainMenuWalkerNode, EGT_MAIN_MENU_CLOUD_NODE> {
public:
    static const wchar_t* staticClassName() { return L"GMainMenuCloudNode"; }
    // The first clouds of the process start somewhere along their paths.
    static constexpr corvado::u32 preAdvancedClouds = 12;

    // Range (5, 5).
    GMainMenuCloudNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);

    static corvado::core::vector2df defaultVelocityRange() { return corvado::core::vector2df(5.f, 5.f); }
    // BaseNode's table alone: the bag still reads and writes InitialVelocityRange.
    const corvado::CPropertyTable& getPropertyTable() const override { return BaseNode::getClassPropertyTable(); }

    // Bound, not declared: its table holds no InitialVelocityRange, so the
    // class reads, saves and copies the range itself. BaseNode's keys, then
    // the range when it differs from the cloud's.
    void getProperties(corvado::CProperties* bag) const override;
    // BaseNode's keys, then the range when present.
    void setProperties(corvado::CProperties* bag) override;
    // BaseNode's copy, then the range from another cloud.
    void copyFrom(const corvado::BaseNode* source, corvado::SceneManager* manager) override;

    // Nothing: a cloud shows no direction.
    void onDirectionChanged(const corvado::core::vector2df&) override {}

protected:
    corvado::u32 getMenuDepth() const override { return 5; }
    GLevelPath* choosePath(GLevelPaths& paths) const override;
    // Its speed by height, (450 - y) / 120 + 1 times the drawn one within
    // [1, 10], kept to the end; one of the first twelve clouds a random 10 to
    // 120 s along its path.
    void setUpWalk(const corvado::core::array<corvado::core::vector2df>& points, bool backwards) override;
};

} // namespace quorvane
