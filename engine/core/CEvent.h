#pragma once
// The root of every message: a type id, the is-kind-of test over the class chain
// and a category bit that receivers filter on. Counted: the creator holds the
// first reference, every holder grabs. Main thread only.
//
// The type ids below are a contract: game code matches messages by exact id.
// Ids under EET_GAME (4096) are the engine's; the game's family starts there.
#include "engine/core/IReferenceCounted.h"

namespace corvado {

// Bit values of CEvent::category and of receiver masks.
enum EEventCategory : u32 {
    EEC_NONE = 0x0,
    EEC_SYSTEM = 0x1,    // video and audio drivers created and destroyed
    EEC_FLOW = 0x2,      // time, render, window focus, activation, close
    EEC_KEYBOARD = 0x4,
    EEC_MOUSE = 0x8,
    EEC_NODE = 0x20,     // nodes, controls, scenes and states
    EEC_SOUND = 0x40,
    EEC_GAME = 0x1000,
};

// Every engine message id. Ids without a message class
// (EET_AUDIO_DRIVER_DESTROYED, EET_REBUILD, EET_ANIMATOR_NOTIFY) are listed
// too: receivers route them like any other id.
enum EEventType : s32 {
    EET_EVENT = 0,

    // Device families and messages.
    EET_SYSTEM = 1,
    EET_SYSTEM_FLOW = 2,
    EET_INPUT = 3,
    EET_KEYBOARD = 4,
    EET_MOUSE = 5,
    EET_VIDEO_DRIVER_DESTROYED = 9,
    EET_VIDEO_DRIVER_CREATED = 10,
    EET_AUDIO_DRIVER_DESTROYED = 11, // no class; the device never sends it
    EET_AUDIO_DRIVER_CREATED = 12,
    EET_TIME_ELAPSED = 13,
    EET_REPAINT = 14,
    EET_WINDOW_FOCUS = 16,
    EET_APPLICATION_ACTIVATION = 17,
    EET_CLOSE_REQUEST = 18,
    EET_WINDOW_DESTROYED = 19,
    EET_MOUSE_MOVE = 20,
    EET_LEFT_BUTTON_DOWN = 21,
    EET_RIGHT_BUTTON_DOWN = 22,
    EET_MIDDLE_BUTTON_DOWN = 23,
    EET_LEFT_BUTTON_UP = 24,
    EET_RIGHT_BUTTON_UP = 25,
    EET_MIDDLE_BUTTON_UP = 26,
    EET_MOUSE_WHEEL = 30,
    EET_KEY_DOWN = 31,
    EET_KEY_UP = 32,

    // Node, control and state messages.
    EET_NODE = 7,
    EET_SCENE_ACTIVATED = 33,
    EET_TEMPLATES_CHANGED = 34,
    EET_REBUILD = 35, // no class
    EET_SCENE_TRANSITION = 36,
    EET_SCENE_TRANSITION_END = 37,
    EET_SCENE_TRANSITION_START = 38,
    EET_MESSAGE_BOX_RESULT = 39,
    EET_TAB_SWITCH = 40,
    EET_TAB_SWITCH_END = 41,
    EET_TAB_SWITCH_START = 42,
    EET_CONTROL_PRESS_ON = 43,
    EET_CONTROL_PRESS_ON_NOTIFY = 44,
    EET_CONTROL_PRESS_OFF = 45,
    EET_CONTROL_PRESS_OFF_NOTIFY = 46,
    EET_CONTROL_HOVER_ON = 47,
    EET_CONTROL_HOVER_ON_NOTIFY = 48,
    EET_CONTROL_HOVER_OFF = 49,
    EET_CONTROL_HOVER_OFF_NOTIFY = 50,
    EET_CONTROL_FOCUS_ON = 51,
    EET_CONTROL_FOCUS_ON_NOTIFY = 52,
    EET_CONTROL_FOCUS_OFF = 53,
    EET_CONTROL_FOCUS_OFF_NOTIFY = 54,
    EET_CONTROL_CLICK = 55,
    EET_CONTROL_CLICK_NOTIFY = 56,
    EET_CONTROL_CLICKED = 57,
    EET_CONTROL_CLICKED_NOTIFY = 58,
    EET_VALUE_CHANGED = 59,
    EET_LIST_SELECTION_CHANGED = 60,
    EET_LIST_ITEM_PRESSED = 61,
    EET_LIST_ITEM_CHECK_TOGGLED = 62,
    EET_LIST_ITEM_HOVERED = 63,
    EET_ANIMATOR_NOTIFY = 64, // no class
    EET_ANIMATION = 65,
    EET_STATE_STARTED = 66,
    EET_STATE_ENDED = 67,
    EET_NODE_STATE_MISSING = 68,
    EET_NODE_CHILD_STATE_ENDED = 70,
    EET_NODE_CHILDREN_STATE_BEGIN = 72,
    EET_NODE_CHILDREN_STATE_ENDED = 74,

    // Sound messages.
    EET_SOUND = 8,
    EET_CUE_FINISHED = 78,

    // The first id of the game's own family (category EEC_GAME).
    EET_GAME = 4096,
};

class CEvent : public virtual IReferenceCounted {
public:
    static constexpr s32 typeId = EET_EVENT;

    // Diagnostics only: messages are identified by getType, never by name.
    virtual const wchar_t* getClassName() const { return L"CEvent"; }
    virtual s32 getType() const { return typeId; }
    // True for the class's own id, every ancestor's id and 0.
    virtual bool isKindOf(s32 id) const { return id == typeId; }

    // One EEventCategory bit, written by the family base's constructor.
    u32 category;

protected:
    CEvent() : category(EEC_NONE) {}
};

// Gives a message class its id, its name and its place in the is-kind-of chain:
//
//   class CEventRepaint : public TEventClass<CEventRepaint, CEventSystemFlow, EET_REPAINT> {
//   public:
//       static const wchar_t* staticClassName() { return L"CEventRepaint"; }
//   };
//
// Parent's constructors are inherited with their own access, so a family base
// with protected constructors stays impossible to create alone.
template <class Self, class Parent, s32 Id>
class TEventClass : public Parent {
public:
    static constexpr s32 typeId = Id;

    const wchar_t* getClassName() const override { return Self::staticClassName(); }
    s32 getType() const override { return Id; }
    bool isKindOf(s32 id) const override { return id == Id || Parent::isKindOf(id); }

protected:
    using Parent::Parent;
    TEventClass() = default;
};

} // namespace corvado
