#pragma once
// The native window as the device sees it: open, restyle, close, and the pump
// that turns the system's events into COsEvent records. The device owns it
// (createOsWindow); video drivers attach through getNativeId. Main thread only.
#include "engine/core/IReferenceCounted.h"
#include "engine/platform/os/COsEvent.h"

#include <irrlicht/dimension2d.h>

namespace corvado {

class IOsCursor;

class IOsWindow : public virtual IReferenceCounted {
public:
    // Opens a window with a client area of width x height: centred on the
    // screen, or, in full screen, covering it. False (logged) without a display
    // or when already open. The window is shown once EOET_SHOWN arrives.
    virtual bool open(u32 width, u32 height, bool fullScreen) = 0;
    // Destroys the window; EOET_DESTROYED follows from the pump.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Takes the next pending event without waiting; false when none is left.
    virtual bool nextEvent(COsEvent& event) = 0;
    // Waits at most timeoutMs for the next event; false when none came.
    virtual bool waitEvent(COsEvent& event, u32 timeoutMs) = 0;
    // Whether a close request waits, without handling any other event: for
    // long work between two passes of the pump. The request stays for
    // nextEvent, which gives it before anything else.
    virtual bool hasCloseRequest() = 0;

    // Kept while closed and applied when the window opens.
    virtual void setTitle(const wchar_t* title) = 0;
    virtual bool setFullScreen(bool fullScreen) = 0;
    virtual bool isFullScreen() const = 0;
    // New client size; windowed, the window is centred again.
    virtual bool resize(u32 width, u32 height) = 0;
    // Whether the user may drag the window's size.
    virtual void setResizable(bool resizable) = 0;
    // The client size as last reported by the system (or asked for).
    virtual core::dimension2d<u32> getSize() const = 0;

    // Our own flags, kept from the events: active while shown and focused;
    // minimized only after an unmap by the window manager, never by maximizing.
    virtual bool isActive() const = 0;
    virtual bool isShown() const = 0;
    virtual bool isMinimized() const = 0;
    // Restores, raises and focuses the window.
    virtual void activate() = 0;
    // While suspended (and the window open), the screen saver and the
    // display's power saving stay away; false lets them back, and so does
    // closing the window. Repeating a state changes nothing.
    virtual void suspendScreenSaver(bool suspend) = 0;

    // The system's window id (for SIrrlichtCreationParameters::WindowId, with
    // IgnoreInput set so that the driver reads no input), 0 while closed.
    virtual u64 getNativeId() const = 0;
    // Lent; lives as long as this window.
    virtual IOsCursor* getCursor() = 0;
};

// A window object, not yet open; the caller drops it.
IOsWindow* createOsWindow();

// Restores and raises another process's window, given its native id (the
// single-instance case). False when there is no display or the id is 0.
bool activateOsWindow(u64 nativeId);

} // namespace corvado
