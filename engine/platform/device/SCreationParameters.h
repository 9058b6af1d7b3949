#pragma once
// What the device is created or reset with: the video driver kind, the window
// and the driver's buffers. A plain value; the device keeps a copy in
// IDevice::creationParams. Main thread.
#include "engine/core/Types.h"

#include <irrlicht/dimension2d.h>

namespace corvado {

// The video driver kinds the game asks for. Direct3D does not exist on this
// platform: both of its kinds make the OpenGL driver (with a log line).
enum EDeviceDriverType : u32 {
    EDDT_NULL = 0,
    EDDT_DIRECT3D8 = 1,
    EDDT_DIRECT3D9 = 2,
    EDDT_OPENGL = 3,
};

struct SCreationParameters {
    u32 driverType = EDDT_NULL;
    // Client area, width then height; both must be at least 1.
    core::dimension2d<s32> windowSize = core::dimension2d<s32>(800, 600);
    u32 bits = 16;
    u8 zBufferBits = 16;
    bool fullscreen = false;
    bool stencilBuffer = false;
    bool vsync = false;
    u8 antiAlias = 0;
    // In full screen the window takes the desktop's size, whatever windowSize says.
    bool desktopSizeInFullscreen = false;
    // Handed to Irrlicht's drivers as they are (its creation flags of the same names).
    bool withAlphaChannel = false;
    bool doublebuffer = true;
    bool ignoreInput = false;
    bool stereobuffer = false;
    bool highPrecisionFPU = false;
    // The native id of the device's window (0 while there is none). The device
    // always uses a window of its own; the game reads this to hand the id on
    // (the single-instance guard).
    u64 windowId = 0;
    // The engine version the caller was built against (see CIrrDeviceStub::checkVersion).
    const c8* sdkVersion = "1.4.2";

    // Copies everything except sdkVersion.
    void copyFrom(const SCreationParameters& other)
    {
        const c8* keptVersion = sdkVersion;
        *this = other;
        sdkVersion = keptVersion;
    }
};

} // namespace corvado
