// The building node's display and selection: its picture and overlays (stars,
// smile, workers text, tint, build preview), its sound, its input and its looks.
#include "game/model/GBuildingNode.h"

#include "engine/core/CEventInput.h"
#include "engine/core/CKeepAlive.h"
#include "engine/core/CTimersManager.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/core/TemplateCollectionNode.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/content/CContentManager.h"
#include "game/model/GBuildingNodeDetail.h"
#include "game/model/GCue.h"
#include "game/model/GGameMessages.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

using namespace corvado;
using namespace buildingnodedetail;

namespace {

// The overlays a picture tint leaves alone.
bool isOverlayName(CStringId name)
{
    // Names are compared by id. A sprite whose name is not in this list counts as part of the
    // picture and takes the tint.
    const SNames& n = names();
    for (CStringId overlay : {n.selector, n.repairIcon, n.dirtyIcon, n.unfinishedIcon, n.phoneIcon, n.forSaleNode,
                              n.serveArea, n.smileIcon, n.starIcons, n.workersText, n.feature1Icon, n.feature2Icon})
        if (name == overlay)
            return true;
    return false;
}

// Used for the home positions: one at the origin counts as not recorded yet.
bool isZero(const core::vector3df& v)
{
    return std::fabs(v.X) <= 1e-6f && std::fabs(v.Y) <= 1e-6f && std::fabs(v.Z) <= 1e-6f;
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
    // Each channel is first raised by the colour, then scaled down by how far the colour's channel
    // lies below its strongest one. Own 200, 200, 200 with 40, 0, 0 added: red becomes 240, green
    // and blue 200 * 215 / 255 = 168. The alpha of the added colour is not used.
    const u32 strongest = std::max({colour.getRed(), colour.getGreen(), colour.getBlue()});
    const auto channel = [strongest](u32 mine, u32 more) {
        const u32 raised = std::min(255u, mine + more);
        return raised * (255 - (strongest - more)) / 255;
    };
    return video::SColor(own.getAlpha(), channel(own.getRed(), colour.getRed()),
                         channel(own.getGreen(), colour.getGreen()), channel(own.getBlue(), colour.getBlue()));
}

} // namespace

// The stars are counted from 1 here, hiddenStar included, so -1 matches none of them.
void GBuildingNode::updateStars(s32 shownLevel, s32 hiddenStar)
{
    if (!starRow)
        return;
    if (shownLevel == -1) {
        // During construction the present type is already the one being built, so the stars keep
        // showing the previous type's Level until the work is over.
        if (operationState == EBO_CONSTRUCTION)
            shownLevel = previousType ? previousType->level : 0;
        else
            shownLevel = buildingType->level;
    }
    if (!ownedByThePlayer || shownLevel == 0 || buildingType->type != EBK_HOTEL) {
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
        // A hotel of Level 1 has no filled star, since star i is filled from Level i + 1 on: Level
        // 3 fills stars 1 and 2.
        star->setAtlasTexture(static_cast<s32>(i) < shownLevel ? filled.get() : empty.get());
    }
}

core::vector3df GBuildingNode::getStarPosition() const
{
    // The last filled star is number Level - 1, at index Level - 2. Level 3 gives index 1, the
    // second star; Levels 0 and 1 give a negative index and so the zero vector.
    const s32 index = buildingType->level - 2;
    if (!starRow || index < 0 || index >= static_cast<s32>(stars.size()))
        return core::vector3df(0.f, 0.f, 0.f);
    const SpriteNode* star = stars[static_cast<u32>(index)];
    // Adds up the offsets of building, row and star, then half the star's size, to get the star's
    // centre. X and Y are then cut to whole pixels.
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
    // A bonus of zero, a type that is no hotel, or a demolition whose previous type was no hotel
    // hides the smile.
    const bool hidden = std::fabs(bonus) <= 1e-6f || buildingType->type != EBK_HOTEL ||
                        (previousType && previousType->type != EBK_HOTEL && operationState == EBO_DEMOLITION);
    if (hidden) {
        smileIcon->setVisible(false);
    } else {
        smileIcon->setVisible(true);
        // Only the plus needs adding, as a negative number brings its own sign. The cast drops the
        // fraction: 12.7 reads "+12%".
        core::stringw text = bonus > 0.f ? L"+" : L"";
        text += core::stringw(static_cast<s32>(bonus));
        text += L"%";
        smileIcon->setText(text);
        if (SpriteNode* face = nodeCast<SpriteNode>(smileIcon->getChild(0))) {
            // Below 0 is red, 15 and more green, and what lies between blue.
            const char* file = bonus < 0.f ? "Red.png" : bonus >= 15.f ? "Green.png" : "Blue.png";
            CContentManager* content = CContentManager::fromKey(getContentKey());
            CSharedRef<AtlasTexture> picture(
                content ? content->getAtlasTexture(core::stringc("levels/common/Smiles/") + file, false) : nullptr);
            face->setAtlasTexture(picture.get());
        }
    }
    // Needed on both paths: the workers text moves when the smile appears or goes.
    updateIconPositions();
}

