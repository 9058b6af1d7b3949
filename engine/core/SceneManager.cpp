/*
 * Puts scenes on screen, switches between them, goes back along the chain of previous scenes and
 * opens message boxes over them. Each change adds records to transitions and starts states on the
 * scenes' children; onChildrenStateEnded matches a state's end to its record and then finishes
 * that side by restoring focus, hiding or queuing for removal. Messages and removals wait in
 * queues until onTimer, which delivers first, removes next and then releases the clocks of scenes
 * that have left. Queue entries, clock entries and the current scene are counted references, so
 * each path that takes one has a matching drop.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventInput.h"
#include "engine/core/CEventNode.h"
#include "engine/core/CKeepAlive.h"
#include "engine/core/CRefSnapshot.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/ICursorControl.h"
#include "engine/core/SceneNode.h"
#include "engine/core/TemplateCollectionNode.h"

#include <algorithm>

namespace corvado {

// Entering state used when a forward change names none. The id is built on the first call and
// shared from then on.
CStringId SceneManager::stateNavTo()
{
    static const CStringId id("NavTo");
    return id;
}

// Leaving state of the scene a forward switch covers, when the caller names none.
CStringId SceneManager::stateNavFrom()
{
    static const CStringId id("NavFrom");
    return id;
}

// Entering state of the scene returned to by goBack, when the caller names none.
CStringId SceneManager::stateNavBackTo()
{
    static const CStringId id("NavBackTo");
    return id;
}

// Leaving state of the scene closed by goBack, when the caller names none.
CStringId SceneManager::stateNavBackFrom()
{
    static const CStringId id("NavBackFrom");
    return id;
}

SceneManager::SceneManager(const CContentKey& key, BaseNode* parentNode, SceneManager* owner)
    : TNodeClass(key, parentNode, owner), sortRenderList(false), currentScene(nullptr), templateCollection(nullptr),
      messageBoxBuilder(nullptr), services(nullptr), delivering(false), postsThisDelivery(0), frame(*this)
{
    setEventMask(getEventMask() | EEC_KEYBOARD | EEC_MOUSE | EEC_NODE);
    // Every update of the clock delivers the queue.
    setPeriodMs(0);
}

// Undelivered messages are dropped first, so no handler is called for them. The clock entries are
// moved to a local list before release, because dropping a scene can run node code that must not
// meet half-released entries in sceneClocks.
SceneManager::~SceneManager()
{
    discardQueue();
    runRemovals();
    removeAllChildren();
    setCurrentScene(nullptr);
    transitions.clear();
    std::vector<SSceneClock> clocks;
    clocks.swap(sceneClocks);
    releaseClocks(clocks);
    if (templateCollection)
        templateCollection->drop();
    if (messageBoxBuilder)
        messageBoxBuilder->drop();
    setManager(nullptr);
}

// A null answer is not kept, so the process services are asked for again on the next call.
ISceneServices* SceneManager::getServices()
{
    if (!services)
        services = ISceneServices::getProcessServices();
    return services;
}

namespace {

// Back chains are counted links that the manager keeps free of loops; a walk
// is still cut here, so that links set by hand cannot hang it.
constexpr u32 maxChainWalk = 100000;

// The lowest and highest absolute depth of a subtree, the parts of its
// controls' templates included; hidden and faded nodes count too, since they
// may show later.
void widenDepthRange(const BaseNode* node, f32& lowest, f32& highest)
{
    // The bounds are only ever widened, so the caller seeds both with a depth from the same
    // subtree. Absolute depths must be up to date before the first call.
    lowest = std::min(lowest, node->getAbsoluteDepth());
    highest = std::max(highest, node->getAbsoluteDepth());
    if (const ControlNode* control = nodeCast<ControlNode>(node)) {
        if (const BaseNode* parts = control->getTemplateRoot())
            widenDepthRange(parts, lowest, highest);
    }
    for (u32 i = 0; i < node->getChildCount(); ++i)
        widenDepthRange(node->getChild(i), lowest, highest);
}

// Moves the box deeper than anything of the scene under it: the sorted
// render list draws deeper entries later, so the box shows in front whatever
// depths the two documents give their nodes.
void placeInFront(BaseNode* box, BaseNode* over)
{
    box->updateAbsoluteTransform();
    over->updateAbsoluteTransform();
    f32 boxLowest = box->getAbsoluteDepth(), boxHighest = boxLowest;
    f32 overLowest = over->getAbsoluteDepth(), overHighest = overLowest;
    widenDepthRange(box, boxLowest, boxHighest);
    widenDepthRange(over, overLowest, overHighest);
    // The test uses the box's lowest part, so even its rearmost node must clear the scene. With a
    // box spanning 0 to 3 over a scene spanning 0 to 10, Z grows by 10 - 0 + 1 = 11; a box already
    // starting at 11 is left where it is.
    if (boxLowest > overHighest)
        return;
    core::vector3df at = box->getPosition();
    at.Z += overHighest - boxLowest + 1.f;
    box->setPosition(at);
    box->updateAbsoluteTransform();
}

CStringId orDefault(CStringId state, CStringId fallback)
{
    return state.isEmpty() ? fallback : state;
}

// True when target is met along scene's chain of previous scenes (scene excluded).
bool isInChain(const SceneNode* scene, const SceneNode* target)
{
    // The walk starts at the previous scene, so a scene does not count as being in its own chain.
    // A walk cut at maxChainWalk answers false.
    u32 steps = 0;
    for (const SceneNode* walk = scene->getPreviousScene(); walk && steps < maxChainWalk;
         walk = walk->getPreviousScene(), ++steps) {
        if (walk == target)
            return true;
    }
    return false;
}

} // namespace

// Replaces everything the manager shows with scene; null just empties it. An empty inState means
// NavTo. False only when scene is still part of a transition, in which case nothing has changed.
bool SceneManager::setScene(SceneNode* scene, CStringId inState)
{
    // Showing the current scene again would remove it at the next delivery.
    if (scene && scene == currentScene)
        return true;
    if (scene && isInTransition(scene))
        return false;
    // The handlers called below run node code that could drop the last other reference to scene.
    const CKeepAlive keepScene(scene);

    // A handler may add or remove children while the loop runs, so it walks a held copy and skips
    // those that have since left this manager.
    const CRefSnapshot<BaseNode> held(getChildren());
    for (u32 i = 0; i < held.size(); ++i) {
        BaseNode* child = held[i];
        if (!child || child->getParent() != this)
            continue;
        // Queued rather than removed at once: the child stays in the tree until runRemovals, so
        // the handlers below still find it there.
        queueForRemoval(child);
        if (SceneNode* leaving = nodeCast<SceneNode>(child)) {
            CSharedRef<CEvent> transition(new CEventSceneTransition(leaving, nullptr, true));
            leaving->handleMessage(transition.get());
            CSharedRef<CEvent> start(new CEventSceneTransitionStart(leaving, nullptr, true));
            leaving->handleMessage(start.get());
        }
    }
    // The leaving scenes play no outgoing state here, so their old records would have nothing left
    // to end them. A late report from one of them then finds no record and is ignored.
    transitions.clear();
    setCurrentScene(nullptr);
    if (!scene)
        return true;

    // scene may itself be a child that the loop above has just queued, or one waiting from an
    // earlier goBack. Left in the list, it would be removed at the next timer call.
    unqueueRemoval(scene);
    activateClock(scene);
    addChild(scene);
    scene->attachToScene(this, scene);
    scene->setFocused(false);
    sendActivated(scene);
    CSharedRef<CEvent> transition(new CEventSceneTransition(nullptr, scene, true));
    scene->handleMessage(transition.get());
    CSharedRef<CEvent> start(new CEventSceneTransitionStart(nullptr, scene, true));
    scene->dispatch(EDM_SELF_THEN_PARENTS, start.get());

    setCurrentScene(scene);
    const CStringId entering = orDefault(inState, stateNavTo());
    // Recorded before the state starts, so that a state ending within setChildrenState still finds
    // its record. One record is enough, as only the arriving side has an end to report.
    transitions.push_back(STransition{nullptr, CStringId(), scene, entering, true, false});
    scene->setChildrenState(entering, nullptr);
    return true;
}

// Opens to in front of from and links it back, so that goBack can return. A null from puts to
// after the last child and leaves the current scene as it was. False when to is null, in a
// transition, the same as from or already in from's back chain.
bool SceneManager::switchScene(SceneNode* from, SceneNode* to, CStringId outState, CStringId inState,
                               bool keepRunning)
{
    if (!to || isInTransition(to))
        return false;
    if (to == from || (from && isInChain(from, to))) {
        // The back chain would loop: going back could never end.
        CEngineLog::Instance().log("Scene switch refused: the target is the scene left or one it was opened from",
                                   "SceneManager", ELS_WARNING);
        return false;
    }
    const CKeepAlive keepFrom(from);
    const CKeepAlive keepTo(to);
    const CStringId leavingState = orDefault(outState, stateNavFrom());
    const CStringId enteringState = orDefault(inState, stateNavTo());

    // from may be half-way in or half-way out. Its running state is stopped, and if it was
    // arriving, the outgoing state of the scene it came from is stopped too. The loop walks a copy
    // because a state that ends can lead to onChildrenStateEnded, which erases records.
    if (from && isInTransition(from)) {
        // Earlier transitions of from complete at once.
        const STransition pending = transitions[static_cast<u32>(findTransition(from))];
        from->stopChildStates(pending.from == from ? pending.fromState : pending.toState);
        for (const STransition& record : std::vector<STransition>(transitions)) {
            if (record.to == from && record.from) {
                record.from->stopChildStates(record.fromState);
                break;
            }
        }
    }

    CSharedRef<CEvent> transition(new CEventSceneTransition(from, to, true));
    CSharedRef<CEvent> start(new CEventSceneTransitionStart(from, to, true));
    // Without from, or when from has no parent, to goes under this manager behind the last child.
    // Otherwise it becomes a sibling placed right after from.
    BaseNode* under = this;
    BaseNode* after = getChildCount() > 0 ? getChild(getChildCount() - 1) : nullptr;
    if (from) {
        from->setFocused(false);
        from->handleMessage(transition.get());
        from->dispatch(EDM_SELF_THEN_PARENTS, start.get());
        if (from->getParent()) {
            under = from->getParent();
            after = from;
        }
    }

    unqueueRemoval(to);
    activateClock(to);
    to->setPreviousScene(from);
    under->insertChild(to, after);
    to->setFocused(false);
    to->attachToScene(this, to);

    sendActivated(to);
    to->handleMessage(transition.get());
    to->dispatch(EDM_SELF_THEN_PARENTS, start.get());

    if (from)
        setCurrentScene(to);
    // One copy for each side that plays a state. onChildrenStateEnded erases one copy per end, so
    // when from ends first the other copy still names both scenes, and isInTransition holds for
    // both until to has ended as well.
    const STransition record{from, leavingState, to, enteringState, true, keepRunning};
    transitions.push_back(record);
    if (from)
        transitions.push_back(record);
    // Both records are in place before either state starts, since the first state to end may do so
    // within this call.
    if (from)
        from->setChildrenState(leavingState, nullptr);
    to->setChildrenState(enteringState, nullptr);
    return true;
}

// Returns to a scene further down from's back chain, not necessarily the nearest. If A opened B
// and B opened C, going back from C to A queues B for removal at once, while C is queued when its
// leaving state ends.
bool SceneManager::goBack(SceneNode* from, SceneNode* to, CStringId outState, CStringId inState)
{
    if (!from || !to || isInTransition(from) || isInTransition(to) || !isInChain(from, to))
        return false;
    // A scene that has left this manager cannot be shown again from here.
    if (to->getSceneManager() != this)
        return false;
    const CKeepAlive keepFrom(from);
    const CKeepAlive keepTo(to);
    const CStringId leavingState = orDefault(outState, stateNavBackFrom());
    const CStringId enteringState = orDefault(inState, stateNavBackTo());
    const bool closingBox = isMessageBox(from);

    u32 steps = 0;
    for (SceneNode* between = from->getPreviousScene(); between && between != to && steps < maxChainWalk;
         between = between->getPreviousScene(), ++steps)
        queueForRemoval(between);

    // Done after the walk above, which follows the old links. From here the chain skips the scenes
    // queued for removal.
    from->setPreviousScene(to);
    from->setFocused(false);
    to->setFocused(false);
    // Undoes what freezeChain did to this scene. Scenes further down the chain stay hidden with
    // their clocks stopped.
    to->setVisible(true);
    if (CTimersManager* clock = to->getTimersManager())
        clock->setEnabled(true);

    // The scene under a message box was not told of a transition when the box opened, so none is
    // announced when it closes. It plays no entering state either, which is why a closing box gets
    // a single record below.
    if (!closingBox) {
        CSharedRef<CEvent> transition(new CEventSceneTransition(from, to, false));
        from->handleMessage(transition.get());
        to->handleMessage(transition.get());
        CSharedRef<CEvent> start(new CEventSceneTransitionStart(from, to, false));
        from->dispatch(EDM_SELF_THEN_PARENTS, start.get());
        to->dispatch(EDM_SELF_THEN_PARENTS, start.get());
    }

    setCurrentScene(to);
    const STransition record{from, leavingState, to, enteringState, false, false};
    transitions.push_back(record);
    if (!closingBox)
        transitions.push_back(record);
    from->setChildrenState(leavingState, nullptr);
    if (!closingBox)
        to->setChildrenState(enteringState, nullptr);
    return true;
}

// Opens a box as the current scene, with over as its previous scene. The returned pointer is not
// counted for the caller: the builder's reference is dropped at the end and the tree keeps the
// box. Null when over is missing or in a transition, or when the template, the collection, the
// builder or the built box is missing.
SceneNode* SceneManager::openMessageBox(SceneNode* over, const CStringId& templateName,
                                        const core::array<core::stringw>& buttonTexts, const core::stringw& title,
                                        const core::stringw& body)
{
    if (!over || isInTransition(over) || !templateCollection)
        return nullptr;
    const BaseNode* shape = templateCollection->findTemplate(templateName);
    if (!shape)
        return nullptr;
    if (!messageBoxBuilder) {
        CEngineLog::Instance().log("No message box builder: the message box is not opened",
                                   templateName.getString().c_str(), ELS_WARNING);
        return nullptr;
    }
    SceneNode* box = messageBoxBuilder->createMessageBox(this, templateName, shape, buttonTexts, title, body);
    if (!box)
        return nullptr;
    const CKeepAlive keepOver(over);

    // Centres the box over the scene by their bounds. A box 300 wide over a scene 800 wide at X
    // 100 lands at 100 + (800 - 300) * 0.5 = 350; a box larger than the scene sticks out evenly on
    // both sides.
    const core::vector3df& at = over->getPosition();
    const core::vector3df& overSize = over->getBounds();
    const core::vector3df& boxSize = box->getBounds();
    box->setPosition(core::vector3df(at.X + (overSize.X - boxSize.X) * 0.5f, at.Y + (overSize.Y - boxSize.Y) * 0.5f,
                                     at.Z));

    over->setFocused(false);
    activateClock(box);
    box->setPreviousScene(over);
    BaseNode* under = over->getParent() ? over->getParent() : this;
    under->insertChild(box, over);
    box->setFocused(false);
    box->attachToScene(this, box);
    sendActivated(box);
    // Once its template is in, whose parts lie at depths of their own.
    placeInFront(box, over);

    setCurrentScene(box);
    // A single record, since over keeps its state while the box enters. It still names over, so
    // over counts as in transition until the box has arrived.
    transitions.push_back(STransition{over, CStringId(), box, stateNavTo(), true, true});
    box->setChildrenState(stateNavTo(), nullptr);
    // The tree holds the box now.
    box->drop();
    return box;
}

void SceneManager::setMessageBoxBuilder(IMessageBoxBuilder* builder)
{
    // The new builder is grabbed before the old one is dropped, so passing the same builder again
    // cannot destroy it.
    if (builder)
        builder->grab();
    if (messageBoxBuilder)
        messageBoxBuilder->drop();
    messageBoxBuilder = builder;
}

bool SceneManager::isInTransition(const SceneNode* scene) const
{
    // Null is ruled out here because findTransition would match it against records that have no
    // from.
    return scene && findTransition(scene) >= 0;
}

s32 SceneManager::findTransition(const SceneNode* scene) const
{
    // Looks at both sides and gives the first match, so of two equal records the earlier one is
    // used up first.
    for (u32 i = 0; i < transitions.size(); ++i) {
        if (transitions[i].from == scene || transitions[i].to == scene)
            return static_cast<s32>(i);
    }
    return -1;
}

bool SceneManager::isMessageBox(const SceneNode* scene) const
{
    return scene && scene->isKindOf(ENT_MESSAGE_BOX_NODE);
}

void SceneManager::sendActivated(SceneNode* scene)
{
    // The scene gets the first chance to handle the event; its children see it only when the scene
    // did not.
    CSharedRef<CEvent> activated(new CEventSceneActivated(this));
    if (!scene->handleMessage(activated.get()))
        scene->sendToChildren(EDM_SELF_THEN_CHILDREN, activated.get());
}

void SceneManager::freezeChain(SceneNode* scene)
{
    // Stops the scenes behind this one too, since they may have been left running by switches with
    // keepRunning set. goBack later wakes only the scene it returns to.
    u32 steps = 0;
    for (SceneNode* walk = scene; walk && steps < maxChainWalk; walk = walk->getPreviousScene(), ++steps) {
        walk->setVisible(false);
        if (CTimersManager* clock = walk->getTimersManager())
            clock->setEnabled(false);
    }
}

// Finishes one side of a transition. It returns false on every path, also when it acted on the
// message.
bool SceneManager::onChildrenStateEnded(CEventNodeChildrenStateEnded* msg)
{
    SceneNode* node = msg ? nodeCast<SceneNode>(msg->node) : nullptr;
    if (!node || node->getSceneManager() != this)
        return false;
    const s32 at = findTransition(node);
    if (at < 0)
        return false;
    // Copied because the record is erased below. The state id must be the one recorded for this
    // side, so the end of an unrelated state on the same scene leaves the transition open.
    const STransition record = transitions[static_cast<u32>(at)];
    const bool entered = record.to == node;
    if (msg->stateId != (entered ? record.toState : record.fromState))
        return false;
    transitions.erase(transitions.begin() + at);
    const CKeepAlive keepNode(node);

    if (entered) {
        CSharedRef<CEvent> ended(new CEventSceneTransitionEnd(record.from, record.to, record.isForward));
        // Posted rather than dispatched, so listeners run from the queue after this handler has
        // returned.
        postMessage(node, EDM_SELF_THEN_PARENTS, ended.get());
        node->setFocused(true);
        // Hover states follow the pointer at once.
        ISceneServices* host = getServices();
        if (ICursorControl* cursor = host ? host->getCursorControl() : nullptr) {
            const core::vector2d<s32> where = cursor->getPosition();
            CSharedRef<CEvent> move(new CEventMouseMove(where.X, where.Y));
            postMessage(node, EDM_CHILDREN_THEN_SELF, move.get());
        }
        return false;
    }

    // A box that has left reports its result to the scene on the other side of the record instead
    // of announcing a transition end. Without a builder the result is 0.
    if (isMessageBox(node)) {
        if (record.to) {
            const u32 result = messageBoxBuilder ? messageBoxBuilder->getMessageBoxResult(node) : 0;
            CSharedRef<CEvent> answer(new CEventMessageBoxResult(result));
            postMessage(record.to, EDM_SELF, answer.get());
        }
    } else {
        CSharedRef<CEvent> ended(new CEventSceneTransitionEnd(record.from, record.to, record.isForward));
        postMessage(node, EDM_SELF_THEN_PARENTS, ended.get());
    }
    // Going back discards the scene left. A forward switch keeps it for a later return, hidden
    // with its clock stopped unless keepRunning was asked for.
    if (!record.isForward)
        queueForRemoval(node);
    else if (!record.keepRunning)
        freezeChain(node);
    return false;
}

// ---- Scene clocks ---------------------------------------------------------------

void SceneManager::activateClock(SceneNode* scene)
{
    // Run first so that a scene which left and now returns does not pick up an entry due for
    // release. A scene still here reuses its own clock, which may have been stopped by
    // freezeChain.
    releaseDepartedClocks();
    for (const SSceneClock& entry : sceneClocks) {
        if (entry.scene == scene) {
            entry.clock->setEnabled(true);
            scene->setTimersManager(entry.clock);
            return;
        }
    }
    ISceneServices* owner = getServices();
    CTimersManager* clock = owner ? owner->createTimersManager() : nullptr;
    if (!clock)
        return;
    // The entry owns the clock's reference and one on the scene; releaseClocks gives both back.
    // When no clock could be made, the scene keeps whatever clock it had.
    owner->addMessageReceiver(clock, sceneClockPriority);
    scene->grab();
    sceneClocks.push_back(SSceneClock{scene, clock});
    scene->setTimersManager(clock);
}

void SceneManager::setCurrentScene(SceneNode* scene)
{
    if (scene == currentScene)
        return;
    // The new scene is held and stored before the old one is dropped, because that drop may
    // destroy the old scene and run code that reads currentScene.
    if (scene)
        scene->grab();
    SceneNode* old = currentScene;
    currentScene = scene;
    if (old)
        old->drop();
}

bool SceneManager::hasLeft(const SceneNode* scene) const
{
    // A null scene has not left; callers that treat a missing side as gone test for that
    // themselves.
    return scene && scene->getSceneManager() != this;
}

void SceneManager::releaseDepartedClocks()
{
    // A record whose scenes have all left can never end. One with a side
    // still here keeps the scene that left alive (by its clock entry) until
    // that side has ended.
    for (u32 i = 0; i < transitions.size();) {
        const STransition& record = transitions[i];
        if ((!record.from || hasLeft(record.from)) && (!record.to || hasLeft(record.to)))
            transitions.erase(transitions.begin() + i);
        else
            ++i;
    }
    if (hasLeft(currentScene))
        setCurrentScene(nullptr);
    // Collected first and released afterwards, so that node code run by the drops does not change
    // sceneClocks under the loop. The records above are cleaned beforehand because a remaining one
    // keeps its scene's entry.
    std::vector<SSceneClock> departed;
    for (u32 i = 0; i < sceneClocks.size();) {
        if (hasLeft(sceneClocks[i].scene) && findTransition(sceneClocks[i].scene) < 0) {
            departed.push_back(sceneClocks[i]);
            sceneClocks.erase(sceneClocks.begin() + i);
        } else {
            ++i;
        }
    }
    releaseClocks(departed);
}

void SceneManager::releaseClocks(std::vector<SSceneClock>& entries)
{
    for (const SSceneClock& entry : entries) {
        // The scene may have been given another clock since, which must stay. The scene is dropped
        // last because this test still needs it.
        if (entry.scene->getTimersManager() == entry.clock)
            entry.scene->setTimersManager(nullptr);
        if (services)
            services->removeMessageReceiver(entry.clock);
        entry.clock->drop();
        entry.scene->drop();
    }
    entries.clear();
}

void SceneManager::unqueueRemoval(BaseNode* node)
{
    // A node can be queued more than once, and each entry holds its own reference, so the whole
    // list is searched. The caller must hold node, or the last drop could destroy it.
    for (u32 i = 0; i < removalList.size();) {
        if (removalList[i] == node) {
            removalList.erase(removalList.begin() + i);
            node->drop();
        } else {
            ++i;
        }
    }
}

bool SceneManager::setTemplateCollection(TemplateCollectionNode* collection)
{
    // Grabbed before the old collection is dropped, in case both are the same. Setting null tells
    // no child and returns false; otherwise the result says whether a receiver handled the change.
    if (collection)
        collection->grab();
    if (templateCollection)
        templateCollection->drop();
    templateCollection = collection;
    if (!collection)
        return false;
    CSharedRef<CEvent> changed(new CEventTemplatesChanged(collection));
    return sendToChildren(EDM_CHILDREN_THEN_SELF, changed.get());
}

// ---- Queue --------------------------------------------------------------------

void SceneManager::postMessage(IContent* receiver, s32 mode, CEvent* msg)
{
    // A receiver inside its destructor can no longer be held.
    if (!receiver || !msg || receiver->getReferenceCount() <= 0)
        return;
    // This manager and its parents are not held: a reference from its own queue would keep the
    // manager alive, while the queue is emptied by its destructor.
    const bool held = !isSelfOrParent(receiver);
    if (held)
        receiver->grab();
    msg->grab();
    const SQueued entry{receiver, mode, msg, held};
    // Posts made during a delivery are set aside so that deliverQueue can put them ahead of older
    // entries.
    if (delivering)
        justPosted.push_back(entry);
    else
        queue.push_back(entry);
}

void SceneManager::queueForRemoval(BaseNode* node)
{
    if (!node || node->getReferenceCount() <= 0)
        return;
    // One reference per entry, given back by runRemovals or unqueueRemoval. Queuing a node twice
    // is allowed.
    node->grab();
    removalList.push_back(node);
}

bool SceneManager::onTimer(u32 periodMs)
{
    // Handlers and removals may drop the last outside reference to this manager. Removals follow
    // delivery so that messages still find their scenes in the tree, and clocks come last because
    // a removed scene counts as having left only after that.
    CKeepAlive self(this);
    deliverQueue();
    runRemovals();
    releaseDepartedClocks();
    return true;
}

void SceneManager::deliverQueue()
{
    // A handler that updates this manager's clock again gets no second delivery.
    if (delivering)
        return;
    delivering = true;
    postsThisDelivery = 0;
    // Notifications come from what changed, and what handles them changes
    // more: a frame is asked for, and set against the last one drawn, since
    // every entry tells what it draws.
    if (!queue.empty())
        raiseNodeChangeMark();
    while (!queue.empty()) {
        // Copied and popped before dispatch, since the handler may change the queue.
        const SQueued entry = queue.front();
        queue.pop_front();
        // A receiver that was not held may be gone by now. It is compared by address with this
        // manager and its current parents, and is used only when it is still one of them.
        if (entry.held || isSelfOrParent(entry.receiver)) {
            const CKeepAlive heldReceiver(entry.receiver);
            entry.receiver->dispatch(entry.mode, entry.message);
        }
        releaseEntry(entry);
        if (justPosted.empty())
            continue;
        // What this handler posted comes next, in the order it was posted.
        postsThisDelivery += static_cast<u32>(justPosted.size());
        // With A and B waiting, if A posts C and D the order becomes C, D, B.
        queue.insert(queue.begin(), justPosted.begin(), justPosted.end());
        justPosted.clear();
        // Keeps handlers that answer each other from blocking the update for ever. The entries
        // left over stay queued for the next delivery.
        if (postsThisDelivery > maxPostsPerDelivery) {
            CEngineLog::Instance().log("Message queue delivery cut: handlers keep posting", "SceneManager", ELS_WARNING);
            break;
        }
    }
    delivering = false;
}

void SceneManager::runRemovals()
{
    if (removalList.empty())
        return;
    std::vector<BaseNode*> leaving;
    // Swapped out so that nodes queued while these are being removed wait for the next run instead
    // of changing the list in the loop.
    leaving.swap(removalList);
    for (BaseNode* node : leaving) {
        removeChild(node);
        node->drop();
    }
}

void SceneManager::discardQueue()
{
    // Messages set aside during a delivery are released along with the queue, without being
    // dispatched.
    std::deque<SQueued> dropped;
    dropped.swap(queue);
    dropped.insert(dropped.end(), justPosted.begin(), justPosted.end());
    justPosted.clear();
    for (const SQueued& entry : dropped)
        releaseEntry(entry);
}

bool SceneManager::isSelfOrParent(const IContent* receiver) const
{
    // Addresses are compared without touching receiver, so a pointer to a destroyed object may be
    // passed. The cast makes both sides pointers to the same base, as their addresses could
    // otherwise differ.
    for (const BaseNode* node = this; node; node = node->getParent()) {
        if (static_cast<const IContent*>(node) == receiver)
            return true;
    }
    return false;
}

void SceneManager::releaseEntry(const SQueued& entry)
{
    // Uses the flag stored when the message was posted rather than asking isSelfOrParent again,
    // since the parents may have changed in between and the references would no longer balance.
    entry.message->drop();
    if (entry.held)
        entry.receiver->drop();
}

// ---- Input and tree ---------------------------------------------------------------

bool SceneManager::sendToChildren(s32 mode, CEvent* msg)
{
    if (!msg)
        return false;
    if (msg->isKindOf(EET_INPUT)) {
        // Input reaches the current scene alone, its children before itself. It is dropped while
        // that scene is in a transition or is not a direct child of this manager.
        SceneNode* scene = currentScene;
        if (!scene || scene->getParent() != this || isInTransition(scene))
            return false;
        const CKeepAlive keepScene(scene);
        raiseChangeMark();
        return scene->sendToChildren(EDM_CHILDREN_THEN_SELF, msg) || scene->handleMessage(msg);
    }
    // A nested manager keeps the outer manager's activation and template
    // changes from its own scenes.
    if (getSceneManager()) {
        const s32 type = msg->getType();
        if (type == EET_SCENE_ACTIVATED || type == EET_TEMPLATES_CHANGED || type == EET_REBUILD)
            return false;
    }
    // Children may come and go while handlers run, so a held copy is walked and each child's
    // parent is checked again. The first child to handle the message ends the walk.
    const CRefSnapshot<BaseNode> held(getChildren());
    for (u32 i = 0; i < held.size(); ++i) {
        BaseNode* child = held[i];
        if (child && child->getParent() == this && !passesOver(child, mode, msg) && dispatchTo(child, mode, msg))
            return true;
    }
    return false;
}

bool SceneManager::sendToParent(s32 mode, CEvent* msg)
{
    // Answers true when there is no parent, no message or the parent does not accept the category.
    BaseNode* up = getParent();
    if (up && msg && up->acceptsCategory(msg->category))
        return up->dispatch(mode, msg);
    return true;
}

bool SceneManager::getClockMs(u32& ms) const
{
    // Without a clock ms is left untouched, so callers must check the result before using it.
    const CTimersManager* clock = getManager();
    if (!clock)
        return false;
    ms = clock->getNowMs();
    return true;
}

void SceneManager::registerForRender(RenderList* list)
{
    if (!isVisible() || !list)
        return;
    // Absolute values are refreshed before the depth is read, so the entry is sorted by the
    // current depth. The manager adds itself as one entry and does not register its children here.
    refreshAbsoluteValues();
    list->add(this, getAbsoluteDepth(), 0);
}

} // namespace corvado
