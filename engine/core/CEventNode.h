/*
 * Each message here is a small payload class: its constructor copies the arguments into public
 * fields, and a handler reads them back after casting to the type its id stands for. TEventClass
 * ties a class to its parent and id, so the inheritance chain doubles as the kind hierarchy. A
 * message that adds nothing to its parent's payload inherits it and is built with the same
 * arguments. Small templates hold the payloads shared by sibling messages. No constructor checks
 * its arguments, so what a pointer or index may be is settled by whoever makes the message.
 */
#pragma once
// The node family (category EEC_NODE): scene changes, control notifications,
// list and value messages, and node state reports. Made by nodes, states and
// the SceneManager; sent at once or posted through the SceneManager's queue.
// Main thread. Node pointers in payloads are lent (no reference is taken):
// a handler that keeps one past its delivery must hold its own reference.
//
// Controls exchange the odd ids (EET_CONTROL_PRESS_ON, EET_CONTROL_PRESS_OFF,
// ... EET_CONTROL_CLICKED) among themselves; the even, derived id right above
// each (its _NOTIFY) is the notification that rises to the scene. The exact-id
// routing of message maps keeps the two apart.
#include "engine/core/CEvent.h"
#include "engine/core/CStringId.h"

namespace corvado {

// Forward declarations are enough because the messages only store pointers. A handler needs the
// full class header before it calls through one, or before it converts, say, a ControlNode pointer
// to a BaseNode pointer.
class BaseNode;
class ControlNode;
class ListNode;
class SceneManager;
class SceneNode;
class State;
class TemplateCollectionNode;

// Family base: never created alone.
class CEventNode : public TEventClass<CEventNode, CEvent, EET_NODE> {
public:
    // The literal has static storage, so the pointer stays valid and is never freed. Each class
    // below declares its own version; if one left it out, name lookup would find an inherited
    // function and the class would go by another's name.
    static const wchar_t* staticClassName() { return L"CEventNode"; }

protected:
    // Protected, so the constructor runs only as part of a derived message. The category belongs
    // to a base class, so it is assigned in the body and not in the initialiser list. The messages
    // below reach this constructor through their base chain and need not set the category
    // themselves.
    CEventNode() { category = EEC_NODE; }
};

// To a scene that became current.
class CEventSceneActivated : public TEventClass<CEventSceneActivated, CEventNode, EET_SCENE_ACTIVATED> {
public:
    static const wchar_t* staticClassName() { return L"CEventSceneActivated"; }
    // Explicit, as are the other one-argument constructors here, so that a bare pointer passed
    // where a message is expected does not silently become one.
    explicit CEventSceneActivated(SceneManager* manager) : sceneManager(manager) {}

    // A SceneManager is itself a node, and can be nested in another manager, so the rule for lent
    // node pointers covers this one too.
    SceneManager* sceneManager;
};

// Tells which collection changed but not what changed in it, so a handler has to read the
// collection again.
class CEventTemplatesChanged : public TEventClass<CEventTemplatesChanged, CEventNode, EET_TEMPLATES_CHANGED> {
public:
    static const wchar_t* staticClassName() { return L"CEventTemplatesChanged"; }
    explicit CEventTemplatesChanged(TemplateCollectionNode* collection) : templates(collection) {}

    TemplateCollectionNode* templates;
};

// Holds the payload for the start and end messages below. Its constructor is public, so unlike the
// family base it can also be sent as a message of its own.
class CEventSceneTransition : public TEventClass<CEventSceneTransition, CEventNode, EET_SCENE_TRANSITION> {
public:
    static const wchar_t* staticClassName() { return L"CEventSceneTransition"; }
    CEventSceneTransition(SceneNode* fromScene, SceneNode* toScene, bool isForward)
        : from(fromScene), to(toScene), forward(isForward)
    {
    }

