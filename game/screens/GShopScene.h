#pragma once
// The upgrade shop between levels: one button per upgrade, paid for with the
// player's points (every stored level score minus the prices of what was
// bought). An upgrade is offered once enough business levels are completed,
// is bought once and stays bought; the shop marks what the level selected on
// the map needs, shows an info panel per upgrade, counts the four shop
// achievements (with their popup over the shop) and runs the two shop
// tutorials. Every entry recomputes everything from the active player's
// profile and the upgrades catalogue. Made by the node factory from
// "scenes/ShopScene.qscn"; the SceneManager's tree holds it. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/CStringId.h"
#include "game/screens/GBaseSceneNode.h"
#include "game/screens/GTutorialHost.h"

#include <deque>
#include <set>
#include <vector>

namespace corvado {
class TextNode;
}

namespace quorvane {

class GShopButton;
class GUpgrade;

class GShopScene : public corvado::TNodeClass<GShopScene, GBaseSceneNode, EGT_SHOP_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"GShopScene"; }
    static constexpr const char* documentPath = "scenes/ShopScene.qscn";
    static constexpr const char* firstTutorialPath = "scenes/ShopTutorial1.xml";
    static constexpr const char* secondTutorialPath = "scenes/ShopTutorial2.xml";
    // The achievements the shop counts: 0 hotels, 1 attractions, 2
    // decorations, 3 services.
    static constexpr corvado::u32 achievementListCount = 4;
    // The upgrades whose second feature takes the base button's place once
    // the base is bought.
    static constexpr corvado::u32 pairCount = 3;

    GShopScene(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);
    // Releases the tutorial.
    ~GShopScene() override;

    // "ShopButtons" (its shop buttons and the pairs), "ScoreText",
    // "Hint1Node" and "ShopButtonHLNode" under "Scene"; nothing without it.
    void onLoaded() override;
    // Entered: highlights, prices and points afresh, the tutorial made;
    // consumed.
    bool onTransitionStart(corvado::CEventSceneTransitionStart* msg) override;
    // Entered: the tutorial starts. Left: a loaded tutorial's flag cleared and
    // saved, the tutorial released. Consumed both ways.
    bool onTransitionEnd(corvado::CEventSceneTransitionEnd* msg) override;
    // "BackButton" (consumed), "SkipTutorialButton" and a purchase (not
    // consumed).
    bool onControlClicked(corvado::CEventControlClicked* msg) override;
    // The info panel follows the pointer; consumed for shop buttons.
    bool onControlHoverOn(corvado::CEventControlHoverOn* msg) override;
    bool onControlHoverOff(corvado::CEventControlHoverOff* msg) override;
    // Developer mode: "U" buys every upgrade; Escape goes back.
    // A press on a locked upgrade: the cue "ButtonMissed" and its info panel,
    // which names what unlocks it; consumed.
    bool onMouseButtonDown(corvado::CEventLeftButtonDown* msg) override;
    bool onKeyUp(corvado::CEventKeyUp* msg) override;
    // The base tick, then the tutorial's step.
    bool onTimer(corvado::u32 periodMs) override;

    // Points, buttons, pairs and achievements 0 to 3 from the profile;
    // nothing without an active player. The achievements it finds unlocked
    // wait in unlockedToShow.
    void refresh(bool saveAchievements);
    // The marks of the upgrades the selected map level (or an earlier one)
    // needs: "On" until bought, then "Off".
    void updateHighlights();
    // Null hides the panel.
    void showUpgradeInfo(GShopButton* button);
    // The popup over the shop; false when it did not open.
    bool showAchievementUnlocked(corvado::s32 index);
    // The popup of the first achievement still to be shown, one at a time:
    // the next opens when the shop is current again. False when none opened.
    bool showNextAchievementPopup();
    void releaseTutorial();

    // The upgrades that count as bought: the names listed in "BoughtUpgrades"
    // and every free upgrade, each once.
    std::set<corvado::CStringId> boughtUpgrades() const;
    // At least level business levels are completed, m being the highest
    // completed location.
    static bool isAvailable(const GUpgrade& upgrade, corvado::s32 m);
    // The names counted for achievement list (0 to 3).
    static const std::vector<corvado::CStringId>& getAchievementList(corvado::u32 list);

    corvado::s32 availablePoints;
    corvado::CSharedRef<corvado::BaseNode> shopButtonsNode;
    std::vector<corvado::CSharedRef<GShopButton>> shopButtons;
    // Base and second feature of "AquaPark", "TruckStation" and "REAgency".
    corvado::CSharedRef<GShopButton> pairs[pairCount][2];
    corvado::CSharedRef<corvado::TextNode> scoreText;
    corvado::CSharedRef<corvado::BaseNode> infoPanel;
    corvado::CSharedRef<corvado::BaseNode> highlightTemplate;
    GTutorialHost tutorial;
    // Unlocked achievements whose popups wait, oldest first.
    std::deque<corvado::s32> unlockedToShow;

private:
    void buy(GShopButton* button);
    void openTutorial();
    corvado::CSharedRef<corvado::BaseNode> sceneRoot;
};

} // namespace quorvane
