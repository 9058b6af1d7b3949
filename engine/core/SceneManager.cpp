#include "engine/core/SceneManager.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventNode.h"
#include "engine/core/CKeepAlive.h"
#include "engine/core/CRefSnapshot.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/platform/CQuadBatch.h"
#include "engine/platform/IDevice.h"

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
      messageBoxBuilder(nullptr), device(nullptr), delivering(false), postsThisDelivery(0), quadBatch(nullptr)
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
    currentScene = nullptr;
    transitions.clear();
    if (templateCollection)
        templateCollection->drop();
    if (messageBoxBuilder)
        messageBoxBuilder->drop();
    setManager(nullptr);
}

IDevice* SceneManager::getDevice()
{
    if (!device)
        device = &IDevice::Instance();
    return device;
}

bool SceneManager::setScene(SceneNode* scene, CStringId inState)
{
    return false;
}

bool SceneManager::switchScene(SceneNode* from, SceneNode* to, CStringId outState, CStringId inState,
                               bool keepRunning)
{
    return false;
}

bool SceneManager::goBack(SceneNode* from, SceneNode* to, CStringId outState, CStringId inState)
{
    return false;
}

SceneNode* SceneManager::openMessageBox(SceneNode* over, const CStringId& templateName,
                                        const core::array<core::stringw>& buttonTexts, const core::stringw& title,
                                        const core::stringw& body)
{
    return nullptr;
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
    return false;
}

bool SceneManager::onChildrenStateEnded(CEventNodeChildrenStateEnded* msg)
{
    return false;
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
    receiver->grab();
    msg->grab();
    const SQueued entry{receiver, mode, msg};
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
    return true;
}

void SceneManager::deliverQueue()
{
    // A handler that updates this manager's clock again gets no second delivery.
    if (delivering)
        return;
    delivering = true;
    postsThisDelivery = 0;
    while (!queue.empty()) {
        const SQueued entry = queue.front();
        queue.pop_front();
        entry.receiver->dispatch(entry.mode, entry.message);
        entry.message->drop();
        entry.receiver->drop();
        if (justPosted.empty())
            continue;
        // What this handler posted comes next, in the order it was posted.
        postsThisDelivery += static_cast<u32>(justPosted.size());
        queue.insert(queue.begin(), justPosted.begin(), justPosted.end());
        justPosted.clear();
        if (postsThisDelivery > MAX_POSTS_PER_DELIVERY) {
            CEngineLog::Instance().log("Message queue delivery cut: handlers keep posting", "SceneManager", 1);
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
    for (const SQueued& entry : dropped) {
        entry.message->drop();
        entry.receiver->drop();
    }
}

// ---- Input and tree ---------------------------------------------------------------

bool SceneManager::sendToChildren(s32 mode, CEvent* msg)
{
    if (!msg)
        return false;
    if (msg->isKindOf(EET_INPUT))
        return false;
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
        if (child && child->getParent() == this && dispatchTo(child, mode, msg))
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

CQuadBatch* SceneManager::getQuadBatch(video::IVideoDriver* driver)
{
    if (quadBatch)
        return quadBatch;
    IDevice* owner = getDevice();
    if (owner && driver && owner->videoDriver == driver)
        return owner->quadBatch.get();
    return nullptr;
}

void SceneManager::render(video::IVideoDriver* driver)
{
    if (!driver)
        return;
    refreshAbsoluteValues();
    const CRefSnapshot<BaseNode> held(getChildren());
    for (u32 i = 0; i < held.size(); ++i) {
        if (held[i] && held[i]->getParent() == this)
            held[i]->registerForRender(&renderList);
    }
    if (sortRenderList)
        renderList.sort();
    CQuadBatch* batch = getQuadBatch(driver);
    if (batch) {
        batch->flush();
        batch->begin();
    }
    for (u32 i = 0; i < renderList.size(); ++i)
        renderList[i].node->render(driver, nullptr);
    if (batch)
        batch->end();
    renderList.clear();
}

void SceneManager::registerForRender(RenderList* list)
{
    if (!isVisible() || !list)
        return;
    refreshAbsoluteValues();
    list->add(this, getAbsoluteDepth(), 0);
}

} // namespace corvado
