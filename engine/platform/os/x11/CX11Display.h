#pragma once
// One connection to the X server with the atoms the window needs, shared by a
// window and its cursor (or owned by a screen object). Counted so that a
// grabbed cursor keeps the connection it made its shapes on. Main thread only.
#include "engine/core/IReferenceCounted.h"

#include <X11/Xlib.h>

namespace corvado {

struct SX11Atoms {
    Atom wmProtocols = None;
    Atom wmDeleteWindow = None;
    Atom netWmPing = None;
    Atom netWmState = None;
    Atom netWmStateFullscreen = None;
    Atom netActiveWindow = None;
    Atom netSupportingWmCheck = None;
    Atom netWmName = None;
    Atom utf8String = None;
    Atom netWmPid = None;
};

class CX11Display : public virtual IReferenceCounted {
public:
    CX11Display();
    ~CX11Display() override;
    CX11Display(const CX11Display&) = delete;
    CX11Display& operator=(const CX11Display&) = delete;

    // Connects to $DISPLAY once; later calls report whether that worked.
    // A failure is logged the first time.
    bool connect();
    bool isConnected() const { return display != nullptr; }

    Display* get() const { return display; }
    int screen() const { return screenNumber; }
    Window root() const { return rootWindow; }
    u32 screenWidth() const;
    u32 screenHeight() const;
    u32 screenDepth() const;
    const SX11Atoms& atoms() const { return names; }

    // True when an EWMH window manager runs (its check window is alive).
    bool hasWindowManager() const;

    // Restores and raises another client's window (the running instance's)
    // and asks the window manager to focus it. False when the window is gone.
    bool activateWindow(Window target);

private:
    Display* display;
    int screenNumber;
    Window rootWindow;
    SX11Atoms names;
    bool triedToConnect;
};

} // namespace corvado
