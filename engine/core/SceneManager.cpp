#include "engine/core/SceneManager.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventInput.h"
#include "engine/core/CEventNode.h"
#include "engine/core/CKeepAlive.h"
#include "engine/core/CRefSnapshot.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/ICursorControl.h"
#include "engine/core/IRenderBatch.h"
#include "engine/core/RegionMerge.h"
#include "engine/core/SceneNode.h"
#include "engine/core/TemplateCollectionNode.h"

#include <irrlicht/IVideoDriver.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvado {

CStringId SceneManager::stateNavTo()
{
    static const CStringId id("NavTo");
    return id;
}

CStringId SceneManager::stateNavFrom()
{
    static const CStringId id("NavFrom");
    return id;
}

CStringId SceneManager::stateNavBackTo()
{
    static const CStringId id("NavBackTo");
    return id;
}

CStringId SceneManager::stateNavBackFrom()
{
    static const CStringId id("NavBackFrom");
    return id;
}

SceneManager::SceneManager(const CContentKey& key, BaseNode* parentNode, SceneManager* owner)
    : TNodeClass(key, parentNode, owner), sortRenderList(false), currentScene(nullptr), templateCollection(nullptr),
      messageBoxBuilder(nullptr), services(nullptr), delivering(false), postsThisDelivery(0), renderBatch(nullptr),
      changeMark(true), framePrepared(false), frameTracked(false), changesHidden(false), drawnTracked(false),
      lastDrawnValid(false), nestedVersion(newDrawnVersion()), nestedRegionsKnown(false)
{
    setEventMask(getEventMask() | EEC_KEYBOARD | EEC_MOUSE | EEC_NODE);
    // Every update of the clock delivers the queue.
    setPeriodMs(0);
}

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
    u32 steps = 0;
    for (const SceneNode* walk = scene->getPreviousScene(); walk && steps < maxChainWalk;
         walk = walk->getPreviousScene(), ++steps) {
        if (walk == target)
            return true;
    }
    return false;
}

} // namespace

bool SceneManager::setScene(SceneNode* scene, CStringId inState)
{
    // Showing the current scene again would remove it at the next delivery.
    if (scene && scene == currentScene)
        return true;
    if (scene && isInTransition(scene))
        return false;
    const CKeepAlive keepScene(scene);

    const CRefSnapshot<BaseNode> held(getChildren());
    for (u32 i = 0; i < held.size(); ++i) {
        BaseNode* child = held[i];
        if (!child || child->getParent() != this)
            continue;
        queueForRemoval(child);
        if (SceneNode* leaving = nodeCast<SceneNode>(child)) {
            CSharedRef<CEvent> transition(new CEventSceneTransition(leaving, nullptr, true));
            leaving->handleMessage(transition.get());
            CSharedRef<CEvent> start(new CEventSceneTransitionStart(leaving, nullptr, true));
            leaving->handleMessage(start.get());
        }
    }
    transitions.clear();
    setCurrentScene(nullptr);
    if (!scene)
        return true;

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
    transitions.push_back(STransition{nullptr, CStringId(), scene, entering, true, false});
    scene->setChildrenState(entering, nullptr);
    return true;
}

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
    const STransition record{from, leavingState, to, enteringState, true, keepRunning};
    transitions.push_back(record);
    if (from)
        transitions.push_back(record);
    if (from)
        from->setChildrenState(leavingState, nullptr);
    to->setChildrenState(enteringState, nullptr);
    return true;
}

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

    from->setPreviousScene(to);
    from->setFocused(false);
    to->setFocused(false);
    to->setVisible(true);
    if (CTimersManager* clock = to->getTimersManager())
        clock->setEnabled(true);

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
    transitions.push_back(STransition{over, CStringId(), box, stateNavTo(), true, true});
    box->setChildrenState(stateNavTo(), nullptr);
    // The tree holds the box now.
    box->drop();
    return box;
}

void SceneManager::setMessageBoxBuilder(IMessageBoxBuilder* builder)
{
    if (builder)
        builder->grab();
    if (messageBoxBuilder)
        messageBoxBuilder->drop();
    messageBoxBuilder = builder;
}

bool SceneManager::isInTransition(const SceneNode* scene) const
{
    return scene && findTransition(scene) >= 0;
}

s32 SceneManager::findTransition(const SceneNode* scene) const
{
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
    CSharedRef<CEvent> activated(new CEventSceneActivated(this));
    if (!scene->handleMessage(activated.get()))
        scene->sendToChildren(EDM_SELF_THEN_CHILDREN, activated.get());
}

