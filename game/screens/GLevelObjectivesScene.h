#pragma once
// The panel over the play screen when a level starts: the level's name and
// description, a welcome line on the very first level and the level's
// targets; two seconds after it came up it starts the level's music. Escape,
// Enter or "OkButton" go back to the play screen. Made by the node factory
// from "scenes/LevelObjectivesScene.qscn"; the SceneManager's tree holds it.
// Main thread only.
#include "engine/core/CSharedRef.h"
#include "game/screens/GBaseSceneNode.h"

namespace corvado {
class ButtonNode;
class TextNode;
}

namespace quorvane {

class GGameLevelScene;

class GLevelObjectivesScene
    : public corvado::TNodeClass<GLevelObjectivesScene, GBaseSceneNode, EGT_LEVEL_OBJECTIVES_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"GLevelObjectivesScene"; }
    static constexpr const char* documentPath = "scenes/LevelObjectivesScene.qscn";
    // The level's music starts once the panel has had the focus this long.
    static constexpr corvado::u32 musicDelayMs = 2000;
    // Below this level index only the expert score line shows.
    static constexpr corvado::s32 firstTimedLevelIndex = 3;

    GLevelObjectivesScene(
        const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);
    ~GLevelObjectivesScene() override;

    // Keeps level (one reference) in place of the previous one.
    void setLevel(GGameLevelScene* level);
    GGameLevelScene* getLevel() const { return level.get(); }
    // Opened again while the level runs: "OkButton" reads "%Obj_Resume%"
    // in place of its document's caption, as it returns to the level.
    void setResuming(bool on) { resuming = on; }

    // Binds the nine nodes under "Scene"; the texts only when TextNodes.
    void onLoaded() override;
    // The base behaviour; entered: the cue "ObjectivesWindow" and, with a
    // level and its configuration, the texts; consumed.
    bool onTransitionStart(corvado::CEventSceneTransitionStart* msg) override;
    // The base behaviour; "OkButton" goes back and is consumed.
    bool onControlClicked(corvado::CEventControlClicked* msg) override;
    // The base tick, then the music step.
    bool onTimer(corvado::u32 periodMs) override;

    corvado::CSharedRef<corvado::TextNode> levelText;
    corvado::CSharedRef<corvado::TextNode> welcomeText;
    corvado::CSharedRef<corvado::TextNode> infoText;
    corvado::CSharedRef<corvado::BaseNode> clock;
    corvado::CSharedRef<corvado::TextNode> expertTimeText;
    corvado::CSharedRef<corvado::BaseNode> goldStar;
    corvado::CSharedRef<corvado::TextNode> expertScoreText;
    corvado::CSharedRef<corvado::BaseNode> silverStar;
    corvado::CSharedRef<corvado::TextNode> scoreText;
    corvado::CSharedRef<corvado::ButtonNode> okButton;

private:
    void fillTexts();
    // Over a play screen, its music, once it is not playing yet.
    void playLevelMusic();

    corvado::CSharedRef<GGameLevelScene> level;
    bool resuming = false;
};

} // namespace quorvane
