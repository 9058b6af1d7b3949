#include "game/play/GGamePlayScene.h"

namespace quorvane {

using namespace corvado;

GGamePlayScene::GGamePlayScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), musicCueId()
{
}

GGamePlayScene::~GGamePlayScene() = default;

} // namespace quorvane
