/*
 * Acts on another program's windows over its own X connection: fakes input, sends what a window
 * manager would send, and reads properties and pixels back. connect must succeed before the window
 * calls, and it also sets the XTest flag that the input calls check. Requests that change
 * something are followed by XSync, so the server has handled them on return, though the program
 * that owns the window may not have reacted yet. X11FrameReader borrows the client's connection
 * and alternates between two buffers, so that the newest frame can be compared with the one
 * before.
 */
#include "tests/support/X11TestClient.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/scrnsaver.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdio>
#include <cstring>

namespace corvado {
namespace test {

namespace {

Display* x(void* display)
{
    return static_cast<Display*>(display);
}

// 0x00RRGGBB of one pixel of a TrueColor image: the masks say where each channel lies.
u32 rgbOf(XImage* image, unsigned long pixel)
{
    // Shifts by the position of the mask's lowest set bit: green mask 0xFF00 and pixel 0x336699
    // give shift 8 and the value 0x66.
    auto channel = [&](unsigned long mask) -> u32 {
        if (!mask)
            return 0;
        int shift = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        return static_cast<u32>((pixel & mask) >> shift) & 0xFF;
    };
    return (channel(image->red_mask) << 16) | (channel(image->green_mask) << 8) | channel(image->blue_mask);
}

// Set while a shared segment is attached, as the attach fails asynchronously.
bool attachFailed = false;

// Xlib calls this while it reads the error from the connection, so the flag means something only
// after an XSync. Xlib's default handler would end the process instead.
int noteAttachError(Display*, XErrorEvent*)
{
    attachFailed = true;
    return 0;
}

} // namespace

X11TestClient::X11TestClient() : display(nullptr), xtest(false) {}

X11TestClient::~X11TestClient()
{
    if (display)
        XCloseDisplay(x(display));
}

bool X11TestClient::connect()
{
    if (display)
        return true;
    display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // Without XTest the client still counts as connected: windows can be read, but the input calls
    // return false.
    xtest = XTestQueryExtension(x(display), &eventBase, &errorBase, &major, &minor) != False;
    return true;
}

void X11TestClient::sync()
{
    if (display)
        XSync(x(display), False);
}

bool X11TestClient::movePointerTo(u64 window, s32 px, s32 py)
{
    if (!xtest)
        return false;
    Display* d = x(display);
    int rootX = 0, rootY = 0;
    Window child = None;
    // XTest takes root coordinates: (10, 20) in a window whose origin lies at (100, 50) becomes
    // (110, 70). This fails for a window on another screen.
    if (!XTranslateCoordinates(d, static_cast<Window>(window), DefaultRootWindow(d), px, py, &rootX, &rootY, &child))
        return false;
    XTestFakeMotionEvent(d, DefaultScreen(d), rootX, rootY, CurrentTime);
    XSync(d, False);
    return true;
}

// Sends the press or the release alone, so a keystroke takes two calls. No modifier is added: a
// keysym on a shifted level comes out as the key's plain character unless Shift is held.
bool X11TestClient::pressKey(const char* keysymName, bool down)
{
    if (!xtest)
        return false;
    Display* d = x(display);
    const KeySym keysym = XStringToKeysym(keysymName);
    if (keysym == NoSymbol)
        return false;
    const KeyCode code = XKeysymToKeycode(d, keysym);
    if (code == 0)
        return false;
    XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
    XSync(d, False);
    return true;
}

bool X11TestClient::pressButton(u32 button, bool down)
{
    if (!xtest)
        return false;
    XTestFakeButtonEvent(x(display), button, down ? True : False, CurrentTime);
    XSync(x(display), False);
    return true;
}

bool X11TestClient::bindSpareKey(const char* keysymName)
{
    Display* d = x(display);
    KeySym keysym = XStringToKeysym(keysymName);
    if (keysym == NoSymbol)
        return false;
    // Already typed by a key without a modifier.
    const KeyCode existing = XKeysymToKeycode(d, keysym);
    // Group 0, level 0 is what the key types without modifiers. On a US layout percent is found on
    // the 5 key, whose level 0 is 5, so the search goes on.
    if (existing != 0 && XkbKeycodeToKeysym(d, existing, 0, 0) == keysym)
        return true;
    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(d, &minCode, &maxCode);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
    if (!map)
        return false;
    int spare = 0;
    // The map holds one row of perCode keysyms per key code: with minCode 8 and perCode 7, code 10
    // owns entries 14 to 20. Zero can stand for "none" because X key codes start at 8.
    for (int code = maxCode; code >= minCode && !spare; --code) {
        bool empty = true;
        for (int i = 0; i < perCode; ++i)
            empty = empty && map[(code - minCode) * perCode + i] == NoSymbol;
        if (empty)
            spare = code;
    }
    XFree(map);
    if (!spare)
        return false;
    // The plain and the shifted level both get the keysym, so a held Shift changes nothing.
    KeySym both[2] = {keysym, keysym};
    XChangeKeyboardMapping(d, spare, 2, both, 1);
    XSync(d, False);
    // The first level of every key is searched first, so the spare key wins.
    return XKeysymToKeycode(d, keysym) == spare;
}

// Sends the ICCCM close message. True means that the event went out, not that the window closed:
// its program decides that on handling the message.
bool X11TestClient::sendCloseRequest(u64 window)
{
    Display* d = x(display);
    XEvent message = {};
    message.xclient.type = ClientMessage;
    message.xclient.window = static_cast<Window>(window);
    message.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    const Status sent = XSendEvent(d, static_cast<Window>(window), False, NoEventMask, &message);
    XSync(d, False);
    return sent != 0;
}

bool X11TestClient::unmap(u64 window)
{
    XUnmapWindow(x(display), static_cast<Window>(window));
    XSync(x(display), False);
    return true;
}

bool X11TestClient::isMapped(u64 window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x(display), static_cast<Window>(window), &attributes))
        return false;
    // IsViewable also needs mapped ancestors, so a mapped window in an unmapped parent gives
    // false.
    return attributes.map_state == IsViewable;
}

