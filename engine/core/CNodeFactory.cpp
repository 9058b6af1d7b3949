#include "engine/core/CNodeFactory.h"

#include "engine/core/KeyFrame.h"
#include "engine/core/SetProps.h"
#include "engine/core/SetStates.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/core/ControlNode.h"
#include "engine/core/SceneNode.h"
#include "engine/widgets/BackButtonNode.h"
#include "engine/widgets/ButtonNode.h"
#include "engine/widgets/CheckBoxNode.h"
#include "engine/widgets/EditNode.h"
#include "engine/widgets/ListNode.h"
#include "engine/widgets/NineGridSpriteNode.h"
#include "engine/widgets/ParticleSystemNode.h"
#include "engine/widgets/ProgressBarNode.h"
#include "engine/widgets/SliderNode.h"
#include "engine/widgets/SoundNode.h"
#include "engine/widgets/SpawnerNode.h"
#include "engine/widgets/SpriteNode.h"
#include "engine/widgets/TabSceneNode.h"
#include "engine/widgets/TextNode.h"

namespace corvado {

CNodeFactory::CNodeFactory()
{
    // Published first: a registration may reach Instance().
    CSingleton<CNodeFactory>::publish(this);
    // The engine's node classes, then its animators.
    registerNodeClass<BaseNode>();
    registerNodeClass<TemplateCollectionNode>();
    registerNodeClass<SpriteNode>();
    registerNodeClass<NineGridSpriteNode>();
    registerNodeClass<TextNode>();
    registerNodeClass<ControlNode>();
    registerNodeClass<ButtonNode>();
    registerNodeClass<BackButtonNode>();
    registerNodeClass<CheckBoxNode>();
    registerNodeClass<EditNode>();
    registerNodeClass<ListNode>();
    registerNodeClass<SliderNode>();
    registerNodeClass<ProgressBarNode>();
    registerNodeClass<SceneNode>();
    registerNodeClass<TabSceneNode>();
    registerNodeClass<ParticleSystemNode>();
    registerNodeClass<SoundNode>();
    registerNodeClass<SpawnerNode>();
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
