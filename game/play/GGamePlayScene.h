#pragma once
// The screen on which a level is played: it sets the level up from its
// folder, hangs the level scene manager (which shows the level) into its
// "InternalGamePlayScene", opens the objectives, the tutorial, the in-game
// menu and the help, and at the level's end writes the player's progress and
// opens the achievement popups and the results. Made by the node factory from
// "scenes/GamePlayScene.qscn"; the SceneManager's tree holds it, and it holds
// the level. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/CStringId.h"
#include "engine/widgets/BaseProgressBarNode.h"
#include "engine/widgets/CheckBoxNode.h"
#include "engine/widgets/TabSceneNode.h"
#include "engine/widgets/TextNode.h"
#include "game/model/GGameLevelScene.h"
#include "game/nodes/GEllipseSectorNode.h"
#include "game/play/GBuildMenu.h"
#include "game/play/GOffersPanels.h"
#include "game/play/GPanelClickFilter.h"
#include "game/play/GPlayTooltips.h"
#include "game/screens/GPlaySceneBase.h"
#include "game/screens/GTutorialHost.h"

#include <vector>

namespace corvado {
class CProperties;
} // namespace corvado

namespace quorvane {

class GAchievements;
class GBuildingNode;
class GBuildingType;
class GBuildingConstructedMessage;
class GBuildingIncomeMessage;
class GBuildingSelectedMessage;
class GDayEndedMessage;
class GLevelChangedMessage;
class GLevelCompletedMessage;
class GOperationDoneMessage;

class GGamePlayScene : public corvado::TNodeClass<GGamePlayScene, GPlaySceneBase, EGT_GAME_PLAY_SCENE> {
public:
    // ---- In this header: the class's names, paths, timings and developer keys ---------------
    static const wchar_t* staticClassName() { return L"GGamePlayScene"; }
    static constexpr const char* documentPath = "scenes/GamePlayScene.qscn";
    static constexpr const char* inGameMenuPath = "scenes/InGameMenuScene.qscn";
    static constexpr const char* helpPath = "scenes/HelpScene.qscn";
    static constexpr corvado::u32 timerPeriodMs = 20;
    // The level music starts after this much focus.
    static constexpr corvado::u32 musicDelayMs = 2000;
    // The sound group of the level's own sounds.
    static constexpr corvado::s32 levelSoundGroup = 2;

    enum EPendingStep : corvado::s32 {
        EPS_NONE = 0,
        EPS_OBJECTIVES = 1,
        EPS_TUTORIAL = 2,
        EPS_ACHIEVEMENT = 3,
    };

    // Developer keys (virtual key codes).
    static constexpr corvado::u32 keyE = 69;
    static constexpr corvado::u32 keyR = 82;
    static constexpr corvado::u32 keyMultiply = 106;
    static constexpr corvado::u32 keyAdd = 107;
    static constexpr corvado::u32 keyDivide = 111;
    static constexpr corvado::u32 keyMinus = 189;

    // ---- GGamePlayScene.cpp: construction, set-up, entering and leaving, the timer ----------
    GGamePlayScene(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);
    // The tutorial finished and released, the hint window let go, "AlmostEnd" stopped.
    ~GGamePlayScene() override;

    // The level music, musicCueId, even while it is still the empty name.
    bool getOwnMusicCue(corvado::CStringId& cue) const override;

    // Binds "InternalGamePlayScene" and, under its "GameMenu", the display's
    // nodes, each among the direct children of its parent.
    void onLoaded() override;

    // Nine steps: the configuration with its scores entry, the paths, the
    // level held, the tutorial when due, the rating and time nodes, the hint
    // window, then the level's one set-up in the level scene manager. False,
    // logging nothing, for an empty folder, no level, no
    // "InternalGamePlayScene", no level scene manager or no active player;
    // false with an error line without "LevelConfiguration.xml".
    bool startLevel(const corvado::core::stringc& folder, GGameLevelScene* level) override;

    // Entered: sound group 2 resumed, "MenuMusic" stopped, the music cue,
    // (forward) the level scene manager hung in, the displays filled, one 0 ms
    // tick. Left: the level's clock stops, group 2 pauses.
    bool onTransitionStart(corvado::CEventSceneTransitionStart* msg) override;
    // Entered: ready, the next step from where the player came from, the
    // level's clock runs; consumed. Left: the level's clock stops.
    bool onTransitionEnd(corvado::CEventSceneTransitionEnd* msg) override;
    // Lost: group 2 pauses and, once the objectives were shown, the in-game
    // menu opens over the current, ready play scene. Not consumed.
    bool onWindowFocus(corvado::CEventWindowFocus* msg) override;

