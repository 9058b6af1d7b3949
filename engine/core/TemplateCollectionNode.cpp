#include "engine/core/TemplateCollectionNode.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CRefSnapshot.h"

#include <vector>

namespace corvado {

TemplateCollectionNode::TemplateCollectionNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager)
{
    contentFlags = ECF_SHARED;
}

TemplateCollectionNode::~TemplateCollectionNode()
{
    // Before BaseNode's destructor lets the children go.
    clear();
}

bool TemplateCollectionNode::file(BaseNode* node, bool fromChild)
{
    if (!templates.emplace(node->getName(), STemplate{node, fromChild}).second)
        return false;
    node->grab();
    return true;
}

void TemplateCollectionNode::onLoaded()
{
    // Dropped only after the map is consistent again: a template's destructor
    // may run arbitrary node code.
    std::vector<BaseNode*> stale;
    for (auto it = templates.begin(); it != templates.end();) {
        if (it->second.fromChild) {
            stale.push_back(it->second.node);
            it = templates.erase(it);
        } else {
            ++it;
        }
    }
    for (u32 i = 0; i < getChildCount(); ++i)
        if (BaseNode* child = getChild(i))
            file(child, true);
    for (BaseNode* node : stale)
        node->drop();
}

bool TemplateCollectionNode::addTemplate(BaseNode* node)
{
    return node && file(node, false);
}

BaseNode* TemplateCollectionNode::findTemplate(CStringId templateName) const
{
    const auto found = templates.find(templateName);
    return found != templates.end() ? found->second.node : nullptr;
}

bool TemplateCollectionNode::instantiate(CStringId templateName, BaseNode* target)
{
    if (!target)
        return false;
    // Held for the whole copy: stopping the target's states runs handlers that
    // may change the collection.
    const CSharedRef<BaseNode> found =
        CSharedRef<BaseNode>::share(templateName.isEmpty() ? nullptr : findTemplate(templateName));
    if (found && (found.get() == target || found->isAncestorOf(target))) {
        // Emptying the target would tear the template apart before it is copied.
        CEngineLog::Instance().log("Refused to instantiate a template into itself", templateName.getString().c_str(),
                                   ELS_ERROR);
        return false;
    }

    {
        const CRefSnapshot<BaseNode> children(target->getChildren());
        for (u32 i = 0; i < children.size(); ++i)
            if (children[i])
                children[i]->stopAllStates(false);
    }
    target->stopAllStates(false);
    target->removeAllChildren();
    target->clearStates();

    if (templateName.isEmpty())
        return true;
    if (!found)
        return false;
    found->copyChildrenAndStatesTo(target);
    return true;
}

void TemplateCollectionNode::clear()
{
    // Emptied before the drops: a template's destructor may reach this map.
    std::map<CStringId, STemplate> old;
    std::swap(old, templates);
    for (auto& entry : old)
        entry.second.node->drop();
}

} // namespace corvado
