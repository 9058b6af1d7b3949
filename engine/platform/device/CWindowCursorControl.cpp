/*
 * Decides which of two cursors shows, the system's or a scene node, from the visible, node-enabled
 * and full-screen flags and the last known pointer position. updatePosition is the regular path:
 * it reads the pointer, reports a change of the drawn node, moves the node and then switches the
 * system cursor. The setters change one input and rerun the parts of that path they affect.
 * Without a window cursor the flags and the node are still kept up to date.
 */
#include "engine/platform/device/CWindowCursorControl.h"

#include "engine/core/BaseNode.h"
#include "engine/platform/os/IOsCursor.h"
#include "engine/platform/os/IOsWindow.h"

#include <irrlicht/IImage.h>

#include <vector>

namespace corvado {

CWindowCursorControl::CWindowCursorControl(IOsWindow* osWindow, const core::dimension2d<s32>& size)
    : window(CSharedRef<IOsWindow>::share(osWindow)), position(0, 0), windowSize(size), visible(true),
      nodeCursorEnabled(false), fullscreen(true), systemCursorState(-1), nodeShownTold(false)
{
}

CWindowCursorControl::~CWindowCursorControl() = default;

IOsCursor* CWindowCursorControl::getCursor() const
{
    return window ? window->getCursor() : nullptr;
}

void CWindowCursorControl::updateBorderSize(bool fullscreenFlag)
{
    fullscreen = fullscreenFlag;
    notifyChange();
}

void CWindowCursorControl::notifyChange()
{
    // Recorded before the listener runs, so updatePosition can later tell whether the node has
    // shown or hidden since this notice.
    nodeShownTold = isCursorNodeShown();
    if (changeListener)
        changeListener();
}

void CWindowCursorControl::setVisible(bool flag)
{
    visible = flag;
    notifyChange();
    updatePosition();
    setPosition(position.X, position.Y);
}

void CWindowCursorControl::setNodeCursorEnabled(bool enabled)
{
    nodeCursorEnabled = enabled;
    notifyChange();
    setPosition(position.X, position.Y);
    applySystemCursor();
}

bool CWindowCursorControl::isInsideForNode() const
{
    return position.X > 0 && position.Y > 0 && position.X < windowSize.Width && position.Y < windowSize.Height;
}

bool CWindowCursorControl::isInsideForSystem() const
{
    // The zero edges count as inside here but not in isInsideForNode: windowed with the node
    // cursor enabled, a pointer at (0, 5) shows neither cursor.
    return position.X >= 0 && position.Y >= 0 && position.X < windowSize.Width && position.Y < windowSize.Height;
}

bool CWindowCursorControl::isCursorNodeShown() const
{
    return visible && nodeCursorEnabled && (fullscreen || isInsideForNode());
}

bool CWindowCursorControl::isSystemCursorShown() const
{
    if (!visible)
        return false;
    if (fullscreen)
        return !nodeCursorEnabled;
    return !(nodeCursorEnabled && isInsideForSystem());
}

void CWindowCursorControl::applySystemCursor()
{
    IOsCursor* cursor = getCursor();
    if (!cursor)
        return;
    const s32 wanted = isSystemCursorShown() ? 1 : 0;
    // The initial -1 equals neither 0 nor 1, so the first call with a cursor always reaches the
    // system; later ones only on a change.
    if (wanted == systemCursorState)
        return;
    systemCursorState = wanted;
    cursor->setVisible(wanted == 1);
}

void CWindowCursorControl::updatePosition()
{
    IOsCursor* cursor = getCursor();
    core::vector2d<s32> read(0, 0);
    // Kept to detect a move. An unreadable pointer becomes (-1, -1), which fails both inside
    // tests, so a windowed node hides.
    const core::vector2d<s32> before = position;
    if (cursor && cursor->getPosition(read))
        position = read;
    else
        position.set(-1, -1);
    // The game draws the node: a move of a shown node, or the node showing or
    // hiding, changes the frame.
    if (cursorNode && (isCursorNodeShown() != nodeShownTold || (nodeShownTold && position != before)))
        notifyChange();

    if (cursorNode) {
        const f32 depth = cursorNode->getPosition().Z;
        cursorNode->setPosition(core::vector3df(static_cast<f32>(position.X), static_cast<f32>(position.Y), depth));
        cursorNode->updateAbsoluteTransform();
        if (cursorNode->isColorDirty())
            cursorNode->updateAbsoluteColor();
    }
    // Comes after the read because the windowed test depends on the new position.
    applySystemCursor();
}

void CWindowCursorControl::setPosition(s32 x, s32 y)
{
    if (IOsCursor* cursor = getCursor())
        cursor->setPosition(x, y);
    // Compared before position is overwritten. The node itself stays put until the next
    // updatePosition.
    if (cursorNode && position != core::vector2d<s32>(x, y))
        notifyChange();
    position.set(x, y);
}

void CWindowCursorControl::setCursorImage(video::IImage* image, s32 hotX, s32 hotY)
{
    IOsCursor* cursor = getCursor();
    if (cursor) {
        if (!image) {
            cursor->setImage(nullptr, 0, 0, 0, 0);
        } else {
            const core::dimension2d<u32> size = image->getDimension();
            // An image without pixels leaves the current shape in place.
            if (size.Width > 0 && size.Height > 0) {
                std::vector<video::SColor> pixels;
                pixels.reserve(static_cast<size_t>(size.Width) * size.Height);
                // Row by row from the top: in an image 32 wide, pixel (3, 2) lands at index 67.
                for (u32 y = 0; y < size.Height; ++y) {
                    for (u32 x = 0; x < size.Width; ++x)
                        pixels.push_back(image->getPixel(x, y));
                }
                cursor->setImage(pixels.data(), size.Width, size.Height, hotX, hotY);
            }
        }
    }
    updatePosition();
}

void CWindowCursorControl::setCursorNode(BaseNode* node)
{
    cursorNode = CSharedRef<BaseNode>::share(node);
    // Told unconditionally, since replacing or removing the node can change the frame without any
    // pointer move.
    notifyChange();
    if (cursorNode)
        updatePosition();
}

} // namespace corvado