    // The base tick, then the music, the pending step and the tutorial.
    bool onTimer(corvado::u32 periodMs) override;

    // Out of the four pre-handler lists, finished, released; nothing without one.
    void finishTutorial();

private:
    bool isCurrentScene() const;
    void setLevelClockEnabled(bool on);
    void setLevelSoundsPaused(bool paused);
    void openObjectives();
    void openTutorial(const corvado::core::stringc& folder);
    void makeHintWindow();

public:
    // ---- GGamePlaySceneMessages.cpp: the message map, keys, buttons, level messages ---------
    // The base scene's map plus the game messages 4096 to 4101, 4106 and
    // 4109, each consumed.
    static const corvado::CMessageMap& getMessageMap();
    bool handleMessage(corvado::CEvent* msg) override { return handleWithMap(getMessageMap(), msg); }

    // Escape, and the developer keys while IGameServices::isDeveloperMode.
    bool onKeyUp(corvado::CEventKeyUp* msg) override;
    // "MenuButton", "HelpButton" (consumed), "GoalsButton" and
    // "SkipTutorialButton" (not consumed), then the building menu's buttons.
    bool onControlClicked(corvado::CEventControlClicked* msg) override;

    bool onLevelCompleted(GLevelCompletedMessage* msg);
    bool onUnusedMessage(corvado::CEvent* msg);
    bool onLevelChangedMessage(GLevelChangedMessage* msg);
    bool onOperationDone(GOperationDoneMessage* msg);

    // ---- GGamePlaySceneLevelEnd.cpp: achievements and the level's end -----------------------
    bool onBuildingConstructed(GBuildingConstructedMessage* msg);

    // Once per level: the sounds, the progress written to the active player,
    // the level's score value, then the popups or the results.
    void completeLevel(bool normalScoreOnly);
    // The next pending achievement's popup; false when none opened (an id
    // whose popup does not load is lost).
    bool showNextAchievementPopup();
    bool openLevelCompletedScene();
    // Counters 7 to 9 from the rounded money (set, not added); saved on a change.
    void checkMoneyAchievements();

    // The progress rules of a level end of total on profile (index = its
    // "LevelIndex"), the achievements they reach appended to reached; the
    // level's stored score before (0 without one). Writes neither list for
    // an index outside 0 to kMaxProgressIndex (logged).
    static corvado::s32 writeProgress(corvado::CProperties& profile, corvado::s32 total, corvado::s32 expertScore,
                                      corvado::f32 levelTimeMs, GAchievements* achievements,
                                      std::vector<corvado::s32>& reached);

private:
    void addPending(corvado::s32 achievement, bool reached);

public:
    // ---- GGamePlaySceneDisplay.cpp: heads-up display ----------------------------------------
    // The full refresh: money, income, stock, workers, rating, goals, the
    // menus and the level panel, then the popups and tooltips.
    virtual void onLevelChanged();
    // Both goal panels, "TargetTimeText" and "TimeText" 0; on entering.
    void fillGoalPanels();
    // The day bar, the clock and its warning; every tick.
    void updateClock();
    // "Tab8"'s texts.
    void fillLevelPanel();

private:
    void bindDisplay();
    void refreshRating();
    void refreshGoals();
    corvado::TextNode* tabText(corvado::s32 index, const char* name) const;

public:
    // ---- GGamePlaySceneBuildingMenu.cpp: building menu, selection and tabs ------------------
    virtual bool onBuildingSelected(GBuildingSelectedMessage* msg);

    // The tab of the building selected (null: none), the sounds, the highlight.
    void selectBuilding(GBuildingNode* building, GBuildingNode* previous);
    void fillBuildingTab();
    void fillBuyTab();
    void fillBuyRequestTab();

    // Every building's tint dark, building's bright with type's serve area.
    void highlightBuilding(const GBuildingType* type, GBuildingNode* building);

    // A feature button's recharge indicator: its template's first two
    // sprites, the second covering the part still to recharge (p clamped to
    // 0 to 1); p -1 for none.
    static void showRecharge(corvado::ControlNode* button, corvado::f32 p);