bool X11TestClient::geometry(u64 window, s32& px, s32& py, u32& width, u32& height)
{
    Display* d = x(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, static_cast<Window>(window), &attributes))
        return false;
    Window child = None;
    int rootX = 0, rootY = 0;
    // attributes.x and y are relative to the parent, which may be a window manager's frame, so the
    // window's origin is translated instead.
    XTranslateCoordinates(d, static_cast<Window>(window), DefaultRootWindow(d), 0, 0, &rootX, &rootY, &child);
    px = rootX;
    py = rootY;
    width = static_cast<u32>(attributes.width);
    height = static_cast<u32>(attributes.height);
    return true;
}

std::string X11TestClient::title(u64 window)
{
    Display* d = x(display);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::string out;
    // The length counts 32-bit units, so at most 4096 bytes are read. A missing property still
    // gives Success, but with format 0, and the title stays empty.
    if (XGetWindowProperty(d, static_cast<Window>(window), XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
            XInternAtom(d, "UTF8_STRING", False), &type, &format, &count, &remaining, &data) == Success
        && data && format == 8)
        out.assign(reinterpret_cast<char*>(data), count);
    if (data)
        XFree(data);
    return out;
}

bool X11TestClient::windowClass(u64 window, std::string& instance, std::string& className)
{
    XClassHint hint = {};
    if (!XGetClassHint(x(display), static_cast<Window>(window), &hint))
        return false;
    instance = hint.res_name ? hint.res_name : "";
    className = hint.res_class ? hint.res_class : "";
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return true;
}

// Can also return None (0) for no focus, or PointerRoot (1) when focus follows the pointer.
u64 X11TestClient::focusedWindow()
{
    Window focus = None;
    int revert = 0;
    XGetInputFocus(x(display), &focus, &revert);
    return static_cast<u64>(focus);
}

bool X11TestClient::setInputFocus(u64 window)
{
    // Focusing a window that is not viewable raises BadMatch, on which Xlib's default handler ends
    // the process.
    if (!isMapped(window))
        return false;
    XSetInputFocus(x(display), static_cast<Window>(window), RevertToParent, CurrentTime);
    XSync(x(display), False);
    return focusedWindow() == window;
}

bool X11TestClient::setScreenSaverTimeout(u32 seconds)
{
    if (!display)
        return false;
    Display* d = x(display);
    // Interval 0 turns off the periodic pattern change. The reset then ends a running saver and
    // restarts the idle count.
    XSetScreenSaver(d, static_cast<int>(seconds), 0, DontPreferBlanking, AllowExposures);
    XResetScreenSaver(d);
    XSync(d, False);
    return true;
}

bool X11TestClient::isScreenSaverOn()
{
    int eventBase = 0, errorBase = 0;
    if (!display || !XScreenSaverQueryExtension(x(display), &eventBase, &errorBase))
        return false;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info)
        return false;
    const bool on = XScreenSaverQueryInfo(x(display), DefaultRootWindow(x(display)), info) &&
                    info->state == ScreenSaverOn;
    XFree(info);
    return on;
}

