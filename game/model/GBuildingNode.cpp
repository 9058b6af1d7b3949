#include "game/model/GBuildingNode.h"

#include "engine/core/CEventInput.h"
#include "engine/core/CKeepAlive.h"
#include "engine/core/CEventNode.h"
#include "engine/core/CProperties.h"
#include "engine/core/CRandom.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/PropertyBinding.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/core/State.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/content/CContentManager.h"
#include "game/model/GBuildingNodeDetail.h"
#include "game/model/GBuildingOperation.h"
#include "game/model/GCue.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GGameMessages.h"
#include "game/model/GNumbers.h"
#include "game/model/GSoundCueNames.h"
#include "game/nodes/GEllipseSectorNode.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

using namespace corvado;
using namespace buildingnodedetail;

namespace {

const char* const ownedKey = "IsOwnedByThePlayer";
const char* const luckinessKey = "LuckinessType";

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

// A serve area is centred this far from the building's position.
constexpr f64 serveAreaOffsetX = 70.;
constexpr f64 serveAreaOffsetY = 28.;
// The shown serve area's grid.
constexpr f32 serveAreaGrid = 40.f;

const video::SColor dialGreen(0xFF00FF00);
const video::SColor dialYellow(0xFFFFFF00);
const video::SColor dialRed(0xFFFF0000);

bool hasNoServeArea(const GBuildingType& type)
{
    return type.serveArea.X == 0.f && type.serveArea.Y == 0.f;
}

// Strict: rectangles that only touch do not overlap.
bool overlaps(const core::recti& a, const core::recti& b)
{
    return a.UpperLeftCorner.Y < b.LowerRightCorner.Y && b.UpperLeftCorner.Y < a.LowerRightCorner.Y &&
           a.UpperLeftCorner.X < b.LowerRightCorner.X && b.UpperLeftCorner.X < a.LowerRightCorner.X;
}

// The highlight of a serve area that gives a bonus, or of one that serves.
u32 serveAreaTint(const GBuildingType& type)
{
    return type.serveAreaIncomeBonus > 0.f ? 0xFF000030u : 0xFF003000u;
}

// The tint that shows a picture of its own tint own with the colour added.
// The engine's additive sprites add texture x tint to what lies below them,
// so the picture itself would go (with the neutral black, entirely): the
// picture stays alpha-blended, its tint raised by the colour where it can
// rise and turned towards the colour's hue (a grey, the selection's, only
// raises it; black leaves it as it is).
video::SColor tintWithAdded(video::SColor own, u32 added)
{
    const video::SColor colour(added);
    const u32 strongest = std::max({colour.getRed(), colour.getGreen(), colour.getBlue()});
    const auto channel = [strongest](u32 mine, u32 more) {
        const u32 raised = std::min(255u, mine + more);
        return raised * (255 - (strongest - more)) / 255;
    };
    return video::SColor(own.getAlpha(), channel(own.getRed(), colour.getRed()),
                         channel(own.getGreen(), colour.getGreen()), channel(own.getBlue(), colour.getBlue()));
}

// Each channel target x weight + start x (1 - weight), truncated.
video::SColor blend(video::SColor start, video::SColor target, f32 weight)
{
    const auto channel = [weight](u32 from, u32 to) {
        const f32 mixed = static_cast<f32>(to) * weight + static_cast<f32>(from) * (1.f - weight);
        return static_cast<u32>(std::max(0.f, std::min(255.f, mixed)));
    };
    return video::SColor(channel(start.getAlpha(), target.getAlpha()), channel(start.getRed(), target.getRed()),
                         channel(start.getGreen(), target.getGreen()), channel(start.getBlue(), target.getBlue()));
}

// "Feature" + (index + 1) + suffix.
CStringId featureStateName(u32 index, const c8* suffix)
{
    const core::stringc name = core::stringc("Feature") + core::stringc(index + 1) + suffix;
    return CStringId(name.c_str());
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
    std::vector<STintedPicture> tinted;
    for (u32 i = 0; i < candidates.size(); ++i) {
        BaseNode* candidate = candidates[i];
        if (isOverlayName(candidate->getName()))
            continue;
        SpriteNode* sprite = nodeCast<SpriteNode>(candidate);
        if (!sprite)
            continue;
        const auto known = std::find_if(tintedPictures.begin(), tintedPictures.end(),
                                        [sprite](const STintedPicture& p) { return p.sprite.get() == sprite; });
        STintedPicture picture{CSharedRef<SpriteNode>::share(sprite), sprite->getTintColor(), video::SColor()};
        // A tint changed since the last one is the sprite's own again.
        if (known != tintedPictures.end() && known->shown == sprite->getTintColor())
            picture.own = known->own;
        picture.shown = tintWithAdded(picture.own, colour);
        sprite->setBlendType(0);
        sprite->setTintColor(picture.shown);
        tinted.push_back(picture);
    }
    // Pictures a new template replaced are let go.
    tintedPictures.swap(tinted);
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

// ---- Serving, bonus and income --------------------------------------------------------

core::recti GBuildingNode::getServeAreaRect(const GBuildingType* type) const
{
    if (!type)
        type = buildingType.get();
    core::vector2df size = type->serveArea;
    for (u32 i = 0; i < type->activeFeatures.size() && i < featureStates.size(); ++i) {
        if (featureStates[i].state == 1 &&
            type->activeFeatures[i].featureTypes.linear_search(names().boostServeArea) >= 0)
            size = type->boostedServeArea;
    }
    const f64 centreX = static_cast<f64>(getPosition().X) + serveAreaOffsetX;
    const f64 centreY = static_cast<f64>(getPosition().Y) + serveAreaOffsetY;
    const f64 halfWidth = size.X / 2.;
    const f64 halfHeight = size.Y / 2.;
    return core::recti(truncatedToS32(centreX - halfWidth), truncatedToS32(centreY - halfHeight),
                       truncatedToS32(centreX + halfWidth), truncatedToS32(centreY + halfHeight));
}

core::recti GBuildingNode::getOwnRect() const
{
    core::vector3df from = getPosition();
    core::vector3df size = getBounds();
    if (const BaseNode* own = findChild(names().selfServingRect, 1)) {
        from += own->getPosition();
        size = own->getBounds();
    }
    return core::recti(truncatedToS32(from.X), truncatedToS32(from.Y), truncatedToS32(from.X + size.X),
                       truncatedToS32(from.Y + size.Y));
}

core::array<GBuildingNode*> GBuildingNode::getBuildingsInServeArea(const GBuildingType* type) const
{
    core::array<GBuildingNode*> found;
    if (!type)
        type = buildingType.get();
    if (!level || hasNoServeArea(*type))
        return found;
    const core::recti area = getServeAreaRect(type);
    for (u32 i = 0; i < level->getBuildingCount(); ++i) {
        GBuildingNode* other = level->getBuilding(i);
        if (other && other != this && overlaps(other->getOwnRect(), area))
            found.push_back(other);
    }
    return found;
}

GBuildingNode* GBuildingNode::getServer(CStringId typeName) const
{
    const auto found = servers.find(typeName);
    return found != servers.end() ? found->second : nullptr;
}

void GBuildingNode::setServer(CStringId typeName, GBuildingNode* server)
{
    servers[typeName] = server;
}

void GBuildingNode::claimServedBuildings()
{
    const GBuildingType& type = *buildingType;
    if (hasNoServeArea(type) || type.serveIncome < 1.f)
        return;
    const core::array<GBuildingNode*> served = getBuildingsInServeArea(&type);
    for (u32 i = 0; i < served.size(); ++i)
        if (!served[i]->getServer(type.name))
            served[i]->setServer(type.name, this);
}

s32 GBuildingNode::getServedGuests(const GBuildingType* type) const
{
    if (!type)
        type = buildingType.get();
    if (hasNoServeArea(*type) || type->serveIncome < 1.f)
        return 0;
    s64 guests = 0;
    const core::array<GBuildingNode*> served = getBuildingsInServeArea(type);
    for (u32 i = 0; i < served.size(); ++i) {
        const GBuildingNode* other = served[i];
        const GBuildingNode* server = other->getServer(type->name);
        if (other->operationState == EBO_NONE && other->condition == EBC_NONE && (!server || server == this))
            guests += other->buildingType->getGuestsCount(levelConfiguration.get());
    }
    return truncatedToS32(static_cast<f64>(guests));
}

void GBuildingNode::updateBonuses()
{
    incomeBonusPercent = 0.f;
    bonusSources.clear();
    if (!level || !levelConfiguration) {
        updateSmile();
        return;
    }
    f32 bonus = 0.f;
    const core::recti own = getOwnRect();
    for (u32 i = 0; i < level->getBuildingCount(); ++i) {
        GBuildingNode* source = level->getBuilding(i);
        if (!source)
            continue;
        const GBuildingType& type = *source->buildingType;
        const f32 given = type.getServeAreaIncomeBonus(source);
        if (hasNoServeArea(type) || std::fabs(given) <= 1e-6f)
            continue;
        if (!overlaps(source->getServeAreaRect(&type), own))
            continue;
        bool typeCounted = false;
        for (u32 j = 0; j < bonusSources.size() && !typeCounted; ++j)
            typeCounted = bonusSources[j]->buildingType->name == type.name;
        if (typeCounted)
            continue;
        bonus += given;
        bonusSources.push_back(source);
    }

    const GLevelConfiguration& configuration = *levelConfiguration;
    const GLevelModifierValues& modifiers = configuration.modifierValues;
    const CStringId typeName = buildingType->name;
    if (std::fabs(modifiers.pyramidIncomeBonus) > 1e-6f && configuration.pyramidPlaces.linear_search(getName()) >= 0)
        bonus += modifiers.pyramidIncomeBonus;
    const f32 station1 = modifiers.stationIncomeBonus1 + configuration.stationBonus1;
    if (std::fabs(station1) > 1e-6f && configuration.stationTypes1.linear_search(typeName) >= 0)
        bonus += station1;
    const f32 station2 = modifiers.stationIncomeBonus2 + configuration.stationBonus2;
    if (std::fabs(station2) > 1e-6f && configuration.stationTypes2.linear_search(typeName) >= 0)
        bonus += station2;
    if (buildingType->type != 7)
        bonus += modifiers.aquaParkIncomeBonus;
    bonus += modifiers.prIncomeBonus;
    if (luckinessType == -1)
        bonus += configuration.incomeBonus2;
    else if (luckinessType == 1)
        bonus += configuration.incomeBonus1;
    incomeBonusPercent = bonus;
    updateSmile();
}

f32 GBuildingNode::getIncome(const GBuildingType* type) const
{
    if (!type) {
        type = buildingType.get();
        if (operationState != EBO_NONE && buildingType->type == 0)
            type = previousType.get();
    }
    if (!type || type->level <= 0)
        return 0.f;
    return static_cast<f32>(getServedGuests(type)) * type->serveIncome +
           (incomeBonusPercent * 0.01f + 1.f) * type->income;
}

f32 GBuildingNode::getBoostedIncome() const
{
    s64 sum = 0;
    for (u32 i = 0; i < featureStates.size(); ++i) {
        if (featureStates[i].state == 1 && featureStates[i].boosting) {
            const f32 boost = static_cast<f32>(getServedGuests(buildingType.get())) * buildingType->serveBoostedIncome;
            sum += truncatedToS32(std::floor(static_cast<f64>(boost) + 0.5));
        }
    }
    return static_cast<f32>(truncatedToS32(static_cast<f64>(sum)));
}

core::stringw& GBuildingNode::formatIncomeText(core::stringw& out, const GBuildingType* type) const
{
    const f64 total = static_cast<f64>(getIncome(type)) + static_cast<f64>(getBoostedIncome());
    out = formatIntWithSeparator(truncatedToS32(std::floor(total + 0.5)), L',');
    return out;
}

void GBuildingNode::showServeArea(const GBuildingType* type)
{
    if (!type) {
        if (serveAreaNode)
            serveAreaNode->setVisible(false);
        return;
    }
    if (type->level > 0 && (type->type == 0 || type->type == 4 || type->type == 7)) {
        for (const auto& entry : servers) {
            GBuildingNode* server = entry.second;
            if (server && !hasNoServeArea(*server->buildingType))
                server->setPictureTint(serveAreaTint(*server->buildingType));
        }
        for (u32 i = 0; i < bonusSources.size(); ++i)
            bonusSources[i]->setPictureTint(serveAreaTint(*bonusSources[i]->buildingType));
        return;
    }
    core::recti area = getServeAreaRect(type);
    if (level)
        area.clipAgainst(level->levelArea);
    if (area.getWidth() == 0 && area.getHeight() == 0) {
        if (serveAreaNode)
            serveAreaNode->setVisible(false);
        return;
    }
    const core::array<GBuildingNode*> inside = getBuildingsInServeArea(type);
    const core::vector3df at = getPosition();
    core::rectf box(at.X, at.Y, at.X, at.Y);
    for (u32 i = 0; i < inside.size(); ++i) {
        const core::vector3df from = inside[i]->getPosition();
        const core::vector3df to = from + inside[i]->getBounds();
        box.addInternalPoint(from.X, from.Y);
        box.addInternalPoint(to.X, to.Y);
    }
    if (serveAreaNode) {
        const f32 columns = std::floor(box.getWidth() / serveAreaGrid + 0.5f);
        const f32 rows = std::floor(box.getHeight() / serveAreaGrid + 0.5f);
        const core::vector3df bounds(columns * serveAreaGrid, (rows + 1.f) * serveAreaGrid, 0.f);
        const core::vector2df centre = box.getCenter();
        serveAreaNode->setVisible(true);
        serveAreaNode->setBounds(bounds);
        serveAreaNode->setPivotPoint(core::vector2df(bounds.X * 0.5f, bounds.Y * 0.5f));
        serveAreaNode->setPosition(core::vector3df(centre.X - at.X, centre.Y - at.Y, -500.f - at.Z));
        const CStringId look = type->serveAreaIncomeBonus > 0.f ? names().blue : names().green;
        const State* current = serveAreaNode->getCurrentState();
        if (!current || current->getName() != look)
            serveAreaNode->setState(look, nullptr);
    }
    const u32 tint = serveAreaTint(*type);
    for (u32 i = 0; i < inside.size(); ++i) {
        GBuildingNode* other = inside[i];
        const GBuildingNode* server = other->getServer(type->name);
        const GBuildingType& otherType = *other->buildingType;
        if (other->operationState == EBO_NONE && other->condition == EBC_NONE &&
            (otherType.getGuestsCount(levelConfiguration.get()) != 0 || otherType.level == 0) &&
            (!server || server == this))
            other->setPictureTint(tint);
    }
}

// ---- Price and sale --------------------------------------------------------------------

f32 GBuildingNode::getPrice(const GBuildingType* type) const
{
    if (!type)
        type = buildingType.get();
    const f32 price = type->sellPrice;
    if (type != buildingType.get() || !levelConfiguration)
        return price;
    const GLevelModifierValues& modifiers = levelConfiguration->modifierValues;
    f32 percent = 0.f;
    if (ownedByThePlayer) {
        percent = modifiers.ownedBuildingPriceBonus;
    } else {
        percent = -modifiers.buyBuildingPriceDiscount;
        if (!forSale && modifiers.buyNotForSaleBuildingPriceBonus > 0.f)
            percent += modifiers.buyNotForSaleBuildingPriceBonus;
    }
    return price * (percent * 0.01f + 1.f);
}

s32 GBuildingNode::getOfferPrice() const
{
    const f64 offered = static_cast<f64>(getPrice(nullptr) * priceMultiplier);
    return truncatedToS32(std::floor(std::floor(offered / 1000. + 0.5) * 1000. + 0.5));
}

s32 GBuildingNode::getShownPrice() const
{
    return truncatedToS32(std::floor(static_cast<f64>(getPrice(nullptr)) + 0.5));
}

void GBuildingNode::setPriceText(s32 amount)
{
    if (priceText)
        priceText->setText(formatMoneyText(amount));
}

s32 GBuildingNode::drawSaleTime(const core::vector2df& range) const
{
    if (!levelConfiguration)
        return 0;
    return truncatedToS32(CRandom::Instance().nextFloatRange(range.X, range.Y));
}

void GBuildingNode::setForSale(bool on)
{
    forSale = on;
    showSaleSign();
    if (!on || !levelConfiguration)
        return;
    playModelCue(soundCueName::forSale);
    saleElapsedMs = 0;
    if (ownedByThePlayer) {
        saleCountdownMs = drawSaleTime(levelConfiguration->buyRequestTime);
    } else {
        saleCountdownMs = drawSaleTime(levelConfiguration->sellTime);
        if (BaseNode* progress = forSaleNode ? forSaleNode->findChild(names().progress, 1) : nullptr) {
            updateTimerDial(progress, 0.f);
            progress->setVisible(true);
            progress->setState(names().normal, nullptr);
        }
        if (BaseNode* background = forSaleNode ? forSaleNode->findChild(names().bg, 1) : nullptr)
            background->setVisible(true);
    }
    setBuyRequest(false);
}

void GBuildingNode::showSaleSign()
{
    if (!forSaleNode)
        return;
    forSaleNode->setVisible(forSale);
    setPriceText(getShownPrice());
    BaseNode* progress = forSaleNode->findChild(names().progress, 1);
    BaseNode* background = forSaleNode->findChild(names().bg, 1);
    // Another owner's running offer keeps its dial.
    const bool dialShown = forSale && !ownedByThePlayer && saleCountdownMs > 0;
    if (progress) {
        progress->setVisible(dialShown);
        if (dialShown)
            updateTimerDial(progress, static_cast<f32>(saleElapsedMs) / static_cast<f32>(saleCountdownMs));
    }
    if (background)
        background->setVisible(dialShown);
}

void GBuildingNode::setBuyRequest(bool on)
{
    buyerWaiting = on;
    showBuyRequest(true);
}

void GBuildingNode::showBuyRequest(bool starting)
{
    if (!phoneIcon)
        return;
    phoneIcon->setVisible(buyerWaiting);
    phoneIcon->setTintColor(opaqueWhite);
    if (starting && buyerWaiting) {
        playModelCue(soundCueName::buyRequest);
        phoneIcon->setState(names().active, nullptr);
    }
    BaseNode* progress = phoneIcon->findChild(names().progress, 1);
    if (!progress)
        return;
    if (starting) {
        updateTimerDial(progress, 0.f);
        progress->setVisible(true);
        progress->setChildrenState(names().normal, nullptr);
    } else if (buyerWaiting && saleCountdownMs > 0) {
        updateTimerDial(progress, static_cast<f32>(saleElapsedMs) / static_cast<f32>(saleCountdownMs));
    }
}

void GBuildingNode::updateSale(s32 elapsedMs)
{
    saleElapsedMs = truncatedToS32(static_cast<f64>(saleElapsedMs) + elapsedMs);
    s32 shown = 0;
    if (saleElapsedMs <= saleCountdownMs) {
        if (forSale) {
            BaseNode* dial = nullptr;
            if (ownedByThePlayer && !buyerWaiting) {
                shown = getShownPrice();
            } else if (ownedByThePlayer) {
                dial = phoneIcon ? phoneIcon->findChild(names().progress, 1) : nullptr;
                shown = getOfferPrice();
            } else {
                dial = forSaleNode ? forSaleNode->findChild(names().progress, 1) : nullptr;
                shown = getShownPrice();
            }
            if (dial && saleCountdownMs > 0)
                updateTimerDial(dial, static_cast<f32>(saleElapsedMs) / static_cast<f32>(saleCountdownMs));
        }
    } else {
        saleElapsedMs = 0;
        if (forSale) {
            const CKeepAlive self(this);
            if (ownedByThePlayer) {
                if (levelConfiguration) {
                    if (buyerWaiting) {
                        shown = getShownPrice();
                        saleCountdownMs = drawSaleTime(levelConfiguration->buyRequestTime);
                        setBuyRequest(false);
                    } else {
                        priceMultiplier = CRandom::Instance().nextFloatRange(
                            levelConfiguration->buyRequestPriceMultiplier.X,
                            levelConfiguration->buyRequestPriceMultiplier.Y);
                        shown = getOfferPrice();
                        saleCountdownMs = drawSaleTime(levelConfiguration->buyRequestWaiting);
                        setBuyRequest(true);
                    }
                    announceSelection();
                }
            } else {
                setForSale(false);
                announceSelection();
            }
        }
    }
    if (shown >= 1)
        setPriceText(shown);
}

void GBuildingNode::resetBuyRequestTimer()
{
    saleCountdownMs = levelConfiguration ? drawSaleTime(levelConfiguration->buyRequestTime) : 0;
    saleElapsedMs = 0;
    setBuyRequest(false);
    setPriceText(getShownPrice());
    announceSelection();
}

void GBuildingNode::cancelSale()
{
    const CKeepAlive self(this);
    setForSale(false);
    resetBuyRequestTimer();
    setCondition(EBC_NONE);
    announceSelection();
}

BaseNode* GBuildingNode::updateTimerDial(BaseNode* dial, f32 progress)
{
    if (!dial || dial->getChildCount() < 3)
        return nullptr;
    const s32 angle = truncatedToS32(std::floor(static_cast<f64>(progress) * 360. + 0.5));
    if (GEllipseSectorNode* sector = nodeCast<GEllipseSectorNode>(dial->getChild(1))) {
        sector->setAngle2(angle);
        sector->setFillColor(angle <= 180 ? blend(dialGreen, dialYellow, 2.f * progress)
                                          : blend(dialYellow, dialRed, 2.f * (progress - 0.5f)));
        const State* current = sector->getCurrentState();
        if (progress > 0.75f && (!current || current->getName() != names().alert)) {
            playModelCue(soundCueName::timedActionEnd);
            sector->setState(names().alert, nullptr);
        }
    }
    BaseNode* hand = dial->getChild(2);
    hand->setRotation(core::vector3df(0.f, 0.f, static_cast<f32>(angle)));
    return hand;
}

// ---- Features ---------------------------------------------------------------------------

s32 GBuildingNode::getFeatureState(u32 index) const
{
    return index < featureStates.size() ? featureStates[index].state : 2;
}

f32 GBuildingNode::getFeatureProgress(u32 index) const
{
    if (index >= featureStates.size() || index >= buildingType->activeFeatures.size())
        return 1.f;
    const SBuildingFeatureState& record = featureStates[index];
    const GBuildingFeature& feature = buildingType->activeFeatures[index];
    if (record.state == 1)
        return feature.durationTime > 0 ? static_cast<f32>(record.timeLeftMs) / feature.durationTime : 0.f;
    if (record.state == 2)
        return feature.rechargeTime > 0 ? 1.f - static_cast<f32>(record.timeLeftMs) / feature.rechargeTime : 0.f;
    return 1.f;
}

bool GBuildingNode::isFeatureUnlocked(u32 index) const
{
    if (index >= buildingType->activeFeatures.size() || !level || !level->getUpgradeEffects() ||
        !level->getLevelConfiguration())
        return false;
    return level->getUpgradeEffects()->isFeatureAllowed(buildingType->name, index);
}

void GBuildingNode::activateFeature(u32 index)
{
    if (index >= featureStates.size() || index >= buildingType->activeFeatures.size() ||
        featureStates[index].state != 0)
        return;
    const GBuildingFeature& feature = buildingType->activeFeatures[index];
    SBuildingFeatureState& record = featureStates[index];
    record.state = 1;
    record.timeLeftMs = feature.durationTime;
    record.boosting = false;
    if (feature.featureTypes.linear_search(names().boostIncome) >= 0) {
        record.boosting = true;
        record.boostCountdownMs = feature.durationTime / 4;
    }
    setChildrenState(featureStateName(index, ""), nullptr);
    if (index < 2)
        if (BaseNode* icon = featureIcon(index))
            icon->setChildrenState(names().active, nullptr);
}

f32 GBuildingNode::getBoostAmount() const
{
    return static_cast<f32>(getServedGuests(buildingType.get())) * buildingType->serveBoostedIncome * 0.25f;
}

void GBuildingNode::sendToLevel(GGameMessage* message)
{
    if (level)
        sendGameMessage(level, message);
    else
        message->drop();
}

void GBuildingNode::updateFeatures(s32 elapsedMs)
{
    if (!level || !levelConfiguration || !isOperational())
        return;
    // A message's handling may change the building's type and records.
    const CKeepAlive self(this);
    for (u32 i = 0; i < featureStates.size(); ++i) {
        if (featureStates[i].state == 0 || i >= buildingType->activeFeatures.size())
            continue;
        const GBuildingFeature feature = buildingType->activeFeatures[i];
        if (featureStates[i].state == 1 && featureStates[i].boosting) {
            featureStates[i].boostCountdownMs -= elapsedMs;
            if (featureStates[i].boostCountdownMs < 0) {
                featureStates[i].boostCountdownMs = feature.durationTime / 3;
                sendToLevel(new GBuildingIncomeMessage(this, getBoostAmount()));
                if (i >= featureStates.size() || featureStates[i].state != 1)
                    continue;
            }
        }
        SBuildingFeatureState& record = featureStates[i];
        record.timeLeftMs -= elapsedMs;
        f32 progress = 0.f;
        if (record.timeLeftMs > 0) {
            progress = getFeatureProgress(i);
        } else if (record.state == 1) {
            const bool boosting = record.boosting;
            record.state = 2;
            record.timeLeftMs = feature.rechargeTime;
            setChildrenState(featureStateName(i, "Stop"), nullptr);
            stopSound();
            if (BaseNode* icon = featureIcon(i))
                icon->setChildrenState(names().recharging, nullptr);
            if (boosting)
                sendToLevel(new GBuildingIncomeMessage(this, getBoostAmount()));
            // A feature run as an operation is reported by that operation.
            if (!(operationState == EBO_FEATURE && buildingType->type >= 3))
                sendToLevel(new GFeatureEndedMessage(this, static_cast<s32>(i)));
            progress = 0.f;
        } else {
            record.timeLeftMs = 0;
            record.state = 0;
            if (BaseNode* icon = featureIcon(i))
                icon->setChildrenState(names().ready, nullptr);
            sendToLevel(new GBuildingMessage(this));
            progress = 1.f;
        }
        showFeatureProgress(featureIcon(i), progress);
    }
}

BaseNode* GBuildingNode::featureIcon(u32 index) const
{
    return index == 0 ? feature1Icon.get() : feature2Icon.get();
}

void GBuildingNode::updateFeatureIcons()
{
    const u32 count = buildingType->activeFeatures.size();
    bool show1 = count >= 1 && isFeatureUnlocked(0);
    bool show2 = count >= 2 && isFeatureUnlocked(1);
    if ((workersText && workersText->isVisible()) || !ownedByThePlayer || !isOperational() ||
        buildingType->type == 5)
        show1 = show2 = false;
    if (feature1Icon)
        feature1Icon->setVisible(show1);
    if (feature2Icon)
        feature2Icon->setVisible(show2);
    const core::vector3df midway = (feature1Home + feature2Home) * 0.5f;
    if (feature1Icon && show1)
        feature1Icon->setPosition(show2 ? feature1Home : midway);
    if (feature2Icon && show2)
        feature2Icon->setPosition(show1 ? feature2Home : midway);
}

void GBuildingNode::showFeatureProgress(BaseNode* icon, f32 progress)
{
    if (!icon || icon->getChildCount() < 2)
        return;
    SpriteNode* fill = nodeCast<SpriteNode>(icon->getChild(0));
    SpriteNode* cap = nodeCast<SpriteNode>(icon->getChild(1));
    if (!fill || !cap)
        return;
    if (progress <= 0.f) {
        fill->setBounds(core::vector3df(28.f, 26.f, 0.f));
        cap->setVisible(false);
        fill->setImageStretchY(SpriteNode::EIS_CROP);
        return;
    }
    const f32 height = std::floor((1.f - progress) * 20.f) + 3.f;
    fill->setBounds(core::vector3df(28.f, height, 0.f));
    cap->setVisible(true);
    cap->setPosition(core::vector3df(0.f, height, 0.01f));
    cap->setBounds(core::vector3df(28.f, 26.f - height, 0.f));
    cap->setImagePivotPoint(core::vector2df(0.f, height));
    cap->setImageStretchY(SpriteNode::EIS_CROP);
    fill->setImageStretchY(SpriteNode::EIS_CROP);
}

void GBuildingNode::stopActiveFeatures()
{
    for (u32 i = 0; i < featureStates.size(); ++i) {
        SBuildingFeatureState& record = featureStates[i];
        record.boosting = false;
        record.boostCountdownMs = 0;
        if (record.state != 1 || i >= buildingType->activeFeatures.size())
            continue;
        const GBuildingFeature& feature = buildingType->activeFeatures[i];
        setChildrenState(featureStateName(i, "Stop"), nullptr);
        stopSound();
        record.state = 2;
        // A feature without a duration has none left to share out.
        record.timeLeftMs = feature.durationTime > 0
                                ? truncatedToS32((1. - static_cast<f64>(record.timeLeftMs) / feature.durationTime) *
                                                 feature.rechargeTime)
                                : feature.rechargeTime;
        if (BaseNode* icon = featureIcon(i))
            icon->setChildrenState(names().recharging, nullptr);
    }
}

void GBuildingNode::showFeaturesReady()
{
    for (BaseNode* icon : {feature1Icon.get(), feature2Icon.get()}) {
        if (!icon)
            continue;
        showFeatureProgress(icon, 1.f);
        icon->setChildrenState(names().ready, nullptr);
    }
}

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
    // As the running sale stands: a new picture starts no sale.
    showSaleSign();
    showBuyRequest(false);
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

void GBuildingNode::updateVisualState()
{
    updateHoverVisual();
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
