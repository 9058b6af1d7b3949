/*
 * Runs the two tabs where the player orders materials and hires workers. Both use the same code,
 * with a kind that indexes the table of names, the bound nodes and the lists. bind finds the
 * nodes, fillOffersLists puts the level's offers into the lists, and refreshOffersPanels then
 * updates prices, enabled items and delivery progress from the level. The item handlers recognise
 * their list, read the offer stored in the item, and either show a hint or place the order.
 */
#include "game/play/GOffersPanels.h"

#include "engine/core/TextUtils.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GLevelConfiguration.h"
#include "game/model/GNumbers.h"
#include "game/model/GPlayMenuRules.h"
#include "game/model/GPurchaseOffer.h"
#include "game/play/GPlayTexts.h"
#include "game/screens/GNodeBinding.h"
#include "game/screens/GScreenTexts.h"

#include <cmath>
#include <string>

namespace quorvane {

using namespace corvado;

namespace {

// Node names, templates and texts of one kind. The buy, refusal and default hints are keys passed
// to the formatting functions; deliveryHint is set on the node directly.
struct SOffersKind {
    const char* tab;
    const char* list;
    const char* elementTemplate;
    const char* buyHint;
    const char* cantBuyHint;
    const char* defaultHint;
    const wchar_t* deliveryHint;
};

// Indexed by EKind, so the rows must stay in the enum's order: materials first, then workers.
const SOffersKind offersKinds[GOffersPanels::EOK_COUNT] = {
    {"Tab4", "BuyMaterialsList", "Game_MaterialsButton", "Hint_MaterialsBuy", "Hint_MaterialsCantBuy",
     "Hint_MaterialsTab", L"%InProgress_MaterialsHint%"},
    {"Tab5", "TrainWorkersList", "Game_WorkersButton", "Hint_WorkersBuy", "Hint_WorkersCantBuy", "Hint_WorkersTab",
     L"%InProgress_WorkersHint%"},
};

// Points into the level's configuration, which owns the offers. Null without a level or a
// configuration.
const std::vector<CSharedRef<GPurchaseOffer>>* offersOf(const GGameLevelScene* level, GOffersPanels::EKind kind)
{
    const GLevelConfiguration* configuration = level ? level->getLevelConfiguration() : nullptr;
    if (!configuration)
        return nullptr;
    return kind == GOffersPanels::EOK_MATERIALS ? &configuration->materialsOffers : &configuration->workersOffers;
}

// The fraction is cut, not rounded: 1250.9 is shown as 1250 with its separator.
core::stringw grouped(f64 value)
{
    return formatIntWithSeparator(truncatedToS32(value), L',');
}

} // namespace

// Looks up each tab's nodes from the tab inwards. It has to run before the lists are filled, since
// filling skips a list that is not bound.
void GOffersPanels::bind(TabSceneNode* tabScene)
{
    for (s32 kind = 0; kind < EOK_COUNT; ++kind) {
        STab& tab = tabs[kind];
        tab.tab = bindChild(tabScene, offersKinds[kind].tab);
        tab.progress = bindChild(tab.tab.get(), "ProgressNode");
        tab.bar = bindChild<BaseProgressBarNode>(tab.progress.get(), "ProgressBar");
        tab.text = bindChild<TextNode>(tab.progress.get(), "Text");
        tab.hint = bindChild<TextNode>(tab.tab.get(), "HintText");
        const CSharedRef<BaseNode> buttons = bindChild(tab.tab.get(), "ButtonsNode");
        lists[kind] = bindChild<ListNode>(buttons.get(), offersKinds[kind].list);
    }
}

f32 GOffersPanels::priceOf(EKind kind, const GPurchaseOffer& offer) const
{
    // The level can change the price; without one the offer's own price is used. The item's text
    // and the hint both come through here, so they agree.
    return level ? purchasePrice(*level, kind == EOK_MATERIALS, offer) : offer.price;
}

bool GOffersPanels::isDelivering(EKind kind) const
{
    if (!level)
        return false;
    // A countdown of 0 still counts as delivering; only a negative one means that no order is
    // under way.
    return (kind == EOK_MATERIALS ? level->materialsDeliveryCountdown : level->workersDeliveryCountdown) >= 0.f;
}

void GOffersPanels::fillOffersList(EKind kind)
{
    ListNode* list = lists[kind].get();
    const std::vector<CSharedRef<GPurchaseOffer>>* offers = offersOf(level, kind);
    if (!list || !offers)
        return;
    list->setItemCount(static_cast<s32>(offers->size()));
    for (u32 i = 0; i < offers->size(); ++i) {
        // Each item carries its offer, which is how refreshing, hovering and pressing get from an
        // item back to the offer.
        list->setItemUserData(i, (*offers)[i].get());
        // Templates are numbered from 1, and items past the last number reuse it. If the last were
        // 4, the items at 0 to 3 would take 1 to 4 and the item at 4 would take 4 again.
        const u32 number = i + 1 < lastTemplateNumber ? i + 1 : lastTemplateNumber;
        list->setItemId(i, CStringId((std::string(offersKinds[kind].elementTemplate) + std::to_string(number)).c_str()));
    }
    list->refreshElements();
    setOffersHint(kind, nullptr, false);
}

void GOffersPanels::fillOffersLists()
{
    fillOffersList(EOK_MATERIALS);
    fillOffersList(EOK_WORKERS);
}

// Brings one tab up to date with the level: first the progress part, then every offer in the list.
// It changes existing items only, so fillOffersList must have created them.
void GOffersPanels::refreshOffersPanel(EKind kind)
{
    if (!level)
        return;
    const STab& tab = tabs[kind];
    const bool delivering = isDelivering(kind);
    showNode(tab.progress.get(), delivering);
    if (delivering) {
        const bool materials = kind == EOK_MATERIALS;
        const f32 total = materials ? level->materialsDeliveryLength : level->workersDeliveryLength;
        const f32 countdown = materials ? level->materialsDeliveryCountdown : level->workersDeliveryCountdown;
        if (tab.bar) {
            tab.bar->setMaxValue(total);
            // The countdown falls while the bar should grow: with a length of 8000 and 6000 left,
            // the bar stands at 2000.
            tab.bar->setValue(total - countdown);
        }
        if (materials)
            setNodeText(tab.text.get(), formatCountText("InProgress_PBMaterials",
                                                        truncatedToS32(std::floor(level->materialsInDelivery + 0.5))));
        else
            setNodeText(tab.text.get(), formatCountText(level->workersInDelivery == 1 ? "InProgress_PBWorker"
                                                                                         : "InProgress_PBWorkers",
                                                        level->workersInDelivery));
        // Replaces the offers' hint while a delivery runs; onItemHovered leaves it in place for
        // the same reason.
        setNodeText(tab.hint.get(), offersKinds[kind].deliveryHint);
    }
    ListNode* list = lists[kind].get();
    if (!list)
        return;
    for (u32 i = 0; i < list->getItemCount(); ++i) {
        const GPurchaseOffer* offer = dynamic_cast<const GPurchaseOffer*>(list->getItemUserData(i));
        if (!offer)
            continue;
        const f32 price = priceOf(kind, *offer);
        // An item is enabled exactly when the purchase is not refused. onItemHovered later reads
        // this flag to choose between the buying and the refusing hint.
        list->setItemEnabled(i, purchaseRefusal(*level, kind == EOK_MATERIALS, offer) == EMR_NONE);
        // Text 0 is the amount, with a separator for materials and as a plain number for workers;
        // text 1 is the price.
        list->setItemText(i, 0, kind == EOK_MATERIALS ? grouped(offer->amount)
                                                      : core::stringw(truncatedToS32(offer->amount)));
        list->setItemText(i, 1, formatMoneyText(truncatedToS32(price)));
    }
    list->refreshElements();
}

void GOffersPanels::refreshOffersPanels()
{
    refreshOffersPanel(EOK_MATERIALS);
    refreshOffersPanel(EOK_WORKERS);
}

void GOffersPanels::setOffersHint(EKind kind, const GPurchaseOffer* offer, bool affordable)
{
    TextNode* hint = tabs[kind].hint.get();
    const SOffersKind& texts = offersKinds[kind];
    // No offer gives the tab's default hint, whatever affordable says. The buying hint takes
    // amount and price, the refusing one only the amount.
    if (!offer)
        setNodeText(hint, formatText(texts.defaultHint, L""));
    else if (affordable)
        setNodeText(hint, formatText2(texts.buyHint, grouped(offer->amount), grouped(priceOf(kind, *offer))));
    else
        setNodeText(hint, formatText(texts.cantBuyHint, grouped(offer->amount)));
}

s32 GOffersPanels::kindOfList(const BaseNode* node) const
{
    for (s32 kind = 0; kind < EOK_COUNT; ++kind) {
        // An unbound list is null as well, so without the test of node a null argument would match
        // it.
        if (node && lists[kind].get() == node)
            return kind;
    }
    return -1;
}

bool GOffersPanels::onItemHovered(ListNode* list, s32 item)
{
    const s32 kind = kindOfList(list);
    // False passes the event on, as the list belongs to another part of the screen. For its own
    // lists the handler returns true even if nothing changes.
    if (kind < 0)
        return false;
    const EKind offersKind = static_cast<EKind>(kind);
    if (isDelivering(offersKind) || item < 0)
        return true;
    const GPurchaseOffer* offer = dynamic_cast<const GPurchaseOffer*>(list->getItemUserData(item));
    if (offer)
        setOffersHint(offersKind, offer, list->isItemEnabled(item));
    return true;
}

bool GOffersPanels::onItemPressed(ListNode* list, s32 item)
{
    const s32 kind = kindOfList(list);
    if (kind < 0)
        return false;
    // A negative item means none was hit, so its data must not be read.
    const GPurchaseOffer* offer = item >= 0 ? dynamic_cast<const GPurchaseOffer*>(list->getItemUserData(item)) : nullptr;
    if (offer && level) {
        // The order goes to the level, and nothing is redrawn here; the panel shows it at the next
        // refresh.
        if (kind == EOK_MATERIALS)
            level->orderMaterials(offer);
        else
            level->hireWorkers(offer);
    }
    return true;
}

bool GOffersPanels::onListLeft(const BaseNode* list)
{
    const s32 kind = kindOfList(list);
    if (kind < 0)
        return false;
    // Puts the default hint back once the pointer leaves. During a delivery the next refresh
    // writes the delivery text again.
    setOffersHint(static_cast<EKind>(kind), nullptr, false);
    return true;
}

} // namespace quorvane
