#include "game/model/GBuildingNode.h"

#include "engine/core/CEventInput.h"
#include "engine/core/CKeepAlive.h"
#include "engine/core/CEventNode.h"
#include "engine/core/CProperties.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/PropertyBinding.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/platform/content/CContentManager.h"
#include "game/model/GBuildingOperation.h"
#include "game/model/GCue.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GGameMessages.h"
#include "game/model/GSoundCueNames.h"

#include <cmath>

namespace quorvane {

using namespace corvado;

namespace {

const char* const ownedKey = "IsOwnedByThePlayer";
const char* const luckinessKey = "LuckinessType";

const video::SColor opaqueWhite(0xFFFFFFFF);

// The child and state names the building works with, interned once.
struct SNames {
    CStringId selector{"Selector"};
    CStringId repairIcon{"RepairIcon"};
    CStringId dirtyIcon{"DirtyIcon"};
    CStringId unfinishedIcon{"UnfinishedIcon"};
    CStringId phoneIcon{"PhoneIcon"};
    CStringId forSaleNode{"ForSaleNode"};
    CStringId priceText{"PriceText"};
    CStringId serveArea{"ServeArea"};
    CStringId smileIcon{"SmileIcon"};
    CStringId starIcons{"StarIcons"};
    CStringId workersText{"WorkersText"};
    CStringId feature1Icon{"Feature1Icon"};
    CStringId feature2Icon{"Feature2Icon"};
    CStringId moneyBurst{"MoneyBurst"};
    CStringId moneyLetter{"MoneyLetter"};
    CStringId active{"Active"};
    CStringId disappear{"Disappear"};
    CStringId disappearHit{"DisappearHit"};
    CStringId done{"Done"};
    CStringId owned{"Owned"};
    CStringId notOwned{"NotOwned"};
    CStringId truckStation{"TruckStation"};
    CStringId reAgency{"REAgency"};
    CStringId prAgency{"PRAgency"};
    CStringId featureFactory{soundCueName::featureFactory};
    CStringId featureREAgency{soundCueName::featureREAgency};
    CStringId featurePRAgency{soundCueName::featurePRAgency};
    CStringId upgrading{soundCueName::upgrading};
    CStringId building{soundCueName::building};
    CStringId destroying{soundCueName::destroying};
    CStringId cleaningDecoration{soundCueName::cleaningDecoration};
};

const SNames& names()
{
    static const SNames made;
    return made;
}

// The overlays a picture tint leaves alone.
bool isOverlayName(CStringId name)
{
    const SNames& n = names();
    for (CStringId overlay : {n.selector, n.repairIcon, n.dirtyIcon, n.unfinishedIcon, n.phoneIcon, n.forSaleNode,
                              n.serveArea, n.smileIcon, n.starIcons, n.workersText, n.feature1Icon, n.feature2Icon})
        if (name == overlay)
            return true;
    return false;
}

bool isZero(const core::vector3df& v)
{
    return std::fabs(v.X) <= 1e-6f && std::fabs(v.Y) <= 1e-6f && std::fabs(v.Z) <= 1e-6f;
}

} // namespace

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

// ---- Properties and copies ------------------------------------------------------

const CPropertyTable& GBuildingNode::getClassPropertyTable()
{
    using B = GBuildingNode;
    static const CPropertyTable& table = makePropertyTable(ControlNode::getClassPropertyTable(), {
        bindProperty<&B::setOwned, &B::isOwnedByThePlayer>(ownedKey),
        bindProperty<&B::setLuckinessType, &B::getLuckinessType>(luckinessKey),
    });
    return table;
}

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

// ---- Binding ------------------------------------------------------------------------

void GBuildingNode::setLevelConfiguration(GLevelConfiguration* configuration)
{
    levelConfiguration = CSharedRef<GLevelConfiguration>::share(configuration);
    updateBonuses();
}

// ---- Type, condition and operation ---------------------------------------------------

void GBuildingNode::setBuildingType(const GBuildingType* type, bool restore)
{
    if (!type)
        return;
    previousType = buildingType;
    buildingType = CSharedRef<GBuildingType>(new GBuildingType(*type));
    if (restore) {
        // Through setCondition, so that the restored condition shows its icon.
        setCondition(savedCondition);
        featureStates = savedFeatureStates;
        stopActiveFeatures();
    } else {
        featureStates.clear();
        for (u32 i = 0; i < type->activeFeatures.size(); ++i)
            featureStates.push_back(SBuildingFeatureState());
        showFeaturesReady();
    }
    // A restore keeps the saved condition: cancelling the upgrade of a
    // restored business must not make it unfinished again.
    if (type->type >= 3) {
        if (!restore)
            setCondition(EBC_UNFINISHED);
    } else if (type->type == 2 && levelConfiguration && levelConfiguration->isNotOwnedDecorationsDirty &&
               type->serveAreaIncomeBonus > 0.f && !ownedByThePlayer) {
        setCondition(EBC_DIRTY);
    }
    updateStars(-1, -1);
    updateSmile();
    claimServedBuildings();
}

void GBuildingNode::setCondition(s32 newCondition)
{
    if (problemIcon) {
        if (BaseNode* holder = problemIcon->getParent())
            holder->removeChild(problemIcon.get());
        problemIcon.reset();
    }
    condition = newCondition;
    CStringId iconName;
    if (condition == EBC_BROKEN || condition == 5)
        iconName = names().repairIcon;
    else if (condition == EBC_DIRTY)
        iconName = names().dirtyIcon;
    if (iconName.isEmpty())
        return;
    if (BaseNode* icon = cloneTemplate(iconName, this)) {
        problemIcon = CSharedRef<BaseNode>::share(icon);
        icon->setVisible(true);
        icon->setTintColor(opaqueWhite);
        icon->setState(names().active, nullptr);
    }
}

void GBuildingNode::setOperation(s32 state, GBuildingOperation* newOperation)
{
    if (state == EBO_DEMOLITION) {
        for (u32 i = 0; i < featureStates.size(); ++i) {
            if (featureStates[i].state == 1) {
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

void GBuildingNode::forgetOperation(const GBuildingOperation* released)
{
    if (released && operation == released)
        setOperation(EBO_NONE, nullptr);
}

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

f32 GBuildingNode::getOperationProgress() const
{
    if (operationState == EBO_NONE)
        return 1.f;
    return operation ? operation->getProgress() : 0.f;
}

bool GBuildingNode::isOperational() const
{
    if (!isVisible())
        return false;
    const bool base = buildingType->level > 0 && ownedByThePlayer && !forSale && condition == EBC_NONE;
    if (buildingType->type != 0 && buildingType->activeFeatures.size() > 0)
        return base && (operationState == EBO_NONE || operationState == EBO_SERVING || operationState == EBO_FEATURE);
    return base && operationState == EBO_NONE;
}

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
}

void GBuildingNode::setLuckinessType(s32 luckiness)
{
    luckinessType = luckiness;
    if (level && levelConfiguration)
        updateBonuses();
}

// ---- Display ------------------------------------------------------------------------

void GBuildingNode::updateStars(s32 shownLevel, s32 hiddenStar)
{
    if (!starRow)
        return;
    if (shownLevel == -1) {
        if (operationState == EBO_CONSTRUCTION)
            shownLevel = previousType ? previousType->level : 0;
        else
            shownLevel = buildingType->level;
    }
    if (!ownedByThePlayer || shownLevel == 0 || buildingType->type != 0) {
        starRow->setVisible(false);
        return;
    }
    starRow->setVisible(true);
    CContentManager* content = CContentManager::fromKey(getContentKey());
    CSharedRef<AtlasTexture> empty(content ? content->getAtlasTexture("levels/common/Stars/EmptyStar.png", false)
                                           : nullptr);
    CSharedRef<AtlasTexture> filled(content ? content->getAtlasTexture("levels/common/Stars/FilledStar.png", false)
                                            : nullptr);
    for (u32 i = 1; i <= stars.size(); ++i) {
        SpriteNode* star = stars[i - 1];
        if (static_cast<s32>(i) == hiddenStar) {
            star->setVisible(false);
            continue;
        }
        star->setVisible(true);
        star->setAtlasTexture(static_cast<s32>(i) < shownLevel ? filled.get() : empty.get());
    }
}

core::vector3df GBuildingNode::getStarPosition() const
{
    const s32 index = buildingType->level - 2;
    if (!starRow || index < 0 || index >= static_cast<s32>(stars.size()))
        return core::vector3df(0.f, 0.f, 0.f);
    const SpriteNode* star = stars[static_cast<u32>(index)];
    core::vector3df at = getPosition() + starRow->getPosition() + star->getPosition() + star->getBounds() * 0.5f;
    at.X = std::trunc(at.X);
    at.Y = std::trunc(at.Y);
    return at;
}

void GBuildingNode::updateSmile()
{
    if (!smileIcon)
        return;
    const f32 bonus = incomeBonusPercent;
    const bool hidden = std::fabs(bonus) <= 1e-6f || buildingType->type != 0 ||
                        (previousType && previousType->type != 0 && operationState == EBO_DEMOLITION);
    if (hidden) {
        smileIcon->setVisible(false);
    } else {
        smileIcon->setVisible(true);
        core::stringw text = bonus > 0.f ? L"+" : L"";
        text += core::stringw(static_cast<s32>(bonus));
        text += L"%";
        smileIcon->setText(text);
        if (SpriteNode* face = nodeCast<SpriteNode>(smileIcon->getChild(0))) {
            const char* file = bonus < 0.f ? "Red.png" : bonus >= 15.f ? "Green.png" : "Blue.png";
            CContentManager* content = CContentManager::fromKey(getContentKey());
            CSharedRef<AtlasTexture> picture(
                content ? content->getAtlasTexture(core::stringc("levels/common/Smiles/") + file, false) : nullptr);
            face->setAtlasTexture(picture.get());
        }
    }
    updateIconPositions();
}

void GBuildingNode::updateIconPositions()
{
    if (isZero(smileHome) || isZero(workersHome))
        return;
    const bool smileShown = smileIcon && smileIcon->isVisible();
    const bool workersShown = workersText && workersText->isVisible();
    if (smileShown)
        smileIcon->setPosition(smileHome);
    if (workersShown)
        workersText->setPosition(smileShown ? workersHome : smileHome);
}

void GBuildingNode::setWorkersText(s32 count)
{
    if (!workersText)
        return;
    if (count != 0) {
        workersText->setVisible(true);
        workersText->setText(core::stringw(L"x") + core::stringw(count));
    } else {
        workersText->setVisible(false);
    }
    updateIconPositions();
    updateFeatureIcons();
}

void GBuildingNode::setPictureTint(u32 colour)
{
    core::array<BaseNode*> candidates = getChildren();
    if (ControlNode* root = getTemplateRoot()) {
        if (root->getTintColor().getAlpha() == 255) {
            for (u32 i = 0; i < root->getChildCount(); ++i)
                candidates.push_back(root->getChild(i));
        }
    }
    for (u32 i = 0; i < candidates.size(); ++i) {
        BaseNode* candidate = candidates[i];
        if (isOverlayName(candidate->getName()))
            continue;
        if (SpriteNode* sprite = nodeCast<SpriteNode>(candidate)) {
            sprite->setBlendType(1);
            sprite->setTintColor(video::SColor(colour));
        }
    }
}

void GBuildingNode::showBuildPreview(const GBuildingType* type)
{
    if (type) {
        if (buildingType->level != 0)
            return;
        if (getTemplateName() != type->name)
            setTemplateName(type->name);
        if (ControlNode* root = getTemplateRoot())
            root->setTintColor(video::SColor(0xCCFFFFFF));
        if (type->type == 0)
            showServeArea(type);
        return;
    }
    if (getTemplateName() != buildingType->name)
        setTemplateName(buildingType->name);
    if (ControlNode* root = getTemplateRoot())
        root->setTintColor(opaqueWhite);
    if (isFocused())
        playVisualState(stateFocus());
}

// ---- Selection and sound --------------------------------------------------------------

void GBuildingNode::announceSelection()
{
    if (isFocused() && getParent())
        sendGameMessage(getParent(), new GBuildingSelectedMessage(this, this));
}

CStringId GBuildingNode::getSoundCue() const
{
    const SNames& n = names();
    for (u32 i = 0; i < 2 && i < featureStates.size(); ++i) {
        if (featureStates[i].state != 1)
            continue;
        if (buildingType->name == n.truckStation)
            return n.featureFactory;
        if (buildingType->name == n.reAgency)
            return n.featureREAgency;
        if (buildingType->name == n.prAgency)
            return n.featurePRAgency;
        return buildingType->selectedSoundCue;
    }
    switch (operationState) {
    case EBO_NONE:
        return buildingType->selectedSoundCue;
    case EBO_CONSTRUCTION:
        return buildingType->level > 1 ? n.upgrading : n.building;
    case EBO_DEMOLITION:
        return n.destroying;
    case EBO_WORK:
        return buildingType->type == 1 || buildingType->type == 2 ? n.cleaningDecoration : n.building;
    default:
        return CStringId();
    }
}

void GBuildingNode::updateSound()
{
    const CStringId cue = getSoundCue();
    if (loopingSound && loopingSound->getNameId() == cue && loopingSound->getPlayState() != 0)
        return;
    stopSound();
    if (cue.isEmpty())
        return;
    loopingSound = CSharedRef<SoundCue>::share(playModelCue(cue, false));
}

void GBuildingNode::stopSound()
{
    if (!loopingSound)
        return;
    loopingSound->stop(1000);
    loopingSound.reset();
}

// ---- Economy hooks --------------------------------------------------------------------

void GBuildingNode::updateBonuses() {}

void GBuildingNode::claimServedBuildings() {}

void GBuildingNode::showServeArea(const GBuildingType* type) {}

f32 GBuildingNode::getIncome(const GBuildingType* type) const
{
    return 0.f;
}

void GBuildingNode::setForSale(bool on)
{
    forSale = on;
}

void GBuildingNode::setBuyRequest(bool on)
{
    buyerWaiting = on;
}

void GBuildingNode::updateSale(s32 elapsedMs) {}

BaseNode* GBuildingNode::updateTimerDial(BaseNode* dial, f32 progress)
{
    return nullptr;
}

void GBuildingNode::updateFeatures(s32 elapsedMs) {}

void GBuildingNode::updateFeatureIcons() {}

s32 GBuildingNode::getFeatureState(u32 index) const
{
    return index < featureStates.size() ? featureStates[index].state : 2;
}

void GBuildingNode::stopActiveFeatures() {}

void GBuildingNode::showFeaturesReady() {}

// ---- Engine-facing ----------------------------------------------------------------------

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

BaseNode* GBuildingNode::cloneTemplate(CStringId templateName, BaseNode* parentNode)
{
    SceneManager* manager = getSceneManager();
    TemplateCollectionNode* templates = manager ? manager->getTemplateCollection() : nullptr;
    const BaseNode* made = templates ? templates->findTemplate(templateName) : nullptr;
    if (!made || !parentNode)
        return nullptr;
    BaseNode* copy = made->clone(parentNode, manager);
    // Listed, so that it draws and plays states, but never saved or copied
    // with the building: each building makes its own overlays.
    copy->setInternal(true);
    return copy;
}

TextNode* GBuildingNode::bindTextOverlay(CStringId childName, bool& fresh)
{
    fresh = false;
    if (TextNode* own = nodeCast<TextNode>(findChild(childName, 1)))
        return own;
    fresh = true;
    ControlNode* root = getTemplateRoot();
    if (!root)
        return nullptr;
    if (BaseNode* inTemplate = root->findChild(childName, 1))
        return nodeCast<TextNode>(inTemplate);
    BaseNode* made = cloneTemplate(childName, root);
    TextNode* text = nodeCast<TextNode>(made);
    if (made && !text)
        root->removeChild(made);
    return text;
}

BaseNode* GBuildingNode::bindHiddenOverlay(CSharedRef<BaseNode>& slot, CStringId templateName)
{
    if (!slot) {
        slot = CSharedRef<BaseNode>::share(cloneTemplate(templateName, this));
        if (slot)
            slot->setVisible(false);
    }
    return slot.get();
}

void GBuildingNode::instantiateTemplate()
{
    SceneManager* manager = getSceneManager();
    if (!manager)
        return;
    const CKeepAlive self(this);
    ControlNode::instantiateTemplate();
    const SNames& n = names();
    ControlNode* root = getTemplateRoot();

    if (root) {
        if (levelConfiguration) {
            const core::stringc setting = core::stringc("Setting") + core::stringc(levelConfiguration->settingIndex);
            setChildrenState(CStringId(setting.c_str()), nullptr);
        }
        setChildrenState(n.done, nullptr);
        setOwned(ownedByThePlayer);
    }

    bool fresh = false;
    smileIcon.reset();
    if (TextNode* smile = bindTextOverlay(n.smileIcon, fresh)) {
        smileHome = smile->getPosition();
        if (levelConfiguration && levelConfiguration->isBuildingPlaceLuckinessOn) {
            smileIcon = CSharedRef<TextNode>::share(smile);
            smile->setVisible(true);
        } else {
            smile->setVisible(false);
        }
    }

    bindHiddenOverlay(phoneIcon, n.phoneIcon);

    if (!forSaleNode) {
        BaseNode* sign = findChild(n.forSaleNode, 1);
        if (!sign)
            sign = cloneTemplate(n.forSaleNode, this);
        if (sign) {
            forSaleNode = CSharedRef<BaseNode>::share(sign);
            sign->setVisible(false);
            priceText = nodeCast<TextNode>(sign->findChild(n.priceText, 1));
        }
    }

    selector = root ? root->findChild(n.selector, 1) : nullptr;
    if (selector && isFocused()) {
        selector->setState(stateFocus(), nullptr);
        root->setTintColor(opaqueWhite);
    }

    bindHiddenOverlay(serveAreaNode, n.serveArea);

    starRow.reset();
    stars.clear();
    if (root && levelConfiguration && levelConfiguration->isBuildingLevelOn) {
        if (BaseNode* row = root->findChild(n.starIcons, 1)) {
            starRow = CSharedRef<BaseNode>::share(row);
            row->setVisible(true);
            for (u32 i = 0; i < row->getChildCount(); ++i)
                if (SpriteNode* star = nodeCast<SpriteNode>(row->getChild(i)))
                    stars.push_back(star);
        }
    }

    workersText.reset();
    if (TextNode* workers = bindTextOverlay(n.workersText, fresh)) {
        // A text of the building's own may stand at the smile's place by now.
        if (fresh || isZero(workersHome))
            workersHome = workers->getPosition();
        workersText = CSharedRef<TextNode>::share(workers);
        workers->setVisible(false);
    }

    if (!feature1Icon && bindHiddenOverlay(feature1Icon, n.feature1Icon))
        feature1Home = feature1Icon->getPosition();
    if (!feature2Icon && bindHiddenOverlay(feature2Icon, n.feature2Icon))
        feature2Home = feature2Icon->getPosition();

    bindHiddenOverlay(moneyBurst, n.moneyBurst);

    updateStars(-1, -1);
    updateSmile();
    updateFeatureIcons();
    setForSale(forSale);
    setBuyRequest(buyerWaiting);
    setCondition(condition);

    SceneNode* own = getScene();
    CTimersManager* clock = own ? own->getOwnTimersManager() : nullptr;
    if (clock != getManager())
        setManager(clock);
}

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

bool GBuildingNode::onMouseButtonDown(CEventLeftButtonDown* msg)
{
    const core::vector3df point(static_cast<f32>(msg->x), static_cast<f32>(msg->y), 0.f);
    if (!isEnabled() || !hitTest(point))
        return false;
    if (!isClickPending())
        setPressed(true);
    return true;
}

bool GBuildingNode::onMouseButtonUp(CEventLeftButtonUp* msg)
{
    const core::vector3df point(static_cast<f32>(msg->x), static_cast<f32>(msg->y), 0.f);
    if (!isEnabled() || !hitTest(point))
        setPressed(false);
    else if (isPressed())
        click();
    // Never consumed: the release also reaches the other receivers.
    return false;
}

CStringId GBuildingNode::noFallbackState(CStringId state)
{
    return CStringId();
}

void GBuildingNode::playPressState()
{
    setChildrenState(statePress(), &ControlNode::resolveFallbackState);
}

void GBuildingNode::updateHoverVisual()
{
    const bool focused = isFocused();
    if (isHovered())
        playVisualState(focused ? stateFocusHover() : stateNormalHover());
    else
        playVisualState(focused ? stateFocusKillHover() : stateNormalKillHover());
}

void GBuildingNode::updateFocusVisual()
{
    if (isPressed() || isClickPending())
        return;
    setChildrenState(isFocused() ? stateFocus() : stateKillFocus(), &GBuildingNode::noFallbackState);
}

} // namespace quorvane
