/*
 * Turns an X key event into an irr::EKEY_CODE value, and a keysym into a Unicode character. A
 * keysym is first tried against contiguous ranges, where the code comes from simple arithmetic,
 * and then searched for in keysymTable. A key event that gets no code from its keysyms falls back
 * to keycodeTable, which goes by the key's place instead. Zero means "no match" at each stage, so
 * the stages are chained by testing for a nonzero result. The tables are constant and nothing is
 * kept between calls.
 */
#include "engine/platform/os/x11/X11KeyMap.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <irrlicht/Keycodes.h>

namespace corvado {

namespace {

// One row of either table. The meaning of "from" depends on the table: a keysym in keysymTable, an
// X keycode in keycodeTable, so the two must not be searched with each other's values.
struct SKeyPair {
    u32 from;
    irr::EKEY_CODE to;
};

// Keysyms outside the letter, digit, keypad-digit and function-key ranges.
const SKeyPair keysymTable[] = {
    {XK_BackSpace, irr::KEY_BACK},
    {XK_Tab, irr::KEY_TAB},
    {XK_ISO_Left_Tab, irr::KEY_TAB},
    {XK_Clear, irr::KEY_CLEAR},
    {XK_Return, irr::KEY_RETURN},
    {XK_KP_Enter, irr::KEY_RETURN},
    {XK_Shift_L, irr::KEY_SHIFT},
    {XK_Shift_R, irr::KEY_SHIFT},
    {XK_Control_L, irr::KEY_CONTROL},
    {XK_Control_R, irr::KEY_CONTROL},
    {XK_Alt_L, irr::KEY_MENU},
    {XK_Alt_R, irr::KEY_MENU},
    {XK_Meta_L, irr::KEY_MENU},
    {XK_Meta_R, irr::KEY_MENU},
    {XK_ISO_Level3_Shift, irr::KEY_MENU},
    {XK_Pause, irr::KEY_PAUSE},
    {XK_Break, irr::KEY_PAUSE},
    {XK_Caps_Lock, irr::KEY_CAPITAL},
    {XK_Escape, irr::KEY_ESCAPE},
    {XK_space, irr::KEY_SPACE},
    {XK_Prior, irr::KEY_PRIOR},
    {XK_Next, irr::KEY_NEXT},
    {XK_End, irr::KEY_END},
    {XK_Home, irr::KEY_HOME},
    {XK_Left, irr::KEY_LEFT},
    {XK_Up, irr::KEY_UP},
    {XK_Right, irr::KEY_RIGHT},
    {XK_Down, irr::KEY_DOWN},
    {XK_Select, irr::KEY_SELECT},
    {XK_Print, irr::KEY_SNAPSHOT},
    {XK_Execute, irr::KEY_EXECUT},
    {XK_Insert, irr::KEY_INSERT},
    {XK_Delete, irr::KEY_DELETE},
    {XK_Help, irr::KEY_HELP},
    {XK_Super_L, irr::KEY_LWIN},
    {XK_Super_R, irr::KEY_RWIN},
    {XK_Menu, irr::KEY_APPS},
    {XK_KP_Multiply, irr::KEY_MULTIPLY},
    {XK_KP_Add, irr::KEY_ADD},
    {XK_KP_Separator, irr::KEY_SEPARATOR},
    {XK_KP_Subtract, irr::KEY_SUBTRACT},
    {XK_KP_Decimal, irr::KEY_DECIMAL},
    {XK_KP_Divide, irr::KEY_DIVIDE},
    // The keypad with NumLock off moves the caret like the grey keys.
    {XK_KP_Home, irr::KEY_HOME},
    {XK_KP_Left, irr::KEY_LEFT},
    {XK_KP_Up, irr::KEY_UP},
    {XK_KP_Right, irr::KEY_RIGHT},
    {XK_KP_Down, irr::KEY_DOWN},
    {XK_KP_Prior, irr::KEY_PRIOR},
    {XK_KP_Next, irr::KEY_NEXT},
    {XK_KP_End, irr::KEY_END},
    {XK_KP_Begin, irr::KEY_CLEAR},
    {XK_KP_Insert, irr::KEY_INSERT},
    {XK_KP_Delete, irr::KEY_DELETE},
    {XK_Num_Lock, irr::KEY_NUMLOCK},
    {XK_Scroll_Lock, irr::KEY_SCROLL},
    {XK_semicolon, irr::KEY_OEM_1},
    {XK_equal, irr::KEY_PLUS},
    {XK_comma, irr::KEY_COMMA},
    {XK_minus, irr::KEY_MINUS},
    {XK_period, irr::KEY_PERIOD},
    {XK_slash, irr::KEY_OEM_2},
    {XK_grave, irr::KEY_OEM_3},
    {XK_bracketleft, irr::KEY_OEM_4},
    {XK_backslash, irr::KEY_OEM_5},
    {XK_bracketright, irr::KEY_OEM_6},
    {XK_apostrophe, irr::KEY_OEM_7},
    {XK_less, irr::KEY_OEM_102},
};

// Keys by place on a standard keyboard (X keycode = evdev code + 8), for
// layouts whose unshifted keysyms are not in the table (Cyrillic letters,
// German umlauts): the same place gives the same code as on Windows with a US
// layout.
const SKeyPair keycodeTable[] = {
    {10, irr::KEY_KEY_1}, {11, irr::KEY_KEY_2}, {12, irr::KEY_KEY_3}, {13, irr::KEY_KEY_4},
    {14, irr::KEY_KEY_5}, {15, irr::KEY_KEY_6}, {16, irr::KEY_KEY_7}, {17, irr::KEY_KEY_8},
    {18, irr::KEY_KEY_9}, {19, irr::KEY_KEY_0}, {20, irr::KEY_MINUS}, {21, irr::KEY_PLUS},
    {24, irr::KEY_KEY_Q}, {25, irr::KEY_KEY_W}, {26, irr::KEY_KEY_E}, {27, irr::KEY_KEY_R},
    {28, irr::KEY_KEY_T}, {29, irr::KEY_KEY_Y}, {30, irr::KEY_KEY_U}, {31, irr::KEY_KEY_I},
    {32, irr::KEY_KEY_O}, {33, irr::KEY_KEY_P}, {34, irr::KEY_OEM_4}, {35, irr::KEY_OEM_6},
    {38, irr::KEY_KEY_A}, {39, irr::KEY_KEY_S}, {40, irr::KEY_KEY_D}, {41, irr::KEY_KEY_F},
    {42, irr::KEY_KEY_G}, {43, irr::KEY_KEY_H}, {44, irr::KEY_KEY_J}, {45, irr::KEY_KEY_K},
    {46, irr::KEY_KEY_L}, {47, irr::KEY_OEM_1}, {48, irr::KEY_OEM_7}, {49, irr::KEY_OEM_3},
    {51, irr::KEY_OEM_5}, {52, irr::KEY_KEY_Z}, {53, irr::KEY_KEY_X}, {54, irr::KEY_KEY_C},
    {55, irr::KEY_KEY_V}, {56, irr::KEY_KEY_B}, {57, irr::KEY_KEY_N}, {58, irr::KEY_KEY_M},
    {59, irr::KEY_COMMA}, {60, irr::KEY_PERIOD}, {61, irr::KEY_OEM_2}, {94, irr::KEY_OEM_102},
};

// A linear scan in which the first match wins, so a second row with the same "from" would have no
// effect. As 0 reports a miss, no row may map to a code of 0.
u32 lookup(const SKeyPair* table, size_t count, u32 from)
{
    for (size_t i = 0; i < count; ++i) {
        if (table[i].from == from)
            return static_cast<u32>(table[i].to);
    }
    return 0;
}

// Keypad keysyms form one block that also holds the operators, Enter and the NumLock-off movement
// keys, so two comparisons cover them. XK_F1 comes right after XK_KP_Equal and stays outside.
bool isKeypadKeysym(KeySym keysym)
{
    return keysym >= XK_KP_Space && keysym <= XK_KP_Equal;
}

} // namespace

// Each range test relies on the keysyms and the irr codes both running without gaps in the same
// order. XK_c, for instance, is 2 past XK_a and gives KEY_KEY_A + 2, which is KEY_KEY_C. Small and
// capital letters share one code.
u32 virtualKeyOfKeysym(KeySym keysym)
{
    if (keysym >= XK_a && keysym <= XK_z)
        return irr::KEY_KEY_A + static_cast<u32>(keysym - XK_a);
    if (keysym >= XK_A && keysym <= XK_Z)
        return irr::KEY_KEY_A + static_cast<u32>(keysym - XK_A);
    if (keysym >= XK_0 && keysym <= XK_9)
        return irr::KEY_KEY_0 + static_cast<u32>(keysym - XK_0);
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return irr::KEY_NUMPAD0 + static_cast<u32>(keysym - XK_KP_0);
    if (keysym >= XK_F1 && keysym <= XK_F24)
        return irr::KEY_F1 + static_cast<u32>(keysym - XK_F1);
    return lookup(keysymTable, sizeof keysymTable / sizeof keysymTable[0], static_cast<u32>(keysym));
}

// The lower bound for Unicode keysyms is 0x100 past the base because the code points below that
// have Latin-1 keysyms of their own. For example, 0x010020AC gives 0x20AC, the euro sign.
u32 characterOfKeysym(KeySym keysym)
{
    const unsigned long value = static_cast<unsigned long>(keysym);
    // Keysyms 0x01000000 + a code point stand for that code point.
    if (value >= 0x01000100ul && value <= 0x0110FFFFul)
        return static_cast<u32>(value - 0x01000000ul);
    // Latin-1 keysyms equal their code points. The gap from 0x7f to 0x9f holds control characters,
    // which give 0.
    if ((value >= 0x20 && value <= 0x7e) || (value >= 0xa0 && value <= 0xff))
        return static_cast<u32>(value);
    // Greek capitals and small letters follow the code points' order, the
    // sigmas apart.
    if (value >= XK_Greek_ALPHA && value <= XK_Greek_RHO)
        return 0x391 + static_cast<u32>(value - XK_Greek_ALPHA);
    // Capital rho ends the first run at 0x3a1. Unicode leaves 0x3a2 unassigned, so sigma needs its
    // own value and tau starts a new run.
    if (value == XK_Greek_SIGMA)
        return 0x3a3;
    if (value >= XK_Greek_TAU && value <= XK_Greek_OMEGA)
        return 0x3a4 + static_cast<u32>(value - XK_Greek_TAU);
    if (value >= XK_Greek_alpha && value <= XK_Greek_rho)
        return 0x3b1 + static_cast<u32>(value - XK_Greek_alpha);
    // The keysyms put the ordinary sigma before the final one and Unicode does the reverse, so a
    // single offset across the whole alphabet would swap the two.
    if (value == XK_Greek_sigma)
        return 0x3c3;
    if (value == XK_Greek_finalsmallsigma)
        return 0x3c2;
    if (value >= XK_Greek_tau && value <= XK_Greek_omega)
        return 0x3c4 + static_cast<u32>(value - XK_Greek_tau);
    return 0;
}

// The order of the attempts matters. Keypad 7 has XK_KP_Home as its unshifted keysym, so trying
// that first would give KEY_HOME even with NumLock on, when the full lookup gives XK_KP_7 and so
// KEY_NUMPAD7.
u32 virtualKeyOf(XKeyEvent& event)
{
    // The keypad's meaning follows NumLock, which only the full lookup knows.
    KeySym withModifiers = NoSymbol;
    // Only the keysym is wanted; the text written here is not read.
    char ignored[8];
    XLookupString(&event, ignored, sizeof ignored, &withModifiers, nullptr);
    if (isKeypadKeysym(withModifiers)) {
        const u32 code = virtualKeyOfKeysym(withModifiers);
        // A keypad keysym without a row, such as XK_KP_Equal, goes on to the later attempts.
        if (code)
            return code;
    }
    // Shift must not change the code: "1" and "!" are both the 1 key.
    const KeySym unshifted = XLookupKeysym(&event, 0);
    if (const u32 code = virtualKeyOfKeysym(unshifted))
        return code;
    // Helps where only the shifted keysym is known: on a French layout the first digit key is an
    // ampersand unshifted but XK_1 with Shift.
    if (const u32 code = virtualKeyOfKeysym(withModifiers))
        return code;
    // The German o-umlaut key, keycode 47, misses both keysym attempts and gets KEY_OEM_1 here. A
    // keycode without a row gives 0.
    return lookup(keycodeTable, sizeof keycodeTable / sizeof keycodeTable[0], event.keycode);
}

} // namespace corvado
