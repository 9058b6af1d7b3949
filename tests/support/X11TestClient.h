#pragma once
// A second X client for integration tests: plays the user (XTest input), the
// window manager (close requests, unmapping) and the screen (pixel and cursor
// read-back). Window ids are the numbers IOsWindow::getNativeId gives, so test
// files need no X11 header.
#include "engine/core/Types.h"
#include "tests/support/RgbImage.h"

#include <string>
#include <vector>

namespace corvado {
namespace test {

struct SCursorImage {
    u32 width = 0;
    u32 height = 0;
    u32 hotX = 0;
    u32 hotY = 0;
    // Premultiplied 0xAARRGGBB, row after row.
    std::vector<u32> pixels;
};

class X11TestClient {
public:
    X11TestClient();
    ~X11TestClient();
    X11TestClient(const X11TestClient&) = delete;
    X11TestClient& operator=(const X11TestClient&) = delete;

    // Connects to $DISPLAY.
    bool connect();
    bool hasXTest() const { return xtest; }

    // XTest input, delivered as the server delivers real input.
    bool movePointerTo(u64 window, s32 x, s32 y);
    bool pressKey(const char* keysymName, bool down);
    bool pressButton(u32 button, bool down);
    // Binds a keysym (such as "eacute", or "percent", which the default keymap
    // has only with Shift) to a spare key code, so that pressKey types its
    // character without a modifier. False when none is spare.
    bool bindSpareKey(const char* keysymName);

    // What a window manager would send or do.
    bool sendCloseRequest(u64 window);
    bool unmap(u64 window);
    bool isMapped(u64 window);
    // Position on the root window and size of a window, frame excluded.
    bool geometry(u64 window, s32& x, s32& y, u32& width, u32& height);
    // The UTF-8 _NET_WM_NAME of a window.
    std::string title(u64 window);
    // The WM_CLASS of a window, by which a desktop finds its entry: the
    // instance and the class name. False when the window has none.
    bool windowClass(u64 window, std::string& instance, std::string& className);
    u64 focusedWindow();
    // Gives the window the keyboard focus, as a window manager would when
    // the user clicks it; under Xvfb without one, XTest keys reach a window
    // only after this. False when the window is not viewable.
    bool setInputFocus(u64 window);

    // The server's screen saver: the idle time after which it starts (0 never),
    // and whether it runs now (MIT-SCREEN-SAVER). The timer starts afresh.
    bool setScreenSaverTimeout(u32 seconds);
    bool isScreenSaverOn();

    // 0x00RRGGBB of one window pixel, through XGetImage.
    bool readPixel(u64 window, s32 x, s32 y, u32& rgb);
    // The whole window as the server shows it now (XGetImage of its full size).
    bool readWindow(u64 window, SRgbImage& out);
    // The pointer's current shape (XFixes).
    bool readCursor(SCursorImage& image);

    // Waits until the server has handled everything sent so far.
    void sync();

private:
    friend class X11FrameReader;
    void* display;
    bool xtest;
};

// Reads one window's frames one after the other, each into the buffer the
// frame before last used, and says whether the newest equals the one before
// in every pixel's colour. Through MIT-SHM when the server offers it (no copy
// through the socket), else through XGetImage, as the test output says.
class X11FrameReader {
public:
    explicit X11FrameReader(X11TestClient& client);
    ~X11FrameReader();
    X11FrameReader(const X11FrameReader&) = delete;
    X11FrameReader& operator=(const X11FrameReader&) = delete;

    // Reads the window as the server shows it now. False, the frames read
    // before kept, when it cannot be read.
    bool read(u64 window);
    // Whether a frame was read before the newest one.
    bool hasPrevious() const { return frames[1 - newest] != nullptr; }
    // The newest frame has the size of the one before and the same colour at every pixel.
    bool sameAsPrevious() const;
    // The newest frame as an RGB picture; false (out unchanged) before the first.
    bool getNewest(SRgbImage& out) const;

private:
    struct SFrame;
    // visual and depth are the window's, which the segment's image must share.
    bool attach(SFrame& frame, void* visual, s32 depth, u32 width, u32 height);
    void release(SFrame*& frame);

    X11TestClient& client;
    bool shared = false;
    SFrame* frames[2] = {nullptr, nullptr};
    int newest = 1;
};

} // namespace test
} // namespace corvado
