/*
 * Draws a shop button from two flags, bought and locked, with bought winning when both are set.
 * Each setter stores its value first and then rebuilds what depends on it: the price text, the
 * corner mark and, for the flags, the state the children play. The hover, focus and enabled
 * updates all pass through playOwnLook, so a mouse move or a change of focus cannot replace the
 * bought or locked look with the ordinary one.
 */
#include "game/screens/GShopButton.h"

#include "engine/core/CProperties.h"
#include "engine/core/PropertyBinding.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/widgets/SpriteNode.h"
#include "engine/widgets/TextNode.h"
#include "game/screens/GNodeBinding.h"
#include "game/screens/GScreenTexts.h"

#include <map>

namespace quorvane {

using namespace corvado;

namespace {

const char* const upgradeNameKey = "UpgradeName";
const char* const boughtPicturePath = "scenes/images/Shop/Bought.png";
const char* const lockPicturePath = "scenes/images/Shop/Lock.png";

} // namespace

CStringId GShopButton::stateBought()
{
    static const CStringId id("Bought");
    return id;
}

CStringId GShopButton::stateLocked()
{
    static const CStringId id("Locked");
    return id;
}

GShopButton::GShopButton(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager), bought(false), locked(false), price(0)
{
}

GShopButton::~GShopButton() = default;

const CPropertyTable& GShopButton::getClassPropertyTable()
{
    // Bound, not declared: documents hold these after ButtonNode's, which
    // that class writes itself, so this one reads, saves and copies them too.
    static const CPropertyTable& table = makePropertyTable(
        ButtonNode::getClassPropertyTable(),
        {bindProperty<&GShopButton::setUpgradeName, &GShopButton::getUpgradeName, SPropertyAnyName>(upgradeNameKey)});
    return table;
}

// An empty name writes no key, and setProperties leaves the name alone when the key is absent, so
// loading such a bag into a button that already has a name keeps that name.
void GShopButton::getProperties(CProperties* bag) const
{
    if (!bag)
        return;
    ButtonNode::getProperties(bag);
    if (!upgradeName.isEmpty())
        bag->addString(upgradeNameKey, upgradeName.getString());
}

void GShopButton::setProperties(CProperties* bag)
{
    if (!bag)
        return;
    ButtonNode::setProperties(bag);
    if (bag->indexOf(upgradeNameKey) >= 0)
        upgradeName = CStringId(bag->getString(upgradeNameKey).c_str());
}

// Only the name is copied here; the flags, the price and the lock text are left for the shop's
// next refresh to set.
void GShopButton::copyFrom(const BaseNode* source, SceneManager* manager)
{
    if (!source || source == this)
        return;
    ButtonNode::copyFrom(source, manager);
    if (const GShopButton* button = nodeCast<GShopButton>(source))
        upgradeName = button->upgradeName;
}

void GShopButton::onLoaded()
{
    ButtonNode::onLoaded();
    priceText = bindChild<TextNode>(this, "PriceText");
    boughtMark = bindChild(this, "Bought");
    if (CContentManager* content = CContentManager::fromKey(getContentKey())) {
        boughtPicture = CSharedRef<AtlasTexture>(content->getAtlasTexture(boughtPicturePath, false));
        lockPicture = CSharedRef<AtlasTexture>(content->getAtlasTexture(lockPicturePath, false));
    }
}

void GShopButton::showMark()
{
    // Without a loaded lock picture a locked button shows no mark at all, rather than the tick.
    const bool lockShown = locked && !bought && lockPicture;
    SpriteNode* mark = nodeCast<SpriteNode>(boughtMark.get());
    // When the wanted picture is missing the sprite keeps the one it has.
    if (mark && (lockShown ? lockPicture : boughtPicture))
        mark->setAtlasTexture(lockShown ? lockPicture.get() : boughtPicture.get());
    showNode(boughtMark.get(), bought || lockShown);
}

void GShopButton::setBought(bool on)
{
    bought = on;
    showNode(priceText.get(), !bought);
    showMark();
    updateEnabledVisual();
}

// The lock text is read here and not in setLockText, so it must be set before this call. It shares
// the text node with the price, so setPrice has to come before locking or it would overwrite the
// lock text.
void GShopButton::setLocked(bool on)
{
    locked = on;
    if (locked && priceText && !bought) {
        priceText->setText(lockText);
        priceText->setVisible(!lockText.empty());
    } else {
        showNode(priceText.get(), !bought);
    }
    showMark();
    updateEnabledVisual();
}

void GShopButton::setPrice(s32 value)
{
    price = value;
    // While bought is set only the number is stored; the text node stays as it was.
    if (!priceText || bought)
        return;
    // An empty text also keeps a later setLocked from showing a stale price.
    priceText->setText(price > 0 ? formatScore(price) : core::stringw());
    priceText->setVisible(price > 0);
}

CStringId GShopButton::resolveState(CStringId state)
{
    // Never freed: buttons may still play states while statics are destroyed at exit.
    static const std::map<CStringId, CStringId>& replacements =
        *new std::map<CStringId, CStringId>{{stateBought(), ControlNode::stateNormal()}};
    const auto found = replacements.find(state);
    return found != replacements.end() ? found->second : ControlNode::resolveFallbackState(state);
}

bool GShopButton::playOwnLook()
{
    if (!bought && !locked)
        return false;
    // resolveState supplies the substitute for a child that lacks the state asked for.
    setChildrenState(bought ? stateBought() : stateLocked(), &GShopButton::resolveState);
    return true;
}

void GShopButton::updateHoverVisual()
{
    if (!playOwnLook())
        ButtonNode::updateHoverVisual();
}

void GShopButton::updateFocusVisual()
{
    if (!playOwnLook())
        ButtonNode::updateFocusVisual();
}

// Enabling and disabling go through the focus update, which tries the bought and locked looks
// before falling back to the button's own.
void GShopButton::updateEnabledVisual()
{
    updateFocusVisual();
}

} // namespace quorvane