void SceneManager::freezeChain(SceneNode* scene)
{
    u32 steps = 0;
    for (SceneNode* walk = scene; walk && steps < maxChainWalk; walk = walk->getPreviousScene(), ++steps) {
        walk->setVisible(false);
        if (CTimersManager* clock = walk->getTimersManager())
            clock->setEnabled(false);
    }
}

bool SceneManager::onChildrenStateEnded(CEventNodeChildrenStateEnded* msg)
{
    SceneNode* node = msg ? nodeCast<SceneNode>(msg->node) : nullptr;
    if (!node || node->getSceneManager() != this)
        return false;
    const s32 at = findTransition(node);
    if (at < 0)
        return false;
    const STransition record = transitions[static_cast<u32>(at)];
    const bool entered = record.to == node;
    if (msg->stateId != (entered ? record.toState : record.fromState))
        return false;
    transitions.erase(transitions.begin() + at);
    const CKeepAlive keepNode(node);

    if (entered) {
        CSharedRef<CEvent> ended(new CEventSceneTransitionEnd(record.from, record.to, record.isForward));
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
    if (!record.isForward)
        queueForRemoval(node);
    else if (!record.keepRunning)
        freezeChain(node);
    return false;
}

// ---- Scene clocks ---------------------------------------------------------------

void SceneManager::activateClock(SceneNode* scene)
{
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
    owner->addMessageReceiver(clock, sceneClockPriority);
    scene->grab();
    sceneClocks.push_back(SSceneClock{scene, clock});
    scene->setTimersManager(clock);
}

void SceneManager::setCurrentScene(SceneNode* scene)
{
    if (scene == currentScene)
        return;
    if (scene)
        scene->grab();
    SceneNode* old = currentScene;
    currentScene = scene;
    if (old)
        old->drop();
}

bool SceneManager::hasLeft(const SceneNode* scene) const
{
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
    const bool held = !isSelfOrParent(receiver);
    if (held)
        receiver->grab();
    msg->grab();
    const SQueued entry{receiver, mode, msg, held};
    if (delivering)
        justPosted.push_back(entry);
    else
        queue.push_back(entry);
}

void SceneManager::queueForRemoval(BaseNode* node)
{
    if (!node || node->getReferenceCount() <= 0)
        return;
    node->grab();
    removalList.push_back(node);
}

bool SceneManager::onTimer(u32 periodMs)
{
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
        const SQueued entry = queue.front();
        queue.pop_front();
        if (entry.held || isSelfOrParent(entry.receiver)) {
            const CKeepAlive heldReceiver(entry.receiver);
            entry.receiver->dispatch(entry.mode, entry.message);
        }
        releaseEntry(entry);
        if (justPosted.empty())
            continue;
        // What this handler posted comes next, in the order it was posted.
        postsThisDelivery += static_cast<u32>(justPosted.size());
        queue.insert(queue.begin(), justPosted.begin(), justPosted.end());
        justPosted.clear();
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
    leaving.swap(removalList);
    for (BaseNode* node : leaving) {
        removeChild(node);
        node->drop();
    }
}

void SceneManager::discardQueue()
{
    std::deque<SQueued> dropped;
    dropped.swap(queue);
    dropped.insert(dropped.end(), justPosted.begin(), justPosted.end());
    justPosted.clear();
    for (const SQueued& entry : dropped)
        releaseEntry(entry);
}

bool SceneManager::isSelfOrParent(const IContent* receiver) const
{
    for (const BaseNode* node = this; node; node = node->getParent()) {
        if (static_cast<const IContent*>(node) == receiver)
            return true;
    }
    return false;
}

void SceneManager::releaseEntry(const SQueued& entry)
{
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
    BaseNode* up = getParent();
    if (up && msg && up->acceptsCategory(msg->category))
        return up->dispatch(mode, msg);
    return true;
}

// ---- Drawing --------------------------------------------------------------------------

IRenderBatch* SceneManager::getRenderBatch(video::IVideoDriver* driver)
{
    if (renderBatch)
        return renderBatch;
    ISceneServices* owner = getServices();
    return owner && driver ? owner->getRenderBatch(driver) : nullptr;
}

void SceneManager::raiseChangeMark()
{
    raiseMark(false);
}

void SceneManager::raiseNodeChangeMark()
{
    raiseMark(true);
}

void SceneManager::raiseMark(bool byNode)
{
    changeMark = true;
    // A nested manager is a node of the outer one, whose frame is set
    // against the last one drawn entry by entry, this one's among them.
    if (getSceneManager())
        markChanged();
    else if (services && byNode)
        services->markSceneNodeChanged();
    else if (services)
        services->markSceneChanged();
}

namespace {

// Beyond the target by more than this, nothing of an entry can show.
constexpr f32 cullMargin = 1.f;

bool isOutside(const core::rectf& rect, const core::dimension2du& target)
{
    const bool finite = std::isfinite(rect.UpperLeftCorner.X) && std::isfinite(rect.UpperLeftCorner.Y) &&
                        std::isfinite(rect.LowerRightCorner.X) && std::isfinite(rect.LowerRightCorner.Y);
    return finite && (rect.LowerRightCorner.X < -cullMargin || rect.LowerRightCorner.Y < -cullMargin ||
                      rect.UpperLeftCorner.X > f32(target.Width) + cullMargin ||
                      rect.UpperLeftCorner.Y > f32(target.Height) + cullMargin);
}

bool contains(const core::rectf& outer, const core::rectf& inner)
{
    return outer.UpperLeftCorner.X <= inner.UpperLeftCorner.X && outer.UpperLeftCorner.Y <= inner.UpperLeftCorner.Y &&
           outer.LowerRightCorner.X >= inner.LowerRightCorner.X && outer.LowerRightCorner.Y >= inner.LowerRightCorner.Y;
}

// What an opaque rectangle hides for sure: a margin inside it goes, where
// rasterising may leave pixels of its edge to what lies below; a side that
// reaches the target's edge hides everything beyond it too.
core::rectf coverOf(const core::rectf& opaque, const core::dimension2du& target)
{
    constexpr f32 margin = 1.f;
    constexpr f32 far = 1e30f;
    const core::vector2df& a = opaque.UpperLeftCorner;
    const core::vector2df& b = opaque.LowerRightCorner;
    return core::rectf(a.X <= 0.f ? -far : a.X + margin, a.Y <= 0.f ? -far : a.Y + margin,
                       b.X >= f32(target.Width) ? far : b.X - margin,
                       b.Y >= f32(target.Height) ? far : b.Y - margin);
}

// The pixels a drawn rectangle may touch: rasterising fills the pixels whose
// centres lie inside, filtering reads texels but writes no pixel beyond the
// geometry; a pixel's margin all round takes up offsets and rounding.
bool pixelsOf(const core::rectf& rect, const core::dimension2du& target, core::recti& pixels)
{
    const core::vector2df& a = rect.UpperLeftCorner;
    const core::vector2df& b = rect.LowerRightCorner;
    if (!std::isfinite(a.X) || !std::isfinite(a.Y) || !std::isfinite(b.X) || !std::isfinite(b.Y))
        return false;
    const auto edge = [](f32 value, f32 limit, bool down) {
        // Finite here, so max and min clamp as fmax and fmin would; the
        // floor or ceiling of a value within the target's size, in integers.
        const f32 clamped = std::max(-1.f, std::min(value, limit + 1.f));
        const s32 whole = static_cast<s32>(clamped);
        if (down)
            return whole - (clamped < static_cast<f32>(whole) ? 1 : 0) - 1;
        return whole + (clamped > static_cast<f32>(whole) ? 1 : 0) + 1;
    };
    const f32 w = f32(target.Width);
    const f32 h = f32(target.Height);
    pixels = core::recti(std::max(0, edge(a.X, w, true)), std::max(0, edge(a.Y, h, true)),
                         std::min(s32(target.Width), edge(b.X, w, false)),
                         std::min(s32(target.Height), edge(b.Y, h, false)));
    return true;
}

// Regions this close are drawn as one: a region costs a clear and a batch of
// its own.
constexpr s32 regionJoinGap = 16;

} // namespace

void SceneManager::cullEntries()
{
    // Last to first: what is drawn later covers what came before.
    constexpr u32 maxCovers = 8;
    entryDrawn.assign(renderList.size(), true);
    entryRects.assign(renderList.size(), core::rectf());
    entryHasRect.assign(renderList.size(), false);
    frameCovers.clear();
    frameCoverEntries.clear();
    for (u32 i = renderList.size(); i-- > 0;) {
        const BaseNode* node = renderList[i].node;
        core::rectf rect;
        if (!node->getDrawnRect(rect))
            continue;
        rect.repair();
        entryRects[i] = rect;
        entryHasRect[i] = true;
        if (isOutside(rect, frameTargetSize)) {
            entryDrawn[i] = false;
            continue;
        }
        for (u32 c = 0; c < frameCovers.size() && entryDrawn[i]; ++c) {
            if (contains(frameCovers[c], rect))
                entryDrawn[i] = false;
        }
        // The first entry comes last and hides nothing more of the list,
        // but its cover still spares a region its clear.
        if (!entryDrawn[i] || (i > 0 && frameCovers.size() >= maxCovers) || !node->getOpaqueRect(rect))
            continue;
        frameCovers.push_back(coverOf(rect, frameTargetSize));
        frameCoverEntries.push_back(i);
    }
}

bool SceneManager::isRegionCovered(const core::recti& region) const
{
    const core::rectf pixels(f32(region.UpperLeftCorner.X), f32(region.UpperLeftCorner.Y),
                             f32(region.LowerRightCorner.X), f32(region.LowerRightCorner.Y));
    for (const core::rectf& cover : frameCovers) {
        if (contains(cover, pixels))
            return true;
    }
    // An entry whose picture is opaque over the region though not all over.
    for (u32 i = 0; framePrepared && i < renderList.size(); ++i) {
        if (entryDrawn[i] && entryHasRect[i] && contains(coverOf(entryRects[i], frameTargetSize), pixels) &&
            renderList[i].node->paintsOpaquely(pixels))
            return true;
    }
    // A nested manager draws its entries unclipped, in the same pixels.
    for (u32 i = 0; framePrepared && i < renderList.size(); ++i) {
        const SceneManager* nested = entryDrawn[i] ? nestedOf(i) : nullptr;
        if (nested && nested->framePrepared && nested->isRegionCovered(region))
            return true;
    }
    return false;
}

namespace {

// The first pixel an edge at t covers: with the 2D drawing's shift of 3/8,
// pixel n takes edges from n - 7/8 to n + 1/8. False where t lies within
// 1/64 of a pixel of such a bound, which rounding in the driver may cross.
bool firstCoveredPixel(f32 t, f32& pixel)
{
    constexpr f32 clearance = 1.f / 64.f;
    const f32 edge = t - 0.125f;
    pixel = std::ceil(edge);
    return std::isfinite(edge) && pixel - edge >= clearance && pixel - edge <= 1.f - clearance;
}

bool sameWholePixel(f32 now, f32 before)
{
    f32 a, b;
    return firstCoveredPixel(now, a) && firstCoveredPixel(before, b) && a == b;
}

} // namespace

bool SceneManager::sameDrawing(const SDrawnEntry& now, const SDrawnEntry& before)
{
    if (now.node != before.node || now.version != before.version || now.color != before.color ||
        now.batchKey != before.batchKey)
        return false;
    if (std::memcmp(now.transform, before.transform, sizeof now.transform) == 0)
        return true;
    // Moved less than makes a texel drawn one per pixel change its pixel; a
    // new depth alone draws the same where the entries keep their order,
    // which the frames' comparisons check entry by entry.
    return now.wholeTexels && before.wholeTexels &&
           std::memcmp(now.transform, before.transform, 4 * sizeof(f32)) == 0 &&
           sameWholePixel(now.transform[4], before.transform[4]) &&
           sameWholePixel(now.transform[5], before.transform[5]);
}

bool SceneManager::prepareFrame(video::IVideoDriver* driver)
{
    return buildFrame(driver, true, layeredFrames);
}

bool SceneManager::buildFrame(video::IVideoDriver* driver, bool compare, bool piecesWanted)
{
    discardFrame();
    if (!driver)
        return false;
    // Cleared first: what the drawing itself changes shows in the next frame.
    changeMark = false;
    refreshAbsoluteValues();
    const CRefSnapshot<BaseNode> held(getChildren());
    for (u32 i = 0; i < held.size(); ++i) {
        if (held[i] && held[i]->getParent() == this)
            held[i]->registerForRender(&renderList);
    }
    if (sortRenderList)
        renderList.sort();

    framePrepared = true;
    frameTracked = true;
    frameTargetSize = driver->getCurrentRenderTargetSize();
    prepareNestedFrames(driver, compare, piecesWanted);
    cullEntries();
    for (u32 i = 0; i < renderList.size(); ++i) {
        if (!entryDrawn[i])
            continue;
        const RenderEntry& entry = renderList[i];
        if (!entry.node->isDrawingTracked())
            frameTracked = false;
        const core::matrix4& m = entry.node->getAbsoluteTransform();
        const SceneManager* nested = nestedOf(i);
        SDrawnEntry drawn{entry.node,
                          nested ? nested->nestedVersion : entry.node->getDrawnVersion(),
                          {m[0], m[1], m[4], m[5], m[12], m[13], m[14]},
                          entry.node->getAbsoluteColor().color,
                          entry.batchKey,
                          !nested && entry.node->drawsTexelsOnePerPixel(),
                          core::recti(),
                          false};
        drawn.hasPixels = entryHasRect[i] && pixelsOf(entryRects[i], frameTargetSize, drawn.pixels);
        frameEntries.push_back(drawn);
    }
    if (piecesWanted)
        findPiecesEntry();
    findBackdrop();
    changedEntryCount = static_cast<u32>(frameEntries.size());
    if (!compare || !frameTracked || !lastDrawnValid || frameTargetSize != drawnTargetSize)
        return false;
    bool same = frameEntries.size() == drawnEntries.size();
    for (u32 i = 0; same && i < frameEntries.size(); ++i)
        same = sameDrawing(frameEntries[i], drawnEntries[i]);
    if (!same)
        findChangedRegions();
    else
        changedEntryCount = 0;
    return same;
}

void SceneManager::findChangedRegions()
{
    const bool known = collectChangedRegions();
    if (!known)
        layerKnown = false;
    if (!getSceneManager())
        findLayerRegions();
    if (!known) {
        changedRegions.clear();
        return;
    }
    // What changed lies off the target or is hidden: the picture is the last one.
    changesHidden = changedRegions.empty();
    mergeRegions(changedRegions, maxChangedRegions, regionJoinGap, 0, true);
    // Each region is drawn over what lies under it once: no pixel in two.
    separateRegions(changedRegions);
    s64 area = 0;
    for (const core::recti& region : changedRegions)
        area += areaOf(region);
    if (area * 3 > s64(frameTargetSize.Width) * frameTargetSize.Height)
        changedRegions.clear();
}

bool SceneManager::collectChangedRegions()
{
    changedBelow.clear();
    changedAbove.clear();
    piecesChanged = false;
    layerKnown = frameSplit >= 0 && drawnSplit >= 0 && frameScatter == drawnScatter &&
                 frameEntries[u32(frameSplit)].node == drawnEntries[u32(drawnSplit)].node;
    if (!drawnTracked)
        return false;
    // Each node of the last frame, by node; a node drawn twice in a frame
    // cannot be matched.
    drawnIndex.clear();
    for (u32 i = 0; i < drawnEntries.size(); ++i) {
        if (!drawnEntries[i].hasPixels || !drawnIndex.emplace(drawnEntries[i].node, i).second)
            return false;
    }
    drawnShared.assign(drawnEntries.size(), false);
    s64 lastShared = -1;
    u32 anew = 0;
    for (u32 d = 0; d < frameEntries.size(); ++d) {
        const SDrawnEntry& now = frameEntries[d];
        if (!now.hasPixels)
            return false;
        const auto found = drawnIndex.find(now.node);
        if (layerKnown && s32(d) == frameSplit)
            sortSplitChange(found == drawnIndex.end() ? -1 : s32(found->second));
        if (found != drawnIndex.end() && sameDrawing(now, drawnEntries[found->second])) {
            // Shared entries out of their old order change what lies over what.
            if (s64(found->second) <= lastShared)
                return false;
            lastShared = found->second;
            drawnShared[found->second] = true;
            keepLayerSide(s32(d), s32(found->second));
        } else if (found != drawnIndex.end() && changedWithin(now, drawnEntries[found->second])) {
            // A nested manager in the same place: where its own frame changed.
            if (s64(found->second) <= lastShared)
                return false;
            lastShared = found->second;
            drawnShared[found->second] = true;
            keepLayerSide(s32(d), s32(found->second));
            const SceneManager* nested = static_cast<const SceneManager*>(now.node);
            changedRegions.insert(changedRegions.end(), nested->changedRegions.begin(),
                                  nested->changedRegions.end());
            for (const core::recti& region : nested->changedRegions)
                sortChangeByLayer(s32(d), frameSplit, region);
            anew += nested->changedEntryCount;
        } else if (!isEmptyRect(now.pixels)) {
            changedRegions.push_back(now.pixels);
            sortChangeByLayer(s32(d), frameSplit, now.pixels);
            ++anew;
        }
    }
    changedEntryCount = anew;
    for (u32 i = 0; i < drawnEntries.size(); ++i) {
        if (!drawnShared[i] && !isEmptyRect(drawnEntries[i].pixels)) {
            changedRegions.push_back(drawnEntries[i].pixels);
            sortChangeByLayer(s32(i), drawnSplit, drawnEntries[i].pixels);
        }
    }
    return true;
}

void SceneManager::sortChangeByLayer(s32 entry, s32 split, const core::recti& pixels)
{
    // The pieces' entry itself is set against its last drawing apart.
    if (layerKnown && entry != split)
        (entry < split ? changedBelow : changedAbove).push_back(pixels);
}

void SceneManager::keepLayerSide(s32 entry, s32 drawnAt)
{
    // An unchanged entry that went from one side of the pieces to the other
    // lies in the copy below where it no longer belongs, or not where it does.
    if (layerKnown && entry != frameSplit && (entry < frameSplit) != (drawnAt < drawnSplit))
        layerKnown = false;
}

void SceneManager::sortSplitChange(s32 drawnAt)
{
    const SDrawnEntry& now = frameEntries[u32(frameSplit)];
    if (drawnAt != drawnSplit) {
        layerKnown = false;
        return;
    }
    const SDrawnEntry& before = drawnEntries[u32(drawnAt)];
    if (sameDrawing(now, before))
        return;
    if (now.node == frameScatter) {
        piecesChanged = true;
        return;
    }
    // A nested manager in the same place whose own frame knows its layers.
    const SceneManager* nested = static_cast<const SceneManager*>(now.node);
    SDrawnEntry same = now;
    same.version = before.version;
    if (!sameDrawing(same, before) || !nested->layerKnown) {
        layerKnown = false;
        return;
    }
    changedBelow.insert(changedBelow.end(), nested->changedBelow.begin(), nested->changedBelow.end());
    changedAbove.insert(changedAbove.end(), nested->changedAbove.begin(), nested->changedAbove.end());
    piecesChanged = piecesChanged || nested->piecesChanged;
}

void SceneManager::findPiecesEntry()
{
    frameSplit = -1;
    frameScatter = nullptr;
    framePieces.clear();
    for (u32 i = 0, d = 0; i < renderList.size(); ++i) {
        if (!entryDrawn[i])
            continue;
        const s32 index = s32(d++);
        if (const SceneManager* nested = nestedOf(i)) {
            if (nested->framePrepared && nested->frameScatter) {
                frameSplitEntry = i;
                frameSplit = index;
                frameScatter = nested->frameScatter;
                return;
            }
            continue;
        }
        pieceRects.clear();
        if (!renderList[i].node->getDrawnPieces(pieceRects))
            continue;
        frameSplitEntry = i;
        frameSplit = index;
        frameScatter = renderList[i].node;
        for (core::rectf& rect : pieceRects) {
            rect.repair();
            core::recti pixels;
            if (pixelsOf(rect, frameTargetSize, pixels) && !isEmptyRect(pixels))
                framePieces.push_back(pixels);
        }
        return;
    }
}

void SceneManager::findBackdrop()
{
    frameBackdrop = false;
    for (u32 i = 0; i < renderList.size(); ++i) {
        if (!entryDrawn[i])
            continue;
        // The first entry drawn, or nothing.
        if (const SceneManager* nested = nestedOf(i)) {
            frameBackdrop = nested->framePrepared && nested->frameBackdrop && nested->frameTargetSize == frameTargetSize;
            return;
        }
        // Any change of an entry this large draws the frame whole; scattered
        // pieces move in frames drawn in layers.
        const SDrawnEntry& first = frameEntries.front();
        frameBackdrop = first.hasPixels && first.node != frameScatter &&
                        2 * areaOf(first.pixels) >= s64(frameTargetSize.Width) * frameTargetSize.Height;
        return;
    }
}

const SceneManager::SDrawnEntry* SceneManager::backdropEntry() const
{
    if (!framePrepared || !frameBackdrop || frameEntries.empty())
        return nullptr;
    const SDrawnEntry& first = frameEntries.front();
    if (first.node->isKindOf(ENT_SCENE_MANAGER) && first.node != this)
        return static_cast<const SceneManager*>(first.node)->backdropEntry();
    return &first;
}

void SceneManager::renderBackdrop(video::IVideoDriver* driver)
{
    if (hasBackdrop())
        drawEntries(driver, nullptr, EL_ALL, EB_ONLY);
}

void SceneManager::noteBackdropCopied()
{
    const SDrawnEntry* backdrop = backdropEntry();
    copiedBackdrop = backdrop ? *backdrop : SDrawnEntry{};
    copiedBackdropSize = frameTargetSize;
}

bool SceneManager::isBackdropCopied() const
{
    const SDrawnEntry* backdrop = backdropEntry();
    return backdrop && copiedBackdrop.node && copiedBackdropSize == frameTargetSize &&
           sameDrawing(*backdrop, copiedBackdrop);
}

const SceneManager* SceneManager::piecesManager() const
{
    if (frameSplit < 0)
        return nullptr;
    const BaseNode* node = frameEntries[u32(frameSplit)].node;
    if (node == frameScatter)
        return this;
    return static_cast<const SceneManager*>(node)->piecesManager();
}

void SceneManager::collectAbovePixels(std::vector<core::recti>& pixels) const
{
    for (u32 d = u32(std::max(frameSplit, 0)); d < frameEntries.size(); ++d) {
        const SDrawnEntry& entry = frameEntries[d];
        if (s32(d) > frameSplit && entry.hasPixels && !isEmptyRect(entry.pixels))
            pixels.push_back(entry.pixels);
        else if (s32(d) == frameSplit && entry.node != frameScatter)
            static_cast<const SceneManager*>(entry.node)->collectAbovePixels(pixels);
    }
}

bool SceneManager::hasPiecesIn(const core::recti& region) const
{
    const SceneManager* leaf = layeredFrame ? piecesManager() : nullptr;
    if (!leaf)
        return false;
    for (const core::recti& piece : leaf->framePieces) {
        if (meets(piece, region))
            return true;
    }
    return false;
}

void SceneManager::findLayerRegions()
{
    layeredFrame = false;
    underlayRegions.clear();
    movedPieces.clear();
    layerRegions.clear();
    const SceneManager* leaf = layerKnown ? piecesManager() : nullptr;
    if (!leaf)
        return;
    underlayRegions = changedBelow;
    mergeRegions(underlayRegions, maxChangedRegions, regionJoinGap, 0, true);
    separateRegions(underlayRegions);
    layerRegions = changedBelow;
    layerRegions.insert(layerRegions.end(), changedAbove.begin(), changedAbove.end());
    // Under an opaque entry above them the pieces do not show: they are
    // neither put back nor drawn there.
    piecesArea.assign(1, core::recti(0, 0, s32(frameTargetSize.Width), s32(frameTargetSize.Height)));
    for (size_t c = 0; c < frameCovers.size(); ++c) {
        if (frameCoverEntries[c] <= frameSplitEntry)
            continue;
        const core::rectf& cover = frameCovers[c];
        const auto inner = [](f32 value, bool up) {
            const f32 bounded = std::max(-1.f, std::min(value, 1e6f));
            return s32(up ? std::ceil(bounded) : std::floor(bounded));
        };
        subtractRegion(piecesArea, core::recti(inner(cover.UpperLeftCorner.X, true), inner(cover.UpperLeftCorner.Y, true),
                                               inner(cover.LowerRightCorner.X, false),
                                               inner(cover.LowerRightCorner.Y, false)));
    }
    if (piecesChanged) {
        for (const std::vector<core::recti>* pieces : {&leaf->drawnPieces, &leaf->framePieces}) {
            for (const core::recti& piece : *pieces) {
                for (const core::recti& area : piecesArea) {
                    if (!meets(piece, area))
                        continue;
                    core::recti shown = piece;
                    shown.clipAgainst(area);
                    movedPieces.push_back(shown);
                }
            }
        }
    }
    // Where pieces were or are under an entry above them, that entry is drawn
    // again over them: in the pieces' box within each such entry.
    abovePixels.clear();
    collectAbovePixels(abovePixels);
    const size_t firstAbove = layerRegions.size();
    for (const core::recti& above : abovePixels) {
        core::recti box;
        bool any = false;
        for (const core::recti& piece : movedPieces) {
            if (meets(piece, above)) {
                box = any ? unionOf(box, piece) : piece;
                any = true;
            }
        }
        if (!any)
            continue;
        box.clipAgainst(above);
        // An entry inside another (a text on its panel) adds nothing to it.
        bool inside = false;
        for (size_t r = firstAbove; r < layerRegions.size() && !inside; ++r)
            inside = layerRegions[r].isRectCollided(box) && unionOf(layerRegions[r], box) == layerRegions[r];
        if (!inside && !isEmptyRect(box))
            layerRegions.push_back(box);
    }
    mergeRegions(layerRegions, maxChangedRegions, regionJoinGap, 0, true);
    // The layers above are drawn once a region: no pixel in two.
    separateRegions(layerRegions);
    layeredFrame = true;
}

bool SceneManager::changedWithin(const SDrawnEntry& now, const SDrawnEntry& before)
{
    if (!now.node->isKindOf(ENT_SCENE_MANAGER))
        return false;
    const SceneManager* nested = static_cast<const SceneManager*>(now.node);
    SDrawnEntry same = now;
    same.version = before.version;
    return nested->nestedRegionsKnown && sameDrawing(same, before);
}

SceneManager* SceneManager::nestedOf(u32 entry) const
{
    BaseNode* node = renderList[entry].node;
    return node != this && node->isKindOf(ENT_SCENE_MANAGER) ? static_cast<SceneManager*>(node) : nullptr;
}

void SceneManager::prepareNestedFrames(video::IVideoDriver* driver, bool compare, bool piecesWanted)
{
    for (u32 i = 0; i < renderList.size(); ++i) {
        SceneManager* nested = nestedOf(i);
        if (!nested || nested->getSceneManager() != this)
            continue;
        // In a frame drawn whole the nested frame counts as changed.
        const bool same = nested->buildFrame(driver, compare, piecesWanted);
        if (!same)
            nested->nestedVersion = newDrawnVersion();
        nested->nestedRegionsKnown = !same && (!nested->changedRegions.empty() || nested->changesHidden);
    }
}

bool SceneManager::isDrawingTracked() const
{
    return getSceneManager() && framePrepared && frameTracked;
}

bool SceneManager::getDrawnRect(core::rectf& rect) const
{
    if (!getSceneManager() || !framePrepared)
        return false;
    bool any = false;
    for (u32 i = 0; i < renderList.size(); ++i) {
        if (!entryDrawn[i])
            continue;
        if (!entryHasRect[i])
            return false;
        if (!any) {
            rect = entryRects[i];
        } else {
            rect.addInternalPoint(entryRects[i].UpperLeftCorner);
            rect.addInternalPoint(entryRects[i].LowerRightCorner);
        }
        any = true;
    }
    if (!any)
        rect = core::rectf(0.f, 0.f, 0.f, 0.f);
    return true;
}

void SceneManager::discardFrame()
{
    if (framePrepared) {
        for (u32 i = 0; i < renderList.size(); ++i) {
            if (SceneManager* nested = nestedOf(i))
                nested->discardFrame();
        }
    }
    framePrepared = false;
    changesHidden = false;
    frameSplit = -1;
    frameScatter = nullptr;
    framePieces.clear();
    frameBackdrop = false;
    layerKnown = false;
    piecesChanged = false;
    layeredFrame = false;
    renderList.clear();
    entryDrawn.clear();
    frameEntries.clear();
    frameCovers.clear();
    changedRegions.clear();
}

void SceneManager::drawEntries(video::IVideoDriver* driver, const core::recti* region, ELayer layer,
                               EBackdrop backdrop)
{
    if (!driver) {
        discardFrame();
        return;
    }
    // Drawn whole: the comparison with the last frame would go unused.
    if (!framePrepared)
        buildFrame(driver, false, layeredFrames);
    IRenderBatch* batch = getRenderBatch(driver);
    if (batch) {
        batch->flush();
        batch->begin();
    }
    for (u32 i = 0, drawn = 0; i < renderList.size(); ++i) {
        if (!entryDrawn[i])
            continue;
        const s32 index = s32(drawn);
        const SDrawnEntry& entry = frameEntries[drawn++];
        // The backdrop is the first entry drawn, or lies in it.
        const bool isBackdrop = index == 0 && frameBackdrop;
        if (backdrop == EB_ONLY && !isBackdrop)
            break;
        const EBackdrop inBackdrop = isBackdrop ? backdrop : EB_WITH;
        if (region && !(entry.hasPixels && meets(entry.pixels, *region)))
            continue;
        ELayer inner = EL_ALL;
        if (layer != EL_ALL) {
            if (frameSplit < 0 || index < frameSplit) {
                if (layer != EL_BELOW)
                    continue;
            } else if (index > frameSplit) {
                if (layer != EL_ABOVE)
                    continue;
            } else if (entry.node == frameScatter) {
                if (layer != EL_PIECES)
                    continue;
            } else {
                inner = layer;
            }
        }
        // A nested manager draws the frame built with this one, region by region.
        SceneManager* nested = nestedOf(i);
        if (nested && nested->framePrepared)
            nested->drawEntries(driver, region, inner, inBackdrop);
        else if (inBackdrop != EB_WITHOUT)
            renderList[i].node->render(driver, nullptr);
    }
    if (batch)
        batch->end();
}

void SceneManager::renderRegion(video::IVideoDriver* driver, const core::recti& region, bool overBackdrop)
{
    drawEntries(driver, &region, EL_ALL, overBackdrop && hasBackdrop() ? EB_WITHOUT : EB_WITH);
}

void SceneManager::renderLayer(video::IVideoDriver* driver, const core::recti* region, ELayer layer,
                               bool overBackdrop)
{
    drawEntries(driver, region, layer, overBackdrop && hasBackdrop() ? EB_WITHOUT : EB_WITH);
}

void SceneManager::commitFrame()
{
    if (!framePrepared)
        return;
    for (u32 i = 0; i < renderList.size(); ++i) {
        if (SceneManager* nested = nestedOf(i))
            nested->commitFrame();
    }
    drawnEntries.swap(frameEntries);
    drawnSplit = frameSplit;
    drawnScatter = frameScatter;
    drawnPieces.swap(framePieces);
    ++committedFrames;
    drawnTargetSize = frameTargetSize;
    drawnTracked = frameTracked;
    lastDrawnValid = true;
    discardFrame();
}

void SceneManager::render(video::IVideoDriver* driver)
{
    drawEntries(driver, nullptr);
    commitFrame();
}

void SceneManager::registerForRender(RenderList* list)
{
    if (!isVisible() || !list)
        return;
    refreshAbsoluteValues();
    list->add(this, getAbsoluteDepth(), 0);
}

} // namespace corvado