    SceneNode* from;
    SceneNode* to;
    bool forward;
};

// A sibling of the start message, not its child. isKindOf(EET_SCENE_TRANSITION) holds for both,
// but a message map that routes by exact id needs a separate entry for each.
class CEventSceneTransitionEnd
    : public TEventClass<CEventSceneTransitionEnd, CEventSceneTransition, EET_SCENE_TRANSITION_END> {
public:
    static const wchar_t* staticClassName() { return L"CEventSceneTransitionEnd"; }
    using TEventClass::TEventClass;
};

class CEventSceneTransitionStart
    : public TEventClass<CEventSceneTransitionStart, CEventSceneTransition, EET_SCENE_TRANSITION_START> {
public:
    static const wchar_t* staticClassName() { return L"CEventSceneTransitionStart"; }
    using TEventClass::TEventClass;
};

class CEventMessageBoxResult : public TEventClass<CEventMessageBoxResult, CEventNode, EET_MESSAGE_BOX_RESULT> {
public:
    static const wchar_t* staticClassName() { return L"CEventMessageBoxResult"; }
    // The index of the pressed button.
    explicit CEventMessageBoxResult(u32 pressed) : result(pressed) {}

    // Unsigned, so it has no negative value to stand for a box closed without a button.
    u32 result;
};

// Tab pages: the page left (null when none) and the page entered.
class CEventTabSwitch : public TEventClass<CEventTabSwitch, CEventNode, EET_TAB_SWITCH> {
public:
    static const wchar_t* staticClassName() { return L"CEventTabSwitch"; }
    CEventTabSwitch(BaseNode* fromPage, BaseNode* toPage) : from(fromPage), to(toPage) {}

