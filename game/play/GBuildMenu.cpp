/*
 * Lets the player pick what to build on an empty place: lists are filled from a fixed catalogue,
 * the type under the pointer is previewed and a pressed one is handed to the level. An unlocked
 * list item carries its GBuildingType as user data and a locked one carries null; the refresh,
 * hover and press code reads the type back from there. Nodes must be bound and the level set
 * before fill, because an unbound list is skipped and a missing level makes every entry look
 * locked. Building acts on the level's current selection, not on the place and type remembered
 * while pointing.
 */
#include "game/play/GBuildMenu.h"

#include "engine/core/ControlNode.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/content/CDictionary.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingType.h"
#include "game/model/GBuildingsConfiguration.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GLevelUpgradeEffects.h"
#include "game/model/GNumbers.h"
#include "game/model/GPlayMenuRules.h"
#include "game/play/GPlayTexts.h"
#include "game/play/GPlayTooltips.h"
#include "game/screens/GNodeBinding.h"
#include "game/screens/GScreenTexts.h"

#include <cmath>

namespace quorvane {

using namespace corvado;

namespace {

// Both arrays are indexed by EKind, so their order must follow the enum. The same value is passed
// to setActiveTab as a zero-based tab index, which ties "Tab1" to EBK_HOTELS.
const char* const buildTabNames[GBuildMenu::EBK_COUNT] = {"Tab1", "Tab2", "Tab3"};
const char* const buildListNames[GBuildMenu::EBK_COUNT] = {"HotelsBuildList", "FactoriesBuildList",
                                                           "JoysBuildList"};

// A null node matches no name, so callers may pass a control they have not checked.
bool isNodeNamed(const BaseNode* node, const char* name)
{
    return node && node->getName() == CStringId(name);
}

TextNode* textChild(const BaseNode* parent, const char* name)
{
    return parent ? nodeCast<TextNode>(parent->findChild(CStringId(name), 1)) : nullptr;
}

BaseNode* anyChild(const BaseNode* parent, const char* name)
{
    return parent ? parent->findChild(CStringId(name), 1) : nullptr;
}

// A missing parent, a missing child or a child that is not a ControlNode is skipped silently, so a
// layout without one of the buttons still works.
void setButtonEnabled(const BaseNode* parent, const char* name, bool on)
{
    if (ControlNode* button = parent ? nodeCast<ControlNode>(parent->findChild(CStringId(name), 1)) : nullptr)
        button->setEnabled(on);
}

} // namespace

// The kinds are mapped by name so that the two enums need not share an order. Any other value,
// EBK_COUNT included, gives EBM_COUNT.
EBuildMenu GBuildMenu::menuOfKind(EKind kind)
{
    switch (kind) {
    case EBK_HOTELS:
        return EBM_HOTELS;
    case EBK_FACTORIES:
        return EBM_FACTORIES;
    case EBK_JOYS:
        return EBM_JOYS;
    default:
        return EBM_COUNT;
    }
}

void GBuildMenu::bind(TabSceneNode* tabSceneNode)
{
    tabScene = tabSceneNode;
    for (s32 kind = 0; kind < EBK_COUNT; ++kind) {
        tabs[kind] = bindChild(tabScene, buildTabNames[kind]);
        // The list is searched for under the tab bound just above, so the tab must be assigned
        // first.
        lists[kind] = bindChild<ListNode>(tabs[kind].get(), buildListNames[kind]);
    }
    // "Tab10" is tab index 9, the value of emptyPlaceTab, since names count from one and indices
    // from zero.
    emptyPlace = bindChild(tabScene, "Tab10");
}

GBuildingNode* GBuildMenu::selectedBuilding() const
{
    return level ? level->getSelectedBuilding() : nullptr;
}

void GBuildMenu::fill()
{
    fillBuildButtons();
    for (EKind kind : {EBK_HOTELS, EBK_JOYS, EBK_FACTORIES})
        fillBuildList(kind);
}

void GBuildMenu::fillBuildButtons()
{
    const GLevelUpgradeEffects* effects = level ? level->getUpgradeEffects() : nullptr;
    setButtonEnabled(emptyPlace.get(), "HotelsButton", isBuildMenuOpen(effects, EBM_HOTELS));
    setButtonEnabled(emptyPlace.get(), "JoysButton", isBuildMenuOpen(effects, EBM_JOYS));
    setButtonEnabled(emptyPlace.get(), "FactoriesButton", isBuildMenuOpen(effects, EBM_FACTORIES));
}

void GBuildMenu::fillBuildList(EKind kind)
{
    ListNode* list = lists[kind].get();
    if (!list)
        return;
    u32 count = 0;
    const SBuildMenuEntry* entries = getBuildMenuEntries(menuOfKind(kind), count);
    CContentManager* content = CContentManager::fromKey(list->getContentKey());
    // Locked entries keep their slot, so item i stays entry i of the catalogue whatever the level
    // has unlocked.
    list->setItemCount(static_cast<s32>(count));
    for (u32 i = 0; i < count; ++i) {
        const CStringId name(entries[i].typeName);
        // With no level the type stays null and the entry takes the locked branch below.
        const GBuildingType* type = level ? unlockedBuildMenuType(*level, name) : nullptr;
        if (type) {
            list->setItemId(i, type->buttonTemplate);
            // The cast only fits the type into the non-const user data slot; this class reads it
            // back as const.
            list->setItemUserData(i, const_cast<GBuildingType*>(type));
            // Being unlocked is the only test here. Whether the level would accept the build at
            // this moment is decided in refreshBuildList.
            list->setItemEnabled(i, true);
            // The price of the build, on the element's "Text".
            list->setItemText(i, 0, formatText("MoneyDollar", formatScore(truncatedToS32(type->cost))));
            continue;
        }
        // Locked, and so is a Name the catalogue lacks: nothing to preview or build.
        CSharedRef<AtlasTexture> locked(content ? content->getAtlasTexture(entries[i].lockedImage, false) : nullptr);
        list->setItemImage(i, 0, locked.get());
        list->setItemText(i, 0, core::stringw());
        list->setItemId(i, CStringId());
        // Clearing the type matters when a list is filled again: a pointer left from an earlier
        // fill would let hover and press treat the locked entry as buildable.
        list->setItemUserData(i, nullptr);
        list->setItemEnabled(i, false);
    }
    list->refreshElements();
    setBuildTabTexts(kind, nullptr, nullptr);
}

// Updates only the enabled flags, without touching prices, images or ids. It relies on the user
// data left by fillBuildList, and locked items, which have no type, stay disabled.
void GBuildMenu::refreshBuildList(EKind kind)
{
    ListNode* list = lists[kind].get();
    if (!list || !level || !level->getLevelConfiguration())
        return;
    for (u32 i = 0; i < list->getItemCount(); ++i) {
        const GBuildingType* type = dynamic_cast<const GBuildingType*>(list->getItemUserData(i));
        if (!type)
            continue;
        // The hint and tooltip texts ask the same function for the refusal, so a disabled item and
        // the reason shown for it agree.
        list->setItemEnabled(i, buildMenuItemRefusal(*level, *type) == EMR_NONE);
    }
    list->refreshElements();
}

void GBuildMenu::refreshBuildLists()
{
    for (EKind kind : {EBK_HOTELS, EBK_JOYS, EBK_FACTORIES})
        refreshBuildList(kind);
}

// Does nothing unless the selected building has a type, in which case the tab keeps its previous
// contents.
void GBuildMenu::fillEmptyPlaceTab()
{
    GBuildingNode* place = selectedBuilding();
    if (!place || !place->getBuildingType())
        return;
    // The template name doubles as the sale state: setEmptyPlaceHint reads it back to choose
    // between the sell and the unsell hint, so the names must match in both places.
    if (ControlNode* sell = emptyPlace ? nodeCast<ControlNode>(anyChild(emptyPlace.get(), "SellButton")) : nullptr)
        sell->setTemplateName(CStringId(place->isForSale() ? "Game_UnSellButton" : "Game_SellButton"));
    if (fillInfoCard)
        fillInfoCard(anyChild(emptyPlace.get(), "BuildingInfoNode"), place->getBuildingType(), place);
}

// The null test keeps a null node from matching a list that was never bound, whose pointer is null
// as well.
s32 GBuildMenu::kindOfList(const BaseNode* node) const
{
    for (s32 kind = 0; kind < EBK_COUNT; ++kind) {
        if (node && lists[kind].get() == node)
            return kind;
    }
    return -1;
}

// True means the control belongs to this menu, even if the click changed nothing, for example a
// sell click on a place the player does not own.
bool GBuildMenu::onClicked(const BaseNode* control)
{
    const struct {
        const char* button;
        EKind kind;
    } openers[] = {{"HotelsButton", EBK_HOTELS}, {"FactoriesButton", EBK_FACTORIES}, {"JoysButton", EBK_JOYS}};
    for (const auto& opener : openers) {
        if (!isNodeNamed(control, opener.button))
            continue;
        if (tabScene)
            tabScene->setActiveTab(opener.kind, false);
        // Money, materials or workers may have changed since the list was last refreshed, so its
        // flags are renewed as it opens.
        refreshBuildList(opener.kind);
        setBuildTabTexts(opener.kind, nullptr, nullptr);
        return true;
    }
    if (isNodeNamed(control, "BackToBuildButton")) {
        if (tabScene)
            tabScene->setActiveTab(emptyPlaceTab, false);
        fillEmptyPlaceTab();
        setEmptyPlaceHint(nullptr);
        return true;
    }
    // The name alone is not enough: the button must be a direct child of the empty-place tab, so a
    // "SellButton" elsewhere falls through and returns false.
    if (isNodeNamed(control, "SellButton") && emptyPlace && control->getParent() == emptyPlace.get()) {
        GBuildingNode* place = selectedBuilding();
        if (place && place->isOwnedByThePlayer()) {
            place->setForSale(!place->isForSale());
            // The level needs no null check here, because selectedBuilding returns a place only
            // when there is a level. The totals are recalculated after the sale flag flips and
            // before the selection is announced.
            level->recalculate();
            place->announceSelection();
        }
        return true;
    }
    return false;
}

// Takes a shared reference to each object, replacing the earlier pair; nulls release it. The
// level's own selection is not changed.
void GBuildMenu::select(GBuildingNode* building, const GBuildingType* type)
{
    selectedPlace = CSharedRef<GBuildingNode>::share(building);
    selectedType = CSharedRef<GBuildingType>::share(const_cast<GBuildingType*>(type));
}

void GBuildMenu::clearSelection()
{
    if (tooltips)
        tooltips->hideInfoPopups();
    // The preview is removed from the level's selected building, which is where onItemHovered put
    // it, and not from selectedPlace.
    if (GBuildingNode* place = selectedBuilding())
        place->showBuildPreview(nullptr);
    select(nullptr, nullptr);
    if (highlight)
        highlight(nullptr, nullptr);
    setBuildTabTextsForNone();
}

void GBuildMenu::endPreview()
{
    clearSelection();
}

// Returns false only for a list that is not one of the build lists, which lets the caller try its
// other lists. A build list's item counts as handled even when there is nothing to preview.
bool GBuildMenu::onItemHovered(ListNode* list, s32 item)
{
    const s32 kind = kindOfList(list);
    if (kind < 0)
        return false;
    GBuildingNode* place = selectedBuilding();
    if (!place)
        return true;
    const GBuildingType* type = item >= 0 ? dynamic_cast<const GBuildingType*>(list->getItemUserData(item)) : nullptr;
    // Moving from an unlocked item onto a locked one must drop the earlier preview, tooltip and
    // highlight, or they would describe the wrong item.
    if (!type) {
        clearSelection();
        return true;
    }
    // Only an empty place previews; a place without a type shows nothing.
    const GBuildingType* placeType = place->getBuildingType();
    // Level 0 marks an empty place. The level pointer used further down is valid because a
    // selected place was found.
    if (!placeType || placeType->level != 0)
        return true;
    select(place, type);
    if (tooltips) {
        const GLevelConfiguration* configuration = level->getLevelConfiguration();
        // An item's index is not its element's index, so it is translated first. A negative slot
        // means no element shows the item, and the tooltip is then anchored under the whole list.
        const s32 slot = list->getElementSlot(item);
        const BaseNode* tile = slot >= 0 ? list->getElement(static_cast<u32>(slot)) : nullptr;
        const core::vector3df at = GPlayTooltips::anchorUnder(GPlayTooltips::screenArea(tile ? tile : list));
        // Money is cut down while materials are rounded to the nearest whole: a cost of 199.9
        // shows 199, and materials of 12.5 show 13.
        tooltips->showCostsTooltip(at, buildTooltipTitle(*level, *type), truncatedToS32(type->cost),
                                   std::floor(type->getBuildMaterialsCost(configuration) + 0.5f),
                                   type->getBuildWorkersCost(configuration));
    }
    // When set, the highlight callback replaces the direct call; the serve area is shown from here
    // only without it.
    if (highlight)
        highlight(type, place);
    else
        place->showServeArea(type);
    place->showBuildPreview(type);
    setBuildTabTexts(static_cast<EKind>(kind), type, place);
    return true;
}

bool GBuildMenu::onItemPressed(ListNode* list, s32 item)
{
    if (kindOfList(list) < 0)
        return false;
    GBuildingNode* place = selectedBuilding();
    const GBuildingType* type = item >= 0 ? dynamic_cast<const GBuildingType*>(list->getItemUserData(item)) : nullptr;
    // The order of the tests matters: level is used only after a place was found, which implies a
    // level. A refused build still returns true and leaves the tab and tooltip as they are.
    if (!place || !type || !level->build(place, type))
        return true;
    if (tooltips)
        tooltips->hideTooltip(GPlayTooltips::ETT_COSTS);
    if (tabScene)
        tabScene->setActiveTab(buildingTab, false);
    if (fillBuildingTab)
        fillBuildingTab();
    return true;
}

// Has three outcomes: no building gives the kind's general hint, a building without a type gives
// the "back" label, and both together give the information card and the build hint.
void GBuildMenu::setBuildTabTexts(EKind kind, const GBuildingType* type, GBuildingNode* building)
{
    const BaseNode* tab = tabs[kind].get();
    if (!tab)
        return;
    TextNode* hint = textChild(tab, "HintText");
    TextNode* label = textChild(tab, "Label");
    TextNode* labelText = textChild(tab, "LabelText");
    BaseNode* card = anyChild(tab, "BuildingInfoNode");
    // Every call starts from the same visibility, text shown and card hidden, so a card left by
    // the previous item disappears on the early returns too.
    showNode(labelText, true);
    showNode(card, false);
    if (!building) {
        const char* hints[EBK_COUNT] = {"%Hint_BuildTab_Hotels%", "%Hint_BuildTab_Factories%", "%Hint_BuildTab_Joys%"};
        setNodeText(hint, hints[kind]);
        if (kind == EBK_JOYS) {
            setNodeText(label, L"%Hint_BuildTabJoys%");
            setNodeText(labelText, L"%Hint_BuildTabJoysTip%");
        }
        return;
    }
    if (!type) {
        setNodeText(label, L"%Hint_BuildTabBack%");
        return;
    }
    if (kind == EBK_JOYS) {
        const bool bonus = type->serveAreaIncomeBonus > 0.f;
        setNodeText(label, bonus ? L"%Hint_BuildTabJoys2%" : L"%Hint_BuildTabJoys1%");
        setNodeText(labelText, bonus ? L"%Hint_BuildTabJoys2Tip%" : L"%Hint_BuildTabJoys1Tip%");
    }
    showNode(labelText, false);
    showNode(card, true);
    if (fillInfoCard)
        fillInfoCard(card, type, building);
    // Without a level no refusal can be worked out, so the plain build hint is used.
    setNodeText(hint, level ? buildHintText(*level, *type) : formatText("Hint_BuildTabBuild", displayName(type)));
}

core::stringw GBuildMenu::buildTooltipTitle(const GGameLevelScene& level, const GBuildingType& type)
{
    // The tooltip stands over the tab's hint: a cost it lacks is its title.
    const char* key = nullptr;
    switch (buildMenuItemRefusal(level, type)) {
    case EMR_MONEY:
        key = "Hint_BuildTipNoMoney";
        break;
    case EMR_MATERIALS:
        key = "Hint_BuildTipNoMaterials";
        break;
    case EMR_WORKERS:
        key = "Hint_BuildTipNoWorkers";
        break;
    // Covers a type that can be built as well as refusals that are not about a cost, such as
    // EMR_ONE_ONLY; the tab's hint explains those.
    default:
        return upperDisplayName(&type);
    }
    core::stringw title = formatText(key, L"");
    title.make_upper();
    // If the text comes out empty, the type's name keeps the tooltip from having a blank title.
    return title.empty() ? upperDisplayName(&type) : title;
}

core::stringw GBuildMenu::buildHintText(const GGameLevelScene& level, const GBuildingType& type)
{
    const GLevelConfiguration* configuration = level.getLevelConfiguration();
    const core::stringw name = displayName(&type);
    switch (buildMenuItemRefusal(level, type)) {
    case EMR_NONE:
        return formatText("Hint_BuildTabBuild", name);
    case EMR_MONEY:
        return formatText2("Hint_BuildTabCantMoney", name,
                           formatText("MoneyDollar", formatScore(truncatedToS32(type.cost))));
    case EMR_MATERIALS:
        // Rounded the same way as in the costs tooltip, so both show one number: 7.5 becomes 8 in
        // each.
        return formatText2("Hint_BuildTabCantMaterials", name,
                           formatScore(truncatedToS32(std::floor(type.getBuildMaterialsCost(configuration) + 0.5f))));
    case EMR_WORKERS:
        return formatText2("Hint_BuildTabCantWorkers", name,
                           formatScore(type.getBuildWorkersCost(configuration)));
    case EMR_ONE_ONLY:
        return formatText("Hint_BuildTabCantOneOnly", name);
    default:
        return formatText("Hint_BuildTabCantBuild", name);
    }
}

void GBuildMenu::setBuildTabTextsForNone()
{
    for (EKind kind : {EBK_HOTELS, EBK_FACTORIES, EBK_JOYS})
        setBuildTabTexts(kind, nullptr, nullptr);
}

// A null control restores the general hint. A control with none of the known names leaves the
// current hint in place.
void GBuildMenu::setEmptyPlaceHint(const BaseNode* control)
{
    TextNode* hint = textChild(emptyPlace.get(), "HintText");
    if (!control) {
        setNodeText(hint, L"%Hint_BuildingPlace%");
        return;
    }
    if (isNodeNamed(control, "SellButton")) {
        const ControlNode* sell = nodeCast<ControlNode>(const_cast<BaseNode*>(control));
        // The sale state is taken from the button's template, which fillEmptyPlaceTab sets, and
        // not from the building itself.
        const bool forSale = sell && sell->getTemplateName() == CStringId("Game_UnSellButton");
        setNodeText(hint, forSale ? L"%Hint_BuildingPlaceUnSellButton%" : L"%Hint_BuildingPlaceSellButton%");
        return;
    }
    const struct {
        const char* button;
        const wchar_t* text;
    } hints[] = {{"HotelsButton", L"%Hint_BuildingPlaceHotels%"},
                 {"JoysButton", L"%Hint_BuildingPlaceJoys%"},
                 {"FactoriesButton", L"%Hint_BuildingPlaceFactories%"}};
    for (const auto& entry : hints) {
        if (isNodeNamed(control, entry.button))
            setNodeText(hint, entry.text);
    }
}

} // namespace quorvane
