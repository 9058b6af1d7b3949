#pragma once
// The pointer over one X window: its position as the window's events report
// it (XQueryPointer only before the first one), XWarpPointer to move it,
// a blank cursor to hide it, an image cursor through Xcursor. Made and owned
// by CX11Window, which attaches it while the window is open. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/platform/os/IOsCursor.h"
#include "engine/platform/os/x11/CX11Display.h"

#include <irrlicht/irrArray.h>

namespace corvado {

class CX11Cursor : public IOsCursor {
public:
    explicit CX11Cursor(const CSharedRef<CX11Display>& connection);
    ~CX11Cursor() override;

    bool getPosition(core::vector2d<s32>& position) override;
    bool setPosition(s32 x, s32 y) override;
    void setVisible(bool visible) override;
    bool isVisible() const override;
    bool setImage(const video::SColor* pixels, u32 width, u32 height, s32 hotX, s32 hotY) override;

    // The window opened (shapes are made now if needed) or closed.
    void attach(Window target);
    void detach();
    // Where an event of the window put the pointer (client pixels).
    void notePointer(s32 x, s32 y);

private:
    void apply();
    bool makeImageCursor();
    Cursor blankCursor();
    void freeCursors();

    CSharedRef<CX11Display> display;
    Window window;
    bool visible;
    // The pointer's position as last reported; known once an event (or the
    // one query) told it.
    bool positionKnown;
    core::vector2d<s32> pointer;
    // The image is kept so that a shape set before the window opened takes
    // effect when it does.
    core::array<u32> imagePixels;
    u32 imageWidth;
    u32 imageHeight;
    u32 hotSpotX;
    u32 hotSpotY;
    Cursor imageCursor;
    Cursor arrowCursor;
    Cursor hiddenCursor;
};

} // namespace corvado