void GBuildingNode::updateIconPositions()
{
    // Until instantiateTemplate has recorded both homes there is nothing to place by, and the
    // texts stay where their templates put them.
    if (isZero(smileHome) || isZero(workersHome))
        return;
    const bool smileShown = smileIcon && smileIcon->isVisible();
    const bool workersShown = workersText && workersText->isVisible();
    if (smileShown)
        smileIcon->setPosition(smileHome);
    // The workers text takes the smile's place while no smile is shown, and goes back to its own
    // when there is one.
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
    // Works on a list of its own, made of the building's direct children and, while the template
    // root is opaque, the root's children. Deeper descendants are not tinted.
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
        // The sprite's present tint may be the result of an earlier call. Starting from the
        // remembered own tint keeps repeated calls from adding up, and lets black bring back
        // exactly the tint the picture had.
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
        // Only an empty place can show a preview; a place with a building keeps its picture.
        if (buildingType->level != 0)
            return;
        if (getTemplateName() != type->name)
            setTemplateName(type->name);
        // Alpha 0xCC makes the preview slightly see-through, which also keeps setPictureTint off
        // the root's children until the white is set again.
        if (ControlNode* root = getTemplateRoot())
            root->setTintColor(video::SColor(0xCCFFFFFF));
        if (type->type == EBK_HOTEL)
            showServeArea(type);
        return;
    }
    // Ends the preview by going back to the present type's template. The name is compared first,
    // so an unchanged picture is not set again.
    if (getTemplateName() != buildingType->name)
        setTemplateName(buildingType->name);
    if (ControlNode* root = getTemplateRoot())
        root->setTintColor(opaqueWhite);
    if (isFocused())
        playVisualState(stateFocus());
}

void GBuildingNode::announceSelection()
{
    if (isFocused() && getParent())
        sendGameMessage(getParent(), new GBuildingSelectedMessage(this, this));
}

CStringId GBuildingNode::getSoundCue() const
{
    const SNames& n = names();
    // An active feature goes before the operation state, and only the first two features are
    // looked at. Of two active ones the first decides.
    for (u32 i = 0; i < 2 && i < featureStates.size(); ++i) {
        if (featureStates[i].state != EFS_ACTIVE)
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
        // The present type is already the target of the work: Level 1 is a new building, anything
        // above it an upgrade.
        return buildingType->level > 1 ? n.upgrading : n.building;
    case EBO_DEMOLITION:
        return n.destroying;
    case EBO_WORK:
        return buildingType->hasAttractionButtons() ? n.cleaningDecoration : n.building;
    default:
        return CStringId();
    }
}

void GBuildingNode::updateSound()
{
    const CStringId cue = getSoundCue();
    // A cue that still plays is left alone, so repeated calls do not restart it. One that has
    // ended by itself is started again.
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
    // Dropping the reference makes the next updateSound start afresh, even for the same cue.
    loopingSound.reset();
}

BaseNode* GBuildingNode::cloneTemplate(CStringId templateName, BaseNode* parentNode)
{
    SceneManager* manager = getSceneManager();
    TemplateCollectionNode* templates = manager ? manager->getTemplateCollection() : nullptr;
    const BaseNode* made = templates ? templates->findTemplate(templateName) : nullptr;
    // Without a scene manager, a template collection, the template or a parent there is no clone,
    // and callers must expect null.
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
    // Stays true when null is returned, so fresh alone does not mean that a text was found.
    fresh = true;
    ControlNode* root = getTemplateRoot();
    if (!root)
        return nullptr;
    // A child of that name in the template settles the matter: if it is no TextNode the result is
    // null, and no clone is made beside it.
    if (BaseNode* inTemplate = root->findChild(childName, 1))
        return nodeCast<TextNode>(inTemplate);
    BaseNode* made = cloneTemplate(childName, root);
    TextNode* text = nodeCast<TextNode>(made);
    // A clone of the wrong kind would stay in the tree unused, so it is taken out again.
    if (made && !text)
        root->removeChild(made);
    return text;
}

