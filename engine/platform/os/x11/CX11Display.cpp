/*
 * Opens one X connection on first need, fetches the atoms in one round trip and answers questions
 * about the screen and its window manager. connect must have succeeded before the atoms, the root
 * window or the screen number mean anything; without it the size queries give 0 and
 * hasWindowManager gives false, while activateWindow connects by itself. Protocol errors go to a
 * handler that logs them, which lets calls on windows of other clients fail with a return value.
 */
#include "engine/platform/os/x11/CX11Display.h"

#include "engine/core/CEngineLog.h"

#include <X11/Xatom.h>

#include <cstdio>

namespace corvado {

namespace {

// Xlib's own handler ends the process on any protocol error, even a stale window
// id handed over by another instance. Ours logs and lets the failed call return.
int logXError(Display* display, XErrorEvent* error)
{
    // Runs inside Xlib, so it may not send requests on the connection; looking up the text sends
    // none.
    char text[128] = {0};
    XGetErrorText(display, error->error_code, text, sizeof text - 1);
    char hint[192];
    std::snprintf(hint, sizeof hint, "%s (request %u.%u, resource 0x%lx)", text,
        static_cast<unsigned>(error->request_code), static_cast<unsigned>(error->minor_code),
        static_cast<unsigned long>(error->resourceid));
    CEngineLog::Instance().log("X error", hint, ELS_WARNING);
    return 0;
}

} // namespace

CX11Display::CX11Display()
    : display(nullptr), screenNumber(0), rootWindow(None), triedToConnect(false)
{
}

CX11Display::~CX11Display()
{
    // Closing also ends the windows and cursors made on this connection, so their holders must
    // keep a reference until they are done.
    if (display)
        XCloseDisplay(display);
}

bool CX11Display::connect()
{
    if (triedToConnect)
        return display != nullptr;
    // Set before the attempt, so that a failure is remembered and not tried or logged again.
    triedToConnect = true;

    display = XOpenDisplay(nullptr);
    if (!display) {
        const char* name = XDisplayName(nullptr);
        CEngineLog::Instance().log("Could not open the X display", name ? name : "", ELS_ERROR);
        return false;
    }
    // Holds for the whole process, including connections that a driver or library opens.
    XSetErrorHandler(&logXError);
    screenNumber = DefaultScreen(display);
    rootWindow = RootWindow(display, screenNumber);

    // The order here must match the indices read from values below.
    char* atomNames[] = {
        const_cast<char*>("WM_PROTOCOLS"),
        const_cast<char*>("WM_DELETE_WINDOW"),
        const_cast<char*>("_NET_WM_PING"),
        const_cast<char*>("_NET_WM_STATE"),
        const_cast<char*>("_NET_WM_STATE_FULLSCREEN"),
        const_cast<char*>("_NET_ACTIVE_WINDOW"),
        const_cast<char*>("_NET_SUPPORTING_WM_CHECK"),
        const_cast<char*>("_NET_WM_NAME"),
        const_cast<char*>("UTF8_STRING"),
        const_cast<char*>("_NET_WM_PID"),
    };
    Atom values[sizeof atomNames / sizeof atomNames[0]] = {};
    // False creates atoms the server does not know yet, so a missing name does not come back as
    // None.
    XInternAtoms(display, atomNames, sizeof atomNames / sizeof atomNames[0], False, values);
    names.wmProtocols = values[0];
    names.wmDeleteWindow = values[1];
    names.netWmPing = values[2];
    names.netWmState = values[3];
    names.netWmStateFullscreen = values[4];
    names.netActiveWindow = values[5];
    names.netSupportingWmCheck = values[6];
    names.netWmName = values[7];
    names.utf8String = values[8];
    names.netWmPid = values[9];
    return true;
}

u32 CX11Display::screenWidth() const
{
    return display ? static_cast<u32>(DisplayWidth(display, screenNumber)) : 0;
}

u32 CX11Display::screenHeight() const
{
    return display ? static_cast<u32>(DisplayHeight(display, screenNumber)) : 0;
}

u32 CX11Display::screenDepth() const
{
    return display ? static_cast<u32>(DefaultDepth(display, screenNumber)) : 0;
}

namespace {

Window readWindowProperty(Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    Window result = None;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format,
            &count, &remaining, &data) == Success) {
        // Xlib hands items of format 32 over as unsigned long, 8 bytes wide on 64-bit Linux, hence
        // the cast.
        if (type == XA_WINDOW && format == 32 && count == 1 && data)
            result = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    }
    // May be set even when the checks above failed.
    if (data)
        XFree(data);
    return result;
}

} // namespace

bool CX11Display::hasWindowManager() const
{
    if (!display)
        return false;
    // The manager names a child window that names itself; a stale id left
    // by a manager that died fails the second read.
    const Window check = readWindowProperty(display, rootWindow, names.netSupportingWmCheck);
    if (check == None)
        return false;
    return readWindowProperty(display, check, names.netSupportingWmCheck) == check;
}

bool CX11Display::activateWindow(Window target)
{
    if (!connect())
        return false;
    char hint[32];
    std::snprintf(hint, sizeof hint, "0x%llx", static_cast<unsigned long long>(target));
    XWindowAttributes attributes;
    // A dead id makes this return 0 after logXError has run.
    if (!XGetWindowAttributes(display, target, &attributes)) {
        CEngineLog::Instance().log("The running instance's window is gone", hint, ELS_WARNING);
        return false;
    }
    // Mapping an iconified window restores it; the manager then raises and
    // focuses it. The request comes from a user's start, like a pager's.
    XMapRaised(display, target);
    // Without a manager nobody would act on the request; the window is then just mapped and
    // raised. Managers listen on the root window through the redirect mask.
    if (hasWindowManager()) {
        XEvent message = {};
        message.xclient.type = ClientMessage;
        message.xclient.window = target;
        message.xclient.message_type = names.netActiveWindow;
        message.xclient.format = 32;
        message.xclient.data.l[0] = 2;
        message.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, rootWindow, False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
    }
    // Waits until the server has handled the requests, so the caller may exit right away.
    XSync(display, False);
    return true;
}

} // namespace corvado
