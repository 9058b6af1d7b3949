#pragma once
// The running level: the scene of a level's "Level.qscn" that holds its
// buildings and state. For now its kind (1138), its configuration, the time
// played and the score it ended with; the level's clock, buildings and rules
// join it later. Made by the node factory; the level scene manager's tree, or
// the loading and play screens, hold it. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/SceneNode.h"
#include "game/model/GLevelConfiguration.h"
#include "game/nodes/GameNodeTypes.h"

namespace quorvane {

class GGameLevelScene : public corvado::TNodeClass<GGameLevelScene, corvado::SceneNode, EGT_GAME_LEVEL_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"GGameLevelScene"; }

    GGameLevelScene(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);
    ~GGameLevelScene() override;

    // The scene's copy, then a share of the source level's configuration.
    void copyFrom(const corvado::BaseNode* source, corvado::SceneManager* manager) override;

    // Keeps configuration (one reference; null: none) in place of the previous one.
    void setLevelConfiguration(GLevelConfiguration* configuration);
    // Lent; null until one is set.
    GLevelConfiguration* getLevelConfiguration() const { return configuration.get(); }

    // Paused (tutorial mode): only the car traffic moves, buildings stand.
    bool isPaused() const { return paused; }
    void setPaused(bool on) { paused = on; }

    // Time played, ms.
    corvado::f32 levelTime;
    // Written by the play screen when the level ends.
    corvado::f32 score;

private:
    corvado::CSharedRef<GLevelConfiguration> configuration;
    bool paused = false;
};

} // namespace quorvane
