#include "game/model/GGameLevelScene.h"

namespace quorvane {

using namespace corvado;

GGameLevelScene::GGameLevelScene(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), levelTime(0.f), score(0.f)
{
}

GGameLevelScene::~GGameLevelScene() = default;

void GGameLevelScene::copyFrom(const BaseNode* source, SceneManager* manager)
{
    SceneNode::copyFrom(source, manager);
    if (const GGameLevelScene* level = nodeCast<GGameLevelScene>(source))
        configuration = level->configuration;
}

void GGameLevelScene::setLevelConfiguration(GLevelConfiguration* newConfiguration)
{
    configuration = CSharedRef<GLevelConfiguration>::share(newConfiguration);
}

} // namespace quorvane
