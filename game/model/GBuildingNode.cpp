// The building node's construction, properties and copies, its binding, its
// type, condition, owner and operation, and its timer.
#include "game/model/GBuildingNode.h"

#include "engine/core/CEventNode.h"
#include "engine/core/CProperties.h"
#include "engine/core/PropertyBinding.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TextUtils.h"
#include "game/model/GBuildingNodeDetail.h"
#include "game/model/GBuildingOperation.h"
#include "game/model/GGameLevelScene.h"

namespace quorvane {

using namespace corvado;
using namespace buildingnodedetail;

namespace {

const char* const ownedKey = "IsOwnedByThePlayer";
const char* const luckinessKey = "LuckinessType";

} // namespace

// Starts with an empty type record rather than null, because isOperational and others read
// buildingType without testing it.
GBuildingNode::GBuildingNode(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), msSinceLastLetter(5000), msSinceLastEvent(10000),
      incomeBonusPercent(0.f), priceMultiplier(1.f), operationState(EBO_NONE), operation(nullptr),
      ownedByThePlayer(false), forSale(false), buyerWaiting(false), saleCountdownMs(0), saleElapsedMs(0),
      condition(EBC_NONE), savedCondition(EBC_NONE), level(nullptr), buildingType(new GBuildingType()),
      priceText(nullptr), selector(nullptr), luckinessType(0)
{
    setPeriodMs(50);
}

GBuildingNode::~GBuildingNode() = default;

const CPropertyTable& GBuildingNode::getClassPropertyTable()
{
    using B = GBuildingNode;
    // Bound, not declared: a copy takes these once ControlNode's copy has
    // rebuilt the template root (after the declared entries), so the class
    // reads, saves and copies them itself.
    static const CPropertyTable& table = makePropertyTable(ControlNode::getClassPropertyTable(), {
        bindProperty<&B::setOwned, &B::isOwnedByThePlayer>(ownedKey),
        bindProperty<&B::setLuckinessType, &B::getLuckinessType>(luckinessKey),
    });
    return table;
}

// Writes only what differs from the defaults: a building that is not owned, or has luckiness 0,
// adds no key for it.
void GBuildingNode::getProperties(CProperties* bag) const
{
    if (!bag)
        return;
    ControlNode::getProperties(bag);
    if (ownedByThePlayer)
        bag->addBool(ownedKey, true);
    if (luckinessType != 0)
        bag->addInt(luckinessKey, luckinessType);
}

// A missing key leaves the present value, so a bag saved from a building without an owner does not
// take ownership away from this one. The values go through the setters and so bring their effects
// on the nodes and bonuses.
void GBuildingNode::setProperties(CProperties* bag)
{
    if (!bag)
        return;
    ControlNode::setProperties(bag);
    if (bag->indexOf(ownedKey) >= 0)
        setOwned(propertyAsBool(bag->get(ownedKey)));
    if (bag->indexOf(luckinessKey) >= 0)
        setLuckinessType(propertyAsInt(bag->get(luckinessKey)));
}

// Sets the fields directly, without the setters' effects. The type record is shared with the
// source, which holds because setBuildingType puts a new record in place instead of changing the
// old one.
void GBuildingNode::copyFrom(const BaseNode* source, SceneManager* manager)
{
    if (!source || source == this)
        return;
    ControlNode::copyFrom(source, manager);
    if (const GBuildingNode* building = nodeCast<GBuildingNode>(source)) {
        ownedByThePlayer = building->ownedByThePlayer;
        luckinessType = building->luckinessType;
        buildingType = building->buildingType;
    }
}

void GBuildingNode::setLevelConfiguration(GLevelConfiguration* configuration)
{
    levelConfiguration = CSharedRef<GLevelConfiguration>::share(configuration);
    updateBonuses();
}

// Gives the building its own copy of the type. With restore it returns to what saveState kept;
// without it, the features start afresh. The condition rules, the signs and the served buildings
// follow last, as they depend on the new type.
void GBuildingNode::setBuildingType(const GBuildingType* type, bool restore)
{
    if (!type)
        return;
    // Also keeps the old record alive while the next line copies, in case type points at the
    // current one.
    previousType = buildingType;
    buildingType = CSharedRef<GBuildingType>(new GBuildingType(*type));
    if (restore) {
        // Through setCondition, so that the restored condition shows its icon.
        setCondition(savedCondition);
        // The saved states go in before the stop, so that the stop works on them and not on the
        // states of the type being left.
        featureStates = savedFeatureStates;
        stopActiveFeatures();
    } else {
        // One new state for each active feature of the type; the two lists are matched by index.
        featureStates.clear();
        for (u32 i = 0; i < type->activeFeatures.size(); ++i)
            featureStates.push_back(SBuildingFeatureState());
        showFeaturesReady();
    }
    // A restore keeps the saved condition: cancelling an operation on a
    // restored special place must not make it unfinished again.
    if (type->isSpecialPlace()) {
        if (!restore)
            setCondition(EBC_UNFINISHED);
    } else if (type->type == EBK_DECORATION && levelConfiguration && levelConfiguration->isNotOwnedDecorationsDirty &&
               type->serveAreaIncomeBonus > 0.f && !ownedByThePlayer) {
        setCondition(EBC_DIRTY);
    }
    updateStars(-1, -1);
    updateSmile();
    claimServedBuildings();
}

// Takes the old icon away before choosing a new one, so calling it with the unchanged condition
// refreshes the icon. setOwned uses this: an unfinished place that loses its owner loses its sign,
// and one that is bought gets it.
void GBuildingNode::setCondition(s32 newCondition)
{
    if (problemIcon) {
        if (BaseNode* holder = problemIcon->getParent())
            holder->removeChild(problemIcon.get());
        problemIcon.reset();
    }
    condition = newCondition;
    CStringId iconName;
    if (condition == EBC_BROKEN || condition == EBC_CAFE_ORDER)
        iconName = names().repairIcon;
    else if (condition == EBC_DIRTY)
        iconName = names().dirtyIcon;
    else if (condition == EBC_UNFINISHED && ownedByThePlayer)
        // The player's special place is not open until it is restored: its
        // sign says so (another owner's says nothing of the player's work).
        iconName = names().unfinishedIcon;
    if (iconName.isEmpty())
        return;
    // Without such a template the condition still holds, only no icon is shown.
    if (BaseNode* icon = cloneTemplate(iconName, this)) {
        problemIcon = CSharedRef<BaseNode>::share(icon);
        icon->setVisible(true);
        icon->setTintColor(opaqueWhite);
        icon->setState(names().active, nullptr);
    }
}

// Keeps a plain pointer and does not own the operation, so whoever releases one must call
// forgetOperation first or the pointer would be left dangling.
void GBuildingNode::setOperation(s32 state, GBuildingOperation* newOperation)
{
    if (state == EBO_DEMOLITION) {
        for (u32 i = 0; i < featureStates.size(); ++i) {
            if (featureStates[i].state == EFS_ACTIVE) {
                // The names count from 1: the feature at index 0 gets "Feature1Stop". Only the
                // children's state changes here; the feature's own record stays active.
                const core::stringc stop = core::stringc("Feature") + core::stringc(i + 1) + "Stop";
                setChildrenState(CStringId(stop.c_str()), nullptr);
            }
        }
    }
    operationState = state;
    operation = newOperation;
    updateStars(-1, -1);
    updateSmile();
    updateFeatureIcons();
}

// The comparison matters when a newer operation has taken over: releasing the older one must not
// clear it.
void GBuildingNode::forgetOperation(const GBuildingOperation* released)
{
    if (released && operation == released)
        setOperation(EBO_NONE, nullptr);
}

// The counterpart of setBuildingType with restore; a later call overwrites what was kept.
void GBuildingNode::saveState()
{
    savedCondition = condition;
    savedFeatureStates = featureStates;
}

void GBuildingNode::finishOperation()
{
    if (operation) {
        // The finish may end the record (and the operation) meanwhile.
        CSharedRef<GBuildingOperation> held = CSharedRef<GBuildingOperation>::share(operation);
        held->finish();
    }
}

// No operation counts as complete, 1. A state set without an operation object gives 0.
f32 GBuildingNode::getOperationProgress() const
{
    if (operationState == EBO_NONE)
        return 1.f;
    return operation ? operation->getProgress() : 0.f;
}

// A building type other than a hotel that has active features goes on operating while it serves or
// runs a feature. A hotel, or a type without features, operates only when no operation is under
// way.
bool GBuildingNode::isOperational() const
{
    if (!isVisible())
        return false;
    const bool base = buildingType->level > 0 && ownedByThePlayer && !forSale && condition == EBC_NONE;
    if (buildingType->type != EBK_HOTEL && buildingType->activeFeatures.size() > 0)
        return base && (operationState == EBO_NONE || operationState == EBO_SERVING || operationState == EBO_FEATURE);
    return base && operationState == EBO_NONE;
}

// Does its work even when the owner stays the same, so that the children's state, stars and icons
// always match the flag.
void GBuildingNode::setOwned(bool owned)
{
    ownedByThePlayer = owned;
    setTintColor(opaqueWhite);
    if (owned) {
        setChildrenState(names().owned, nullptr);
        if (ControlNode* root = getTemplateRoot())
            root->setTintColor(opaqueWhite);
    } else {
        setChildrenState(names().notOwned, nullptr);
    }
    updateStars(-1, -1);
    updateFeatureIcons();
    // A special place bought or sold unfinished: the "not open" sign follows the owner.
    if (condition == EBC_UNFINISHED)
        setCondition(condition);
}

// Before the level and its configuration are there, the value just waits in the field;
// setLevelConfiguration runs updateBonuses itself.
void GBuildingNode::setLuckinessType(s32 luckiness)
{
    luckinessType = luckiness;
    if (level && levelConfiguration)
        updateBonuses();
}

// While the level is paused the elapsed time is dropped, not saved up, so sales and features go on
// from where they stood.
bool GBuildingNode::onTimer(u32 elapsedMs)
{
    if (!level || level->isPaused())
        return true;
    msSinceLastLetter += static_cast<s32>(elapsedMs);
    msSinceLastEvent += static_cast<s32>(elapsedMs);
    updateSale(static_cast<s32>(elapsedMs));
    updateFeatures(static_cast<s32>(elapsedMs));
    return true;
}

// Removes a money letter once either of its vanishing animations has ended, and consumes the
// message. Only direct children count; all other messages go on to ControlNode.
bool GBuildingNode::onChildrenStateEnded(CEventNodeChildrenStateEnded* msg)
{
    BaseNode* child = msg->node;
    const SNames& n = names();
    if (child && child != this && child->getParent() == this && child->getName() == n.moneyLetter &&
        (msg->stateId == n.disappear || msg->stateId == n.disappearHit)) {
        removeChild(child);
        return true;
    }
    return ControlNode::onChildrenStateEnded(msg);
}

} // namespace quorvane
