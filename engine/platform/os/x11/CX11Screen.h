#pragma once
// The X screen's modes (XF86VidMode, else only the desktop mode), gamma
// ramps (XF86VidMode, else reported as unsupported), swap control and the
// copy of back-buffer parts to the window (GLX).
// Made by createOsScreen, owned by the device. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/platform/os/IOsScreen.h"
#include "engine/platform/os/x11/CX11Display.h"

namespace corvado {

class CX11Screen : public IOsScreen {
public:
    CX11Screen();

    bool getVideoModes(core::array<SOsVideoMode>& modes, SOsVideoMode& desktop) override;
    bool setGammaRamp(f32 red, f32 green, f32 blue, f32 brightness, f32 contrast) override;
    bool getGammaRamp(f32& red, f32& green, f32& blue, f32& brightness, f32& contrast) override;
    // GLX_SGI_swap_control among the extensions GLX can use on this screen
    // (for a direct context, those its driver offers). Asked once.
    bool offersSwapControl() override;
    bool offersCopySubBuffer() override;
    bool copySubBuffer(s32 x, s32 y, s32 width, s32 height) override;

    using CopySubBufferFunction = void (*)(Display*, XID, int, int, int, int);

private:
    // The server's ramp size, 0 when it has none (logged once).
    u32 gammaRampSize();

    CSharedRef<CX11Display> display;
    bool gammaChecked;
    u32 rampSize;
    // -1 not asked yet, else the answer.
    int swapControl;
    // The copy function found when last asked, and the connection it was
    // asked of; null when it had none.
    CopySubBufferFunction copyFunction;
    Display* copyDisplay;
};

} // namespace corvado
