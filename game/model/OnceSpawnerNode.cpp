/*
 * Spends one chance, at the first render registration, on cloning a randomly chosen template as a
 * child. The name lists arrive as text through the property setters and are kept as arrays of ids.
 * The list properties and the template collection have to be in place before that first
 * registration, because the try isn't repeated.
 */
#include "game/model/OnceSpawnerNode.h"

#include "engine/core/CRandom.h"
#include "engine/core/PropertyBinding.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/core/TextUtils.h"
#include "game/nodes/GCarNode.h"

namespace quorvane {

using namespace corvado;

namespace {

core::stringc joinedNames(const core::array<CStringId>& names)
{
    core::stringc joined;
    for (u32 i = 0; i < names.size(); ++i) {
        // The separator goes before each name but the first, so a and b give "a;b", and an empty
        // list gives the property's default.
        if (i)
            joined += ";";
        joined += names[i].getString();
    }
    return joined;
}

} // namespace

OnceSpawnerNode::OnceSpawnerNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), showLevelPercent(defaultShowLevelPercent), pending(true)
{
}

const CPropertyTable& OnceSpawnerNode::getClassPropertyTable()
{
    using S = OnceSpawnerNode;
    static const CPropertyTable& table = makePropertyTable(BaseNode::getClassPropertyTable(), {
        // In the order documents have them. A copy starts pending: that is no property.
        declareProperty<&S::setObjTemplateIds, &S::getObjTemplateIds, SPropertyAnyText>("ObjTemplateIDs", ""),
        declareProperty<&S::setObjState, &S::getObjState, SPropertyAnyText>("ObjState", ""),
        declareField<&S::showLevelPercent>("ShowLevelPercent", defaultShowLevelPercent),
    });
    return table;
}

void OnceSpawnerNode::setObjState(const core::stringc& text)
{
    objStates = splitNameIds(text);
}

core::stringc OnceSpawnerNode::getObjState() const
{
    return joinedNames(objStates);
}

void OnceSpawnerNode::setObjTemplateIds(const core::stringc& text)
{
    objTemplateIds = splitNameIds(text);
}

core::stringc OnceSpawnerNode::getObjTemplateIds() const
{
    return joinedNames(objTemplateIds);
}

void OnceSpawnerNode::registerForRender(RenderList* list)
{
    if (pending) {
        // Cleared before the draw, so a lost draw, an unknown template or a failed clone uses up
        // the chance too.
        pending = false;
        // The upper bound is excluded, so draw is 1 to 98. At the default of 50 the draws 1 to 49
        // call spawn, 49 of 98; a percentage of 1 or less rules it out, and 99 or more makes it
        // certain.
        const s32 draw = static_cast<s32>(CRandom::Instance().nextRange(1, 99));
        if (draw < showLevelPercent)
            spawn();
    }
    BaseNode::registerForRender(list);
}

void OnceSpawnerNode::spawn()
{
    SceneManager* manager = getSceneManager();
    const TemplateCollectionNode* templates = manager ? manager->getTemplateCollection() : nullptr;
    if (!templates || objTemplateIds.empty())
        return;
    CRandom& random = CRandom::Instance();
    // The index is valid only because the empty list was turned away above; a name listed twice
    // has twice the chance.
    const BaseNode* found = templates->findTemplate(objTemplateIds[random.nextRange(0, objTemplateIds.size())]);
    if (!found)
        return;
    BaseNode* made = found->clone(this, manager);
    if (!made)
        return;
    // A car that hasn't been started isn't walking, so with the flag still set its first tick
    // would take it out of this node.
    if (GCarNode* car = nodeCast<GCarNode>(made))
        car->removeAtPathEnd = false;
    made->setInternal(true);
    made->setVisible(true);
    if (!objStates.empty())
        made->setChildrenState(objStates[random.nextRange(0, objStates.size())], nullptr);
}

} // namespace quorvane
