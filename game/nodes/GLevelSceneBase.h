#pragma once
// What the nodes of a level see of its scene: its paths, and the kind
// (EGT_GAME_LEVEL_SCENE) by which a node finds the level above it and casts
// it to this class. The model's level scene implements it. The SceneManager's
// tree holds it. Main thread only.
#include "engine/core/SceneNode.h"
#include "game/nodes/GameNodeTypes.h"
#include "game/nodes/IGLevelPathsSource.h"

namespace quorvane {

class GLevelSceneBase : public corvado::SceneNode, public IGLevelPathsSource {
public:
    static constexpr corvado::s32 typeId = EGT_GAME_LEVEL_SCENE;

    // Every level scene is of kind EGT_GAME_LEVEL_SCENE, whatever id its own
    // class answers.
    bool isKindOf(corvado::s32 id) const override { return id == typeId || SceneNode::isKindOf(id); }

protected:
    GLevelSceneBase(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager)
        : SceneNode(key, parentNode, manager)
    {
    }
};

} // namespace quorvane
