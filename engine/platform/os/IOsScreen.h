#pragma once
// The display the windows appear on: its modes, its gamma ramps and its
// vertical sync. The display mode itself is never changed (full screen is a
// window covering the screen). The device owns it (createOsScreen). Main
// thread only.
#include "engine/core/IReferenceCounted.h"

#include <irrlicht/irrArray.h>

namespace corvado {

struct SOsVideoMode {
    u32 width = 0;
    u32 height = 0;
    u32 depth = 0;

    bool operator==(const SOsVideoMode& other) const
    {
        return width == other.width && height == other.height && depth == other.depth;
    }
};

class IOsScreen : public virtual IReferenceCounted {
public:
    // Every mode the display offers, without duplicates, and the one in use.
    // Without a mode extension the list holds only the desktop mode. False
    // (logged) without a display.
    virtual bool getVideoModes(core::array<SOsVideoMode>& modes, SOsVideoMode& desktop) = 0;

    // Gamma per colour, brightness and contrast as the device's gamma formula
    // takes them (see GammaRamp.h). False when the display has no gamma ramps.
    virtual bool setGammaRamp(f32 red, f32 green, f32 blue, f32 brightness, f32 contrast) = 0;
    // Reads the ramps back; brightness and contrast come back as 0.
    virtual bool getGammaRamp(f32& red, f32& green, f32& blue, f32& brightness, f32& contrast) = 0;

    // Whether an OpenGL context on this display may set its swap interval
    // (vertical sync) the way Irrlicht's driver does it (GLX_SGI_swap_control).
    // Asking touches no context.
    virtual bool offersSwapControl() = 0;

    // Whether the OpenGL context current on this thread can copy a part of
    // its back buffer to its window (GLX_MESA_copy_sub_buffer). Asked of the
    // context's own connection each time.
    virtual bool offersCopySubBuffer() = 0;
    // Copies a rectangle of the current context's back buffer to its window,
    // in window pixels counted from the bottom left as OpenGL counts them; the
    // back buffer keeps what it holds. False without the extension.
    virtual bool copySubBuffer(s32 x, s32 y, s32 width, s32 height) = 0;
};

// The caller drops it.
IOsScreen* createOsScreen();

} // namespace corvado
