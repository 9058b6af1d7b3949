#pragma once
// From X key events to the Windows virtual-key codes the engine and the game
// speak (irr::EKEY_CODE has the same values). Pure lookups, any thread.
#include "engine/core/Types.h"

#include <X11/Xlib.h>

namespace corvado {

// The virtual key of a press or release: keypad keys by the keysym the NumLock
// state gives, everything else by the key's unshifted keysym, and keys whose
// keysym the table lacks (other layouts) by their evdev position. 0 unknown.
u32 virtualKeyOf(XKeyEvent& event);

// The table behind it, for one keysym; 0 when the keysym is not in it.
u32 virtualKeyOfKeysym(KeySym keysym);

// The character a keysym stands for, for a key whose lookup gave a keysym
// but no text (no input method, or one that converts Latin-1 only): the
// Unicode keysyms, Latin-1 and the Greek ones. 0 for any other keysym.
u32 characterOfKeysym(KeySym keysym);

} // namespace corvado
