#pragma once
// An Irrlicht OpenGL device for the drawing tests, on the display of a
// started XvfbServer.
#include <irrlicht/irrlicht.h>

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

} // namespace test
} // namespace corvado
