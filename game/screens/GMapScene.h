#pragma once
// The map between levels: every level (and mini-game) is a location button;
// the map shows which locations are open, how each finished level went and
// which shop upgrades a level needs, shows a panel with a location's record
// while the pointer rests on it, starts the chosen level through the level
// loading screen, leads to the shop, runs the two map tutorials and, after
// the comic before a mini-game, goes straight on to it. Every entry reads the
// progress afresh from the active player's profile and empties the content
// cache (the shared collections read again, as in the main menu). Made by the node factory
// from "scenes/MapScene.qscn"; the SceneManager's tree holds it. Main thread
// only.
#include "engine/core/CSharedRef.h"
#include "engine/core/IContent.h"
#include "game/model/GUpgrade.h"
#include "game/screens/GBaseSceneNode.h"
#include "game/screens/GTutorialHost.h"

#include <string>
#include <vector>

namespace quorvane {

class GMapLocationButton;

// One location's record, rebuilt on every entry.
struct GMapLevelRecord {
    bool completed = false;
    // 0 none, 1 passed, 2 expert.
    corvado::s32 rank = 0;
    // Milliseconds: the player's time when completed, else the level's.
    corvado::s32 time = 0;
    // Held: the developer reload replaces the catalogue whole.
    std::vector<corvado::CSharedRef<GUpgrade>> obligatoryUpgrades;
    std::vector<bool> bought;
    // False when the location's level does not open: its panel says so.
    bool playable = true;
};

class GMapScene : public corvado::TNodeClass<GMapScene, GBaseSceneNode, EGT_MAP_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"GMapScene"; }
    static constexpr const char* documentPath = "scenes/MapScene.qscn";
    static constexpr const char* shopScenePath = "scenes/ShopScene.qscn";
    static constexpr const char* firstTutorialPath = "scenes/MapTutorial1.xml";
    static constexpr const char* secondTutorialPath = "scenes/MapTutorial2.xml";
    static constexpr corvado::u32 hintCount = 6;
    // The comic a developer key 1 to 5 opens: "scenes/ComicsScene" + the
    // digit + ".qscn".
    static std::string developerComicPath(corvado::u32 digit);

    GMapScene(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);
    // Releases the tutorial.
    ~GMapScene() override;

    // "LocationButtons" (its location buttons), "PlayButton" and the six
    // "LevelHint<n>Node" under "Scene"; nothing without "Scene".
    void onLoaded() override;
    // Entered: the cache emptied, the menu music, the selection from
    // "LevelIndex", the tutorial made, the records and buttons rebuilt;
    // consumed.
    bool onTransitionStart(corvado::CEventSceneTransitionStart* msg) override;
    // Entered: after a comic before a mini-game the mini-game loads, else the
    // tutorial starts. Left: an ended tutorial's flag cleared and saved, the
    // tutorial released. Consumed both ways.
    bool onTransitionEnd(corvado::CEventSceneTransitionEnd* msg) override;
    // "BackButton", "ShopButton", "PlayButton", a location (consumed) and
    // "SkipTutorialButton" (not consumed).
    bool onControlClicked(corvado::CEventControlClicked* msg) override;
    // A location's selector and panel follow the pointer; consumed for
    // location buttons.
    bool onControlHoverOn(corvado::CEventControlHoverOn* msg) override;
    bool onControlHoverOff(corvado::CEventControlHoverOff* msg) override;
    // Developer mode: "U" opens one more location.
    bool onKeyDown(corvado::CEventKeyDown* msg) override;
    // Developer mode: "1" to "5" open a comic; Escape goes back.
    bool onKeyUp(corvado::CEventKeyUp* msg) override;
    // The base tick, then the tutorial's step.
    bool onTimer(corvado::u32 periodMs) override;

    void buildLevelRecords();
    void refreshLocations();
    // Null hides every panel.
    void showLevelHint(GMapLocationButton* location);
    // panel is 1 to 6; at is the location's position and size its bounds
    // (none: the arrow points at the position itself).
    void placeLevelHint(corvado::u32 panel, const corvado::core::vector3df& at,
                        const corvado::core::vector3df& size = corvado::core::vector3df());
    // True past the records, or when every obligatory upgrade of the
    // location is bought.
    bool areObligatoryUpgradesBought(corvado::u32 index) const;
    void releaseTutorial();

    // The location an upgrade's ObligatoryLevel (counted from 1 over the
    // business levels) belongs to, or -1 for none among count locations.
    static corvado::s32 locationOfObligatoryLevel(corvado::s32 level, corvado::u32 count);
    // The first location of each group of eight is a mini-game past the first
    // group: 7, 15, 23, 31.
    static bool isMiniGameLocation(corvado::u32 index);

    std::vector<corvado::CSharedRef<GMapLocationButton>> locations;
    corvado::CSharedRef<GMapLocationButton> selectedLocation;
    corvado::CSharedRef<corvado::ControlNode> playButton;
    corvado::CSharedRef<corvado::BaseNode> levelHintNodes[hintCount];
    std::vector<GMapLevelRecord> levelRecords;
    GTutorialHost tutorial;
    // The shared collections read again after the cache was emptied.
    std::vector<corvado::CSharedRef<corvado::IContent>> sharedContent;

private:
    corvado::s32 indexOf(const GMapLocationButton* location) const;
    // The rank of location i from the stored scores.
    corvado::s32 rankOf(corvado::u32 i, const corvado::core::array<corvado::s32>& scores) const;
    // Play is open for an enabled location whose upgrades are bought.
    bool canPlay(corvado::u32 index) const;
    void select(GMapLocationButton* location);
    void openLocationLevel();
    void openTutorial(const corvado::SceneNode* from);
    corvado::CSharedRef<corvado::BaseNode> sceneRoot;
};

} // namespace quorvane
