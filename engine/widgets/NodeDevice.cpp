/*
 * Casts the services of the node's manager, or of the process when it has none, to IDevice, null
 * on mismatch.
 */
#include "engine/widgets/NodeDevice.h"

#include "engine/core/SceneManager.h"
#include "engine/platform/device/IDevice.h"

namespace corvado {

IDevice* getNodeDevice(const BaseNode& node)
{
    SceneManager* manager = node.getSceneManager();
    ISceneServices* services = manager ? manager->getServices() : ISceneServices::getProcessServices();
    return dynamic_cast<IDevice*>(services);
}

} // namespace corvado
