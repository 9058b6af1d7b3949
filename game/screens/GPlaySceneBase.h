#pragma once
// What the screens ask of the play screen, which game/play implements: the
// level start of the loading screen, and the kind (EGT_GAME_PLAY_SCENE) by
// which the screens find a play screen and cast it to this class. Its level
// music it tells through getOwnMusicCue. The SceneManager's tree holds it. Main
// thread only.
#include "engine/core/Types.h"
#include "game/screens/GBaseSceneNode.h"

namespace quorvane {

class GGameLevelScene;

class GPlaySceneBase : public GBaseSceneNode {
public:
    static constexpr corvado::s32 typeId = EGT_GAME_PLAY_SCENE;

    // Every play screen is of kind EGT_GAME_PLAY_SCENE, whatever id its own
    // class answers.
    bool isKindOf(corvado::s32 id) const override { return id == typeId || GBaseSceneNode::isKindOf(id); }

    // Sets level up in the screen from its folder ("levels/<name>/") and
    // makes it the level scene manager's scene. False: the screen cannot be
    // used and the loading screen goes back.
    virtual bool startLevel(const corvado::core::stringc& folder, GGameLevelScene* level) = 0;

protected:
    GPlaySceneBase(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager)
        : GBaseSceneNode(key, parentNode, manager)
    {
    }
};

} // namespace quorvane
