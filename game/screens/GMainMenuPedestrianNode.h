#pragma once
// A pedestrian of the main menu's town: walks a pedestrian path once, shown
// only below the horizon and growing towards the viewer, facing "Up" or
// "Down", and removes itself at the end. Owned by its parent, five levels
// below the menu; main thread only.
#include "game/screens/GMainMenuWalkerNode.h"

namespace quorvane {

class GMainMenuPedestrianNode
    : public corvado::TNodeClass<GMainMenuPedestrianNode, GMainMenuWalkerNode, EGT_MAIN_MENU_PEDESTRIAN_NODE> {
public:
    static const wchar_t* staticClassName() { return L"GMainMenuPedestrianNode"; }
    // The first pedestrians of the process start somewhere along their paths.
    static constexpr corvado::u32 preAdvancedPedestrians = 24;

    // Range (2, 3).
    GMainMenuPedestrianNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode,
                            corvado::SceneManager* manager);

    static corvado::core::vector2df defaultVelocityRange() { return corvado::core::vector2df(2.f, 3.f); }
    static const corvado::CPropertyTable& getClassPropertyTable() { return getWalkerPropertyTable<GMainMenuPedestrianNode>(); }
    const corvado::CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    void onLoaded() override;
    // "Up" going up the screen, else "Down", played on the children.
    void onDirectionChanged(const corvado::core::vector2df& direction) override;

protected:
    corvado::u32 getMenuDepth() const override { return 5; }
    GLevelPath* choosePath(GLevelPaths& paths) const override;
    bool mayWalkBackwards() const override { return true; }
    // At speed 3, one of the first 24 pedestrians a random 20 to 50 s along
    // its path, then one motion step.
    void setUpWalk(const corvado::core::array<corvado::core::vector2df>& points, bool backwards) override;
    // Scale by height (0 above y 668) and speed by scale, the absolute
    // transform brought up to date at once.
    void motionStep() override;
};

} // namespace quorvane
