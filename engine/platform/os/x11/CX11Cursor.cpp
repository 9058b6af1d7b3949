/*
 * Chooses the pointer shape of one X window and remembers where the pointer is in it. The shape
 * setters record what is wanted and go through apply, which picks the blank, image or arrow cursor
 * and defines it on the window; with no window attached they just record, and attach catches up.
 * Server-side cursors are made on first need, kept from one window to the next and freed in the
 * destructor, while the connection is still held. Positions come in through notePointer, so
 * getPosition asks the server just when none has arrived.
 */
#include "engine/platform/os/x11/CX11Cursor.h"

#include "engine/core/CEngineLog.h"

#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>

namespace corvado {

namespace {

// Larger images are no cursor anyone meant; the bound keeps the copy small.
constexpr u32 maxCursorSide = 1024;

// Negative values go first, since a cast to u32 would make them huge and put them on the far edge.
// With side 32, -3 gives 0 and 40 gives 31. side must not be 0, or side - 1 would wrap.
u32 clampHotSpot(s32 value, u32 side)
{
    if (value < 0)
        return 0;
    if (static_cast<u32>(value) >= side)
        return side - 1;
    return static_cast<u32>(value);
}

} // namespace

CX11Cursor::CX11Cursor(const CSharedRef<CX11Display>& connection)
    : display(connection), window(None), visible(true), positionKnown(false), pointer(0, 0), imageWidth(0), imageHeight(0),
      hotSpotX(0), hotSpotY(0), imageCursor(None), arrowCursor(None), hiddenCursor(None)
{
}

CX11Cursor::~CX11Cursor()
{
    freeCursors();
}

void CX11Cursor::freeCursors()
{
    Display* x = display->get();
    if (!x)
        return;
    for (Cursor* cursor : {&imageCursor, &arrowCursor, &hiddenCursor}) {
        if (*cursor != None)
            XFreeCursor(x, *cursor);
        *cursor = None;
    }
}

bool CX11Cursor::getPosition(core::vector2d<s32>& position)
{
    if (window == None)
        return false;
    if (positionKnown) {
        position = pointer;
        return true;
    }
    // No event has told it yet: one round trip.
    Window rootReturn = None;
    Window childReturn = None;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    // Fails when the pointer is on another screen; the position then stays unknown and the next
    // call asks again.
    if (!XQueryPointer(display->get(), window, &rootReturn, &childReturn, &rootX, &rootY,
            &windowX, &windowY, &mask))
        return false;
    notePointer(windowX, windowY);
    position = pointer;
    return true;
}

void CX11Cursor::notePointer(s32 x, s32 y)
{
    pointer.set(x, y);
    positionKnown = true;
}

bool CX11Cursor::setPosition(s32 x, s32 y)
{
    if (window == None)
        return false;
    XWarpPointer(display->get(), None, window, 0, 0, 0, 0, x, y);
    XFlush(display->get());
    // Noted at once, so that getPosition answers with the new place before the motion event
    // arrives.
    notePointer(x, y);
    return true;
}

void CX11Cursor::setVisible(bool show)
{
    visible = show;
    apply();
}

bool CX11Cursor::isVisible() const
{
    return visible;
}

bool CX11Cursor::setImage(const video::SColor* pixels, u32 width, u32 height, s32 hotX, s32 hotY)
{
    if (!pixels) {
        imagePixels.clear();
        imageWidth = imageHeight = 0;
        if (imageCursor != None)
            XFreeCursor(display->get(), imageCursor);
        imageCursor = None;
        apply();
        return true;
    }
    if (width == 0 || height == 0 || width > maxCursorSide || height > maxCursorSide) {
        CEngineLog::Instance().log("Cursor image has an unusable size", "", ELS_ERROR);
        return false;
    }

    core::array<u32> converted;
    converted.reallocate(width * height);
    for (u32 i = 0; i < width * height; ++i) {
        // Xcursor wants alpha premultiplied into the colour.
        const u32 alpha = pixels[i].getAlpha();
        // Red 200 at alpha 128 becomes 200 * 128 / 255 = 100.
        const u32 red = pixels[i].getRed() * alpha / 255;
        const u32 green = pixels[i].getGreen() * alpha / 255;
        const u32 blue = pixels[i].getBlue() * alpha / 255;
        converted.push_back((alpha << 24) | (red << 16) | (green << 8) | blue);
    }

    // makeImageCursor works on the members, so the old state is set aside and put back if it
    // fails: the previous shape then stays in use.
    const core::array<u32> oldPixels = imagePixels;
    const u32 oldWidth = imageWidth, oldHeight = imageHeight, oldHotX = hotSpotX, oldHotY = hotSpotY;
    const Cursor oldCursor = imageCursor;
    imagePixels = converted;
    imageWidth = width;
    imageHeight = height;
    hotSpotX = clampHotSpot(hotX, width);
    hotSpotY = clampHotSpot(hotY, height);
    imageCursor = None;
    // Before the connection exists the pixels are just kept, and attach makes the cursor.
    if (display->isConnected() && !makeImageCursor()) {
        imagePixels = oldPixels;
        imageWidth = oldWidth;
        imageHeight = oldHeight;
        hotSpotX = oldHotX;
        hotSpotY = oldHotY;
        imageCursor = oldCursor;
        return false;
    }
    if (oldCursor != None)
        XFreeCursor(display->get(), oldCursor);
    apply();
    return true;
}

bool CX11Cursor::makeImageCursor()
{
    XcursorImage* image = XcursorImageCreate(static_cast<int>(imageWidth), static_cast<int>(imageHeight));
    if (!image) {
        CEngineLog::Instance().log("Could not make the cursor image", "", ELS_ERROR);
        return false;
    }
    image->xhot = hotSpotX;
    image->yhot = hotSpotY;
    for (u32 i = 0; i < imagePixels.size(); ++i)
        image->pixels[i] = imagePixels[i];
    // The server has its own copy afterwards, so the client image can go.
    imageCursor = XcursorImageLoadCursor(display->get(), image);
    XcursorImageDestroy(image);
    if (imageCursor == None) {
        CEngineLog::Instance().log("Could not make the cursor image", "", ELS_ERROR);
        return false;
    }
    return true;
}

Cursor CX11Cursor::blankCursor()
{
    // The bitmap is source and mask alike; with the mask bit clear nothing is drawn. Making it
    // needs an attached window, which apply ensures.
    if (hiddenCursor == None) {
        Display* x = display->get();
        const char empty[1] = {0};
        Pixmap bitmap = XCreateBitmapFromData(x, window, empty, 1, 1);
        XColor black = {};
        hiddenCursor = XCreatePixmapCursor(x, bitmap, bitmap, &black, &black, 0, 0);
        XFreePixmap(x, bitmap);
    }
    return hiddenCursor;
}

void CX11Cursor::apply()
{
    if (window == None)
        return;
    Display* x = display->get();
    Cursor shape = None;
    if (!visible) {
        shape = blankCursor();
    } else if (imageCursor != None) {
        shape = imageCursor;
    } else {
        if (arrowCursor == None)
            arrowCursor = XCreateFontCursor(x, XC_left_ptr);
        shape = arrowCursor;
    }
    XDefineCursor(x, window, shape);
    // Rare, and done when the call returns: the server shows the new shape.
    XSync(x, False);
}

void CX11Cursor::attach(Window target)
{
    window = target;
    // Coordinates are relative to the window, so those of an earlier one mean nothing here.
    positionKnown = false;
    // Cursors outlive a window, so this runs for an image set before the connection was open. If
    // it fails, apply shows the arrow.
    if (imageCursor == None && !imagePixels.empty())
        makeImageCursor();
    apply();
}

void CX11Cursor::detach()
{
    window = None;
}

} // namespace corvado
