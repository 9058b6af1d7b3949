#pragma once
// The results of a finished mini-game: the time played and the score gained,
// both counted up from 0, and a closing line with the player's name. Closing
// goes back past the mini-game and the loading screen to the scene that
// opened the loading screen (the map, or the comic that handed over). Made by
// the node factory from "scenes/MiniCompletedScene.qscn"; the SceneManager's
// tree holds it. Main thread only.
#include "game/screens/GResultsScene.h"

namespace quorvane {

class GMiniCompletedScene : public corvado::TNodeClass<GMiniCompletedScene, GResultsScene, EGT_MINI_COMPLETED_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"GMiniCompletedScene"; }
    static constexpr const char* documentPath = "scenes/MiniCompletedScene.qscn";

    GMiniCompletedScene(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);
    ~GMiniCompletedScene() override;

    // The mini-game's MaxLevelTime, the time played (ms) and the score gained;
    // only the last two are shown.
    void setResults(corvado::s32 maxLevelTime, corvado::s32 timeMs, corvado::s32 score);
    // The rank this play's score reached (0 none, 1 the score, 2 the expert
    // score; -1 not known) and the points the next rank asks for: the score
    // line's star and the closing line show it.
    void setRank(corvado::s32 reached, corvado::s32 nextRankPoints);

    // Binds "TimeNode" and "ScoreNode" under "Scene" with their "Text"
    // children (kept only when TextNodes), and "DoneText".
    void onLoaded() override;
    // The base behaviour; entered: the cue "AchievementUnlocked", the lines
    // at 0 and a new count; consumed.
    bool onTransitionStart(corvado::CEventSceneTransitionStart* msg) override;
    // The base tick and the count, both lines rewritten while it runs.
    bool onTimer(corvado::u32 periodMs) override;

    // Ends the running level and goes back to the scene that opened the
    // loading screen.
    void close() override;

    corvado::s32 maxLevelTime;
    corvado::s32 resultTimeMs;
    corvado::s32 resultScore;
    corvado::s32 rank = -1;
    corvado::s32 nextRankScore = 0;
    corvado::CSharedRef<corvado::BaseNode> timeNode;
    corvado::CSharedRef<corvado::BaseNode> scoreNode;
    corvado::CSharedRef<corvado::TextNode> timeText;
    corvado::CSharedRef<corvado::TextNode> scoreText;

private:
    void writeShownValues();
    void showRank();
};

} // namespace quorvane
