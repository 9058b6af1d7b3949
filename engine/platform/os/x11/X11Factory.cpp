// The one place that picks the X11 implementations of the OS interfaces.
#include "engine/core/CEngineLog.h"
#include "engine/platform/os/IOsScreen.h"
#include "engine/platform/os/IOsWindow.h"
#include "engine/platform/os/x11/CX11Display.h"
#include "engine/platform/os/x11/CX11Screen.h"
#include "engine/platform/os/x11/CX11Window.h"

#include <cstdio>

namespace corvado {

IOsWindow* createOsWindow()
{
    return new CX11Window;
}

IOsScreen* createOsScreen()
{
    return new CX11Screen;
}

bool activateOsWindow(u64 nativeId)
{
    if (nativeId == 0)
        return false;
    CSharedRef<CX11Display> display(new CX11Display);
    if (!display->connect())
        return false;
    Display* x = display->get();
    const Window target = static_cast<Window>(nativeId);
    char hint[32];
    std::snprintf(hint, sizeof hint, "0x%llx", static_cast<unsigned long long>(nativeId));
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, target, &attributes)) {
        CEngineLog::Instance().log("The running instance's window is gone", hint, 1);
        return false;
    }
    // Mapping an iconified window restores it; the manager then raises and
    // focuses it. The request comes from a user's start, like a pager's.
    XMapRaised(x, target);
    if (display->hasWindowManager()) {
        XEvent message = {};
        message.xclient.type = ClientMessage;
        message.xclient.window = target;
        message.xclient.message_type = display->atoms().netActiveWindow;
        message.xclient.format = 32;
        message.xclient.data.l[0] = 2;
        message.xclient.data.l[1] = CurrentTime;
        XSendEvent(x, display->root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
    }
    XSync(x, False);
    return true;
}

} // namespace corvado
