#pragma once
// Opening a level by name from a menu screen: the level loading scene
// "scenes/LoadingLevelScene.qscn" is opened (not kept running, "NavFrom" and
// "NavTo") and, when its root is a GLoadingLevelScene, told which level to
// load. Main thread only.
#include "engine/core/Types.h"
#include "game/screens/GLoadingLevelScene.h"

#include <irrlicht/irrString.h>

namespace corvado {
class SceneNode;
} // namespace corvado

namespace quorvane {

constexpr const char* loadingLevelScenePath = GLoadingLevelScene::documentPath;

// The scene switched to (lent), or null when the document does not open.
corvado::SceneNode* openLevelLoading(corvado::SceneNode& from, const corvado::core::stringc& levelName);

} // namespace quorvane
