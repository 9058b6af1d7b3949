#pragma once
// The engine's own top-level X window, made through Xlib on a connection of its
// own, and its event pump: every X event for it becomes at most one COsEvent.
// Made by createOsWindow, owned by the device. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/platform/os/IOsWindow.h"
#include "engine/platform/os/x11/CX11Cursor.h"
#include "engine/platform/os/x11/CX11Display.h"

#include <X11/Xlib.h>

namespace corvado {

class CX11Window : public IOsWindow {
public:
    CX11Window();
    ~CX11Window() override;

    bool open(u32 width, u32 height, bool fullScreen) override;
    void close() override;
    bool isOpen() const override;
    bool nextEvent(COsEvent& event) override;
    bool waitEvent(COsEvent& event, u32 timeoutMs) override;
    bool hasCloseRequest() override;
    void setTitle(const wchar_t* title) override;
    bool setFullScreen(bool fullScreen) override;
    bool isFullScreen() const override;
    bool resize(u32 width, u32 height) override;
    void setResizable(bool resizable) override;
    core::dimension2d<u32> getSize() const override;
    bool isActive() const override;
    bool isShown() const override;
    bool isMinimized() const override;
    void activate() override;
    // Through the MIT-SCREEN-SAVER extension (XScreenSaverSuspend); nothing
    // without it (logged once).
    void suspendScreenSaver(bool suspend) override;
    u64 getNativeId() const override;
    IOsCursor* getCursor() override;

private:
    bool translate(XEvent& xevent, COsEvent& event);
    bool translateKey(XKeyEvent& key, bool press, COsEvent& event);
    void answerPing(XClientMessageEvent& message);
    void applyTitle();
    void applySizeHints();
    void placeWindow();
    void sendFullScreenState(bool fullScreen);
    void openInputContext();
    void closeInputContext();
    void resetFlags();
    static Bool isCloseRequest(Display* x, XEvent* xevent, XPointer self);

    CSharedRef<CX11Display> display;
    CSharedRef<CX11Cursor> cursor;
    Window window;
    // A destroyed window whose DestroyNotify is still to come.
    Window closingWindow;
    XIM inputMethod;
    XIC inputContext;
    core::stringw titleText;
    core::dimension2d<u32> requestedSize;
    core::dimension2d<u32> size;
    bool fullScreen;
    bool resizable;
    bool withWindowManager;
    bool shown;
    bool focused;
    bool minimized;
    bool focusWhenMapped;
    // Taken out of the queue by hasCloseRequest, not yet given by nextEvent.
    bool closeRequested;
    bool screenSaverSuspended;
    // -1 not asked yet, 0 the server cannot suspend its screen saver, 1 it can.
    int screenSaverExtension;
    Time lastUserTime;
    // The character each key typed when pressed, for its release.
    u32 pressedCharacter[256];
};

} // namespace corvado
