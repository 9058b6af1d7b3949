#pragma once
// A car of the main menu's town: drives a "Path" once, growing as it comes
// towards the viewer, shows one of six sizes of its "Up" or "Down" look,
// plays its engine cue once, and removes itself at the end. Owned by its
// parent, five levels below the menu; main thread only.
#include "game/screens/GMainMenuWalkerNode.h"

namespace quorvane {

class GMainMenuCarNode : public corvado::TNodeClass<GMainMenuCarNode, GMainMenuWalkerNode, EGT_MAIN_MENU_CAR_NODE> {
public:
    static const wchar_t* staticClassName() { return L"GMainMenuCarNode"; }
    // The first cars of the process start somewhere along their paths.
    static constexpr corvado::u32 preAdvancedCars = 4;

    // Range (80, 82), no cue played.
    GMainMenuCarNode(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);

    static corvado::core::vector2df defaultVelocityRange() { return corvado::core::vector2df(80.f, 82.f); }
    static const corvado::CPropertyTable& getClassPropertyTable() { return getWalkerPropertyTable<GMainMenuCarNode>(); }
    const corvado::CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    void onLoaded() override;
    // "Up" going up the screen, else "Down"; nothing played.
    void onDirectionChanged(const corvado::core::vector2df& direction) override;

    bool soundPlayed;

protected:
    corvado::u32 getMenuDepth() const override { return 5; }
    GLevelPath* choosePath(GLevelPaths& paths) const override;
    bool mayWalkBackwards() const override { return true; }
    bool registersAfterSetUp() const override { return true; }
    // At speed 100, one of the first four cars a random 1 to 8 s along its
    // path (an approaching one then stays silent), then one motion step.
    void setUpWalk(const corvado::core::array<corvado::core::vector2df>& points, bool backwards) override;
    // Scale and speed by height, "Up1".."Up6" or "Down1".."Down6" (6 the
    // smallest), and the cue: "MainMenuCarOut" for a receding car once it is
    // above y 800, "MainMenuCarTo" for an approaching one past scale 0.6.
    void motionStep() override;
};

} // namespace quorvane
