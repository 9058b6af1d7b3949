/*
 * Fills, places and hides the play screen's tooltips and the building popups. bind comes first, as
 * the calls find no nodes before it. A tooltip's show call stores its values in fields that the
 * tooltips share, places the node and fills it from those fields; a refresh later repeats only the
 * filling. With no level set, costs count as affordable. The popups store no values: they are
 * filled straight from the building and its type.
 */
#include "game/play/GPlayTooltips.h"

#include "engine/core/PropertyDataText.h"
#include "engine/platform/content/CDictionary.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingType.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GNumbers.h"
#include "game/play/GPlayTexts.h"
#include "game/screens/GNodeBinding.h"
#include "game/screens/GScreenTexts.h"

#include <algorithm>

namespace quorvane {

using namespace corvado;

namespace {

// Indexed by ETooltip, so the names must keep the enum's order.
const char* const tooltipNames[GPlayTooltips::ETT_COUNT] = {"MaterialsWorkersTooltipNode", "WorkersInfoNode",
                                                            "MoneyInfoNode", "FeatureInfoNode"};

TextNode* tooltipText(const BaseNode* node, const char* name)
{
    return node ? nodeCast<TextNode>(node->findChild(CStringId(name), 1)) : nullptr;
}

// "x " and the text, white or red.
void setCostText(TextNode* node, const core::stringw& text, bool affordable)
{
    // A tooltip that lacks one of the cost lines still gets its other lines filled.
    if (!node)
        return;
    node->setText(core::stringw(L"x ") + text);
    node->setTintColor(video::SColor(affordable ? GPlayTooltips::affordableTint : GPlayTooltips::unaffordableTint));
}

// "$" and the amount grouped, from the screens' dictionary.
core::stringw moneyText(s32 amount)
{
    return formatText("MoneyDollar", formatScore(amount));
}

void placeAndShow(BaseNode* node, const core::vector3df& position)
{
    if (!node)
        return;
    node->setPosition(position);
    node->setVisible(true);
}

} // namespace

core::vector3df GPlayTooltips::anchorUnder(const core::rectf& area)
{
    const f32 half = boxWidth / 2.f;
    // The middle is clamped to 90..934, half a box from either screen edge. An area from x 0 to 40
    // has its middle at 20, which becomes 90, so the anchor's x is 84.
    const f32 middle = std::min(std::max((area.UpperLeftCorner.X + area.LowerRightCorner.X) / 2.f, half), 1024.f - half);
    return core::vector3df(middle - anchorLeftOfMiddle, area.LowerRightCorner.Y + gapUnder + anchorBelowTop, 0.f);
}

core::rectf GPlayTooltips::screenArea(const BaseNode* node)
{
    if (!node)
        return core::rectf();
    // Elements 12 and 13 are the translation, 0 and 5 the x and y scale; rotation is left out. At
    // x 100, a width of 50 scaled by 2 ends at 200.
    const core::matrix4& at = node->getAbsoluteTransform();
    const core::vector3df& size = node->getBounds();
    return core::rectf(at[12], at[13], at[12] + size.X * at[0], at[13] + size.Y * at[5]);
}

void GPlayTooltips::bind(const BaseNode* gameMenu)
{
    for (s32 i = 0; i < ETT_COUNT; ++i)
        tooltips[i] = bindChild(gameMenu, tooltipNames[i]);
    incomeGuestsInfo = bindChild(gameMenu, "IncomeGuestsInfoNode");
    guestsInfo = bindChild(gameMenu, "GuestsInfoNode");
    // The popups show over the building pointed at: a press there is the
    // building's, never the menu's.
    BaseNode* popups[2] = {incomeGuestsInfo.get(), guestsInfo.get()};
    for (u32 i = 0; i < 2; ++i) {
        if (!popups[i])
            continue;
        popups[i]->setCanBeHit(false);
        // Read before showInfoPopup can move the line, which needs this place to put it back.
        if (const TextNode* line = tooltipText(popups[i], "GuestsText"))
            guestsLineHome[i] = line->getPosition();
    }
}

BaseNode* GPlayTooltips::getTooltip(ETooltip which) const
{
    // ETT_NONE is -1 and would index before the array; it gives null instead.
    return which > ETT_NONE && which < ETT_COUNT ? tooltips[which].get() : nullptr;
}

void GPlayTooltips::showCostsTooltip(const core::vector3df& position, const core::stringw& name, s32 moneyCost,
                                     f32 materials, s32 workersCost)
{
    // The fields are set before the fill, because fillTooltip reads them and not the arguments.
    title = name;
    money = moneyCost;
    amount = materials;
    workers = workersCost;
    placeAndShow(tooltips[ETT_COSTS].get(), position);
    fillTooltip(ETT_COSTS);
}

void GPlayTooltips::showWorkersTooltip(const core::vector3df& position, const core::stringw& name, s32 workersCost)
{
    title = name;
    workers = workersCost;
    placeAndShow(tooltips[ETT_WORKERS].get(), position);
    fillTooltip(ETT_WORKERS);
}

void GPlayTooltips::showMoneyTooltip(const core::vector3df& position, const core::stringw& name, bool checked,
                                     s32 money)
{
    title = name;
    check = checked;
    // The price goes into the field that holds the materials for the costs tooltip; fillTooltip
    // tells them apart by the tooltip's kind.
    amount = static_cast<f32>(money);
    placeAndShow(tooltips[ETT_MONEY].get(), position);
    fillTooltip(ETT_MONEY);
}

void GPlayTooltips::showFeatureTooltip(const core::vector3df& position, const core::stringw& name)
{
    title = name;
    placeAndShow(tooltips[ETT_FEATURE].get(), position);
    fillTooltip(ETT_FEATURE);
}

void GPlayTooltips::fillTooltip(ETooltip which)
{
    BaseNode* node = getTooltip(which);
    if (!node)
        return;
    // Compares the full amount although the text shows it truncated: a cost of 2.5 reads "x 2",
    // and a stock of 2 still leaves it red.
    const bool stocked = !level || level->materials >= amount;
    const bool staffed = !level || level->freeWorkers >= workers;
    switch (which) {
    case ETT_COSTS:
        setCostText(tooltipText(node, "MoneyText"), moneyText(money), !level || level->money >= money);
        setCostText(tooltipText(node, "MaterialsText"), core::stringw(truncatedToS32(amount)), stocked);
        setCostText(tooltipText(node, "WorkersText"), core::stringw(workers), staffed);
        break;
    case ETT_WORKERS:
        setCostText(tooltipText(node, "WorkersText"), core::stringw(workers), staffed);
        break;
    case ETT_MONEY:
        // Without check the price stays white, whatever money the player has.
        setCostText(tooltipText(node, "MoneyText"), moneyText(truncatedToS32(amount)),
                    !check || !level || level->money >= amount);
        break;
    default:
        break;
    }
    setNodeText(tooltipText(node, "NameText"), title);
}

void GPlayTooltips::hideTooltip(ETooltip which)
{
    showNode(getTooltip(which), false);
}

void GPlayTooltips::hideTooltips()
{
    for (s32 i = 0; i < ETT_COUNT; ++i)
        showNode(tooltips[i].get(), false);
}

void GPlayTooltips::refreshTooltips()
{
    for (s32 i = 0; i < ETT_COUNT; ++i) {
        // A hidden tooltip needs no refill, since its next show call fills it anew.
        if (tooltips[i] && tooltips[i]->isVisible())
            fillTooltip(static_cast<ETooltip>(i));
    }
}

void GPlayTooltips::showInfoPopup(const GBuildingType* type, GBuildingNode* building)
{
    if (!type || !building)
        return;
    const bool shows = type->type != EBK_HOTEL ? type->serveIncome > 0.f : type->level > 0;
    if (!shows)
        return;
    const bool owned = building->isOwnedByThePlayer();
    BaseNode* popup = owned ? incomeGuestsInfo.get() : guestsInfo.get();
    if (!popup)
        return;
    const core::vector3df& at = building->getPosition();
    // Only x is clamped: a building at x 20 gets its popup at 38, one at 900 at 846.
    popup->setPosition(core::vector3df(std::min(std::max(at.X, popupMinX), popupMaxX), at.Y, popupZ));
    popup->setVisible(true);
    setNodeText(tooltipText(popup, "NameText"), upperDisplayName(type));
    TextNode* incomeLine = tooltipText(popup, "IncomeText");
    const bool withIncome = type->level > 0 && owned;
    if (withIncome) {
        core::stringw text;
        setNodeText(incomeLine,
                    formatText("GamePlay_PopupIncome", formatText("MoneyDollar", building->formatIncomeText(text, type))));
    }
    showNode(incomeLine, withIncome);
    if (TextNode* guestsLine = tooltipText(popup, "GuestsText")) {
        // The index follows the order of popups in bind: 0 for the player's own building, 1 for
        // another's. The place is set on each call, because an earlier one may have moved the line
        // up to the income line's y.
        const core::vector3df& home = guestsLineHome[owned ? 0 : 1];
        guestsLine->setPosition(withIncome || !incomeLine ? home
                                                          : core::vector3df(home.X, incomeLine->getPosition().Y, home.Z));
    }
    core::stringw guests(L"x ");
    if (type->type == EBK_HOTEL)
        guests += formatCountText("GuestsSign", type->getGuestsCount(building->getLevelConfiguration()));
    else
        guests += formatCountText("GuestsSign", building->getServedGuests(type));
    setNodeText(tooltipText(popup, "GuestsText"), guests);
}

void GPlayTooltips::hideInfoPopups()
{
    showNode(incomeGuestsInfo.get(), false);
    showNode(guestsInfo.get(), false);
}

} // namespace quorvane
