#pragma once
// What the device takes from the system: clock, window, screen, the Irrlicht
// devices that carry the video drivers, the audio driver kind. Empty means the
// real one; tests put in fakes to run the device without X. A plain value,
// read by the device's constructor. Main thread only.
#include "engine/core/CSharedRef.h"

#include <functional>

namespace irr {
class IrrlichtDevice;
struct SIrrlichtCreationParameters;
} // namespace irr

namespace corvado {

class CDeviceClock;
class IOsScreen;
class IOsWindow;

// The audio drivers the device can make.
enum EDeviceAudioDriverType : u32 {
    EDADT_NULL = 0,
    EDADT_OPENAL = 1,
};

struct SDevicePlatform {
    // Null: a clock on the system's monotonic clock.
    CSharedRef<CDeviceClock> clock;
    // Each gives a new object that the caller drops. Empty: createOsWindow,
    // createOsScreen and irr::createDeviceEx.
    std::function<IOsWindow*()> createWindow;
    std::function<IOsScreen*()> createScreen;
    std::function<irr::IrrlichtDevice*(const irr::SIrrlichtCreationParameters&)> createIrrlichtDevice;
    u32 audioDriverType = EDADT_OPENAL;
    // The OpenAL device opened (null: the default one).
    const c8* audioDeviceName = nullptr;
    // OpenAL: the device is opened on a worker thread while the caller goes
    // on (to start the video driver); resetDevice, run and the destructor
    // wait for it, so the audio driver is there from the first reset on.
    bool openAudioInBackground = false;
};

} // namespace corvado
