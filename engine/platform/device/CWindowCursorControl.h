#pragma once
// The cursor of the device's window: the pointer's client position (read once
// per frame pass), the system cursor's visibility and image, and a cursor node
// moved with the pointer. Made by the device with its window, which it holds,
// so the game may keep it longer. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/ICursorControl.h"

#include <irrlicht/dimension2d.h>

#include <functional>

namespace corvado {

class IOsCursor;
class IOsWindow;

class CWindowCursorControl : public ICursorControl {
public:
    // windowSize: the client area the inside tests use; it is not updated
    // when the window changes size later.
    CWindowCursorControl(IOsWindow* window, const core::dimension2d<s32>& windowSize);
    ~CWindowCursorControl() override;

    // Called by the device after construction and by every reset. The client
    // area is the whole window here, so only the flag matters.
    void updateBorderSize(bool fullscreen);
    // Called whenever what the game draws of the cursor may have changed (the
    // cursor node moved, shown or hidden, replaced): the device's change mark.
    void setChangeListener(std::function<void()> listener) { changeListener = std::move(listener); }
    bool isFullscreen() const { return fullscreen; }

    // Also moves the pointer to its current position.
    void setVisible(bool visible) override;
    bool isVisible() const override { return visible; }
    void setNodeCursorEnabled(bool enabled) override;
    bool isNodeCursorEnabled() const override { return nodeCursorEnabled; }
    // Visible, the node cursor enabled, and in full screen or strictly inside
    // the client area (x > 0, y > 0, x < width, y < height).
    bool isCursorNodeShown() const override;
    // Visible and, in full screen, the node cursor not enabled; windowed, not
    // both the node cursor enabled and the position inside the client area
    // (0 <= x < width, 0 <= y < height).
    bool isSystemCursorShown() const override;
    // Reads the pointer; (-1, -1) when it cannot be read (no window, another
    // screen). Moves the cursor node there, keeping its depth, with its
    // absolute transform (and colour, when marked dirty) brought up to date at
    // once; shows or hides the system cursor as isSystemCursorShown says.
    void updatePosition() override;
    void setPosition(s32 x, s32 y) override;
    core::vector2d<s32> getPosition() const override { return position; }
    // An image with pixels becomes the cursor (the old shape stays when the
    // system refuses it); null brings back the standard arrow.
    void setCursorImage(video::IImage* image, s32 hotX, s32 hotY) override;
    void setCursorNode(BaseNode* node) override;
    BaseNode* getCursorNode() const override { return cursorNode.get(); }

private:
    IOsCursor* getCursor() const;
    bool isInsideForNode() const;
    bool isInsideForSystem() const;
    // Tells the system cursor whether to show, when that changed.
    void applySystemCursor();
    void notifyChange();

    CSharedRef<IOsWindow> window;
    CSharedRef<BaseNode> cursorNode;
    core::vector2d<s32> position;
    core::dimension2d<s32> windowSize;
    bool visible;
    bool nodeCursorEnabled;
    bool fullscreen;
    // What the system cursor was last told: -1 nothing yet, 0 hidden, 1 shown.
    s32 systemCursorState;
    std::function<void()> changeListener;
    // isCursorNodeShown when the listener was last told.
    bool nodeShownTold;
};

} // namespace corvado