bool X11TestClient::readPixel(u64 window, s32 px, s32 py, u32& rgb)
{
    // The image is 1 by 1, so its pixel lies at (0, 0). The window must be viewable and the pixel
    // on screen, or the server answers BadMatch.
    XImage* image = XGetImage(x(display), static_cast<Window>(window), px, py, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return false;
    rgb = rgbOf(image, XGetPixel(image, 0, 0));
    XDestroyImage(image);
    return true;
}

bool X11TestClient::readWindow(u64 window, SRgbImage& out)
{
    Display* d = x(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, static_cast<Window>(window), &attributes) || attributes.width <= 0
        || attributes.height <= 0)
        return false;
    XImage* image = XGetImage(d, static_cast<Window>(window), 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    SRgbImage grabbed;
    grabbed.resize(static_cast<u32>(attributes.width), static_cast<u32>(attributes.height));
    for (u32 row = 0; row < grabbed.height; ++row)
        for (u32 column = 0; column < grabbed.width; ++column)
            grabbed.pixels[static_cast<size_t>(row) * grabbed.width + column] =
                rgbOf(image, XGetPixel(image, static_cast<int>(column), static_cast<int>(row)));
    XDestroyImage(image);
    out = std::move(grabbed);
    return true;
}

bool X11TestClient::readCursor(SCursorImage& out)
{
    int eventBase = 0, errorBase = 0;
    if (!XFixesQueryExtension(x(display), &eventBase, &errorBase))
        return false;
    XFixesCursorImage* image = XFixesGetCursorImage(x(display));
    if (!image)
        return false;
    out.width = image->width;
    out.height = image->height;
    out.hotX = image->xhot;
    out.hotY = image->yhot;
    // XFixes gives one unsigned long per pixel, 64 bits wide on 64-bit Linux, so the values are
    // narrowed one by one; a raw memory copy would misplace them.
    out.pixels.assign(image->pixels, image->pixels + static_cast<size_t>(image->width) * image->height);
    for (u32& pixel : out.pixels)
        pixel &= 0xFFFFFFFFu;
    XFree(image);
    return true;
}

// One frame buffer. A non-null segment.shmaddr means shared memory that release must detach and
// unmap; with a null one, release just destroys the image.
struct X11FrameReader::SFrame {
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
};

// Support is asked for once, here, so the client must be connected before the reader is made, or
// shared stays false.
X11FrameReader::X11FrameReader(X11TestClient& reader) : client(reader)
{
    Display* d = x(client.display);
    shared = d && XShmQueryExtension(d);
    if (!shared)
        std::fprintf(stderr, "X11FrameReader: no MIT-SHM, frames are read through XGetImage\n");
}

// release uses the client's connection, so the client must outlive the reader.
X11FrameReader::~X11FrameReader()
{
    release(frames[0]);
    release(frames[1]);
}

bool X11FrameReader::attach(SFrame& frame, void* visual, s32 depth, u32 width, u32 height)
{
    Display* d = x(client.display);
    frame.image = XShmCreateImage(d, static_cast<Visual*>(visual), static_cast<unsigned>(depth), ZPixmap, nullptr,
                                  &frame.segment, width, height);
    if (!frame.image)
        return false;
    // Rows can be padded, so bytes_per_line sets the size: 1280 by 720 at 32 bits per pixel takes
    // 5120 * 720 = 3686400 bytes.
    frame.segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(frame.image->bytes_per_line) * height,
                                 IPC_CREAT | 0600);
    if (frame.segment.shmid < 0)
        return false;
    frame.segment.shmaddr = frame.image->data = static_cast<char*>(shmat(frame.segment.shmid, nullptr, 0));
    // Gone once both sides have let go of it, even if the test dies.
    shmctl(frame.segment.shmid, IPC_RMID, nullptr);
    if (frame.segment.shmaddr == reinterpret_cast<char*>(-1)) {
        frame.segment.shmaddr = frame.image->data = nullptr;
        return false;
    }
    frame.segment.readOnly = False;
    // Errors of earlier requests are drained first, so they reach the old handler and do not pass
    // for a failed attach.
    XSync(d, False);
    attachFailed = false;
    auto* previousHandler = XSetErrorHandler(&noteAttachError);
    // XShmAttach only queues the request; the XSync in the comma expression brings in the server's
    // error, if there is one, before the flag is read.
    const bool attached = XShmAttach(d, &frame.segment) && (XSync(d, False), !attachFailed);
    XSetErrorHandler(previousHandler);
    if (!attached) {
        shmdt(frame.segment.shmaddr);
        frame.segment.shmaddr = frame.image->data = nullptr;
    }
    return attached;
}

void X11FrameReader::release(SFrame*& frame)
{
    if (!frame)
        return;
    if (frame->segment.shmaddr) {
        // The XSync makes sure that the server has let go before the memory is unmapped here. The
        // image must not keep a pointer into it when destroyed.
        XShmDetach(x(client.display), &frame->segment);
        XSync(x(client.display), False);
        shmdt(frame->segment.shmaddr);
        frame->image->data = nullptr;
    }
    if (frame->image)
        XDestroyImage(frame->image);
    delete frame;
    frame = nullptr;
}

