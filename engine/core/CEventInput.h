#pragma once
// The device's keyboard (category EEC_KEYBOARD) and mouse (EEC_MOUSE) messages.
// isKindOf(EET_INPUT) is true for all of them. Made by the window pump, sent at
// once to the device's receivers and released. Main thread.
#include "engine/core/CEvent.h"

namespace corvado {

// The key codes (CEventKeyboard::key) that engine and game handle by name.
constexpr u32 keyBackspace = 8;
constexpr u32 keyEnter = 13;
constexpr u32 keyEscape = 27;
constexpr u32 keyEnd = 35;
constexpr u32 keyHome = 36;
constexpr u32 keyLeft = 37;
constexpr u32 keyUp = 38;
constexpr u32 keyRight = 39;
constexpr u32 keyDown = 40;
constexpr u32 keyDelete = 46;

// Family bases: never created alone. The input base leaves the category to the
// keyboard and mouse bases.
class CEventInput : public TEventClass<CEventInput, CEvent, EET_INPUT> {
public:
    static const wchar_t* staticClassName() { return L"CEventInput"; }

protected:
    explicit CEventInput(u32 inputCategory) { category = inputCategory; }
};

class CEventKeyboard : public TEventClass<CEventKeyboard, CEventInput, EET_KEYBOARD> {
public:
    static const wchar_t* staticClassName() { return L"CEventKeyboard"; }

    // A UTF-16 unit held in 32 bits, 0 when the key gives no character.
    u32 character;
    // Windows virtual-key code (the values of Irrlicht's EKEY_CODE).
    u32 key;
    bool shift;
    bool control;
    // The device always sends false.
    bool extraFlag;

protected:
    CEventKeyboard(u32 keyCharacter, u32 virtualKey, bool shiftDown, bool controlDown, bool extra)
        : TEventClass(EEC_KEYBOARD), character(keyCharacter), key(virtualKey), shift(shiftDown),
          control(controlDown), extraFlag(extra)
    {
    }
};

class CEventMouse : public TEventClass<CEventMouse, CEventInput, EET_MOUSE> {
public:
    static const wchar_t* staticClassName() { return L"CEventMouse"; }

    // Client coordinates.
    s32 x;
    s32 y;

protected:
    CEventMouse(s32 pointerX, s32 pointerY) : TEventClass(EEC_MOUSE), x(pointerX), y(pointerY) {}
};

// The mouse leaves differ only in their ids; this spares writing each out.
template <class Self, s32 Id>
class TEventMousePoint : public TEventClass<Self, CEventMouse, Id> {
public:
    TEventMousePoint(s32 pointerX, s32 pointerY) : TEventClass<Self, CEventMouse, Id>(pointerX, pointerY) {}
};

class CEventMouseMove : public TEventMousePoint<CEventMouseMove, EET_MOUSE_MOVE> {
public:
    static const wchar_t* staticClassName() { return L"CEventMouseMove"; }
    using TEventMousePoint::TEventMousePoint;
};

class CEventLeftButtonDown : public TEventMousePoint<CEventLeftButtonDown, EET_LEFT_BUTTON_DOWN> {
public:
    static const wchar_t* staticClassName() { return L"CEventLeftButtonDown"; }
    using TEventMousePoint::TEventMousePoint;
};

class CEventRightButtonDown : public TEventMousePoint<CEventRightButtonDown, EET_RIGHT_BUTTON_DOWN> {
public:
    static const wchar_t* staticClassName() { return L"CEventRightButtonDown"; }
    using TEventMousePoint::TEventMousePoint;
};

class CEventMiddleButtonDown : public TEventMousePoint<CEventMiddleButtonDown, EET_MIDDLE_BUTTON_DOWN> {
public:
    static const wchar_t* staticClassName() { return L"CEventMiddleButtonDown"; }
    using TEventMousePoint::TEventMousePoint;
};

class CEventLeftButtonUp : public TEventMousePoint<CEventLeftButtonUp, EET_LEFT_BUTTON_UP> {
public:
    static const wchar_t* staticClassName() { return L"CEventLeftButtonUp"; }
    using TEventMousePoint::TEventMousePoint;
};

class CEventRightButtonUp : public TEventMousePoint<CEventRightButtonUp, EET_RIGHT_BUTTON_UP> {
public:
    static const wchar_t* staticClassName() { return L"CEventRightButtonUp"; }
    using TEventMousePoint::TEventMousePoint;
};

class CEventMiddleButtonUp : public TEventMousePoint<CEventMiddleButtonUp, EET_MIDDLE_BUTTON_UP> {
public:
    static const wchar_t* staticClassName() { return L"CEventMiddleButtonUp"; }
    using TEventMousePoint::TEventMousePoint;
};

class CEventMouseWheel : public TEventClass<CEventMouseWheel, CEventMouse, EET_MOUSE_WHEEL> {
public:
    static const wchar_t* staticClassName() { return L"CEventMouseWheel"; }
    CEventMouseWheel(s32 pointerX, s32 pointerY, f32 wheelDelta)
        : TEventClass(pointerX, pointerY), wheel(wheelDelta)
    {
    }

    // Notches, forward positive.
    f32 wheel;
};

template <class Self, s32 Id>
class TEventKey : public TEventClass<Self, CEventKeyboard, Id> {
public:
    TEventKey(u32 keyCharacter, u32 virtualKey, bool shiftDown, bool controlDown, bool extra = false)
        : TEventClass<Self, CEventKeyboard, Id>(keyCharacter, virtualKey, shiftDown, controlDown, extra)
    {
    }
};

class CEventKeyDown : public TEventKey<CEventKeyDown, EET_KEY_DOWN> {
public:
    static const wchar_t* staticClassName() { return L"CEventKeyDown"; }
    using TEventKey::TEventKey;
};

class CEventKeyUp : public TEventKey<CEventKeyUp, EET_KEY_UP> {
public:
    static const wchar_t* staticClassName() { return L"CEventKeyUp"; }
    using TEventKey::TEventKey;
};

} // namespace corvado
