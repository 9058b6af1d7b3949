#pragma once
// An Irrlicht OpenGL device for the drawing tests, on the display of a
// started XvfbServer.
#include "tests/support/XvfbServer.h"

#include <irrlicht/irrlicht.h>

#include <string>

namespace corvado {
namespace test {

// A window of width x height with 24-bit colour whose log lines are kept
// quiet, run once; null when no OpenGL device can be made. The caller drops it.
// Mesa's software driver stays loaded for the rest of the process: it keeps
// memory in its own statics, which would look leaked to LeakSanitizer once
// unloaded.
irr::IrrlichtDevice* createOpenGLTestDevice(irr::u32 width, irr::u32 height);

// Loads Mesa's software driver for the rest of the process, as
// createOpenGLTestDevice does; for tests that make their OpenGL devices
// some other way (through the engine's device).
void keepSoftwareOpenGLLoaded();

// A private Xvfb with one OpenGL device of width x height on it, for the
// drawing tests' fixtures.
class OpenGLTestWindow {
public:
    ~OpenGLTestWindow() { close(); }
    // Empty when the window is up, else why it is not.
    std::string open(irr::u32 width, irr::u32 height);
    // The device goes before its server; whatever holds the driver's textures
    // must have gone first.
    void close();

    XvfbServer server;
    irr::IrrlichtDevice* device = nullptr;
    irr::video::IVideoDriver* driver = nullptr;
};

} // namespace test
} // namespace corvado
