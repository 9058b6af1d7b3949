#pragma once
// The screen between the menus and play: given a level folder's name by its
// opener, it loads the folder's "Level.qscn", prepares the play screen for a
// level or hands a mini-game over directly, one heavy step per tick of its
// focus timer under a progress bar, and goes back to its opener when a step
// fails. Made by the node factory from "scenes/LoadingLevelScene.qscn"; the
// SceneManager's tree holds it. Main thread only.
#include "engine/core/CSharedRef.h"
#include "game/screens/GBaseSceneNode.h"

namespace corvado {
class CContentManager;
}

namespace quorvane {

class GPlaySceneBase;

class GLoadingLevelScene : public corvado::TNodeClass<GLoadingLevelScene, GBaseSceneNode, EGT_LOADING_LEVEL_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"GLoadingLevelScene"; }
    static constexpr const char* documentPath = "scenes/LoadingLevelScene.qscn";
    static constexpr const char* playScenePath = "scenes/GamePlayScene.qscn";
    // The first document loads once the screen has been focused for longer
    // than this, so that the entering transition plays undisturbed.
    static constexpr corvado::u32 firstLoadDelayMs = 500;

    // The step the next tick runs.
    enum ELoadState : corvado::u32 {
        ELS_IDLE = 0,
        ELS_WAITING = 1,
        ELS_LOAD_LEVEL = 2,
        ELS_IDENTIFY_LEVEL = 3,
        ELS_LOAD_PLAY_SCENE = 4,
        ELS_START_LEVEL = 5,
    };

    // node as a loading screen when it is one (kind EGT_LOADING_LEVEL_SCENE),
    // else null: an opener sets levelName through it right after the switch.
    static GLoadingLevelScene* cast(corvado::BaseNode* node);

    GLoadingLevelScene(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);
    // Drops the play screen and the level when still held.
    ~GLoadingLevelScene() override;

    // Binds "ProgressBg" and "Progress" under "Scene".
    void onLoaded() override;
    // The base behaviour first. Entered: sound group 2 stops, the bar
    // empties and the steps start again at ELS_WAITING; consumed, as when
    // this screen is the one left.
    bool onTransitionStart(corvado::CEventSceneTransitionStart* msg) override;
    // The base tick, then the step of loadState; after a failed step the
    // screen goes back to its opener, after any other the bar moves.
    bool onTimer(corvado::u32 periodMs) override;

    // The steps; each answers whether it succeeded.
    bool loadLevelScene();
    bool identifyLevelScene();
    bool loadPlayScene();
    bool startLevel();
    // The bar jumps to the target in one tick.
    void updateProgressBar();

    // "levels/" + the folder levelName names + "/".
    corvado::core::stringc getLevelFolder() const;
    // The one folder under "levels/" that a level name names, its "." and
    // "x/.." parts folded ("level8/../level7" names "level7"); empty for an
    // empty name, one that names no single folder there, or one that leads
    // out of the assets (absolute, or climbing above them), which sets
    // outside.
    static corvado::core::stringc levelFolderName(const corvado::core::stringc& name, bool* outside = nullptr);
    // The document a level name loads: "levels/" + its folder + "/Level.qscn";
    // empty when levelFolderName is.
    static corvado::core::stringc levelDocumentPath(const corvado::core::stringc& name);

    // The level folder's name under "levels/", for example "level1"; a name
    // with a path separator or ".." loads nothing.
    corvado::core::stringc levelName;
    corvado::CSharedRef<corvado::BaseNode> progressBg;
    corvado::CSharedRef<corvado::BaseNode> progressBar;
    corvado::f32 shownProgress;
    corvado::f32 targetProgress;
    corvado::f32 fullProgress;
    corvado::u32 loadState;
    // The root of the level's document, then of the play screen; held until
    // the hand-over.
    corvado::CSharedRef<corvado::BaseNode> levelScene;
    corvado::CSharedRef<GPlaySceneBase> playScene;

private:
    // The application's content manager, else this screen's own.
    corvado::CContentManager* findContentManager() const;
    void goBackToOpener();
};

} // namespace quorvane
