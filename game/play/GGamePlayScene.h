#pragma once
// The screen that shows a running level. For now only what the application
// asks of it: its kind (type 1120) and the cue of its level music; the level
// set-up, heads-up display and menus join it later. Made by the node factory
// from "scenes/GamePlayScene.qscn"; the SceneManager's tree holds it. Main
// thread only.
#include "engine/core/CStringId.h"
#include "game/screens/GBaseSceneNode.h"

namespace quorvane {

class GGamePlayScene : public corvado::TNodeClass<GGamePlayScene, GBaseSceneNode, EGT_GAME_PLAY_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"GGamePlayScene"; }

    GGamePlayScene(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);
    ~GGamePlayScene() override;

    // The level's music, musicCueId, even while it is still the empty name.
    bool getOwnMusicCue(corvado::CStringId& cue) const override;

    // The level's music cue; the empty name (-1) until a level is set up.
    corvado::CStringId musicCueId;
};

} // namespace quorvane
