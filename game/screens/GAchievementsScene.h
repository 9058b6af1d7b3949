#pragma once
// The achievements screen opened from the main menu: three tabs list every
// achievement, the earned ones and the open ones with their progress, and a
// text counts the earned ones. Reads the application's achievements. Made by
// the node factory from "scenes/AchievementsScene.qscn"; the SceneManager's
// tree holds it. Main thread only.
#include "engine/core/CSharedRef.h"
#include "game/screens/GBaseSceneNode.h"

namespace corvado {
class ListNode;
class TextNode;
} // namespace corvado

namespace quorvane {

class GAchievements;

class GAchievementsScene : public corvado::TNodeClass<GAchievementsScene, GBaseSceneNode, EGT_ACHIEVEMENTS_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"GAchievementsScene"; }
    static constexpr const char* documentPath = "scenes/AchievementsScene.qscn";

    GAchievementsScene(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);
    ~GAchievementsScene() override;

    // "AchievementsList" under each of "Tab1" to "Tab3" under "TabScene"
    // under "Scene", and "EarnedText" under "Scene".
    void onLoaded() override;

    // Entered: the three tabs are filled; consumed.
    bool onTransitionStart(corvado::CEventSceneTransitionStart* msg) override;
    // "BackButton": back, the menu sliding in; consumed.
    bool onControlClicked(corvado::CEventControlClicked* msg) override;

    // Each does nothing without its list.
    void fillAllTab();
    // Also the earned count, "3/12".
    void fillEarnedTab();
    void fillRemainingTab();

    // The counter, "/" and the threshold: money as the dictionary's
    // "MoneyDollar", other numbers grouped by ",".
    static corvado::core::stringw progressText(const GAchievements& achievements, corvado::s32 index);

    corvado::CSharedRef<corvado::ListNode> allList;
    corvado::CSharedRef<corvado::ListNode> earnedList;
    corvado::CSharedRef<corvado::ListNode> remainingList;
    corvado::CSharedRef<corvado::TextNode> earnedText;

private:
    // The name, texts and icon of one achievement into item of list.
    void fillItem(corvado::ListNode& list, corvado::u32 item, corvado::s32 index, const corvado::core::stringw& text1,
                  const corvado::core::stringw& text2);
};

} // namespace quorvane
