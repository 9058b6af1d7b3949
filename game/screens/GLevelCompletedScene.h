#pragma once
// The results of a finished business level: the score for completing it, the
// bonus above that, the total counted up on screen, the expert time and the
// time played, and a closing line with the player's name. Closing removes the
// level and goes back along the scenes to the one that opened the loading
// screen, then on to the map after the very first level, to the next level's
// comic and, after the final level, once to the main menu. Made by the node
// factory from "scenes/LevelCompletedScene.qscn"; the SceneManager's tree
// holds it. Main thread only.
#include "game/screens/GResultsScene.h"

namespace quorvane {

class GGameLevelScene;

class GLevelCompletedScene
    : public corvado::TNodeClass<GLevelCompletedScene, GResultsScene, EGT_LEVEL_COMPLETED_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"GLevelCompletedScene"; }
    static constexpr const char* documentPath = "scenes/LevelCompletedScene.qscn";
    static constexpr const char* mapScenePath = "scenes/MapScene.qscn";
    // The cues after this much focus: the fanfare once per screen object, the
    // menu music once per entry.
    static constexpr corvado::u32 fanfareDelayMs = 2000;
    static constexpr corvado::u32 musicDelayMs = 5000;
    // Levels up to this number show no time lines.
    static constexpr corvado::s32 lastUntimedLevelNumber = 3;
    // The final level: only the time lines, and the final credits once.
    static constexpr corvado::s32 finalLevelNumber = 35;

    GLevelCompletedScene(
        const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);
    ~GLevelCompletedScene() override;

    // Keeps level (one reference) in place of the previous one.
    void setLevel(GGameLevelScene* level);
    GGameLevelScene* getLevel() const { return level.get(); }
    // The level's total reached its expert score: the score line shows its
    // "GoldIcon" in place of its "Icon" (false by default).
    void setExpertScoreReached(bool reached) { expertScoreReached = reached; }

    // Binds the five line nodes under "Scene" with their "Text" children
    // (kept only when TextNodes), and "DoneText".
    void onLoaded() override;
    // The base behaviour; entered: with a level, the lines, their layout and
    // a new count; consumed.
    bool onTransitionStart(corvado::CEventSceneTransitionStart* msg) override;
    // The base tick, the timed cues and the count.
    bool onTimer(corvado::u32 periodMs) override;

    // Ends the running level and goes back to the scene that opened the
    // loading screen, on to the map after the very first level and to the
    // next level's comic; after the final level, once, to the main menu.
    void close() override;

    // The level's number; -1 without a level or configuration.
    corvado::s32 getLevelNumber() const;

    bool fanfarePlayed;
    bool musicPlayed;
    corvado::CSharedRef<corvado::BaseNode> expertTimeNode;
    corvado::CSharedRef<corvado::BaseNode> timeNode;
    corvado::CSharedRef<corvado::BaseNode> timeScoreNode;
    corvado::CSharedRef<corvado::BaseNode> expertScoreNode;
    corvado::CSharedRef<corvado::BaseNode> scoreNode;
    corvado::CSharedRef<corvado::TextNode> expertTimeText;
    corvado::CSharedRef<corvado::TextNode> timeText;
    corvado::CSharedRef<corvado::TextNode> timeScoreText;
    corvado::CSharedRef<corvado::TextNode> expertScoreText;
    corvado::CSharedRef<corvado::TextNode> scoreText;

private:
    void setUp();
    void layOut(corvado::s32 levelNumber);
    void writeShownScore();
    void writeShownTime();

    corvado::CSharedRef<GGameLevelScene> level;
    bool expertScoreReached = false;
};

} // namespace quorvane
