#include "game/screens/GRunningLevel.h"

#include "engine/core/CTimersManager.h"
#include "engine/core/SceneManager.h"
#include "game/screens/IGameServices.h"

namespace quorvane {

using namespace corvado;

void endRunningLevel()
{
    IGameServices* services = IGameServices::getInstance();
    SceneManager* levels = services ? services->getLevelSceneManager() : nullptr;
    if (!levels)
        return;
    levels->setScene(nullptr);
    // The level scene manager's clock is the application's level timers.
    if (CTimersManager* clock = levels->getManager())
        clock->setEnabled(true);
}

} // namespace quorvane
