#pragma once
// The bike of the main menu's town: circles the "Bike" loop for as long as
// the menu lives, grows as it comes down the screen, slows on steep
// segments, turns smoothly and shows one of 24 direction states. Owned by
// its parent, four levels below the menu; main thread only.
#include "game/screens/GMainMenuWalkerNode.h"

namespace quorvane {

class GMainMenuBikeNode : public corvado::TNodeClass<GMainMenuBikeNode, GMainMenuWalkerNode, EGT_MAIN_MENU_BIKE_NODE> {
public:
    static const wchar_t* staticClassName() { return L"GMainMenuBikeNode"; }

    // Range (50, 50), slope factor 1, no heading.
    GMainMenuBikeNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);

    static corvado::core::vector2df defaultVelocityRange() { return corvado::core::vector2df(50.f, 50.f); }
    static const corvado::CPropertyTable& getClassPropertyTable() { return getWalkerPropertyTable<GMainMenuBikeNode>(); }
    const corvado::CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    void onLoaded() override;
    // The new segment becomes the direction the bike turns to; the first
    // segment of a walk also sets the state at once. The slope factor is 1
    // for a level segment or one where x / y is negative, else the square
    // root of x / y, within [0.5, 1].
    void onDirectionChanged(const corvado::core::vector2df& direction) override;

    // One of 24 names in sectors of 15 degrees centred on multiples of 15
    // (counter-clockwise from the right); -1 for exactly 360.
    static corvado::CStringId getDirectionState(const corvado::core::vector2df& direction);

    corvado::f32 slopeFactor;
    corvado::core::vector2df currentDirection;
    corvado::core::vector2df heading;

protected:
    corvado::u32 getMenuDepth() const override { return 4; }
    GLevelPath* choosePath(GLevelPaths& paths) const override;
    // At its speed round the loop, then a random 1 to 5 s along it.
    void setUpWalk(const corvado::core::array<corvado::core::vector2df>& points, bool backwards) override;
    // Scale by height, speed by scale and slope, and 10 degrees of turning
    // per tick until less than 7 remain; the state shows the heading turned
    // 10 degrees clockwise.
    void motionStep() override;
};

} // namespace quorvane
