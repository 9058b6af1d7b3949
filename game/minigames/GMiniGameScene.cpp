#include "game/minigames/GMiniGameScene.h"

namespace quorvane {

using namespace corvado;

GMiniGameScene::GMiniGameScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager)
{
}

GMiniGameScene::~GMiniGameScene() = default;

bool GMiniGameScene::loadConfiguration(const core::stringc& folder)
{
    return false;
}

} // namespace quorvane
