#pragma once
// The mouse cursor of the device's window as the game sees it: the pointer's
// position in client pixels, visibility, an image cursor, and a node (a
// sprite) that follows the pointer and that the game draws as a software
// cursor. Lent by the device (getCursorControl). Main thread only.
#include "engine/core/IReferenceCounted.h"

namespace irr {
namespace video {
class IImage;
}
} // namespace irr

namespace corvado {

class BaseNode;

class ICursorControl : public virtual IReferenceCounted {
public:
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    // Whether the cursor node stands in for the system cursor.
    virtual void setNodeCursorEnabled(bool enabled) = 0;
    virtual bool isNodeCursorEnabled() const = 0;
    // Whether the game should draw the cursor node this frame.
    virtual bool isCursorNodeShown() const = 0;
    // Whether the system's own cursor is to be seen.
    virtual bool isSystemCursorShown() const = 0;
    // Reads the pointer's position again (and moves the cursor node to it).
    virtual void updatePosition() = 0;
    // Moves the pointer to client position (x, y).
    virtual void setPosition(s32 x, s32 y) = 0;
    // The position read last; (-1, -1) when it could not be read.
    virtual core::vector2d<s32> getPosition() const = 0;
    // A cursor made from the image (its alpha is the mask) with the hot spot
    // at (hotX, hotY); null brings back the standard arrow.
    virtual void setCursorImage(video::IImage* image, s32 hotX, s32 hotY) = 0;
    // The node that follows the pointer; the control keeps a reference. Null
    // for none.
    virtual void setCursorNode(BaseNode* node) = 0;
    virtual BaseNode* getCursorNode() const = 0;
};

} // namespace corvado
