#include "game/screens/GLevelOpening.h"

#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "game/screens/GLoadingLevelScene.h"

namespace quorvane {

using namespace corvado;

SceneNode* openLevelLoading(SceneNode& from, const core::stringc& levelName)
{
    SceneNode* opened =
        from.gotoScene(loadingLevelScenePath, false, SceneManager::stateNavFrom(), SceneManager::stateNavTo());
    // Any other root just shows.
    if (GLoadingLevelScene* loading = GLoadingLevelScene::cast(opened))
        loading->levelName = levelName;
    return opened;
}

} // namespace quorvane