    // A building losing the focus hides its serve area; consumed.
    bool onControlFocusOff(corvado::CEventControlFocusOff* msg) override;

private:
    // The tabs' fills of a refresh or a tick.
    void refreshMenus();
    // The building's tab filled again while it has something running.
    bool needsTabTicks() const;
    void fillHotelButtons(GBuildingNode* building);
    void fillJoyButtons(GBuildingNode* building);
    void fillServiceButton(GBuildingNode* building);
    void fillFeatureButton(corvado::ControlNode* button, GBuildingNode* building, corvado::u32 index);

    // The named child of "Tab6"'s button group.
    corvado::ControlNode* groupButton(corvado::ControlNode* group, const char* name) const;

public:
    // ---- GGamePlaySceneTabHints.cpp: building menu, tab hints -------------------------------
    // The "HintText" of a tab (-1: the active one) for the control under the
    // pointer; null gives the tab's default, which needs no selection.
    void showTabHint(const corvado::BaseNode* control, corvado::s32 tab = -1);

private:
    // ---- GGamePlaySceneBuildingCommands.cpp: building menu, button commands -----------------
    bool runBuildingCommand(const corvado::BaseNode* control);

public:
    // ---- GGamePlaySceneInfoCard.cpp: building menu, information card ------------------------
    // The card of a building type: name and price, figures, description,
    // after-upgrade or broken notes, picture and stars.
    void fillInfoCard(corvado::BaseNode* card, const GBuildingType* type, GBuildingNode* building,
                      bool fullDescription);
    // The card's figure after the name, labelled by what it is: the build's
    // cost on a build tab, else the buying price of another owner's
    // building, the buyer's offer, or the building's sale value.
    static corvado::core::stringw cardPriceText(const GBuildingType* type, const GBuildingNode* building,
                                                bool fullDescription);

    // ---- GGamePlayHints.cpp: build menu, offers, tooltips, hint window, income effects ------
    // "Tab10": the sell button's template and the place's card.
    void fillEmptyPlaceTab();

    // The tooltips' operations.
    virtual void hideCostsTooltip();
    virtual void hideWorkersTooltip();
    virtual void hideMoneyTooltip();

    // The pointer on a control: the popups hidden, then the tooltip and the
    // hint of the control; a building becomes the selection.
    bool onControlHoverOn(corvado::CEventControlHoverOn* msg) override;
    // The tooltips hidden, then what the control left had changed.
    bool onControlHoverOff(corvado::CEventControlHoverOff* msg) override;
    // The build lists and the offers lists; consumed.
    bool onListItemPressed(corvado::CEventListItemPressed* msg) override;
    bool onListItemHovered(corvado::CEventListItemHovered* msg) override;
    // The costs, workers, money or feature tooltip of a building-menu
    // button, for the selected building.
    void showControlTooltip(const corvado::ControlNode* control);
    // The build lists, the offers and the build buttons; on entering.
    void fillBuildAndOffers();
    // The build lists (hotels, attractions, supply businesses) and the
    // offers panels; from the full refresh.
    void refreshBuildAndOffers();
    // The hint window's step of a tick: a hint shown 10 s, then 30 s of rest,
    // each text once, on levels above 2 without a tutorial.
    void updateHintWindow(corvado::u32 elapsedMs);
    // A visible window whose countdown runs hides; true when it did.
    bool closeHintWindow();
    // The configuration's Name as a decimal number; 0 for none.
    corvado::s32 getLevelNumber() const;
    // The building's "MoneyBurst" overlay shown and its state played.
    static void burstMoney(GBuildingNode* building);
    virtual bool onDayEnded(GDayEndedMessage* msg);
    virtual bool onBuildingIncome(GBuildingIncomeMessage* msg);

    static constexpr corvado::s32 hintShowMs = 10000;
    static constexpr corvado::s32 hintRestMs = 30000;
    static constexpr corvado::s32 firstHintLevel = 3;
    // The hint window stands where a tutorial hint stands by default, in
    // front of the bar and behind the screens opened over the play screen.
    static constexpr corvado::f32 hintWindowDepth = -50.f;
    static inline const corvado::core::vector3df hintWindowAt{570.f, 516.f, hintWindowDepth};

