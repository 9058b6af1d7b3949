#pragma once
// The button of one shop upgrade: it names the upgrade, shows its price in its
// child "PriceText" and takes one of three looks: normal (hover and focus as
// any button), bought (its child "Bought" shows and the children play
// "Bought") or locked (the children play "Locked"). A child without "Bought"
// plays "Normal" instead. The shop sets the flags, the price and the enabled
// state on every refresh. Owned by its parent; main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/widgets/ButtonNode.h"
#include "game/nodes/GameNodeTypes.h"

namespace corvado {
class TextNode;
}

namespace quorvane {

class GShopButton : public corvado::TNodeClass<GShopButton, corvado::ButtonNode, EGT_SHOP_BUTTON> {
public:
    static const wchar_t* staticClassName() { return L"GShopButton"; }
    static corvado::CStringId stateBought();
    static corvado::CStringId stateLocked();

    GShopButton(const corvado::CContentKey& key, corvado::BaseNode* parentNode, corvado::SceneManager* manager);
    ~GShopButton() override;

    static const corvado::CPropertyTable& getClassPropertyTable();
    const corvado::CPropertyTable& getPropertyTable() const override { return getClassPropertyTable(); }
    // ButtonNode's keys, then "UpgradeName" when a name is set.
    void getProperties(corvado::CProperties* bag) const override;
    // ButtonNode's keys, then "UpgradeName" interned from its text.
    void setProperties(corvado::CProperties* bag) override;
    // ButtonNode's copy; from another shop button also its upgrade's name.
    void copyFrom(const corvado::BaseNode* source, corvado::SceneManager* manager) override;
    // Binds "PriceText" (a TextNode) and "Bought" among the direct children.
    void onLoaded() override;

    // The price shows only while not bought, the mark only while bought.
    void setBought(bool on);
    // Locked: the price text shows the lock's text instead (empty: hidden).
    void setLocked(bool on);
    void setLockText(const corvado::core::stringw& text) { lockText = text; }
    // Not bought: 0 or less hides (and empties) the price text, more shows it
    // with "," between groups of three digits.
    void setPrice(corvado::s32 value);

    bool isBought() const { return bought; }
    bool isLocked() const { return locked; }
    corvado::s32 getPrice() const { return price; }
    corvado::CStringId getUpgradeName() const { return upgradeName; }
    void setUpgradeName(corvado::CStringId name) { upgradeName = name; }
    corvado::TextNode* getPriceText() const { return priceText.get(); }
    corvado::BaseNode* getBoughtMark() const { return boughtMark.get(); }

    // "Bought" to "Normal"; every other state to the control fallbacks.
    static corvado::CStringId resolveState(corvado::CStringId state);

protected:
    // Bought or locked: that look; otherwise the control's own.
    void updateHoverVisual() override;
    void updateFocusVisual() override;
    // The focus look, so enabling keeps the bought or locked look.
    void updateEnabledVisual() override;

private:
    // Plays the bought or locked look; false when neither applies.
    bool playOwnLook();
    // The mark in the corner: the tick when bought, the lock when locked.
    void showMark();

    bool bought;
    bool locked;
    corvado::s32 price;
    corvado::core::stringw lockText;
    corvado::CStringId upgradeName;
    corvado::CSharedRef<corvado::TextNode> priceText;
    corvado::CSharedRef<corvado::BaseNode> boughtMark;
    corvado::CSharedRef<corvado::AtlasTexture> boughtPicture;
    corvado::CSharedRef<corvado::AtlasTexture> lockPicture;
};

} // namespace quorvane
