#include "engine/platform/IDevice.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CProperties.h"
#include "engine/platform/CContentProcessorsManager.h"
#include "engine/platform/CDeviceClock.h"
#include "engine/platform/CDictionary.h"
#include "engine/platform/CIrrDeviceLinux.h"
#include "engine/platform/CQuadBatch.h"
#include "engine/platform/CVideoModeList.h"
#include "engine/platform/IAudioDriver.h"
#include "engine/platform/IFileSystem.h"

#include <cstdlib>

namespace corvado {

IDevice* CCreateSingleton<IDevice>::Create()
{
    IDevice* device = createDeviceInstance();
    CSingleton<IDevice>::published() = nullptr;
    if (!device) {
        // Only the NULL driver is asked for here, which needs nothing from the
        // system: without it the process cannot go on.
        CEngineLog::Instance().log("Could not create the device", "", 2);
        std::abort();
    }
    return device;
}

void CCreateSingleton<IDevice>::Destroy(IDevice* device)
{
    device->drop();
}

IDevice::IDevice()
    : videoDriver(nullptr), soundManager(nullptr), framePeriodMs(5),
      frameStepMs(15), lastStepTime(0), running(false)
{
    CSingleton<IDevice>::publish(this);
}

IDevice::~IDevice()
{
    CSingleton<IDevice>::publish(nullptr);
}

} // namespace corvado