    // ---- In this header: the accessors and the screen's state -------------------------------
    // Lent; null before startLevel.
    GGameLevelScene* getLevel() const { return level.get(); }
    ITutorial* getTutorial() const { return tutorial.get(); }
    corvado::BaseNode* getHintWindow() const { return hintWindow.get(); }

    // The feature whose button is under the pointer; -1 for none.
    corvado::s32 hoveredFeature = -1;

    GPlayTooltips tooltips;
    GBuildMenu buildMenu;
    GOffersPanels offersPanels;
    // The hint window's "NavFrom" was played and no "NavTo" since.
    bool hintHiding = false;

    corvado::CSharedRef<corvado::BaseNode> internalScene;
    corvado::CSharedRef<corvado::BaseNode> gameMenu;
    corvado::CSharedRef<corvado::TabSceneNode> actionsTabScene;
    corvado::CSharedRef<corvado::BaseNode> ratingNode;
    corvado::CSharedRef<corvado::BaseNode> timeNode;
    corvado::CSharedRef<corvado::TextNode> timeText;
    corvado::CSharedRef<GEllipseSectorNode> ellipse;
    corvado::CSharedRef<corvado::BaseNode> moneyNode;
    corvado::CSharedRef<corvado::TextNode> moneyText;
    corvado::CSharedRef<corvado::TextNode> incomeText;
    corvado::CSharedRef<corvado::BaseProgressBarNode> dayBar;
    corvado::CSharedRef<corvado::TextNode> guestsText;
    corvado::CSharedRef<corvado::BaseProgressBarNode> ratingBar;
    corvado::CSharedRef<corvado::TextNode> targetTimeText;
    corvado::CSharedRef<corvado::BaseNode> longArrow;
    corvado::CSharedRef<corvado::BaseNode> goalsNode;
    // The check boxes of "GoalsNode", in child order.
    std::vector<corvado::CSharedRef<corvado::CheckBoxNode>> goalLines;
    corvado::CSharedRef<corvado::TextNode> materialsText;
    corvado::CSharedRef<corvado::TextNode> workersText;
    // "Tab1" to "Tab10".
    corvado::CSharedRef<corvado::BaseNode> tabs[10];
    corvado::CSharedRef<corvado::BaseNode> panelRatingNode;
    corvado::CSharedRef<corvado::BaseNode> panelGoalsNode;
    // Index 0 "GameMenu"/"RatingNode", 1 "Tab8"'s; six each.
    corvado::CSharedRef<corvado::BaseNode> stars[2][6];
    corvado::CSharedRef<corvado::CheckBoxNode> panelGoals[4];
    // "Tab6"'s parts.
    corvado::CSharedRef<corvado::BaseNode> progressNode;
    corvado::CSharedRef<corvado::ControlNode> abortButton;
    corvado::CSharedRef<corvado::BaseProgressBarNode> progressBar;
    corvado::CSharedRef<corvado::TextNode> progressText;
    corvado::CSharedRef<corvado::TextNode> progressHint;
    corvado::CSharedRef<corvado::ControlNode> hotelButtons;
    corvado::CSharedRef<corvado::ControlNode> joyButtons;
    corvado::CSharedRef<corvado::ControlNode> serviceButtons;
    // The building whose highlight a refresh redraws.
    corvado::CSharedRef<GBuildingNode> highlighted;

    // The level's music cue; the empty name (-1) until a level is entered.
    corvado::CStringId musicCueId;
    std::vector<corvado::s32> pendingAchievements;
    corvado::s32 pendingStep;
    bool developerCompleted;
    bool objectivesShown;
    bool tutorialStarted;
    bool musicStarted;
    bool timeWarning;
    bool ready;
    // completeLevel ran for this level.
    bool levelCompleted;
    // Its total reached the level's expert score: the results' gold medal.
    bool expertScoreReached = false;
    // ms until the hint window is looked at again.
    corvado::s32 hintCountdown;
    std::vector<corvado::core::stringw> shownHints;

private:
    corvado::CSharedRef<GGameLevelScene> level;
    corvado::CSharedRef<corvado::BaseNode> hintWindow;
    // On "ActionsTabScene" and "GameMenu".
    corvado::CSharedRef<GPanelClickFilter> panelClicks;
    GTutorialHost tutorial;
};

} // namespace quorvane
