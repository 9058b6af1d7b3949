/*
 * Opens the loading screen from a menu and hands it the name of the level to load.
 */
#include "game/screens/GLevelOpening.h"

#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "game/screens/GLoadingLevelScene.h"

namespace quorvane {

using namespace corvado;

SceneNode* openLevelLoading(SceneNode& from, const core::stringc& levelName)
{
    SceneNode* opened =
        GBaseSceneNode::openScreenOfClass(from, loadingLevelScenePath, GLoadingLevelScene::typeId,
                                          GLoadingLevelScene::staticClassName(), false, SceneManager::stateNavFrom(),
                                          SceneManager::stateNavTo());
    // Setting the name after the switch is early enough: the loading screen first reads it after
    // more than 500 ms of focus.
    if (opened)
        static_cast<GLoadingLevelScene*>(opened)->levelName = levelName;
    return opened;
}

} // namespace quorvane
