/*
 * Extends ButtonNode's message map with onClicked, which asks the manager's current scene to go
 * back.
 */
#include "engine/widgets/BackButtonNode.h"

#include "engine/core/CEventNode.h"
#include "engine/core/CMessageMap.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"

namespace corvado {

BackButtonNode::BackButtonNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager)
{
}

const CMessageMap& BackButtonNode::getMessageMap()
{
    static const CMessageMap& map = CMessageMap::derive(ButtonNode::getMessageMap())
                                        .on<&BackButtonNode::onClicked>();
    return map;
}

bool BackButtonNode::handleMessage(CEvent* msg)
{
    // A type that looks up differently here than in ControlNode's map was added or changed by
    // ButtonNode or this class, and is dispatched through this map. Types with the same result,
    // and a null msg, go on to ButtonNode's handling.
    if (msg && getMessageMap().find(msg->getType()) != ControlNode::getMessageMap().find(msg->getType()))
        return handleWithMap(getMessageMap(), msg);
    return ButtonNode::handleMessage(msg);
}

bool BackButtonNode::onClicked(CEventControlClickedNotify* msg)
{
    SceneManager* manager = getSceneManager();
    SceneNode* current = manager ? manager->getCurrentScene() : nullptr;
    if (current)
        current->goBack(0, SceneManager::stateNavBackFrom(), SceneManager::stateNavBackTo());
    return false;
}

} // namespace corvado
