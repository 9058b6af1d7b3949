#include "game/screens/GLevelOpening.h"

#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"

namespace quorvane {

using namespace corvado;

SceneNode* openLevelLoading(SceneNode& from, const core::stringc& levelName)
{
    SceneNode* loading =
        from.gotoScene(loadingLevelScenePath, false, SceneManager::stateNavFrom(), SceneManager::stateNavTo());
    // The level's name goes to the loading scene's class here, once the
    // game has one; any other root just shows.
    (void)levelName;
    return loading;
}

} // namespace quorvane
