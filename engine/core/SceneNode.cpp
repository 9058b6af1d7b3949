/*
 * Moves between screens by finding the target scene and handing the actual change to the
 * SceneManager, which can refuse it. Forward moves go through switchTo, whether the target was
 * just loaded from a document or passed in. Backward moves walk the counted previous-scene links
 * and pass the scene they reach to the manager's goBack. Without a manager, navigation answers
 * false or null. The rest stops states on the child nodes and passes finished ones up to the
 * manager.
 */
#include "engine/core/SceneNode.h"

#include "engine/core/CEventNode.h"
#include "engine/core/CKeepAlive.h"
#include "engine/core/CRefSnapshot.h"
#include "engine/core/IContentResolver.h"
#include "engine/core/SceneManager.h"

namespace corvado {

SceneNode::SceneNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), timersManager(nullptr), previousScene(nullptr)
{
}

SceneNode::~SceneNode()
{
    setPreviousScene(nullptr);
}

void SceneNode::setPreviousScene(SceneNode* previous)
{
    if (previous == previousScene)
        return;
    // Grabbed before the old link is dropped, because the old scene may hold the last reference to
    // the new one, as when the link is moved one scene further back.
    if (previous)
        previous->grab();
    SceneNode* old = previousScene;
    previousScene = previous;
    if (old)
        old->drop();
}

SceneNode* SceneNode::gotoScene(const core::stringc& path, bool keepRunning, CStringId outState, CStringId inState)
{
    IContentResolver* content = getContentKey().manager;
    if (path.empty() || !content)
        return nullptr;
    BaseNode* root = content->getSceneNode(path, true);
    if (!root)
        return nullptr;
    SceneNode* target = nodeCast<SceneNode>(root);
    // The switch must come before the drop below: until the tree holds the scene, this reference
    // may be the only one. A root that is not a scene skips the switch but is still dropped.
    const bool switched = target && switchTo(target, keepRunning, outState, inState);
    // The SceneManager's tree (and the content cache) hold the scene now.
    root->drop();
    return switched ? target : nullptr;
}

bool SceneNode::switchTo(SceneNode* target, bool keepRunning, CStringId outState, CStringId inState)
{
    SceneManager* manager = getSceneManager();
    if (!target || !manager)
        return false;
    // With no current scene, from is null and the manager adds target without making it current.
    return manager->switchScene(manager->getCurrentScene(), target, outState, inState, keepRunning);
}

bool SceneNode::goBack(u32 steps, CStringId outState, CStringId inState)
{
    SceneManager* manager = getSceneManager();
    if (!manager)
        return false;
    // With scenes A, B, C, D opened in that order, D.goBack(0) reaches C and D.goBack(2) reaches
    // A; D.goBack(3) runs off the chain and answers false.
    SceneNode* target = previousScene;
    // The chain's links are counted, so every scene along it is alive; a
    // chain can hold no loop (the manager refuses those), and the step count
    // bounds the walk anyway.
    for (u32 i = 0; i < steps && target; ++i)
        target = target->previousScene;
    if (!target)
        return false;
    return manager->goBack(this, target, outState, inState);
}

bool SceneNode::goBackToType(s32 typeId, CStringId outState, CStringId inState)
{
    SceneManager* manager = getSceneManager();
    if (!manager)
        return false;
    // Cut at a bound: links set by hand could loop.
    u32 steps = 0;
    for (SceneNode* walk = previousScene; walk && walk != this && steps < 100000;
         walk = walk->previousScene, ++steps) {
        // The nearest match decides: if the manager refuses it, the answer is false and no earlier
        // scene is tried.
        if (walk->getType() == typeId)
            return manager->goBack(this, walk, outState, inState);
    }
    return false;
}

SceneNode* SceneNode::showMessageBox(const CStringId& templateName, const core::array<core::stringw>& buttonTexts,
                                     const core::stringw& title, const core::stringw& body)
{
    SceneManager* manager = getSceneManager();
    return manager ? manager->openMessageBox(this, templateName, buttonTexts, title, body) : nullptr;
}

void SceneNode::stopChildStates(CStringId state)
{
    // Stopping with a jump ends states at once, whose handlers may change the lists.
    if (ControlNode* root = getTemplateRoot()) {
        const CRefSnapshot<BaseNode> parts(root->getChildren());
        for (u32 i = 0; i < parts.size(); ++i) {
            if (parts[i])
                parts[i]->stopState(state, true);
        }
    }
    // Taken after the first loop, so it holds the children as the handlers run there left them.
    const CRefSnapshot<BaseNode> held(getChildren());
    for (u32 i = 0; i < held.size(); ++i) {
        if (held[i])
            held[i]->stopState(state, true);
    }
}

bool SceneNode::onChildrenStateEnded(CEventNodeChildrenStateEnded* msg)
{
    if (ControlNode::onChildrenStateEnded(msg))
        return true;
    // The parent's answer is ignored, since the manager never consumes this message, even when it
    // ends a transition side.
    sendToParent(EDM_SELF_THEN_PARENTS, msg);
    return true;
}

} // namespace corvado