// Fills the slot that is not the newest and flips newest only on success. As newest starts at 1,
// the frames go to slots 0, 1, 0 and so on.
bool X11FrameReader::read(u64 window)
{
    Display* d = x(client.display);
    XWindowAttributes attributes;
    if (!d || !XGetWindowAttributes(d, static_cast<Window>(window), &attributes) || attributes.width <= 0
        || attributes.height <= 0)
        return false;
    const auto width = static_cast<u32>(attributes.width);
    const auto height = static_cast<u32>(attributes.height);
    SFrame*& next = frames[1 - newest];
    // A shared buffer is reused while the window keeps its size. XGetImage allocates a new image
    // on each call, so in that mode the old one goes first.
    if (next && (static_cast<u32>(next->image->width) != width || static_cast<u32>(next->image->height) != height
                 || !shared))
        release(next);
    if (shared) {
        if (!next) {
            next = new SFrame;
            // A refusal turns sharing off for the reader's remaining life, and this same call goes
            // on to read the frame through XGetImage below.
            if (!attach(*next, attributes.visual, attributes.depth, width, height)) {
                release(next);
                shared = false;
                std::fprintf(stderr, "X11FrameReader: MIT-SHM segment refused, frames are read through XGetImage\n");
            }
        }
        if (next && !XShmGetImage(d, static_cast<Window>(window), next->image, 0, 0, AllPlanes))
            return false;
    }
    if (!shared) {
        XImage* image = XGetImage(d, static_cast<Window>(window), 0, 0, width, height, AllPlanes, ZPixmap);
        if (!image)
            return false;
        next = new SFrame;
        next->image = image;
    }
    newest = 1 - newest;
    return true;
}

bool X11FrameReader::sameAsPrevious() const
{
    XImage* a = frames[newest] ? frames[newest]->image : nullptr;
    XImage* b = frames[1 - newest] ? frames[1 - newest]->image : nullptr;
    if (!a || !b || a->width != b->width || a->height != b->height || a->bits_per_pixel != b->bits_per_pixel
        || a->byte_order != b->byte_order || a->red_mask != b->red_mask || a->green_mask != b->green_mask
        || a->blue_mask != b->blue_mask)
        return false;
    const auto width = static_cast<size_t>(a->width);
    const u32 one = 1;
    // The number 1 has its 1 in the first byte on a little-endian host. The masks fit pixels
    // loaded as whole words only when the image has the host's byte order.
    const int hostOrder = *reinterpret_cast<const unsigned char*>(&one) ? LSBFirst : MSBFirst;
    if (a->bits_per_pixel == 32 && a->byte_order == hostOrder) {
        // The padding byte of a 24-bit pixel holds nothing to compare.
        const auto colour = static_cast<u32>(a->red_mask | a->green_mask | a->blue_mask);
        for (int row = 0; row < a->height; ++row) {
            const char* rowA = a->data + static_cast<size_t>(row) * static_cast<size_t>(a->bytes_per_line);
            const char* rowB = b->data + static_cast<size_t>(row) * static_cast<size_t>(b->bytes_per_line);
            // Equal rows need no look at single pixels; width * 4 leaves out the row padding.
            if (std::memcmp(rowA, rowB, width * 4) == 0)
                continue;
            for (size_t column = 0; column < width; ++column) {
                u32 pixelA, pixelB;
                std::memcpy(&pixelA, rowA + column * 4, 4);
                std::memcpy(&pixelB, rowB + column * 4, 4);
                // With a colour mask of 0xFFFFFF, 0xFF102030 and 0x00102030 differ only in bits
                // that the mask clears, so they count as equal.
                if ((pixelA ^ pixelB) & colour)
                    return false;
            }
        }
        return true;
    }
    for (int row = 0; row < a->height; ++row)
        for (int column = 0; column < a->width; ++column)
            if (rgbOf(a, XGetPixel(a, column, row)) != rgbOf(b, XGetPixel(b, column, row)))
                return false;
    return true;
}

bool X11FrameReader::getNewest(SRgbImage& out) const
{
    XImage* image = frames[newest] ? frames[newest]->image : nullptr;
    if (!image)
        return false;
    // Converts the stored frame without asking the server, so later changes in the window do not
    // show.
    out.resize(static_cast<u32>(image->width), static_cast<u32>(image->height));
    for (int row = 0; row < image->height; ++row)
        for (int column = 0; column < image->width; ++column)
            out.pixels[static_cast<size_t>(row) * out.width + static_cast<size_t>(column)] =
                rgbOf(image, XGetPixel(image, column, row));
    return true;
}

} // namespace test
} // namespace corvado
