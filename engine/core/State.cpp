/*
 * Runs one state of a node: it applies and starts the animators, counts their reports and tells
 * the owner when the run begins and ends. start opens a run, onAnimationEvent counts
 * pendingAnimators down and closes the run at zero, and stop closes it early. Messages and
 * animator actions may call back into the same State, so start, stop and clear raise runSerial,
 * and start and onAnimationEvent compare it after calling out. Animators enter the lists through
 * addAnimator, which takes its own reference.
 */
#include "engine/core/State.h"

#include "engine/core/Base.h"
#include "engine/core/BaseNode.h"
#include "engine/core/CAnimationEvent.h"
#include "engine/core/CEngineLog.h"
#include "engine/core/CKeepAlive.h"
#include "engine/core/CMessageMap.h"
#include "engine/core/CNodeFactory.h"
#include "engine/core/CRefSnapshot.h"
#include "engine/core/CXmlChildWalk.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/PropertyBinding.h"
#include "engine/core/PropertyDataText.h"

namespace corvado {

namespace {

const core::stringw& stateElement()
{
    static const core::stringw name(L"State");
    return name;
}

// The element names of the three lists, by EStateAnimatorList.
const core::stringw& listElement(u32 list)
{
    static const core::stringw names[ESAL_COUNT] = {L"Animator", L"StartAnimator", L"EndAnimator"};
    return names[list];
}

// The list an element name stands for, or ESAL_COUNT.
u32 listOfElement(const core::stringw& element)
{
    for (u32 list = 0; list < ESAL_COUNT; ++list) {
        if (element == listElement(list))
            return list;
    }
    return ESAL_COUNT;
}

} // namespace

State::State(CStringId stateName)
    : owner(nullptr), name(stateName), pendingAnimators(0), endApplied(true), runSerial(0)
{
    mask = EEC_NODE | EEC_GAME;
}

State::~State()
{
    clear();
}

const CPropertyTable& State::getClassPropertyTable()
{
    static const CPropertyTable& table =
        makePropertyTable(emptyPropertyTable(), {bindProperty<&State::setName, &State::getName>("Name")});
    return table;
}

const CMessageMap& State::getMessageMap()
{
    static const CMessageMap& map = CMessageMap::derive(IEventHandler::getMessageMap())
                                        .on<&State::onAnimatorNotify>(EET_ANIMATOR_NOTIFY)
                                        .on<&State::onAnimationEvent>();
    return map;
}

bool State::handleMessage(CEvent* msg)
{
    return handleWithMap(getMessageMap(), msg);
}

bool State::sendToParent(s32 mode, CEvent* msg)
{
    return dispatchTo(owner, mode, msg);
}

bool State::onAnimatorNotify(CEvent* msg)
{
    return sendToParent(EDM_SELF, msg);
}

bool State::onAnimationEvent(CAnimationEvent* msg)
{
    // Passed on before counting, so the owner sees the animator's event ahead of the
    // EET_STATE_ENDED it may cause.
    sendToParent(EDM_SELF, msg);
    // A report after the run ended (a looping animator going on) changes nothing.
    if (pendingAnimators == 0)
        return false;
    // With three main animators the first two reports leave 2 and 1 and return here; the third
    // leaves 0 and ends the run.
    if (--pendingAnimators > 0)
        return false;
    const u32 run = runSerial;
    // A run that ends through a looping animator leaves its end animators for stop.
    if (!msg->flag) {
        // Set before the end animators act, so a stop called from one of their handlers does not
        // apply them again.
        endApplied = true;
        applyAll(ESAL_END);
        if (run != runSerial)
            return false;
    }
    sendToOwner(new CEventStateEnded(this, reportedId, false));
    return false;
}

void State::setOwner(BaseNode* node)
{
    owner = node;
    for (AnimatorList& list : lists) {
        for (Base* animator : list)
            animator->setTarget(node);
    }
}

bool State::addAnimator(Base* animator, EStateAnimatorList list)
{
    if (!animator || list >= ESAL_COUNT)
        return false;
    // The caller keeps its own reference and still has to drop it, as clone and readXml do.
    animator->grab();
    animator->setListener(this);
    // The owner may still be null, as in a fresh clone; setOwner hands the target on later.
    animator->setTarget(owner);
    lists[list].push_back(animator);
    return true;
}

u32 State::getAnimatorCount(EStateAnimatorList list) const
{
    return list < ESAL_COUNT ? static_cast<u32>(lists[list].size()) : 0;
}

Base* State::getAnimator(u32 index, EStateAnimatorList list) const
{
    if (list >= ESAL_COUNT || index >= lists[list].size())
        return nullptr;
    return lists[list][index];
}

Base* State::findAnimator(CStringId animatorName) const
{
    for (Base* animator : lists[ESAL_MAIN]) {
        if (animator->getName() == animatorName)
            return animator;
    }
    return nullptr;
}

void State::start(CTimersManager* clock, CStringId reported)
{
    // The owner's handlers may release this State while it starts.
    CKeepAlive self(this);
    // Any start still on the stack gives up after this. If the handler of the started message
    // starts the state again, the serial goes from 5 to 6, and the outer call, holding 5, returns.
    const u32 run = ++runSerial;
    reportedId = reported.isEmpty() ? name : reported;
    // Restarting an open run discards its count without an ended message; stop is what reports an
    // interruption.
    pendingAnimators = 0;
    sendToOwner(new CEventStateStarted(this, reportedId));
    if (run != runSerial)
        return;
    // Cleared only after the started message, so the end animators of this run become due once its
    // start animators are about to act.
    endApplied = false;
    applyAll(ESAL_START);
    if (run != runSerial)
        return;
    applyAll(ESAL_MAIN);
    if (run != runSerial)
        return;
    if (clock) {
        // The full count is set before the first animator starts. Counting up inside the loop
        // could reach zero too soon if one reported from within its start.
        pendingAnimators = static_cast<u32>(lists[ESAL_MAIN].size());
        for (Base* animator : lists[ESAL_MAIN])
            animator->start(clock);
    }
    // endApplied stays false on this path, so a later stop still applies the end animators.
    if (pendingAnimators == 0)
        sendToOwner(new CEventStateEnded(this, reportedId, false));
}

void State::stop(bool jump)
{
    CKeepAlive self(this);
    ++runSerial;
    {
        const CRefSnapshot<Base> held(lists[ESAL_MAIN]);
        for (u32 i = 0; i < held.size(); ++i) {
            if (held[i])
                held[i]->stop(jump, false);
        }
    }
    if (!endApplied) {
        // Set first, so a nested stop from an end animator's handler skips this block.
        endApplied = true;
        applyAll(ESAL_END);
    }
    if (pendingAnimators > 0) {
        // Zeroed before sending, so a handler that calls stop again causes no second message.
        pendingAnimators = 0;
        sendToOwner(new CEventStateEnded(this, reportedId, true));
    }
}

// Ends an open run silently: the owner gets no EET_STATE_ENDED.
void State::clear()
{
    ++runSerial;
    pendingAnimators = 0;
    // Taken out first: stopping or releasing an animator runs no State code,
    // but a list must never be walked while it changes.
    AnimatorList taken[ESAL_COUNT];
    for (u32 list = 0; list < ESAL_COUNT; ++list)
        taken[list].swap(lists[list]);
    // Only the main list is ever started on a clock, so the other two need releasing but no stop.
    for (Base* animator : taken[ESAL_MAIN])
        animator->stop(false, false);
    for (AnimatorList& list : taken)
        releaseAll(list);
}

State* State::clone(BaseNode* target, SceneManager* manager) const
{
    // The copy starts with no run of its own; pendingAnimators, reportedId and runSerial are not
    // carried over.
    State* copy = new State(name);
    copy->nextState = nextState;
    for (u32 list = 0; list < ESAL_COUNT; ++list) {
        for (const Base* animator : lists[list]) {
            if (Base* made = animator->clone(target, manager)) {
                copy->addAnimator(made, static_cast<EStateAnimatorList>(list));
                // addAnimator took its own reference, so the one that came from clone is given up
                // here.
                made->drop();
            }
        }
    }
    return copy;
}

bool State::readXml(IXMLReader* reader, SceneManager* manager, BaseNode* node, IContentResolver* contentManager)
{
    if (!reader)
        return false;
    const CContentKey key(node ? node->getContentKey().manager : nullptr, core::stringc());
    // These raw pointers carry the creation references until the animators are handed over below
    // or released on failure.
    AnimatorList parsed[ESAL_COUNT];
    bool ok = true;
    CXmlChildWalk walk(reader);
    while (ok && walk.next()) {
        const core::stringw element = reader->getNodeName();
        const u32 list = listOfElement(element);
        if (list == ESAL_COUNT) {
            ok = skipXmlElement(reader);
            continue;
        }
        const core::stringw type = reader->getAttributeValue(core::stringw(L"Type"));
        Base* animator = CNodeFactory::Instance().createAnimator(type, key);
        if (!animator) {
            CEngineLog::Instance().log("Skipped an animator of unknown type", narrowText(type).c_str(), ELS_WARNING);
            ok = skipXmlElement(reader);
            continue;
        }
        animator->setName(CStringId(narrowText(reader->getAttributeValue(core::stringw(L"Name")))));
        // No skip follows, unlike in the branches above: the animator itself has to read its
        // element to the end, or the walk goes on from the wrong place.
        ok = animator->readXml(reader, contentManager, element);
        if (ok)
            parsed[list].push_back(animator);
        else
            animator->drop();
    }
    if (ok && walk.isTruncated()) {
        CEngineLog::Instance().log("State element ends before its closing tag", name.getString().c_str(), ELS_ERROR);
        ok = false;
    }
    if (!ok) {
        for (AnimatorList& list : parsed)
            releaseAll(list);
        return false;
    }

    // The old animators go only once all new ones have been read. A run that is open at this point
    // ends without a message.
    clear();
    for (u32 list = 0; list < ESAL_COUNT; ++list) {
        for (Base* animator : parsed[list]) {
            addAnimator(animator, static_cast<EStateAnimatorList>(list));
            animator->drop();
        }
    }
    return true;
}

bool State::writeXml(IXMLWriter* writer) const
{
    if (!writer)
        return false;
    const core::stringw nameText = widenText(name.getString());
    if (nextState.isEmpty()) {
        // The false keeps the element open, since the animators are written inside it and the
        // closing tag comes separately.
        writer->writeElement(stateElement().c_str(), false, L"Name", nameText.c_str());
    } else {
        const core::stringw nextText = widenText(nextState.getString());
        writer->writeElement(stateElement().c_str(), false, L"Name", nameText.c_str(), L"NextState",
                             nextText.c_str());
    }
    writer->writeLineBreak();
    for (u32 list = 0; list < ESAL_COUNT; ++list) {
        for (const Base* animator : lists[list]) {
            if (!animator->writeXml(writer, listElement(list)))
                return false;
        }
    }
    writer->writeClosingTag(stateElement().c_str());
    writer->writeLineBreak();
    return writer->isOk();
}

// Uses up the caller's reference, which is why callers pass a newly made message and do not touch
// it afterwards.
void State::sendToOwner(CEvent* msg)
{
    sendToParent(EDM_SELF, msg);
    msg->drop();
}

void State::applyAll(EStateAnimatorList list)
{
    // An animator's action (SetStates) may run handlers that change this list.
    const CRefSnapshot<Base> held(lists[list]);
    for (u32 i = 0; i < held.size(); ++i) {
        if (held[i])
            held[i]->setTime(0, true);
    }
}

void State::releaseAll(AnimatorList& list)
{
    // Swapped out first, so the list is already empty when a drop runs an animator's destructor.
    AnimatorList taken;
    taken.swap(list);
    for (Base* animator : taken) {
        // Detached before the drop, because another holder may keep the animator alive, and it
        // would go on pointing at this State and its node.
        animator->setListener(nullptr);
        animator->setTarget(nullptr);
        animator->drop();
    }
}

} // namespace corvado
