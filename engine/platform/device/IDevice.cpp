#include "engine/platform/IDevice.h"

#include "engine/core/CContentNameTable.h"
#include "engine/core/CEngineLog.h"
#include "engine/core/CNodeFactory.h"
#include "engine/core/CPropertyDataFactory.h"
#include "engine/core/CRandom.h"
#include "engine/core/CStringIdTable.h"
#include "engine/core/CProperties.h"
#include "engine/platform/CContentProcessorsManager.h"
#include "engine/platform/CDeviceClock.h"
#include "engine/platform/CDictionary.h"
#include "engine/platform/CImageLoaderRegistry.h"
#include "engine/platform/CIrrDeviceLinux.h"
#include "engine/platform/CProfileManager.h"
#include "engine/platform/CQuadBatch.h"
#include "engine/platform/CSoundReaderRegistry.h"
#include "engine/platform/CVideoModeList.h"
#include "engine/platform/EmitterFactory.h"
#include "engine/platform/IAudioDriver.h"
#include "engine/platform/IFileSystem.h"

#include <cstdlib>

namespace corvado {

namespace {

// The exit processing destroys singletons in reverse order of creation. The
// device goes with its receivers (the game's objects, content managers, scene
// trees), whose destructors still intern names, free property values, unload
// sounds and images and touch profiles: every service they may reach is made
// here first, so that it is destroyed after the device, never before.
void createServicesTheDeviceOutlives()
{
    CEngineLog::Instance();
    CStringIdTable::Instance();
    CContentNameTable::Instance();
    CPropertyDataFactory::Instance();
    CRandom::Instance();
    CNodeFactory::Instance();
    CImageLoaderRegistry::Instance();
    CSoundReaderRegistry::Instance();
    EmitterFactory::Instance();
    CProfileManager::Instance();
}

} // namespace

IDevice* CCreateSingleton<IDevice>::Create()
{
    createServicesTheDeviceOutlives();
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
