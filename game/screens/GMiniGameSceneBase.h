#pragma once
// What the screens ask of a mini-game, which game/minigames implements: the
// reading of its configuration from its level folder, and the kind
// (EGT_MINI_GAME_SCENE) by which the loading screen finds a mini-game root and
// casts it to this class. The SceneManager's tree holds it. Main thread only.
#include "engine/core/Types.h"
#include "game/screens/GBaseSceneNode.h"

namespace quorvane {

class GMiniGameSceneBase : public GBaseSceneNode {
public:
    static constexpr corvado::s32 typeId = EGT_MINI_GAME_SCENE;

    // Every mini-game is of kind EGT_MINI_GAME_SCENE, whatever id its own class
    // answers.
    bool isKindOf(corvado::s32 id) const override { return id == typeId || GBaseSceneNode::isKindOf(id); }

    // Reads the mini-game's configuration from folder ("levels/<name>/");
    // false when it cannot be read.
    virtual bool loadConfiguration(const corvado::core::stringc& folder) = 0;
    // After loadConfiguration: false when the game must not be played (its
    // configuration is there but damaged).
    virtual bool isPlayable() const { return true; }

protected:
    GMiniGameSceneBase(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager)
        : GBaseSceneNode(key, parentNode, manager)
    {
    }
};

} // namespace quorvane
