#pragma once
// The screen that shows a running level. For now only what the application and
// the screens ask of it: its kind (EGT_GAME_PLAY_SCENE), the cue of its level
// music and the level start, which fails until the level set-up joins it with
// the heads-up display and menus. Made by the node factory from
// "scenes/GamePlayScene.qscn"; the SceneManager's tree holds it. Main thread
// only.
#include "engine/core/CStringId.h"
#include "game/screens/GPlaySceneBase.h"

namespace quorvane {

class GGamePlayScene : public corvado::TNodeClass<GGamePlayScene, GPlaySceneBase, EGT_GAME_PLAY_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"GGamePlayScene"; }

    GGamePlayScene(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);
    ~GGamePlayScene() override;

    // The level's music, musicCueId, even while it is still the empty name.
    bool getOwnMusicCue(corvado::CStringId& cue) const override;

    // False for now: no level can be set up yet.
    bool startLevel(const corvado::core::stringc& folder, GGameLevelScene* level) override;

    // The level's music cue; the empty name (-1) until a level is set up.
    corvado::CStringId musicCueId;
};

} // namespace quorvane
