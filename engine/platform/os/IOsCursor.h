#pragma once
// The pointer over the native window: its position in client pixels, its
// visibility and its shape. Lent by the window that owns it, which it never
// outlives. Main thread only.
#include "engine/core/IReferenceCounted.h"

#include <irrlicht/SColor.h>

namespace corvado {

class IOsCursor : public virtual IReferenceCounted {
public:
    // Pointer position relative to the client area's top-left corner (may lie
    // outside it). False, with the position untouched, when there is no open
    // window or the pointer is on another screen.
    virtual bool getPosition(core::vector2d<s32>& position) = 0;
    // Moves the pointer to client position (x, y). False without a window.
    virtual bool setPosition(s32 x, s32 y) = 0;

    // A hidden cursor is a blank image over the window; the shape is kept.
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;

    // Makes the cursor from width x height colours (row after row, alpha not
    // premultiplied) with the hot spot at (hotX, hotY), clamped into the image.
    // Null pixels bring back the standard arrow. False, keeping the old shape,
    // for an empty or oversized image or when the system refuses it.
    virtual bool setImage(const video::SColor* pixels, u32 width, u32 height, s32 hotX, s32 hotY) = 0;
};

} // namespace corvado
