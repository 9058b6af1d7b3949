#pragma once
// One location of the map: a button that names the level it starts and shows,
// through parts of its template, a selection marker ("Selector") and a group
// "Star" holding the rank star ("Star") and the platform ("Platform"), whose
// picture tells whether the location is open, needs shop upgrades or is a
// mini-game. The map drives every look; the button only reacts to being
// enabled. A template without those parts leaves a plain button. Owned by its
// parent; main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/widgets/ButtonNode.h"
#include "game/nodes/GameNodeTypes.h"

namespace corvado {
class SpriteNode;
}

namespace quorvane {

class GMapLocationButton
    : public corvado::TNodeClass<GMapLocationButton, corvado::ButtonNode, EGT_MAP_LOCATION_BUTTON> {
public:
    static const wchar_t* staticClassName() { return L"GMapLocationButton"; }
    static constexpr const char* platformImage = "scenes/images/Map/Platform.png";
    static constexpr const char* greyPlatformImage = "scenes/images/Map/Platform(Grey).png";
    static constexpr const char* redPlatformImage = "scenes/images/Map/Platform(Red).png";
    static constexpr const char* greenPlatformImage = "scenes/images/Map/Platform(Green).png";
    static constexpr const char* silverStarImage = "scenes/images/Map/SilverStar.png";
    static constexpr const char* goldStarImage = "scenes/images/Map/GoldStar.png";

    GMapLocationButton(const corvado::CContentKey& key, corvado::BaseNode* parentNode,
                       corvado::SceneManager* manager);
    ~GMapLocationButton() override;

    static const corvado::CPropertyTable& getClassPropertyTable();
    const corvado::CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }
    // ButtonNode's keys, then "AssociatedLevelName" when not empty.
    void getProperties(corvado::CProperties* bag) const override;
    // ButtonNode's keys, then "AssociatedLevelName" as text, whatever its type.
    void setProperties(corvado::CProperties* bag) override;
    // ButtonNode's copy; from another location also its level name.
    void copyFrom(const corvado::BaseNode* source, corvado::SceneManager* manager) override;

    // ButtonNode's instantiation, then "Selector" and "Star" among the
    // template root's children and the sprites "Star" and "Platform" in the
    // group.
    void instantiateTemplate() override;
    // The control's behaviour; then, with both sprites bound, the star shows
    // only while enabled and the platform is the open or the grey one.
    void setEnabled(bool on) override;

    void setSelected(bool on);
    // On an enabled location: the open platform, or the red one while an
    // obligatory upgrade is missing.
    void setUpgradesPlatform(bool upgradesBought);
    // On an enabled location, when on: the green platform.
    void setMiniGamePlatform(bool on);
    // 2 gold, 1 silver, anything else no star picture.
    void setRank(corvado::s32 rank);
    // The group's "Wave" started afresh and its first animator moved to
    // phase (0 to 1) of its length, that frame shown at once.
    void setWavePhase(corvado::f32 phase);

    const corvado::core::stringc& getAssociatedLevelName() const { return associatedLevelName; }
    void setAssociatedLevelName(const corvado::core::stringc& name) { associatedLevelName = name; }

    // The bound parts, lent; null while unbound.
    corvado::BaseNode* getSelector() const { return selector.get(); }
    corvado::BaseNode* getStarGroup() const { return starGroup.get(); }
    corvado::SpriteNode* getStarSprite() const { return starSprite.get(); }
    corvado::SpriteNode* getPlatformSprite() const { return platformSprite.get(); }

private:
    // The picture at path from this node's content manager into sprite.
    void showImage(corvado::SpriteNode* sprite, const char* path);

    corvado::core::stringc associatedLevelName;
    corvado::CSharedRef<corvado::BaseNode> selector;
    corvado::CSharedRef<corvado::BaseNode> starGroup;
    corvado::CSharedRef<corvado::SpriteNode> starSprite;
    corvado::CSharedRef<corvado::SpriteNode> platformSprite;
};

} // namespace quorvane
