#pragma once
// The base of the animators a State runs on its owner node: KeyFrame (timed
// key frames), SetProps and SetStates (instant). An animator belongs to one
// State, which holds its reference, is its listener and sets its target node;
// it ticks on the State's clock (a CTimersManager) and reports its end to the
// State with a CAnimationEvent. Made by class name through CNodeFactory. Main
// thread only.
#include "engine/core/CStringId.h"
#include "engine/core/CTimerCallback.h"
#include "engine/core/IEventHandler.h"
#include "engine/core/IPropertiesProvider.h"
#include "engine/core/IPropertyTableOwner.h"

#include <vector>

namespace corvado {

class BaseNode;
class CProperties;
class CTimersManager;
class IContentResolver;
class IXMLReader;
class IXMLWriter;
class SceneManager;
class State;

// The type ids that getType answers.
enum EAnimatorType : s32 {
    EAT_BASE = 0,
    EAT_KEY_FRAME = 1,
    EAT_SET_PROPS = 2,
    EAT_SET_STATES = 3,
};

// The tick of every animator unless its class or its document sets another.
constexpr u32 defaultAnimatorPeriodMs = 20;

class Base : public IEventHandler, public IPropertiesProvider, public IPropertyTableOwner, public CTimerCallback {
public:
    static constexpr s32 typeId = EAT_BASE;
    static const wchar_t* staticClassName() { return L"Base"; }

    Base();
    ~Base() override;

    // The class name: the "Type" of the animator's element.
    virtual const wchar_t* getTypeName() const;
    virtual const wchar_t* getClassName() const;
    virtual s32 getType() const;
    // True for the class's own id and 0.
    virtual bool isKindOf(s32 id) const;

    // Binds the node the animator acts on (null: none). Not counted: the
    // State clears it before its node goes away.
    virtual void setTarget(BaseNode* target) = 0;
    // Moves to ms and, with apply, shows that time's values at once.
    virtual void setTime(s32 ms, bool apply) = 0;
    // The position and the whole length in ms; 0 for the instant animators.
    virtual s32 getTime() const { return 0; }
    virtual s32 getDuration() const { return 0; }
    // Schedules the animator's callback on clock and marks it running. True.
    virtual bool start(CTimersManager* clock);
    // Takes the callback off its clock. With notify: clears running and
    // returns notifyListener (0, false); without it running is left as it is.
    virtual bool stop(bool jumpToEnd, bool notify);

    // Reads the animator's own element, on which the reader stands (its
    // "Type" and "Name" belong to the State's reader), up to its end; a
    // self-closing element has no content. contentManager lets content-typed
    // values load (may be null). False (logged), the animator unchanged, for
    // a truncated or unreadable element.
    virtual bool readXml(IXMLReader* reader, IContentResolver* contentManager, const core::stringw& elementName) = 0;
    // Writes the animator as one element named elementName ("Animator",
    // "StartAnimator" or "EndAnimator"). False when the writer failed.
    virtual bool writeXml(IXMLWriter* writer, const core::stringw& elementName) const = 0;
    // A new animator of the same class and configuration, with no target and
    // no listener; the caller drops it. The arguments are the new State's
    // owner and SceneManager, for animators that need them.
    virtual Base* clone(BaseNode* target, SceneManager* manager) const = 0;

    // The report of an animator that has no time behaviour: remove me.
    bool onTimer(u32 periodMs) override { return false; }

    // The State told about the animator's end; not counted (the State holds
    // the animator and clears this before it lets go).
    void setListener(State* state) { listener = state; }
    State* getListener() const { return listener; }

    // The item's "Name" (empty when none): a State finds its animators by it.
    CStringId getName() const { return name; }
    void setName(CStringId itemName) { name = itemName; }

    // Scheduled on a clock (a looping KeyFrame stays so after its report).
    bool isRunning() const { return getManager() != nullptr; }
    // Started and not yet reported to the listener: set by start, cleared
    // when the listener is told.
    bool isReportPending() const { return running; }

protected:
    // Clears running; then, when the listener accepts node messages, sends it
    // a CAnimationEvent {this, value, flag} and returns its answer; else false.
    bool notifyListener(s32 value, bool flag);

    // The opening element with "Type", "Name" when set, then the class's own
    // attributes in order, and a line break.
    void writeOpeningElement(IXMLWriter* writer, const core::stringw& elementName,
                             const core::array<core::stringw>& extraNames = core::array<core::stringw>(),
                             const core::array<core::stringw>& extraValues = core::array<core::stringw>()) const;
    // Copies the name (the part of a clone the base owns).
    void copyBaseTo(Base& copy) const;

    // index[n] = the position in target's descriptor table of the first
    // property named exactly as bag entry n, else -1; empty without a bag or
    // a target.
    static void mapBagToTarget(const CProperties* bag, const BaseNode* target, std::vector<s32>& index);
    // Calls the setter at descriptor of target's table with value; nothing
    // for a null target or a position outside the table.
    static void applyToTarget(BaseNode* target, s32 descriptor, const CPropertyRef& value);

    CStringId name;
    State* listener;
    bool running;
};

} // namespace corvado
