#pragma once
// One event of the native window in engine terms, as the window pump hands it
// to the device: keys carry Windows virtual-key codes, positions client pixels.
// A plain value, made and read on the main thread.
#include "engine/core/Types.h"

namespace corvado {

enum EOsEventType {
    EOET_NONE = 0,
    EOET_KEY_DOWN,
    EOET_KEY_UP,
    EOET_BUTTON_DOWN,
    EOET_BUTTON_UP,
    EOET_MOUSE_MOVE,
    EOET_MOUSE_WHEEL,
    EOET_FOCUS_IN,
    EOET_FOCUS_OUT,
    // Mapped again after being minimized, or for the first time.
    EOET_SHOWN,
    // Unmapped by the window manager (iconified); maximizing never sends this.
    EOET_MINIMIZED,
    EOET_RESIZED,
    EOET_REPAINT,
    // The user asked to close the window; nothing is destroyed until the
    // receiver calls IOsWindow::close.
    EOET_CLOSE_REQUEST,
    EOET_DESTROYED
};

enum EOsMouseButton {
    EOMB_NONE = 0,
    EOMB_LEFT,
    EOMB_RIGHT,
    EOMB_MIDDLE
};

struct COsEvent {
    EOsEventType type = EOET_NONE;
    // Pointer position in client pixels for the mouse events. Signed: while a
    // button is held the pointer may leave the window past its left or top edge.
    s32 x = 0;
    s32 y = 0;
    EOsMouseButton button = EOMB_NONE;
    // Wheel notches, forward (away from the user) positive.
    f32 wheel = 0.f;
    // Windows virtual-key code (the values of irr::EKEY_CODE); 0 for a key the
    // map does not know.
    u32 keyCode = 0;
    // Unicode code point the key types, 0 when it types none. A key-up carries
    // the character of its key-down.
    u32 character = 0;
    bool shift = false;
    bool control = false;
    // New client size (EOET_RESIZED).
    u32 width = 0;
    u32 height = 0;
};

} // namespace corvado
