#pragma once
// The popup that announces one newly earned achievement over the screen that
// earned it: its icon, name and description; Escape, Enter or "OkButton"
// close it. Made by the node factory from
// "scenes/AchievementUnlockedScene.qscn"; the SceneManager's tree holds it.
// Main thread only.
#include "engine/core/CSharedRef.h"
#include "game/screens/GBaseSceneNode.h"

namespace corvado {
class SpriteNode;
class TextNode;
} // namespace corvado

namespace quorvane {

class GAchievementUnlockedScene
    : public corvado::TNodeClass<GAchievementUnlockedScene, GBaseSceneNode, EGT_ACHIEVEMENT_UNLOCKED_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"GAchievementUnlockedScene"; }
    static constexpr const char* documentPath = "scenes/AchievementUnlockedScene.qscn";

    // Closes on Escape or Enter.
    GAchievementUnlockedScene(const corvado::CContentKey& key, corvado::BaseNode* parentNode,
                              corvado::SceneManager* manager);
    ~GAchievementUnlockedScene() override;

    // "AchImage", "AchName" and "AchDesc" under "Scene".
    void onLoaded() override;
    // Entered: consumed.
    bool onTransitionStart(corvado::CEventSceneTransitionStart* msg) override;
    // "OkButton": back; consumed.
    bool onControlClicked(corvado::CEventControlClicked* msg) override;

    // The icon, name and earned description of achievement index (each part
    // only when bound).
    void showAchievement(corvado::s32 index);
    // The popup of achievement index over over, which keeps running, with the
    // cue "AchievementUnlocked"; false when the popup does not load or the
    // switch is refused.
    static bool openOver(GBaseSceneNode& over, corvado::s32 index);

    corvado::CSharedRef<corvado::SpriteNode> image;
    corvado::CSharedRef<corvado::TextNode> name;
    corvado::CSharedRef<corvado::TextNode> description;
};

} // namespace quorvane
