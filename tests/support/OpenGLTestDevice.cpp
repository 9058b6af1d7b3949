/*
 * Brings up an Irrlicht OpenGL window on a private X server and takes both down again. open starts
 * the server, makes the device and borrows its driver; close undoes this in reverse. The software
 * driver is loaded before the device is made.
 */
#include "tests/support/OpenGLTestDevice.h"

#include <dlfcn.h>

#include <initializer_list>

namespace corvado {
namespace test {

namespace {

class CQuietReceiver : public irr::IEventReceiver {
public:
    // True marks a log line as handled, so Irrlicht does not print it; other events stay
    // unhandled.
    bool OnEvent(const irr::SEvent& event) override { return event.EventType == irr::EET_LOG_TEXT_EVENT; }
};

} // namespace

void keepSoftwareOpenGLLoaded()
{
    // The first path that loads ends the search; when neither does, device creation still goes
    // ahead.
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"})
        if (dlopen(path, RTLD_NOW | RTLD_NODELETE))
            break;
}

irr::IrrlichtDevice* createOpenGLTestDevice(irr::u32 width, irr::u32 height)
{
    keepSoftwareOpenGLLoaded();
    // Stateless, so one for every device of the process.
    static CQuietReceiver quiet;
    irr::SIrrlichtCreationParameters parameters;
    parameters.DriverType = irr::video::EDT_OPENGL;
    parameters.WindowSize = irr::core::dimension2d<irr::u32>(width, height);
    parameters.Bits = 24;
    parameters.EventReceiver = &quiet;
    irr::IrrlichtDevice* device = irr::createDeviceEx(parameters);
    if (device)
        device->run();
    return device;
}

std::string OpenGLTestWindow::open(irr::u32 width, irr::u32 height)
{
    if (!server.start())
        return server.error();
    device = createOpenGLTestDevice(width, height);
    if (!device)
        return "no OpenGL device on " + server.displayName();
    driver = device->getVideoDriver();
    return std::string();
}

void OpenGLTestWindow::close()
{
    if (device)
        device->drop();
    // Cleared so that a second close, such as the destructor's, does not drop the device again.
    device = nullptr;
    driver = nullptr;
    server.stop();
}

} // namespace test
} // namespace corvado
