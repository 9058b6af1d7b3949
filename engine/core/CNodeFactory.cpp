/*
 * Looks up plain creator functions by class name, in one map for nodes and one for animators, and
 * calls the one found to make the object. The constructor fills both maps with the engine's own
 * classes, before other code can register through the finished factory. The message box builder is
 * separate from the maps: the factory only holds a reference to it and hands it out.
 */
#include "engine/core/CNodeFactory.h"

#include "engine/core/ControlNode.h"
#include "engine/core/KeyFrame.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/core/SetProps.h"
#include "engine/core/SetStates.h"
#include "engine/core/TemplateCollectionNode.h"

namespace corvado {

CNodeFactory::CNodeFactory() : messageBoxBuilder(nullptr)
{
    // Published first: a registration may reach Instance().
    CSingleton<CNodeFactory>::publish(this);
    // Core's node classes, then its animators; the widgets register theirs
    // (registerWidgetClasses).
    registerNodeClass<BaseNode>();
    registerNodeClass<TemplateCollectionNode>();
    registerNodeClass<ControlNode>();
    registerNodeClass<SceneNode>();
    registerAnimatorCreator(KeyFrame::staticClassName(), []() -> Base* { return new KeyFrame(); });
    registerAnimatorCreator(SetProps::staticClassName(), []() -> Base* { return new SetProps(); });
    registerAnimatorCreator(SetStates::staticClassName(), []() -> Base* { return new SetStates(); });
}

CNodeFactory::~CNodeFactory()
{
    nodeCreators.clear();
    animatorCreators.clear();
    setMessageBoxBuilder(nullptr);
}

void CNodeFactory::setMessageBoxBuilder(IMessageBoxBuilder* builder)
{
    // Grabbed before the old one is dropped: when the same builder is set again and this is its
    // last reference, the count goes 1, 2, 1 rather than reaching 0. Null just releases the
    // current one, as the destructor does.
    if (builder)
        builder->grab();
    if (messageBoxBuilder)
        messageBoxBuilder->drop();
    messageBoxBuilder = builder;
}

bool CNodeFactory::registerNodeCreator(const core::stringw& className, NodeCreator creator)
{
    if (!creator)
        return false;
    // emplace leaves an existing entry alone and reports false, which is how the first
    // registration of a name wins.
    return nodeCreators.emplace(className, creator).second;
}

bool CNodeFactory::registerAnimatorCreator(const core::stringw& className, AnimatorCreator creator)
{
    if (!creator)
        return false;
    return animatorCreators.emplace(className, creator).second;
}

BaseNode* CNodeFactory::createNode(const core::stringw& className, const CContentKey& key) const
{
    const auto found = nodeCreators.find(className);
    return found != nodeCreators.end() ? found->second(key) : nullptr;
}

std::vector<core::stringw> CNodeFactory::getNodeClassNames() const
{
    std::vector<core::stringw> names;
    for (const auto& entry : nodeCreators)
        names.push_back(entry.first);
    return names;
}

Base* CNodeFactory::createAnimator(const core::stringw& className, const CContentKey& key) const
{
    const auto found = animatorCreators.find(className);
    return found != animatorCreators.end() ? found->second() : nullptr;
}

} // namespace corvado
