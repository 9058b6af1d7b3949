#include "game/play/GGamePlayScene.h"

namespace quorvane {

using namespace corvado;

GGamePlayScene::GGamePlayScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), musicCueId()
{
}

GGamePlayScene::~GGamePlayScene() = default;

bool GGamePlayScene::getOwnMusicCue(CStringId& cue) const
{
    cue = musicCueId;
    return true;
}

bool GGamePlayScene::startLevel(const core::stringc& folder, GGameLevelScene* level)
{
    return false;
}

} // namespace quorvane
