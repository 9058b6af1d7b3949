/*
 * Answers each lookup from the installed IGameServices, or from the process device when none is
 * installed. The choice is made anew on every call, and a null from the installed services is
 * returned as it is, without trying the device.
 */
#include "game/screens/GServiceLookup.h"

#include "engine/platform/device/IDevice.h"
#include "game/screens/IGameServices.h"

namespace quorvane {

using namespace corvado;

CDictionary* findDictionary()
{
    if (IGameServices* services = IGameServices::getInstance())
        return services->getDictionary();
    return IDevice::Instance().getDictionary();
}

CSoundManager* findSoundManager()
{
    if (IGameServices* services = IGameServices::getInstance())
        return services->getSoundManager();
    return IDevice::Instance().getSoundManager();
}

IFileSystem* findFileSystem()
{
    if (IGameServices* services = IGameServices::getInstance())
        return services->getFileSystem();
    return IDevice::Instance().getFileSystem();
}

} // namespace quorvane
