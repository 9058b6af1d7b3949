// The one place that picks the X11 implementations of the OS interfaces.
#include "engine/core/CSharedRef.h"
#include "engine/platform/os/IOsScreen.h"
#include "engine/platform/os/IOsWindow.h"
#include "engine/platform/os/x11/CX11Display.h"
#include "engine/platform/os/x11/CX11Screen.h"
#include "engine/platform/os/x11/CX11Window.h"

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
    return display->activateWindow(static_cast<Window>(nativeId));
}

} // namespace corvado
