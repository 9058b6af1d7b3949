/*
 * Shared groundwork for timed work on a building. A concrete operation calls watch for the nodes
 * it waits on and gets its picture and progress bar from the clone helpers, which place them under
 * a parent node. It takes them away again with detach. The watched array ties the two ends of the
 * object's life together: watch fills it and the destructor walks it to leave every handler list
 * that was joined.
 */
#include "game/model/GBuildingOperation.h"

#include "engine/core/BaseNode.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/widgets/BaseProgressBarNode.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GGameMessage.h"

namespace quorvane {

using namespace corvado;

GBuildingOperation::~GBuildingOperation()
{
    // The references in watched are dropped after this loop, when the members are destroyed, so
    // each node still exists when it is called.
    for (u32 i = 0; i < watched.size(); ++i)
        watched[i]->removePostHandler(this);
}

CStringId GBuildingOperation::stateIdMovingTo()
{
    // Built on the first call, so the id does not depend on the order in which the statics of
    // different source files are initialised.
    static const CStringId id("MovingTo");
    return id;
}

CStringId GBuildingOperation::stateIdMovingFrom()
{
    static const CStringId id("MovingFrom");
    return id;
}

CStringId GBuildingOperation::stateIdBuild()
{
    static const CStringId id("Build");
    return id;
}

void GBuildingOperation::watch(BaseNode* node)
{
    if (!node)
        return;
    node->addPostHandler(this);
    watched.push_back(CSharedRef<BaseNode>::share(node));
}

BaseNode* GBuildingOperation::cloneTemplate(TemplateCollectionNode* templates, const char* name, s32 kind,
                                            BaseNode* parent)
{
    // The parent is needed as well as the collection, because the clone takes its scene manager
    // from it; with either null nothing is looked up.
    const BaseNode* found = templates && parent ? templates->findTemplate(CStringId(name)) : nullptr;
    if (!found || !found->isKindOf(kind))
        return nullptr;
    return found->clone(parent, parent->getSceneManager());
}

BaseNode* GBuildingOperation::cloneProgressBar(TemplateCollectionNode* templates, GBuildingNode* building)
{
    // The cast relies on the kind test in cloneTemplate, which answers null for a template that is
    // not a progress bar.
    auto* bar = static_cast<BaseProgressBarNode*>(
        cloneTemplate(templates, "ProgressBarOverBuilding", BaseProgressBarNode::typeId, building));
    if (!bar)
        return nullptr;
    bar->setTemplateName(bar->getTemplateName());
    bar->setVisible(true);
    bar->setMinValue(0.f);
    bar->setMaxValue(1.f);
    bar->setValue(0.f);
    return bar;
}

void GBuildingOperation::detach(CSharedRef<BaseNode>& slot)
{
    // The local reference keeps the node alive through removeChild, since slot and the parent may
    // hold the last ones. The slot is emptied first, so code that runs during the removal already
    // finds it null.
    const CSharedRef<BaseNode> node = slot;
    slot.reset();
    if (node && node->getParent())
        node->getParent()->removeChild(node.get());
}

f32 GBuildingOperation::buildTimeFactor(const GGameLevelScene* level)
{
    const GLevelConfiguration* configuration = level ? level->getLevelConfiguration() : nullptr;
    return configuration ? configuration->modifierValues.buildTimeM : 1.f;
}

void GBuildingOperation::restorePreviousType(GBuildingNode* building)
{
    // setBuildingType makes the present type the previous one: the restored
    // type is held, and its name taken, first.
    const CSharedRef<const GBuildingType> restored =
        CSharedRef<const GBuildingType>::share(building->getPreviousType());
    if (!restored)
        return;
    const CStringId restoredName = restored->name;
    building->setBuildingType(restored.get(), true);
    building->setTemplateName(restoredName);
}

void GBuildingOperation::sendToLevel(GGameLevelScene* level, GGameMessage* message)
{
    if (level)
        sendGameMessage(level, message);
    else if (message)
        message->drop();
}

} // namespace quorvane
