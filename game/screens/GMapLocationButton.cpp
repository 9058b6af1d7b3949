/*
 * Shows a place on the map as a button whose star and platform pictures tell its state.
 * instantiateTemplate binds the parts, and the setters change them, skipping parts that the
 * template lacks. Three setters share the platform picture, and the last to act wins: setEnabled
 * lays down the basic one, while setUpgradesPlatform and setMiniGamePlatform act only on an
 * enabled button and so have to follow it. The level name is kept apart from all this and travels
 * through the property bag and copyFrom.
 */
#include "game/screens/GMapLocationButton.h"

#include "engine/core/Base.h"
#include "engine/core/CProperties.h"
#include "engine/core/PropertyBinding.h"
#include "engine/core/State.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/graphics/AtlasTexture.h"
#include "engine/widgets/SpriteNode.h"
#include "game/screens/GNodeBinding.h"

namespace quorvane {

using namespace corvado;

namespace {

// The table, the writing and the reading share this key; documents that hold it depend on its
// spelling.
const char* const levelNameKey = "AssociatedLevelName";

} // namespace

GMapLocationButton::GMapLocationButton(const CContentKey& key, BaseNode* parentNode, SceneManager* manager)
    : TNodeClass(key, parentNode, manager)
{
}

GMapLocationButton::~GMapLocationButton() = default;

const CPropertyTable& GMapLocationButton::getClassPropertyTable()
{
    using M = GMapLocationButton;
    // Bound, not declared: documents hold these after ButtonNode's, which
    // that class writes itself, so this one reads, saves and copies them too.
    static const CPropertyTable& table = makePropertyTable(
        ButtonNode::getClassPropertyTable(),
        {bindProperty<&M::setAssociatedLevelName, &M::getAssociatedLevelName, SPropertyAnyText>(levelNameKey)});
    return table;
}

void GMapLocationButton::getProperties(CProperties* bag) const
{
    if (!bag)
        return;
    ButtonNode::getProperties(bag);
    // An empty name is not written, and reading a bag without the key keeps the present name
    // instead of clearing it.
    if (!associatedLevelName.empty())
        bag->addString(levelNameKey, associatedLevelName);
}

void GMapLocationButton::setProperties(CProperties* bag)
{
    if (!bag)
        return;
    ButtonNode::setProperties(bag);
    if (bag->indexOf(levelNameKey) >= 0)
        associatedLevelName = bag->getString(levelNameKey);
}

void GMapLocationButton::copyFrom(const BaseNode* source, SceneManager* manager)
{
    if (!source || source == this)
        return;
    ButtonNode::copyFrom(source, manager);
    // A source of another class still goes through ButtonNode's copy; only the level name is left
    // as it was.
    if (const GMapLocationButton* location = nodeCast<GMapLocationButton>(source))
        associatedLevelName = location->associatedLevelName;
}

void GMapLocationButton::instantiateTemplate()
{
    ButtonNode::instantiateTemplate();
    const BaseNode* root = getTemplateRoot();
    selector = bindChild(root, "Selector");
    starGroup = bindChild(root, "Star");
    // Group and sprite are both called "Star", so the sprite is looked up under the group and not
    // under the root.
    starSprite = bindChild<SpriteNode>(starGroup.get(), "Star");
    platformSprite = bindChild<SpriteNode>(starGroup.get(), "Platform");
}

void GMapLocationButton::setEnabled(bool on)
{
    ButtonNode::setEnabled(on);
    // The button itself is switched by now; with either sprite missing, both pictures stay as they
    // are.
    if (!starSprite || !platformSprite)
        return;
    starSprite->setVisible(on);
    // Enabling again replaces a red or green platform with the basic one, so those setters must be
    // called anew afterwards.
    showImage(platformSprite.get(), on ? platformImage : greyPlatformImage);
}

void GMapLocationButton::setSelected(bool on)
{
    showNode(selector.get(), on);
}

void GMapLocationButton::setUpgradesPlatform(bool upgradesBought)
{
    if (platformSprite && isEnabled())
        showImage(platformSprite.get(), upgradesBought ? platformImage : redPlatformImage);
}

// False changes nothing: a green platform stays until setEnabled or setUpgradesPlatform replaces
// it. Called after setUpgradesPlatform, true covers the red one.
void GMapLocationButton::setMiniGamePlatform(bool on)
{
    if (platformSprite && isEnabled() && on)
        showImage(platformSprite.get(), greenPlatformImage);
}

void GMapLocationButton::setRank(s32 rank)
{
    if (!starSprite)
        return;
    if (rank == 2 || rank == 1)
        showImage(starSprite.get(), rank == 2 ? goldStarImage : silverStarImage);
    else
        starSprite->setAtlasTexture(nullptr);
}

void GMapLocationButton::setWavePhase(f32 phase)
{
    if (!starGroup)
        return;
    static const CStringId wave("Wave");
    starGroup->setState(wave, nullptr);
    const State* state = starGroup->findState(wave);
    Base* first = state && state->getAnimatorCount() > 0 ? state->getAnimator(0) : nullptr;
    // phase is a fraction of the first animator's duration: 0.25 of 2000 sets it to 500, with any
    // remainder cut off. Further animators of the state are not moved.
    if (first)
        first->setTime(static_cast<s32>(static_cast<f32>(first->getDuration()) * phase), true);
}

void GMapLocationButton::showImage(SpriteNode* sprite, const char* path)
{
    CContentManager* content = CContentManager::fromKey(getContentKey());
    // Without a content manager the picture is null, and the sprite is given null just as in
    // setRank.
    CSharedRef<AtlasTexture> picture(content ? content->getAtlasTexture(path, false) : nullptr);
    sprite->setAtlasTexture(picture.get());
}

} // namespace quorvane
