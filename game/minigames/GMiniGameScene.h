#pragma once
// The base of the mini-games, a level whose "Level.qscn" holds a mini-game in
// place of a level. For now its kind (EGT_MINI_GAME_SCENE) and the
// configuration step the loading screen calls; the opening, the game clock, the
// scores and the common end join it later. Made by the node factory; the
// SceneManager's tree holds it. Main thread only.
#include "game/screens/GMiniGameSceneBase.h"

namespace quorvane {

class GMiniGameScene : public corvado::TNodeClass<GMiniGameScene, GMiniGameSceneBase, EGT_MINI_GAME_SCENE> {
public:
    static const wchar_t* staticClassName() { return L"GMiniGameScene"; }

    GMiniGameScene(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);
    ~GMiniGameScene() override;

    // False until the mini-games read their configuration files.
    bool loadConfiguration(const corvado::core::stringc& folder) override;
};

} // namespace quorvane
