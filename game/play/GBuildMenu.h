#pragma once
// The build menu of the play screen: the empty-place tab ("Tab10") with its
// three list buttons and the sell button, and the three build lists
// ("Tab1" hotels, "Tab2" supply businesses, "Tab3" attractions), whose items
// preview a building type on the selected empty place when pointed at and
// build it when pressed. Holds one reference to each bound node; the level,
// the tab scene and the tooltips are lent. Main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/widgets/ListNode.h"
#include "engine/widgets/TabSceneNode.h"
#include "engine/widgets/TextNode.h"
#include "game/model/GBuildMenuLists.h"

#include <functional>

namespace quorvane {

class GBuildingNode;
class GBuildingType;
class GGameLevelScene;
class GPlayTooltips;

class GBuildMenu {
public:
    // The build lists by their tab: 0 hotels, 1 supply businesses, 2 attractions.
    enum EKind : corvado::s32 { EBK_HOTELS = 0, EBK_FACTORIES = 1, EBK_JOYS = 2, EBK_COUNT = 3 };
    static constexpr corvado::s32 emptyPlaceTab = 9;
    static constexpr corvado::s32 buildingTab = 5;

    // The catalogue's fixed list of a kind.
    static EBuildMenu menuOfKind(EKind kind);

    // "Tab1" to "Tab3" and "Tab10" of tabs, and their nodes.
    void bind(corvado::TabSceneNode* tabs);
    void setLevel(GGameLevelScene* played) { level = played; }
    void setTooltips(GPlayTooltips* shown) { tooltips = shown; }

    // Fills an information card (card, type, building) and the building tab;
    // the building menu's, when it has them.
    std::function<void(corvado::BaseNode*, const GBuildingType*, GBuildingNode*)> fillInfoCard;
    std::function<void()> fillBuildingTab;
    // The highlight of the building (null type: reset).
    std::function<void(const GBuildingType*, GBuildingNode*)> highlight;

    // The build buttons, then the lists of hotels, attractions and supply
    // businesses.
    void fill();
    void fillBuildButtons();
    void fillBuildList(EKind kind);
    // Typed items enabled while the level can build them (a Type 1 type only
    // while the player has none of its Name); then the elements.
    void refreshBuildList(EKind kind);
    // Hotels, attractions, supply businesses.
    void refreshBuildLists();
    void fillEmptyPlaceTab();

    // The kind of a build list; -1 for any other node.
    corvado::s32 kindOfList(const corvado::BaseNode* node) const;
    corvado::ListNode* getList(EKind kind) const { return lists[kind].get(); }
    corvado::BaseNode* getTab(EKind kind) const { return tabs[kind].get(); }

    // The list buttons, "BackToBuildButton" and the empty place's
    // "SellButton"; true when one of them was clicked.
    bool onClicked(const corvado::BaseNode* control);
    // True for a build list's item.
    bool onItemHovered(corvado::ListNode* list, corvado::s32 item);
    bool onItemPressed(corvado::ListNode* list, corvado::s32 item);
    // The pointer left a build list: no preview, no selection, no highlight.
    void endPreview();

    // A build tab's texts for type and building (either may be null).
    void setBuildTabTexts(EKind kind, const GBuildingType* type, GBuildingNode* building);
    void setBuildTabTextsForNone();
    // A build tab's hint for a type pointed at: how to build it, or why the
    // level refuses it now (money, materials, workers, one only).
    static corvado::core::stringw buildHintText(const GGameLevelScene& level, const GBuildingType& type);
    // The costs tooltip's title for the type: its name, or the cost the
    // level lacks for it ("NOT ENOUGH MONEY").
    static corvado::core::stringw buildTooltipTitle(const GGameLevelScene& level, const GBuildingType& type);
    // "Tab10"'s hint for the control under the pointer (null: none).
    void setEmptyPlaceHint(const corvado::BaseNode* control);

    // The selection kept while pointing (nulls clear it).
    void select(GBuildingNode* building, const GBuildingType* type);
    // The place and the type previewed while an item is pointed at.
    GBuildingNode* getSelectedPlace() const { return selectedPlace.get(); }
    const GBuildingType* getSelectedType() const { return selectedType.get(); }

private:
    GBuildingNode* selectedBuilding() const;
    void clearSelection();

    GGameLevelScene* level = nullptr;
    corvado::TabSceneNode* tabScene = nullptr;
    GPlayTooltips* tooltips = nullptr;
    corvado::CSharedRef<corvado::BaseNode> tabs[EBK_COUNT];
    corvado::CSharedRef<corvado::ListNode> lists[EBK_COUNT];
    corvado::CSharedRef<corvado::BaseNode> emptyPlace;
    corvado::CSharedRef<GBuildingNode> selectedPlace;
    corvado::CSharedRef<GBuildingType> selectedType;
};

} // namespace quorvane