    // Check for null before use: the first page entered has no page before it.
    BaseNode* from;
    BaseNode* to;
};

// Takes both pages through the inherited constructor, in the same order as the parent: page left,
// then page entered.
class CEventTabSwitchEnd : public TEventClass<CEventTabSwitchEnd, CEventTabSwitch, EET_TAB_SWITCH_END> {
public:
    static const wchar_t* staticClassName() { return L"CEventTabSwitchEnd"; }
    using TEventClass::TEventClass;
};

class CEventTabSwitchStart : public TEventClass<CEventTabSwitchStart, CEventTabSwitch, EET_TAB_SWITCH_START> {
public:
    static const wchar_t* staticClassName() { return L"CEventTabSwitchStart"; }
    using TEventClass::TEventClass;
};

// Control conditions: from is the control losing the condition, to the one
// gaining it; either may be null.
template <class Self, class Parent, s32 Id>
class TEventControlChange : public TEventClass<Self, Parent, Id> {
public:
    // The order is the same in the On and Off messages. When focus passes from control A to
    // control B, from is A and to is B in both; when A loses it and no control gains it, from is A
    // and to is null.
    ControlNode* from;
    ControlNode* to;

protected:
    // Names no base initialiser, so the parent is default-constructed, which is how CEventNode
    // gets to set the category. A Parent without a default constructor would not compile here.
    TEventControlChange(ControlNode* fromControl, ControlNode* toControl) : from(fromControl), to(toControl) {}
};

class CEventControlPressOn
    : public TEventControlChange<CEventControlPressOn, CEventNode, EET_CONTROL_PRESS_ON> {
public:
    static const wchar_t* staticClassName() { return L"CEventControlPressOn"; }
    // Written out because an inherited constructor keeps its access: the template's is protected,
    // so a using declaration would leave it closed to the code that makes the message. The same
    // holds for the other classes built on a template with a protected constructor.
    CEventControlPressOn(ControlNode* fromControl, ControlNode* toControl)
        : TEventControlChange(fromControl, toControl)
    {
    }
};

// Derives from the message it reports, so from and to are read the same way in both. It also means
// isKindOf(EET_CONTROL_PRESS_ON) is true for the notification; code that must tell the two apart
// has to compare the exact id. The other notifications follow the same pattern.
class CEventControlPressOnNotify
    : public TEventClass<CEventControlPressOnNotify, CEventControlPressOn, EET_CONTROL_PRESS_ON_NOTIFY> {
public:
    static const wchar_t* staticClassName() { return L"CEventControlPressOnNotify"; }
    using TEventClass::TEventClass;
};

// Not related to the press-on message by inheritance, though the payload looks the same: a kind
// test for one never matches the other.
class CEventControlPressOff
    : public TEventControlChange<CEventControlPressOff, CEventNode, EET_CONTROL_PRESS_OFF> {
public:
    static const wchar_t* staticClassName() { return L"CEventControlPressOff"; }
    CEventControlPressOff(ControlNode* fromControl, ControlNode* toControl)
        : TEventControlChange(fromControl, toControl)
    {
    }
};

class CEventControlPressOffNotify
    : public TEventClass<CEventControlPressOffNotify, CEventControlPressOff, EET_CONTROL_PRESS_OFF_NOTIFY> {
public:
    static const wchar_t* staticClassName() { return L"CEventControlPressOffNotify"; }
    using TEventClass::TEventClass;
};

// The template is instantiated anew for each Self and id, so the hover, press and focus messages
// share no common base below CEventNode. Code that handles them alike must be a template itself or
// treat each type separately.
class CEventControlHoverOn
    : public TEventControlChange<CEventControlHoverOn, CEventNode, EET_CONTROL_HOVER_ON> {
public:
    static const wchar_t* staticClassName() { return L"CEventControlHoverOn"; }
    CEventControlHoverOn(ControlNode* fromControl, ControlNode* toControl)
        : TEventControlChange(fromControl, toControl)
    {
    }
};

class CEventControlHoverOnNotify
    : public TEventClass<CEventControlHoverOnNotify, CEventControlHoverOn, EET_CONTROL_HOVER_ON_NOTIFY> {
public:
    static const wchar_t* staticClassName() { return L"CEventControlHoverOnNotify"; }
    using TEventClass::TEventClass;
};

class CEventControlHoverOff
    : public TEventControlChange<CEventControlHoverOff, CEventNode, EET_CONTROL_HOVER_OFF> {
public:
    static const wchar_t* staticClassName() { return L"CEventControlHoverOff"; }
    CEventControlHoverOff(ControlNode* fromControl, ControlNode* toControl)
        : TEventControlChange(fromControl, toControl)
    {
    }
};

class CEventControlHoverOffNotify
    : public TEventClass<CEventControlHoverOffNotify, CEventControlHoverOff, EET_CONTROL_HOVER_OFF_NOTIFY> {
public:
    static const wchar_t* staticClassName() { return L"CEventControlHoverOffNotify"; }
    using TEventClass::TEventClass;
};

// Either pointer may be null here as well, so a handler that compares the two controls must do so
// before calling through them.
class CEventControlFocusOn
    : public TEventControlChange<CEventControlFocusOn, CEventNode, EET_CONTROL_FOCUS_ON> {
public:
    static const wchar_t* staticClassName() { return L"CEventControlFocusOn"; }
    CEventControlFocusOn(ControlNode* fromControl, ControlNode* toControl)
        : TEventControlChange(fromControl, toControl)
    {
    }
};

class CEventControlFocusOnNotify
    : public TEventClass<CEventControlFocusOnNotify, CEventControlFocusOn, EET_CONTROL_FOCUS_ON_NOTIFY> {
public:
    static const wchar_t* staticClassName() { return L"CEventControlFocusOnNotify"; }
    using TEventClass::TEventClass;
};

class CEventControlFocusOff
    : public TEventControlChange<CEventControlFocusOff, CEventNode, EET_CONTROL_FOCUS_OFF> {
public:
    static const wchar_t* staticClassName() { return L"CEventControlFocusOff"; }
    CEventControlFocusOff(ControlNode* fromControl, ControlNode* toControl)
        : TEventControlChange(fromControl, toControl)
    {
    }
};

class CEventControlFocusOffNotify
    : public TEventClass<CEventControlFocusOffNotify, CEventControlFocusOff, EET_CONTROL_FOCUS_OFF_NOTIFY> {
public:
    static const wchar_t* staticClassName() { return L"CEventControlFocusOffNotify"; }
    using TEventClass::TEventClass;
};

// Click messages carry the control clicked.
class CEventControlClick : public TEventClass<CEventControlClick, CEventNode, EET_CONTROL_CLICK> {
public:
    static const wchar_t* staticClassName() { return L"CEventControlClick"; }
    explicit CEventControlClick(ControlNode* clicked) : control(clicked) {}

