#pragma once
// The play screen's tooltips and information popups under "GameMenu": the
// costs (money, materials and workers), workers, money and feature tooltips (a cost the player cannot meet
// tinted red) and the income and guests popup of a building. Keeps the last
// tooltip's values so that a refresh fills a visible one again. Holds one
// reference to each bound node; the level is lent. Main thread only.
#include "engine/core/BaseNode.h"
#include "engine/core/CSharedRef.h"
#include "engine/widgets/TextNode.h"

namespace quorvane {

class GBuildingNode;
class GBuildingType;
class GGameLevelScene;

class GPlayTooltips {
public:
    static constexpr corvado::u32 affordableTint = 0xFFFFFFFF;
    static constexpr corvado::u32 unaffordableTint = 0xFFFF8888;
    // The anchor of a tooltip (its Position) lies this far left of its
    // box's middle and below its box's top, as the document draws the box;
    // the box is this wide and stands this far under what it tells of.
    static constexpr corvado::f32 anchorLeftOfMiddle = 6.f;
    static constexpr corvado::f32 anchorBelowTop = 44.f;
    static constexpr corvado::f32 boxWidth = 180.f;
    static constexpr corvado::f32 gapUnder = 4.f;
    // The tooltip's anchor for a control drawn over area (screen units): its
    // box centred under the area, kept inside the 1024-wide screen.
    static corvado::core::vector3df anchorUnder(const corvado::core::rectf& area);
    // The area a node covers on the screen, from its absolute place and bounds.
    static corvado::core::rectf screenArea(const corvado::BaseNode* node);
    // The popup's x is kept inside these.
    static constexpr corvado::f32 popupMinX = 38.f;
    static constexpr corvado::f32 popupMaxX = 846.f;
    static constexpr corvado::f32 popupZ = 100.f;

    enum ETooltip : corvado::s32 { ETT_NONE = -1, ETT_COSTS, ETT_WORKERS, ETT_MONEY, ETT_FEATURE, ETT_COUNT };

    // The six nodes among gameMenu's direct children; missing ones are skipped.
    void bind(const corvado::BaseNode* gameMenu);
    void setLevel(GGameLevelScene* played) { level = played; }

    // money is what the command takes from the level's money.
    void showCostsTooltip(const corvado::core::vector3df& position, const corvado::core::stringw& title,
                          corvado::s32 money, corvado::f32 materials, corvado::s32 workers);
    void showWorkersTooltip(const corvado::core::vector3df& position, const corvado::core::stringw& title,
                            corvado::s32 workers);
    void showMoneyTooltip(const corvado::core::vector3df& position, const corvado::core::stringw& title, bool check,
                          corvado::s32 amount);
    void showFeatureTooltip(const corvado::core::vector3df& position, const corvado::core::stringw& title);
    void hideTooltip(ETooltip which);
    void hideTooltips();
    // The visible tooltips filled again from their stored values (the stock
    // or the money may have changed).
    void refreshTooltips();

    // Nothing for a type with nothing to show (Type 0 of Level 0, another
    // Type without ServeIncome). Without an income to show (another owner's
    // building) the income line hides and the guests line takes its place.
    void showInfoPopup(const GBuildingType* type, GBuildingNode* building);
    void hideInfoPopups();

    corvado::BaseNode* getTooltip(ETooltip which) const;
    corvado::BaseNode* getIncomeGuestsPopup() const { return incomeGuestsInfo.get(); }
    corvado::BaseNode* getGuestsPopup() const { return guestsInfo.get(); }

private:
    void fillTooltip(ETooltip which);

    GGameLevelScene* level = nullptr;
    corvado::CSharedRef<corvado::BaseNode> tooltips[ETT_COUNT];
    corvado::CSharedRef<corvado::BaseNode> incomeGuestsInfo;
    corvado::CSharedRef<corvado::BaseNode> guestsInfo;
    // The document's places of each popup's guests line.
    corvado::core::vector3df guestsLineHome[2];
    // The last tooltip's values.
    corvado::core::stringw title;
    corvado::f32 amount = 0.f;
    corvado::s32 money = 0;
    corvado::s32 workers = 0;
    bool check = false;
};

} // namespace quorvane
