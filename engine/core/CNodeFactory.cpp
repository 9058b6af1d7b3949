#include "engine/core/CNodeFactory.h"

#include "engine/core/KeyFrame.h"
#include "engine/core/SetProps.h"
#include "engine/core/SetStates.h"
#include "engine/core/TemplateCollectionNode.h"

namespace corvado {

CNodeFactory::CNodeFactory()
{
    // Published first: a registration may reach Instance().
    CSingleton<CNodeFactory>::publish(this);
    // The engine's classes, each added here as it arrives, in this order:
    // BaseNode, TemplateCollectionNode, SpriteNode, NineGridSpriteNode,
    // TextNode, ControlNode, ButtonNode, BackButtonNode, CheckBoxNode,
    // EditNode, ListNode, SliderNode, ProgressBarNode, SceneNode, TabSceneNode,
    // ParticleSystemNode, SoundNode, SpawnerNode; then the animators KeyFrame,
    // SetProps and SetStates.
    registerNodeClass<BaseNode>();
    registerNodeClass<TemplateCollectionNode>();
    registerAnimatorCreator(KeyFrame::staticClassName(), []() -> Base* { return new KeyFrame(); });
    registerAnimatorCreator(SetProps::staticClassName(), []() -> Base* { return new SetProps(); });
    registerAnimatorCreator(SetStates::staticClassName(), []() -> Base* { return new SetStates(); });
}

CNodeFactory::~CNodeFactory()
{
    nodeCreators.clear();
    animatorCreators.clear();
}

bool CNodeFactory::registerNodeCreator(const core::stringw& className, NodeCreator creator)
{
    if (!creator)
        return false;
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

Base* CNodeFactory::createAnimator(const core::stringw& className, const CContentKey& key) const
{
    const auto found = animatorCreators.find(className);
    return found != animatorCreators.end() ? found->second() : nullptr;
}

} // namespace corvado
