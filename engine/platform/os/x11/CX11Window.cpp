/*
 * Runs one top-level X window and turns its X events into game events. open connects, creates the
 * window, sets its properties and maps it; close or a DestroyNotify ends it, and the object can
 * then open another. Events flow from nextEvent or waitEvent through the input method's filter to
 * translate, which updates flags, size and cursor position along the way. Calls such as resize or
 * setFullScreen just send requests: getSize, isShown and isActive follow the events, so the queue
 * must be read regularly.
 */
#include "engine/platform/os/x11/CX11Window.h"

#include "engine/core/TextUtils.h"

#include "engine/core/CEngineLog.h"
#include "engine/platform/os/x11/X11KeyMap.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/scrnsaver.h>
#include <irrlicht/Keycodes.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <poll.h>
#include <time.h>
#include <unistd.h>

namespace corvado {

namespace {

// ClientMessage needs no mask. Kept as one constant because openInputContext selects again and
// XSelectInput replaces the whole mask.
const long windowEvents = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask
    | PointerMotionMask | EnterWindowMask | LeaveWindowMask | FocusChangeMask | StructureNotifyMask | ExposureMask;

// _NET_WM_STATE actions and the EWMH source of a request from an application.
const long netWmStateRemove = 0;
const long netWmStateAdd = 1;
const long sourceApplication = 1;

// WM_NAME and WM_CLASS are Latin-1.
std::string toLatin1(const core::stringw& text)
{
    std::string out;
    for (u32 i = 0; i < text.size(); ++i) {
        // Latin-1 codes equal the first 256 code points: 0xE9 stays one byte, 0x20AC becomes '?'.
        // A zero would end the C string early, so it is replaced too.
        const u32 c = static_cast<u32>(text[i]);
        out += c > 0 && c <= 0xFF ? static_cast<char>(c) : '?';
    }
    return out;
}

// The first code point of a UTF-8 text, 0 when the text is empty or malformed.
u32 firstCodePoint(const unsigned char* text, int length)
{
    if (length <= 0)
        return 0;
    const u32 lead = text[0];
    int extra = 0;
    u32 value = 0;
    if (lead < 0x80)
        return lead;
    // The lead byte's high bits give the number of bytes that follow, its low bits the top of the
    // value.
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (length < extra + 1)
        return 0;
    // Each following byte adds six bits. E2 82 AC: 0xE2 & 0x0F = 2, then 2 << 6 | 0x02 = 0x82,
    // then 0x82 << 6 | 0x2C = 0x20AC.
    for (int i = 1; i <= extra; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (text[i] & 0x3F);
    }
    static const u32 smallest[] = {0, 0x80, 0x800, 0x10000};
    // Refuses values written with more bytes than needed (C0 80 gives 0, below 0x80), those past
    // the Unicode range and UTF-16 surrogates.
    if (value < smallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return value;
}

s64 monotonicMs()
{
    // Setting the system clock does not move this one, so waits keep their length.
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<s64>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

CX11Window::CX11Window()
    : display(new CX11Display), cursor(nullptr), window(None), closingWindow(None),
      inputMethod(nullptr), inputContext(nullptr), requestedSize(0, 0), size(0, 0),
      fullScreen(false), resizable(false), withWindowManager(false), shown(false),
      focused(false), minimized(false), focusWhenMapped(false), closeRequested(false), screenSaverSuspended(false),
      screenSaverExtension(-1), lastUserTime(CurrentTime)
{
    // The cursor shares the connection, which is not opened yet; whoever holds the cursor longer
    // than the window keeps the connection open with it.
    cursor = CSharedRef<CX11Cursor>(new CX11Cursor(display));
    std::memset(pressedCharacter, 0, sizeof pressedCharacter);
}

CX11Window::~CX11Window()
{
    Display* x = display->get();
    suspendScreenSaver(false);
    if (window != None) {
        // The context refers to the window and to the input method, so it goes before both. A
        // window closed earlier has already taken its context along.
        closeInputContext();
        cursor->detach();
        XDestroyWindow(x, window);
    }
    if (inputMethod)
        XCloseIM(inputMethod);
    if (x)
        XSync(x, False);
}

void CX11Window::resetFlags()
{
    shown = false;
    focused = false;
    minimized = false;
    focusWhenMapped = false;
    closeRequested = false;
    std::memset(pressedCharacter, 0, sizeof pressedCharacter);
}

bool CX11Window::open(u32 width, u32 height, bool full)
{
    if (window != None) {
        CEngineLog::Instance().log("The window is already open", "", ELS_WARNING);
        return false;
    }
    if (width == 0 || height == 0) {
        CEngineLog::Instance().log("Cannot open a window without an area", "", ELS_ERROR);
        return false;
    }
    if (!display->connect())
        return false;

    Display* x = display->get();
    // Asked once per opening; setFullScreen and activate go by this answer.
    withWindowManager = display->hasWindowManager();
    requestedSize.set(width, height);
    fullScreen = full;
    resetFlags();

    XSetWindowAttributes attributes = {};
    // No background: the server would clear every exposed area to it before
    // the driver draws, which flickers.
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.event_mask = windowEvents;
    window = XCreateWindow(x, display->root(), 0, 0, width, height, 0, CopyFromParent, InputOutput,
        CopyFromParent, CWBackPixmap | CWBorderPixel | CWEventMask, &attributes);
    if (window == None) {
        CEngineLog::Instance().log("Could not create the window", "", ELS_ERROR);
        return false;
    }
    // Assumed until the server reports: a ConfigureNotify with another size, say from a tiling
    // manager, corrects it and is passed on as EOET_RESIZED.
    size = fullScreen ? core::dimension2d<u32>(display->screenWidth(), display->screenHeight())
                      : requestedSize;

    const SX11Atoms& atoms = display->atoms();
    // With these the manager sends a message on close instead of cutting the connection, and can
    // check by ping that the program still responds.
    Atom protocols[] = {atoms.wmDeleteWindow, atoms.netWmPing};
    XSetWMProtocols(x, window, protocols, 2);

    // Must live until XSetWMProperties returns, as classHint points into it. Taken from the title
    // at opening; a later setTitle does not change the class.
    const std::string className = titleText.size() ? toLatin1(titleText) : std::string("corvado");
    XClassHint classHint = {};
    classHint.res_name = const_cast<char*>(className.c_str());
    classHint.res_class = const_cast<char*>(className.c_str());
    XWMHints wmHints = {};
    wmHints.flags = InputHint | StateHint;
    wmHints.input = True;
    wmHints.initial_state = NormalState;
    XSetWMProperties(x, window, nullptr, nullptr, nullptr, 0, nullptr, &wmHints, &classHint);

    // Xlib reads format 32 data as an array of long, also where long has 64 bits; a plain pid_t
    // would be read past its end.
    const long pid = static_cast<long>(getpid());
    XChangeProperty(x, window, atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(&pid), 1);
    if (fullScreen) {
        // Read by the window manager when the window is first mapped.
        const Atom state = atoms.netWmStateFullscreen;
        XChangeProperty(x, window, atoms.netWmState, XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(&state), 1);
    }
    applyTitle();
    placeWindow();

    openInputContext();
    // Held keys repeat as presses only, as on Windows, not as release-press pairs.
    XkbSetDetectableAutoRepeat(x, True, nullptr);
    cursor->attach(window);
    XMapRaised(x, window);
    // Round trip: a video driver attaches to this id on a connection of its own,
    // so the server must know the window before the id is handed out.
    XSync(x, False);
    return true;
}

// Centres the window or covers the screen. An 800x600 window on 1920x1080 goes to (1920 - 800) / 2
// = 560, (1080 - 600) / 2 = 240. The sums are signed because a window larger than the screen
// starts at a negative place: width 2560 gives -320.
void CX11Window::placeWindow()
{
    Display* x = display->get();
    const s32 screenWidth = static_cast<s32>(display->screenWidth());
    const s32 screenHeight = static_cast<s32>(display->screenHeight());
    // First the limits, then the size: a manager could hold a fixed-size window to the old ones.
    applySizeHints();
    if (fullScreen) {
        XMoveResizeWindow(x, window, 0, 0, static_cast<unsigned>(screenWidth), static_cast<unsigned>(screenHeight));
    } else {
        const s32 width = static_cast<s32>(requestedSize.Width);
        const s32 height = static_cast<s32>(requestedSize.Height);
        XMoveResizeWindow(x, window, (screenWidth - width) / 2, (screenHeight - height) / 2,
            requestedSize.Width, requestedSize.Height);
    }
}

void CX11Window::applySizeHints()
{
    const s32 screenWidth = static_cast<s32>(display->screenWidth());
    const s32 screenHeight = static_cast<s32>(display->screenHeight());
    XSizeHints* hints = XAllocSizeHints();
    if (!hints)
        return;
    hints->flags = USPosition | USSize;
    if (fullScreen) {
        hints->x = 0;
        hints->y = 0;
        hints->width = screenWidth;
        hints->height = screenHeight;
    } else {
        hints->width = static_cast<int>(requestedSize.Width);
        hints->height = static_cast<int>(requestedSize.Height);
        hints->x = (screenWidth - hints->width) / 2;
        hints->y = (screenHeight - hints->height) / 2;
        if (!resizable) {
            // A fixed size in full screen would stop some managers from
            // covering the screen, so it is set for windowed use only.
            hints->flags |= PMinSize | PMaxSize;
            hints->min_width = hints->max_width = hints->width;
            hints->min_height = hints->max_height = hints->height;
        }
    }
    XSetWMNormalHints(display->get(), window, hints);
    XFree(hints);
}

void CX11Window::openInputContext()
{
    Display* x = display->get();
    // Kept across windows and closed in the destructor; after a failure the next opening tries
    // again.
    if (!inputMethod) {
        XSetLocaleModifiers("");
        inputMethod = XOpenIM(x, nullptr, nullptr, nullptr);
        if (!inputMethod) {
            CEngineLog::Instance().log("No X input method: keys type Latin-1 characters only", "", ELS_INFORMATION);
            return;
        }
    }
    inputContext = XCreateIC(inputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
        XNClientWindow, window, XNFocusWindow, window, nullptr);
    if (!inputContext) {
        CEngineLog::Instance().log("No X input context: keys type Latin-1 characters only", "", ELS_INFORMATION);
        return;
    }
    // The method names events it wants to see in XFilterEvent; if it names none, the mask stays as
    // it was.
    long filtered = 0;
    XGetICValues(inputContext, XNFilterEvents, &filtered, nullptr);
    XSelectInput(x, window, windowEvents | filtered);
}

void CX11Window::closeInputContext()
{
    if (inputContext)
        XDestroyIC(inputContext);
    inputContext = nullptr;
}

void CX11Window::close()
{
    if (window == None)
        return;
    suspendScreenSaver(false);
    // The context and the cursor let go of the window while its id is still valid.
    closeInputContext();
    cursor->detach();
    XDestroyWindow(display->get(), window);
    // A round trip: once this returns, every other client sees the window gone.
    XSync(display->get(), False);
    // The DestroyNotify is still to be read from the queue. translate knows it by this id and
    // reports EOET_DESTROYED, even if another window is open by then.
    closingWindow = window;
    window = None;
    resetFlags();
}

bool CX11Window::isOpen() const
{
    return window != None;
}

bool CX11Window::nextEvent(COsEvent& event)
{
    // A request that hasCloseRequest took out of the queue is reported here, ahead of events that
    // came before it.
    if (closeRequested && window != None) {
        closeRequested = false;
        event = COsEvent();
        event.type = EOET_CLOSE_REQUEST;
        return true;
    }
    Display* x = display->get();
    if (!x)
        return false;
    // XPending also sends the buffered requests. Events that translate does not report are
    // consumed and the loop goes on, so false means that nothing is left to read.
    while (XPending(x) > 0) {
        XEvent xevent;
        XNextEvent(x, &xevent);
        // The input method takes the key presses of a compose sequence.
        if (XFilterEvent(&xevent, None))
            continue;
        if (translate(xevent, event))
            return true;
    }
    return false;
}

Bool CX11Window::isCloseRequest(Display*, XEvent* xevent, XPointer self)
{
    // Called by XCheckIfEvent for queued events, where Xlib calls are not allowed: it just
    // compares. The type is tested before the fields of message are read.
    const CX11Window* owner = reinterpret_cast<const CX11Window*>(self);
    const XClientMessageEvent& message = xevent->xclient;
    return xevent->type == ClientMessage && message.window == owner->window
        && message.message_type == owner->display->atoms().wmProtocols && message.format == 32
        && static_cast<Atom>(message.data.l[0]) == owner->display->atoms().wmDeleteWindow;
}

bool CX11Window::hasCloseRequest()
{
    Display* x = display->get();
    if (closeRequested || !x || window == None)
        return closeRequested;
    // Reads what the connection holds without waiting; other events stay queued.
    XEvent found;
    // Removes the message from the queue, so the flag is what is left of it until nextEvent
    // reports it once.
    if (XCheckIfEvent(x, &found, &CX11Window::isCloseRequest, reinterpret_cast<XPointer>(this)))
        closeRequested = true;
    return closeRequested;
}

bool CX11Window::waitEvent(COsEvent& event, u32 timeoutMs)
{
    Display* x = display->get();
    if (!x)
        return false;
    // A fixed end point, so that unreported events and signals do not lengthen the wait: with 100
    // ms and such an event after 30, poll gets 70 the next time. A timeout of 0 still looks at the
    // queue once.
    const s64 deadline = monotonicMs() + timeoutMs;
    for (;;) {
        // Comes before poll, because Xlib may already have read events off the socket, which poll
        // would not see.
        if (nextEvent(event))
            return true;
        const s64 remaining = deadline - monotonicMs();
        if (remaining <= 0)
            return false;
        pollfd watched = {ConnectionNumber(x), POLLIN, 0};
        const int ready = poll(&watched, 1, static_cast<int>(remaining));
        if (ready == 0)
            return false;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

// False means there is nothing to tell the caller, though state may have changed. event is reset
// first, so fields that a case does not set keep their defaults.
bool CX11Window::translate(XEvent& xevent, COsEvent& event)
{
    event = COsEvent();
    const Window target = xevent.xany.window;
    switch (xevent.type) {
    case KeyPress:
    case KeyRelease:
        if (target != window)
            return false;
        // Server time of the last input; activate shows it to the window manager.
        lastUserTime = xevent.xkey.time;
        return translateKey(xevent.xkey, xevent.type == KeyPress, event);

    case ButtonPress:
    case ButtonRelease: {
        if (target != window)
            return false;
        const XButtonEvent& button = xevent.xbutton;
        const bool press = xevent.type == ButtonPress;
        lastUserTime = button.time;
        cursor->notePointer(button.x, button.y);
        event.x = button.x;
        event.y = button.y;
        event.shift = (button.state & ShiftMask) != 0;
        event.control = (button.state & ControlMask) != 0;
        switch (button.button) {
        case Button1: event.button = EOMB_LEFT; break;
        case Button2: event.button = EOMB_MIDDLE; break;
        case Button3: event.button = EOMB_RIGHT; break;
        case Button4:
        case Button5:
            // A notch is a press and a release; the press counts.
            if (!press)
                return false;
            event.type = EOET_MOUSE_WHEEL;
            // Button 4 is a notch up, 5 a notch down.
            event.wheel = button.button == Button4 ? 1.f : -1.f;
            return true;
        default:
            return false;
        }
        event.type = press ? EOET_BUTTON_DOWN : EOET_BUTTON_UP;
        return true;
    }

    case MotionNotify:
        if (target != window)
            return false;
        cursor->notePointer(xevent.xmotion.x, xevent.xmotion.y);
        event.type = EOET_MOUSE_MOVE;
        event.x = xevent.xmotion.x;
        event.y = xevent.xmotion.y;
        event.shift = (xevent.xmotion.state & ShiftMask) != 0;
        event.control = (xevent.xmotion.state & ControlMask) != 0;
        return true;

    case EnterNotify:
    case LeaveNotify:
        // Only for the cursor: the pointer's position needs no round trip.
        if (target == window)
            cursor->notePointer(xevent.xcrossing.x, xevent.xcrossing.y);
        return false;

    case FocusIn:
    case FocusOut: {
        if (target != window)
            return false;
        const XFocusChangeEvent& change = xevent.xfocus;
        // Keyboard grabs (a manager's window switcher) and focus moving between
        // our own child windows change nothing for the game.
        if (change.mode == NotifyGrab || change.mode == NotifyUngrab || change.detail == NotifyInferior)
            return false;
        const bool gained = xevent.type == FocusIn;
        if (gained == focused)
            return false;
        focused = gained;
        if (inputContext) {
            if (gained)
                XSetICFocus(inputContext);
            else
                XUnsetICFocus(inputContext);
        }
        event.type = gained ? EOET_FOCUS_IN : EOET_FOCUS_OUT;
        return true;
    }

    case MapNotify:
        // For structure events xany.window is the window that the event was selected on; the one
        // affected is in the event's own field.
        if (xevent.xmap.window != window)
            return false;
        shown = true;
        minimized = false;
        // activate could not give focus to an unmapped window and left it to this moment.
        if (focusWhenMapped) {
            focusWhenMapped = false;
            XSetInputFocus(display->get(), window, RevertToParent, CurrentTime);
        }
        event.type = EOET_SHOWN;
        return true;

    case UnmapNotify:
        if (xevent.xunmap.window != window)
            return false;
        shown = false;
        // Iconifying unmaps the window, so an unmap counts as minimized; the next MapNotify ends
        // it.
        minimized = true;
        event.type = EOET_MINIMIZED;
        return true;

    case ConfigureNotify: {
        if (xevent.xconfigure.window != window)
            return false;
        const core::dimension2d<u32> reported(static_cast<u32>(xevent.xconfigure.width),
            static_cast<u32>(xevent.xconfigure.height));
        // A move sends this event too; only a changed size is news.
        if (reported == size)
            return false;
        size = reported;
        event.type = EOET_RESIZED;
        event.width = reported.Width;
        event.height = reported.Height;
        return true;
    }

    case Expose:
        // Only the last of a run of exposures asks for the repaint.
        if (target != window || xevent.xexpose.count != 0)
            return false;
        event.type = EOET_REPAINT;
        return true;

    case ClientMessage: {
        const XClientMessageEvent& message = xevent.xclient;
        if (target != window || message.message_type != display->atoms().wmProtocols || message.format != 32)
            return false;
        const Atom protocol = static_cast<Atom>(message.data.l[0]);
        if (protocol == display->atoms().wmDeleteWindow) {
            event.type = EOET_CLOSE_REQUEST;
            return true;
        }
        if (protocol == display->atoms().netWmPing)
            answerPing(xevent.xclient);
        return false;
    }

    case DestroyNotify: {
        const Window destroyed = xevent.xdestroywindow.window;
        if (destroyed == closingWindow) {
            closingWindow = None;
        } else if (destroyed == window) {
            // Destroyed by someone else: nothing of it can be used any more.
            closeInputContext();
            cursor->detach();
            window = None;
            resetFlags();
        } else {
            return false;
        }
        event.type = EOET_DESTROYED;
        return true;
    }

    case MappingNotify:
        // Xlib caches the key map; without this, keys would be looked up by the old layout.
        XRefreshKeyboardMapping(&xevent.xmapping);
        return false;

    default:
        return false;
    }
}

bool CX11Window::translateKey(XKeyEvent& key, bool press, COsEvent& event)
{
    event.type = press ? EOET_KEY_DOWN : EOET_KEY_UP;
    event.keyCode = virtualKeyOf(key);
    event.shift = (key.state & ShiftMask) != 0;
    event.control = (key.state & ControlMask) != 0;
    // The state is the one before the event: a modifier's own press counts it.
    if (press && event.keyCode == irr::KEY_SHIFT)
        event.shift = true;
    if (press && event.keyCode == irr::KEY_CONTROL)
        event.control = true;

    // X keycodes fit in 8 bits, so the mask keeps them apart and bounds the index.
    const u32 slot = key.keycode & 0xFF;
    if (!press) {
        // The input method looks up text for presses alone, so a release repeats what its press
        // typed: press Shift+A, let go of Shift, then of A, and the release still carries 'A'.
        event.character = pressedCharacter[slot];
        return true;
    }

    char text[64];
    KeySym keysym = NoSymbol;
    u32 character = 0;
    // A keysym without text (an input method that converts less than the
    // keyboard types) still types its character.
    if (inputContext) {
        // Other outcomes, such as a press that yields no text, leave character at 0.
        Status status = 0;
        const int length = Xutf8LookupString(inputContext, &key, text, sizeof text - 1, &keysym, &status);
        if (status == XLookupChars || status == XLookupBoth)
            character = firstCodePoint(reinterpret_cast<const unsigned char*>(text), length);
        else if (status == XLookupKeySym)
            character = characterOfKeysym(keysym);
    } else {
        const int length = XLookupString(&key, text, sizeof text - 1, &keysym, nullptr);
        if (length > 0)
            character = static_cast<unsigned char>(text[0]);
        else
            character = characterOfKeysym(keysym);
    }
    // Windows' Delete key types nothing; X's types DEL.
    if (character == 0x7F)
        character = 0;
    event.character = character;
    // Stored even when 0, so that the release does not repeat an older press of the key.
    pressedCharacter[slot] = character;
    return true;
}

void CX11Window::answerPing(XClientMessageEvent& message)
{
    // EWMH wants the same message back with the window changed to the root; the rest, timestamp
    // included, stays as it came.
    XEvent reply = {};
    reply.xclient = message;
    reply.xclient.window = display->root();
    XSendEvent(display->get(), display->root(), False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
    // Sent at once, since the manager may take a late answer for a hang.
    XFlush(display->get());
}

void CX11Window::setTitle(const wchar_t* title)
{
    titleText = title ? title : L"";
    applyTitle();
}

void CX11Window::applyTitle()
{
    if (window == None)
        return;
    Display* x = display->get();
    const core::stringc utf8 = toUtf8(titleText);
    XChangeProperty(x, window, display->atoms().netWmName, display->atoms().utf8String, 8,
        PropModeReplace, reinterpret_cast<const unsigned char*>(utf8.c_str()), static_cast<int>(utf8.size()));
    const std::string latin1 = toLatin1(titleText);
    XStoreName(x, window, latin1.c_str());
    // Rare, and done when the call returns: other clients see the new title.
    XSync(x, False);
}

void CX11Window::sendFullScreenState(bool full)
{
    XEvent message = {};
    // Once a window is mapped its state belongs to the manager, so the change is asked for by
    // message; the property written in open serves the first mapping.
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = display->atoms().netWmState;
    message.xclient.format = 32;
    message.xclient.data.l[0] = full ? netWmStateAdd : netWmStateRemove;
    message.xclient.data.l[1] = static_cast<long>(display->atoms().netWmStateFullscreen);
    message.xclient.data.l[2] = 0;
    message.xclient.data.l[3] = sourceApplication;
    XSendEvent(display->get(), display->root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
}

bool CX11Window::setFullScreen(bool full)
{
    // While closed this changes just what isFullScreen answers: open takes the mode from its own
    // argument.
    if (window == None) {
        fullScreen = full;
        return true;
    }
    if (full == fullScreen)
        return true;
    fullScreen = full;
    if (withWindowManager) {
        applySizeHints();
        sendFullScreenState(full);
        // Leaving full screen, the manager may restore another size.
        if (!full)
            placeWindow();
    } else {
        placeWindow();
    }
    XFlush(display->get());
    return true;
}

bool CX11Window::isFullScreen() const
{
    return fullScreen;
}

bool CX11Window::resize(u32 width, u32 height)
{
    if (width == 0 || height == 0) {
        CEngineLog::Instance().log("Cannot resize the window to an empty area", "", ELS_WARNING);
        return false;
    }
    // In full screen the size waits until placeWindow runs on leaving it.
    requestedSize.set(width, height);
    if (window == None || fullScreen)
        return true;
    // Centres the window again, also if the user had moved it. size changes when the
    // ConfigureNotify is read.
    placeWindow();
    XFlush(display->get());
    return true;
}

void CX11Window::setResizable(bool flag)
{
    resizable = flag;
    if (window == None)
        return;
    applySizeHints();
    XFlush(display->get());
}

core::dimension2d<u32> CX11Window::getSize() const
{
    // The last size reported or, before that, the one open assumed.
    return size;
}

bool CX11Window::isActive() const
{
    return shown && focused;
}

bool CX11Window::isShown() const
{
    return shown;
}

bool CX11Window::isMinimized() const
{
    return minimized;
}

void CX11Window::activate()
{
    if (window == None)
        return;
    Display* x = display->get();
    // Mapping an iconified window restores it.
    XMapRaised(x, window);
    // Under a manager, focus is its decision. lastUserTime lets it see whether the user acted here
    // lately; it is CurrentTime before the first key or button.
    if (withWindowManager) {
        XEvent message = {};
        message.xclient.type = ClientMessage;
        message.xclient.window = window;
        message.xclient.message_type = display->atoms().netActiveWindow;
        message.xclient.format = 32;
        message.xclient.data.l[0] = sourceApplication;
        message.xclient.data.l[1] = static_cast<long>(lastUserTime);
        XSendEvent(x, display->root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
    } else if (shown) {
        XSetInputFocus(x, window, RevertToParent, CurrentTime);
    } else {
        // Focus can only go to a viewable window.
        focusWhenMapped = true;
    }
    XFlush(x);
}

void CX11Window::suspendScreenSaver(bool suspend)
{
    // Suspending needs an open window; ending a suspension does not, as the destructor may call
    // this with none.
    if (suspend && window == None)
        return;
    Display* x = display->get();
    // The server counts calls, so a repeated one must not go through, or a single resume would not
    // undo it.
    if (!x || suspend == screenSaverSuspended)
        return;
    // Negative means not asked yet; the answer is kept, so the warning appears once.
    if (screenSaverExtension < 0) {
        // Suspending came with version 1.1 of the extension.
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        // Version 1.0 fails the test, 1.1 and 2.0 pass.
        const bool usable = XScreenSaverQueryExtension(x, &eventBase, &errorBase) &&
                            XScreenSaverQueryVersion(x, &major, &minor) && (major > 1 || (major == 1 && minor >= 1));
        screenSaverExtension = usable ? 1 : 0;
        if (!usable)
            CEngineLog::Instance().log("The X server cannot hold its screen saver off", "MIT-SCREEN-SAVER 1.1", ELS_WARNING);
    }
    if (screenSaverExtension == 0)
        return;
    // The server counts suspensions per connection and ends ours when the
    // connection closes, so a crash cannot leave the screen saver off.
    XScreenSaverSuspend(x, suspend ? True : False);
    XFlush(x);
    screenSaverSuspended = suspend;
}

u64 CX11Window::getNativeId() const
{
    // 0 when no window is open, as None is 0.
    return static_cast<u64>(window);
}

IOsCursor* CX11Window::getCursor()
{
    return cursor.get();
}

} // namespace corvado
