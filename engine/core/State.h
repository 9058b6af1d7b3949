#pragma once
// One named state of a node ("Normal", "Focus", "NavTo", ...): the animators
// that run on a clock when the state starts, the start and end animators
// applied at once, and the state to enter next. A State belongs to one node
// (its owner, which holds the reference in its state map) and reports its start
// (EET_STATE_STARTED) and end (EET_STATE_ENDED) to it. Main thread only.
//
// In a scene document a state is the element "State" inside a node's
// "States"; the node-side reader takes "Name" and "NextState", makes the
// State and lets readXml read the rest:
//
//   <State Name="Focus" NextState="Idle">
//     <StartAnimator Type="SetProps"> ... </StartAnimator>
//     <Animator Type="KeyFrame" Name="Fade" Period="40"> ... </Animator>
//     <EndAnimator Type="SetStates"> ... </EndAnimator>
//   </State>
#include "engine/core/CStringId.h"
#include "engine/core/IEventHandler.h"
#include "engine/core/IPropertiesProvider.h"
#include "engine/core/IPropertyTableOwner.h"

#include <vector>

namespace corvado {

class Base;
class BaseNode;
class CAnimationEvent;
class CTimersManager;
class IContentResolver;
class IXMLReader;
class IXMLWriter;
class SceneManager;

// The three animator lists of a State.
enum EStateAnimatorList : u32 {
    // Set to time 0 and run on the clock; the state ends when each has reported.
    ESAL_MAIN = 0,
    // Applied at once when the state starts.
    ESAL_START = 1,
    // Applied at once when the state ends by itself or is stopped.
    ESAL_END = 2,
    ESAL_COUNT = 3,
};

class State : public IEventHandler, public IPropertiesProvider, public IPropertyTableOwner {
public:
    explicit State(CStringId stateName);
    // Stops and releases the animators (clear).
    ~State() override;

    static const CPropertyTable& getClassPropertyTable();
    const CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }

    static const CMessageMap& getMessageMap();
    bool handleMessage(CEvent* msg) override;
    // To the owner's dispatch when it accepts the message's category; else false.
    bool sendToParent(s32 mode, CEvent* msg) override;

    // EET_ANIMATOR_NOTIFY: passed on to the owner.
    virtual bool onAnimatorNotify(CEvent* msg);
    // EET_ANIMATION from an animator: passed on to the owner, then counted; the
    // last main animator's report ends the run (EET_STATE_ENDED not
    // interrupted). False.
    virtual bool onAnimationEvent(CAnimationEvent* msg);

    CStringId getName() const { return name; }
    // The owner's map keeps the State under the name it had when added.
    void setName(CStringId stateName) { name = stateName; }
    // The state to enter when this one ends by itself; empty for none.
    CStringId getNextState() const { return nextState; }
    void setNextState(CStringId state) { nextState = state; }
    // What this run's messages carry; empty before the first start.
    CStringId getReportedId() const { return reportedId; }
    // Main animators of the current run that have not reported yet.
    u32 getPendingAnimators() const { return pendingAnimators; }
    // A run is open: started with animators on a clock and not ended yet.
    bool isRunning() const { return pendingAnimators > 0; }

    // Not counted: the owner holds the State and detaches itself before it dies.
    BaseNode* getOwner() const { return owner; }
    // Stores node and makes it the target of every animator of the three lists.
    void setOwner(BaseNode* node);

    // Appends animator to list, holding a reference; the State becomes its
    // listener and the owner its target. False for null or a bad list.
    bool addAnimator(Base* animator, EStateAnimatorList list = ESAL_MAIN);
    u32 getAnimatorCount(EStateAnimatorList list = ESAL_MAIN) const;
    // Null past the end (or for a bad list).
    Base* getAnimator(u32 index, EStateAnimatorList list = ESAL_MAIN) const;
    // The first main animator named animatorName, or null.
    Base* findAnimator(CStringId animatorName) const;

    // Starts a run: 66 {this, reported (empty: the name)} to the owner, start
    // animators applied, main animators set to their start and, with a clock,
    // started on it. With no clock or no main animators the run ends at once,
    // EET_STATE_ENDED (not interrupted) before this returns, without the end
    // animators.
    void start(CTimersManager* clock, CStringId reported = CStringId());
    // Stops the main animators where they stand (jump: a KeyFrame shows its
    // last key frame first), applies the end animators once per run, and sends
    // EET_STATE_ENDED (interrupted) when the run was open. A second stop sends
    // nothing.
    void stop(bool jump);
    // Stops the main animators without reports and releases all animators.
    void clear();

    // A new State with this name, NextState and clones of all animators in
    // the same lists and order; no owner (the caller sets it). target and
    // manager go to each animator's clone. The caller drops it.
    State* clone(BaseNode* target, SceneManager* manager) const;

    // Reads the "State" element the reader stands on (its "Name" and
    // "NextState" are the caller's) up to its closing tag: every "Animator",
    // "StartAnimator" and "EndAnimator" is made by its "Type" through the node
    // factory and reads its own element; an unknown Type is skipped with its
    // whole element (logged), other elements are passed over. A self-closing
    // element gives no animators. The animators replace the old ones, bound
    // to the current owner. manager is not used; node gives the content key
    // the animators are made with; contentManager lets content-typed values
    // load (may be null). False (logged), the State unchanged, for a truncated
    // document or an animator that could not read its element.
    bool readXml(IXMLReader* reader, SceneManager* manager, BaseNode* node, IContentResolver* contentManager);
    // "State" with "Name" and, when set, "NextState", then the main, start and
    // end animators as "Animator", "StartAnimator" and "EndAnimator", and
    // always a separate closing tag. False when the writer failed.
    bool writeXml(IXMLWriter* writer) const;

private:
    using AnimatorList = std::vector<Base*>;

    // Sends msg to the owner (mode 0) and releases it.
    void sendToOwner(CEvent* msg);
    // setTime (0, true) on each animator of list, held while it acts.
    void applyAll(EStateAnimatorList list);
    static void releaseAll(AnimatorList& list);

    BaseNode* owner;
    CStringId name;
    CStringId nextState;
    CStringId reportedId;
    u32 pendingAnimators;
    // Whether the end animators of the current run have been applied. True
    // before the first run: a state that never started has nothing to end.
    bool endApplied;
    // Counts starts, stops and clears: a step of start that finds it changed
    // after calling out knows that a handler stopped or restarted the run.
    u32 runSerial;
    // Each holds one reference to each of its animators.
    AnimatorList lists[ESAL_COUNT];
};

} // namespace corvado