// The clone hangs under the building and not under the template root, and the slot keeps it, so
// later template changes reuse the same overlay.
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
    // Holds the building until the method returns, in case a state or message started below drops
    // the last other reference.
    const CKeepAlive self(this);
    ControlNode::instantiateTemplate();
    const SNames& n = names();
    ControlNode* root = getTemplateRoot();

    // The setting's state comes before "Done" and the owner's look, so that the later ones have
    // the last word where they touch the same children.
    if (root) {
        if (levelConfiguration) {
            const core::stringc setting = core::stringc("Setting") + core::stringc(levelConfiguration->settingIndex);
            setChildrenState(CStringId(setting.c_str()), nullptr);
        }
        setChildrenState(n.done, nullptr);
        setOwned(ownedByThePlayer);
    }

    bool fresh = false;
    // The old smile may belong to the template just replaced, so it is let go and looked up anew.
    // Without luckiness places smileIcon stays null and updateSmile does nothing, but smileHome is
    // still recorded for the workers text.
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

    // Bound only once. priceText is a plain pointer into the sign and stays valid because
    // forSaleNode holds the sign.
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

    // Belongs to the template root, so it must be looked up again for each new picture. A focused
    // building's new selector has not played the focus state yet and is given it here.
    selector = root ? root->findChild(n.selector, 1) : nullptr;
    if (selector && isFocused()) {
        selector->setState(stateFocus(), nullptr);
        root->setTintColor(opaqueWhite);
    }

    bindHiddenOverlay(serveAreaNode, n.serveArea);

    // The stars are plain pointers into the row that starRow holds, so the row and the list are
    // always renewed together.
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

    // The home is read only when the icon is first made, as later it may have been moved.
    if (!feature1Icon && bindHiddenOverlay(feature1Icon, n.feature1Icon))
        feature1Home = feature1Icon->getPosition();
    if (!feature2Icon && bindHiddenOverlay(feature2Icon, n.feature2Icon))
        feature2Home = feature2Icon->getPosition();

    bindHiddenOverlay(moneyBurst, n.moneyBurst);

    // From here on the overlays are filled from the building's present state. This must follow the
    // binding above, since these calls work on the nodes just bound.
    updateStars(-1, -1);
    updateSmile();
    updateFeatureIcons();
    // As the running sale stands: a new picture starts no sale.
    showSaleSign();
    showBuyRequest(false);
    setCondition(condition);

    // The timer has to run on the clock of the scene the building is in now. It is registered anew
    // only when that clock differs; without a scene the manager becomes null.
    SceneNode* own = getScene();
    CTimersManager* clock = own ? own->getOwnTimersManager() : nullptr;
    if (clock != getManager())
        setManager(clock);
}

bool GBuildingNode::onMouseButtonDown(CEventLeftButtonDown* msg)
{
    const core::vector3df point(static_cast<f32>(msg->x), static_cast<f32>(msg->y), 0.f);
    if (!isEnabled() || !hitTest(point))
        return false;
    // A press over the building is consumed even when it does not arm a click, so it does not pass
    // to what lies behind.
    if (!isClickPending() && hasStoodForPress())
        setPressed(true);
    return true;
}

bool GBuildingNode::onMouseButtonUp(CEventLeftButtonUp* msg)
{
    const core::vector3df point(static_cast<f32>(msg->x), static_cast<f32>(msg->y), 0.f);
    // Letting go outside the building disarms it without a click.
    if (!isEnabled() || !hitTest(point))
        setPressed(false);
    else if (isPressed())
        click();
    // Never consumed: the release also reaches the other receivers.
    return false;
}

CStringId GBuildingNode::noFallbackState(CStringId state)
{
    // An empty id tells setChildrenState to play nothing in place of a state that a child lacks.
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
    // The kill-hover states are played even if the pointer was never over the building, which also
    // brings back the plain or focused look after a press.
    const bool focused = isFocused();
    if (isHovered())
        playVisualState(focused ? stateFocusHover() : stateNormalHover());
    else
        playVisualState(focused ? stateFocusKillHover() : stateNormalKillHover());
}

void GBuildingNode::updateFocusVisual()
{
    // The press look is left to finish; updateVisualState then shows the focus as it stands by
    // that time.
    if (isPressed() || isClickPending())
        return;
    setChildrenState(isFocused() ? stateFocus() : stateKillFocus(), &GBuildingNode::noFallbackState);
}

} // namespace quorvane
