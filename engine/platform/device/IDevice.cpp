#include "engine/platform/device/IDevice.h"

#include "engine/core/CContentNameTable.h"
#include "engine/core/CEngineLog.h"
#include "engine/core/CNodeFactory.h"
#include "engine/core/CProperties.h"
#include "engine/core/CPropertyDataFactory.h"
#include "engine/core/CRandom.h"
#include "engine/core/CStringIdTable.h"
#include "engine/platform/content/CDictionary.h"
#include "engine/platform/device/CContentProcessorsManager.h"
#include "engine/platform/device/CDeviceClock.h"
#include "engine/platform/device/CIrrDeviceLinux.h"
#include "engine/platform/device/CVideoModeList.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/graphics/CImageLoaderRegistry.h"
#include "engine/platform/graphics/CFrameUnderlay.h"
#include "engine/platform/graphics/CQuadBatch.h"
#include "engine/platform/particles/EmitterFactory.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "engine/platform/sound/CSoundReaderRegistry.h"
#include "engine/platform/sound/IAudioDriver.h"

#include <irrlicht/IVideoDriver.h>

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

// Scene managers made without the device's services take the process's device.
ISceneServices* processDevice()
{
    return &IDevice::Instance();
}

const bool processDeviceProvided = (ISceneServices::setProcessProvider(&processDevice), true);

} // namespace

IDevice* CCreateSingleton<IDevice>::Create()
{
    createServicesTheDeviceOutlives();
    IDevice* device = createDeviceInstance();
    CSingleton<IDevice>::published() = nullptr;
    if (!device) {
        // Only the NULL driver is asked for here, which needs nothing from the
        // system: without it the process cannot go on.
        CEngineLog::Instance().log("Could not create the device", "", ELS_ERROR);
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
      frameStepMs(15), lastStepTime(0), running(false), framesPerSecond(0), framesCounted(0), frameCountStart(0),
      frameCounting(false)
{
    CSingleton<IDevice>::publish(this);
}

IDevice::~IDevice()
{
    CSingleton<IDevice>::publish(nullptr);
}

void IDevice::presentFrame(const std::vector<core::recti>*)
{
    if (videoDriver)
        videoDriver->endScene();
    countFrameShown();
}

video::IImage* IDevice::createFrameShot()
{
    return videoDriver ? videoDriver->createScreenShot() : nullptr;
}

void IDevice::countFrameShown()
{
    if (!timer)
        return;
    const u32 now = timer->getRealTime();
    // The first frame opens the count; each later one ends a frame interval.
    if (!frameCounting) {
        frameCounting = true;
        frameCountStart = now;
        return;
    }
    ++framesCounted;
    const u32 elapsed = now - frameCountStart;
    if (elapsed >= 1000) {
        framesPerSecond = static_cast<s32>((u64(framesCounted) * 1000 + elapsed / 2) / elapsed);
        framesCounted = 0;
        frameCountStart = now;
    }
}

IRenderBatch* IDevice::getRenderBatch(video::IVideoDriver* driver)
{
    return driver && driver == videoDriver ? quadBatch.get() : nullptr;
}

} // namespace corvado
