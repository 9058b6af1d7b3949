#pragma once
// The base of the mini-games, a level whose "Level.qscn" holds a mini-game in
// place of a level: the configuration file of its folder, the opening (a
// pause, the guide's bubble, the game), the clock and score fields and the
// common end, which stores the result in the player's profile and opens the
// results screen. Never made on its own: the node factory makes its
// subclasses from scene documents; the SceneManager's tree holds them. Main
// thread only.
#include "engine/core/CSharedRef.h"
#include "game/screens/GMiniGameSceneBase.h"

namespace corvado {
class IXMLReader;
} // namespace corvado

namespace quorvane {

class GMiniGameScene : public corvado::TNodeClass<GMiniGameScene, GMiniGameSceneBase, EGT_MINI_GAME_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"GMiniGameScene"; }
    static constexpr const char* configurationFileName = "MiniGameConfiguration.xml";
    static constexpr corvado::u32 basePeriodMs = 20;
    // Each game's own timer period.
    static constexpr corvado::u32 gamePeriodMs = 10;
    static constexpr corvado::u32 defaultOpeningPauseMs = 300;
    static constexpr corvado::s32 maxExpertScore = 2000000000;

    enum EGameState {
        EGS_CREATED = 0,
        EGS_OPENING = 1,
        EGS_INSTRUCTIONS = 2,
        EGS_PLAYING = 3,
    };

    GMiniGameScene(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);
    ~GMiniGameScene() override;

    // The base is no game of its own: null. Each game clones as itself.
    corvado::BaseNode* clone(corvado::BaseNode* parentNode, corvado::SceneManager* manager) const override;

    // Reads folder followed by "MiniGameConfiguration.xml"; false, with one
    // error line, when the file does not open (the game is played with what
    // it has) or is damaged: it does not read whole, or leaves MaxLevelTime
    // at 0 or less (the game is not played). An ExpertScore out of 0 to
    // maxExpertScore is bounded with a warning.
    bool loadConfiguration(const corvado::core::stringc& folder) override;
    // False after a damaged configuration.
    bool isPlayable() const override;
    // Reads up to the end tag of "MiniGame" (true when it came). "MaxLevelTime"
    // and "ExpertScore" take their "Value" when it is there; every other
    // element, the root included, goes to readConfigurationElement with the
    // reader standing on it.
    bool readConfiguration(corvado::IXMLReader* reader);
    // A game's own elements; the base reads none.
    virtual void readConfigurationElement(corvado::IXMLReader* reader);

    // Binds "Scene", "UI" under it, and "Zuvor" and "ZuvorText" in "UI".
    void onLoaded() override;
    // The scene base's step, then the opening pause.
    bool onTimer(corvado::u32 periodMs) override;

    // Stores state and restarts stateTimeMs; the opening shows the guide's
    // text transparent, the instructions play its "Appear", the game makes
    // the guide and its text play "Disappear".
    void setGameState(corvado::s32 newState);
    // Once a game: writes the result to the active player's progress (only
    // for a game that was played, wasPlayed, and a location index from 0 to
    // kMaxProgressIndex), hands it to the results store and opens the results
    // screen with the gain.
    void finishGame();
    // The game ran on a configuration that was not damaged (a missing one is
    // no damage: the game runs on its defaults).
    virtual bool wasPlayed() const;

    corvado::s32 state;
    corvado::u32 stateTimeMs;
    corvado::u32 openingPauseMs;
    corvado::CSharedRef<corvado::BaseNode> guide;
    corvado::CSharedRef<corvado::BaseNode> guideText;
    corvado::u32 timeMs;
    corvado::s32 score;
    corvado::s32 maxLevelTime;
    corvado::s32 expertScore;
    // The last loadConfiguration read its file whole.
    bool configurationLoaded;
    // The last loadConfiguration found its file damaged.
    bool configurationDamaged;
    // finishGame ran for this game.
    bool finished;

    // The bound "Scene" and its "UI"; null when missing.
    corvado::BaseNode* getSceneNode() const { return sceneNode.get(); }
    corvado::BaseNode* getUiNode() const { return uiNode.get(); }

protected:
    // A new game: no time, no score, not finished.
    void resetGame();
    // A click of the control "MenuButton" leaves two scenes back, storing
    // nothing: true for it, false for any other control.
    bool leaveByMenuButton(const corvado::BaseNode* control);
    // "MiniGamesMusic" unless it plays already, at once: no fade-in.
    void playMiniGameMusic();

private:
    // The progress of a finished game in the active player's profile; the
    // score gained.
    corvado::s32 storeResult();
    void openResults(corvado::s32 gain);

    corvado::CSharedRef<corvado::BaseNode> sceneNode;
    corvado::CSharedRef<corvado::BaseNode> uiNode;
};

} // namespace quorvane