    ControlNode* control;
};

class CEventControlClickNotify
    : public TEventClass<CEventControlClickNotify, CEventControlClick, EET_CONTROL_CLICK_NOTIFY> {
public:
    static const wchar_t* staticClassName() { return L"CEventControlClickNotify"; }
    using TEventClass::TEventClass;
};

// Has the same payload as CEventControlClick but derives straight from CEventNode, so
// isKindOf(EET_CONTROL_CLICK) is false for it. A handler that wants both must ask for both.
class CEventControlClicked : public TEventClass<CEventControlClicked, CEventNode, EET_CONTROL_CLICKED> {
public:
    static const wchar_t* staticClassName() { return L"CEventControlClicked"; }
    explicit CEventControlClicked(ControlNode* clicked) : control(clicked) {}

    ControlNode* control;
};

class CEventControlClickedNotify
    : public TEventClass<CEventControlClickedNotify, CEventControlClicked, EET_CONTROL_CLICKED_NOTIFY> {
public:
    static const wchar_t* staticClassName() { return L"CEventControlClickedNotify"; }
    using TEventClass::TEventClass;
};

// The common value message of the widgets (check box, slider, edit field, list).
class CEventValueChanged : public TEventClass<CEventValueChanged, CEventNode, EET_VALUE_CHANGED> {
public:
    static const wchar_t* staticClassName() { return L"CEventValueChanged"; }
    explicit CEventValueChanged(ControlNode* control) : sender(control) {}

    // The message carries no value: the handler reads it from the sender. If the message was
    // posted, that is the value at delivery, which may be newer than the one that caused it.
    ControlNode* sender;
};

// List messages: the list and the index of the item concerned.
template <class Self, s32 Id>
class TEventListItem : public TEventClass<Self, CEventNode, Id> {
public:
    ListNode* list;
    // Signed and stored unchecked, so it can carry a negative index. In a posted message it is the
    // index at the time of making; if the list has changed since, it may name another item or
    // none.
    s32 item;

protected:
    TEventListItem(ListNode* sourceList, s32 itemIndex) : list(sourceList), item(itemIndex) {}
};

class CEventListSelectionChanged : public TEventListItem<CEventListSelectionChanged, EET_LIST_SELECTION_CHANGED> {
public:
    static const wchar_t* staticClassName() { return L"CEventListSelectionChanged"; }
    CEventListSelectionChanged(ListNode* sourceList, s32 itemIndex) : TEventListItem(sourceList, itemIndex) {}
};

class CEventListItemPressed : public TEventListItem<CEventListItemPressed, EET_LIST_ITEM_PRESSED> {
public:
    static const wchar_t* staticClassName() { return L"CEventListItemPressed"; }
    CEventListItemPressed(ListNode* sourceList, s32 itemIndex) : TEventListItem(sourceList, itemIndex) {}
};

class CEventListItemCheckToggled : public TEventListItem<CEventListItemCheckToggled, EET_LIST_ITEM_CHECK_TOGGLED> {
public:
    static const wchar_t* staticClassName() { return L"CEventListItemCheckToggled"; }
    CEventListItemCheckToggled(ListNode* sourceList, s32 itemIndex, bool isChecked)
        : TEventListItem(sourceList, itemIndex), checked(isChecked)
    {
    }

    // Travels with the message, so a posted one keeps the flag it was made with even if the item
    // is toggled again before delivery.
    bool checked;
};

class CEventListItemHovered : public TEventListItem<CEventListItemHovered, EET_LIST_ITEM_HOVERED> {
public:
    static const wchar_t* staticClassName() { return L"CEventListItemHovered"; }
    CEventListItemHovered(ListNode* sourceList, s32 itemIndex) : TEventListItem(sourceList, itemIndex) {}
};

// Sent by a State to its owning node.
class CEventStateStarted : public TEventClass<CEventStateStarted, CEventNode, EET_STATE_STARTED> {
public:
    static const wchar_t* staticClassName() { return L"CEventStateStarted"; }
    CEventStateStarted(State* startedState, CStringId reported) : state(startedState), reportedId(reported) {}

    // A bare pointer, with no reference taken here.
    State* state;
    // Held by value beside the pointer, so a handler can tell which state is meant without
    // touching the State object.
    CStringId reportedId;
};

// A sibling of the started message with its own copy of the same two fields, so code that reads
// one type cannot be handed the other.
class CEventStateEnded : public TEventClass<CEventStateEnded, CEventNode, EET_STATE_ENDED> {
public:
    static const wchar_t* staticClassName() { return L"CEventStateEnded"; }
    CEventStateEnded(State* endedState, CStringId reported, bool wasInterrupted)
        : state(endedState), reportedId(reported), interrupted(wasInterrupted)
    {
    }

    State* state;
    CStringId reportedId;
    // Both kinds of ending arrive under the one id. A handler that should act only when a state
    // has run its course must test this first.
    bool interrupted;
};

// Node state reports: the node concerned and the state's id.
template <class Self, s32 Id>
class TEventNodeState : public TEventClass<Self, CEventNode, Id> {
public:
    BaseNode* node;
    // An id and not a State pointer: a handler that needs the state object has to look it up
    // through the node.
    CStringId stateId;

protected:
    TEventNodeState(BaseNode* sourceNode, CStringId state) : node(sourceNode), stateId(state) {}
};

class CEventNodeStateMissing : public TEventNodeState<CEventNodeStateMissing, EET_NODE_STATE_MISSING> {
public:
    static const wchar_t* staticClassName() { return L"CEventNodeStateMissing"; }
    CEventNodeStateMissing(BaseNode* sourceNode, CStringId state) : TEventNodeState(sourceNode, state) {}
};

// The payload has room for one node only, so it cannot name both a parent and its child.
class CEventNodeChildStateEnded : public TEventNodeState<CEventNodeChildStateEnded, EET_NODE_CHILD_STATE_ENDED> {
public:
    static const wchar_t* staticClassName() { return L"CEventNodeChildStateEnded"; }
    CEventNodeChildStateEnded(BaseNode* sourceNode, CStringId state) : TEventNodeState(sourceNode, state) {}
};

// Carries neither a count nor a list of the children concerned. It pairs with the ended message
// below through the same node and state id.
class CEventNodeChildrenStateBegin
    : public TEventNodeState<CEventNodeChildrenStateBegin, EET_NODE_CHILDREN_STATE_BEGIN> {
public:
    static const wchar_t* staticClassName() { return L"CEventNodeChildrenStateBegin"; }
    CEventNodeChildrenStateBegin(BaseNode* sourceNode, CStringId state) : TEventNodeState(sourceNode, state) {}
};

class CEventNodeChildrenStateEnded
    : public TEventNodeState<CEventNodeChildrenStateEnded, EET_NODE_CHILDREN_STATE_ENDED> {
public:
    static const wchar_t* staticClassName() { return L"CEventNodeChildrenStateEnded"; }
    CEventNodeChildrenStateEnded(BaseNode* sourceNode, CStringId state) : TEventNodeState(sourceNode, state) {}
};

} // namespace corvado
