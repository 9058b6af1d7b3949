/*
 * Exercises the materials and workers offer panels on a MenuStage, which supplies the level, its
 * configuration and the tabs. Tests change the configuration before fillOffersLists, which builds
 * the list items, and change money or deliveries on the level before a refresh, which updates what
 * can be bought, the progress and the hints. Hover, leave and press calls then go in with a list
 * and an index, and the results are read from the texts or from the orders the level recorded.
 */
#include "game/play/GOffersPanels.h"

#include "tests/game/play/MenuTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace corvado;
using namespace quorvane;
using quorvane::testing::MenuStage;
using quorvane::testing::childOf;
using quorvane::testing::textIn;

namespace {

class OffersPanels : public ::testing::Test {
protected:
    OffersPanels()
        : dictionary({{"MoneyDollar", "$#p"},
                      {"InProgress_PBMaterials", "#p units on the way"},
                      {"InProgress_PBWorker", "#p worker on the way"},
                      {"InProgress_PBWorkers", "#p workers on the way"},
                      {"Hint_MaterialsBuy", "Buy #p for #p"},
                      {"Hint_MaterialsCantBuy", "Too dear: #p"},
                      {"Hint_MaterialsTab", "Materials"},
                      {"Hint_WorkersBuy", "Train #p for #p"},
                      {"Hint_WorkersTab", "Workers"}})
    {
        // A negative countdown means that nothing is on its way; zero still counts as a delivery,
        // so both start at -1.
        stage.level->materialsDeliveryCountdown = -1.f;
        stage.level->workersDeliveryCountdown = -1.f;
    }

    ListNode* list(GOffersPanels::EKind kind) const { return stage.offers.getList(kind); }
    // The offers tabs are found by adding the kind to 3, so the values of EKind must keep the
    // order of the pages.
    BaseNode* tab(GOffersPanels::EKind kind) const { return stage.tabScene->getPage(3 + kind); }
    BaseNode* progress(GOffersPanels::EKind kind) const { return childOf(tab(kind), "ProgressNode"); }

    // Declared before stage so that the texts are in place when the stage is built and last until
    // it is destroyed.
    fixtures::DictionaryScope dictionary;
    MenuStage stage;
};

} // namespace

// The price shown and charged is the offer's price times the level's modifier, here 1000 * 1.5 =
// 1500 for materials and 200 * 2 = 400 for workers.
TEST_F(OffersPanels, APriceTakesTheLevelsMultiplierAndAnOfferIsEnabledFromThatMuchMoney)
{
    // The fraction shows that the amount is cut and not rounded: 1234.9 is displayed as 1,234.
    stage.config->materialsOffers[0]->amount = 1234.9f;
    stage.config->materialsOffers[0]->price = 1000.f;
    stage.config->modifierValues.materialPriceM = 1.5f;
    stage.config->workersOffers[0]->amount = 3.f;
    stage.config->workersOffers[0]->price = 200.f;
    stage.config->modifierValues.workerPriceM = 2.f;
    stage.offers.fillOffersLists();
    EXPECT_EQ(std::wstring(L"Materials"), textIn(tab(GOffersPanels::EOK_MATERIALS), "HintText"));

    // Money equal to the price is enough, one less is not. The workers offer at 400 stays enabled
    // in both cases, so each offer is judged by its own price.
    const struct {
        f32 money;
        bool enabled;
    } cases[] = {{1500.f, true}, {1499.f, false}};
    for (const auto& entry : cases) {
        stage.level->money = entry.money;
        // The lists were filled once before the loop; a refresh alone brings the enabled state in
        // line with the new money.
        stage.offers.refreshOffersPanels();
        const ListNodeItem* materials = list(GOffersPanels::EOK_MATERIALS)->getItem(0);
        EXPECT_EQ(std::wstring(L"1,234"), materials->getText(0).c_str());
        EXPECT_EQ(std::wstring(L"$1,500"), materials->getText(1).c_str());
        EXPECT_EQ(entry.enabled, materials->isEnabled()) << entry.money;
        const ListNodeItem* workers = list(GOffersPanels::EOK_WORKERS)->getItem(0);
        EXPECT_EQ(std::wstring(L"3"), workers->getText(0).c_str());
        EXPECT_EQ(std::wstring(L"$400"), workers->getText(1).c_str());
        EXPECT_TRUE(workers->isEnabled());
    }

    // The hint of an offer pointed at tells whether the player can pay it.
    EXPECT_TRUE(stage.offers.onItemHovered(list(GOffersPanels::EOK_MATERIALS), 0));
    // The loop ended with 1499 in hand, one short of the price, so the hint refuses.
    EXPECT_EQ(std::wstring(L"Too dear: 1,234"), textIn(tab(GOffersPanels::EOK_MATERIALS), "HintText"));
    stage.level->money = 1500.f;
    stage.offers.refreshOffersPanels();
    EXPECT_TRUE(stage.offers.onItemHovered(list(GOffersPanels::EOK_MATERIALS), 0));
    EXPECT_EQ(std::wstring(L"Buy 1,234 for 1,500"), textIn(tab(GOffersPanels::EOK_MATERIALS), "HintText"));
    // Leaving the list brings back the tab's own hint in place of the offer's.
    EXPECT_TRUE(stage.offers.onListLeft(list(GOffersPanels::EOK_MATERIALS)));
    EXPECT_EQ(std::wstring(L"Materials"), textIn(tab(GOffersPanels::EOK_MATERIALS), "HintText"));
}

TEST_F(OffersPanels, EveryOfferFromTheFifthOnTakesTheFifthTemplate)
{
    // The stage's configuration comes with six materials offers; a seventh shows that the fifth
    // template repeats for more than one extra offer.
    stage.config->materialsOffers.push_back(CSharedRef<GPurchaseOffer>(new GPurchaseOffer(1.f, 1.f, 1.f)));
    ASSERT_EQ(7u, stage.config->materialsOffers.size());
    stage.offers.fillOffersLists();
    const char* materials[] = {"Game_MaterialsButton1", "Game_MaterialsButton2", "Game_MaterialsButton3",
                               "Game_MaterialsButton4", "Game_MaterialsButton5", "Game_MaterialsButton5",
                               "Game_MaterialsButton5"};
    ASSERT_EQ(7u, list(GOffersPanels::EOK_MATERIALS)->getItemCount());
    for (u32 i = 0; i < 7; ++i) {
        EXPECT_EQ(CStringId(materials[i]), list(GOffersPanels::EOK_MATERIALS)->getItem(i)->getTemplateId()) << i;
        // Items that share a template are still told apart by their user data, which points at the
        // offer itself.
        EXPECT_EQ(stage.config->materialsOffers[i].get(), list(GOffersPanels::EOK_MATERIALS)->getItemUserData(i));
    }
    ASSERT_EQ(4u, list(GOffersPanels::EOK_WORKERS)->getItemCount());
    // The workers list has four offers, so its last one still takes a template of its own number.
    EXPECT_EQ(CStringId("Game_WorkersButton4"), list(GOffersPanels::EOK_WORKERS)->getItem(3)->getTemplateId());
}

TEST_F(OffersPanels, AMaterialsDeliveryShowsItsProgressAndDisablesOnlyTheMaterialsOffers)
{
    // More money than any offer costs, so a disabled offer can only be due to the delivery.
    stage.level->money = 1e9f;
    stage.offers.fillOffersLists();
    stage.level->materialsDeliveryLength = 1000.f;
    // The countdown is the time left, so the bar shows what has passed: 1000 - 300 = 700.
    stage.level->materialsDeliveryCountdown = 300.f;
    stage.level->materialsInDelivery = 2499.6f;
    stage.offers.refreshOffersPanels();

    ASSERT_TRUE(progress(GOffersPanels::EOK_MATERIALS)->isVisible());
    const BaseProgressBarNode* bar =
        nodeCast<BaseProgressBarNode>(childOf(progress(GOffersPanels::EOK_MATERIALS), "ProgressBar"));
    ASSERT_NE(nullptr, bar);
    EXPECT_FLOAT_EQ(1000.f, bar->getMaxValue());
    EXPECT_FLOAT_EQ(700.f, bar->getValue()) << "total - countdown";
    // The amount on its way is rounded, 2499.6 to 2,500, unlike the amount of an offer, which is
    // cut.
    EXPECT_EQ(std::wstring(L"2,500 units on the way"), textIn(progress(GOffersPanels::EOK_MATERIALS), "Text"));
    // The fixture's dictionary has no entry for this key, so the text keeps its %key% form.
    const std::wstring deliveryHint = L"%InProgress_MaterialsHint%";
    EXPECT_EQ(deliveryHint, textIn(tab(GOffersPanels::EOK_MATERIALS), "HintText"));
    for (u32 i = 0; i < list(GOffersPanels::EOK_MATERIALS)->getItemCount(); ++i)
        EXPECT_FALSE(list(GOffersPanels::EOK_MATERIALS)->isItemEnabled(i)) << i;
    // The hover is still handled, but during a delivery it does not replace the hint.
    EXPECT_TRUE(stage.offers.onItemHovered(list(GOffersPanels::EOK_MATERIALS), 0));
    EXPECT_EQ(deliveryHint, textIn(tab(GOffersPanels::EOK_MATERIALS), "HintText")) << "kept on hover";

    EXPECT_FALSE(progress(GOffersPanels::EOK_WORKERS)->isVisible());
    for (u32 i = 0; i < list(GOffersPanels::EOK_WORKERS)->getItemCount(); ++i)
        EXPECT_TRUE(list(GOffersPanels::EOK_WORKERS)->isItemEnabled(i)) << i;
    EXPECT_TRUE(stage.offers.onItemHovered(list(GOffersPanels::EOK_WORKERS), 0));
    EXPECT_NE(std::wstring::npos, textIn(tab(GOffersPanels::EOK_WORKERS), "HintText").find(L"Train"));

    // The delivery over, the panel goes.
    stage.level->materialsDeliveryCountdown = -1.f;
    // Refreshes one kind alone, which is enough to hide its progress and enable its offers again.
    stage.offers.refreshOffersPanel(GOffersPanels::EOK_MATERIALS);
    EXPECT_FALSE(progress(GOffersPanels::EOK_MATERIALS)->isVisible());
    EXPECT_TRUE(list(GOffersPanels::EOK_MATERIALS)->isItemEnabled(0));
}

TEST_F(OffersPanels, TheWorkersOnTheWayAreCountedInTheSingularOnlyForOne)
{
    // Exactly 1 takes the singular text; 2 and 1200 take the plural, the latter with a thousands
    // separator.
    const struct {
        s32 workers;
        const wchar_t* text;
    } cases[] = {{1, L"1 worker on the way"}, {2, L"2 workers on the way"}, {1200, L"1,200 workers on the way"}};
    stage.offers.fillOffersLists();
    for (const auto& entry : cases) {
        stage.level->workersDeliveryLength = 500.f;
        // At zero the delivery still shows, as only a negative countdown ends it.
        stage.level->workersDeliveryCountdown = 0.f;
        stage.level->workersInDelivery = entry.workers;
        stage.offers.refreshOffersPanel(GOffersPanels::EOK_WORKERS);
        EXPECT_EQ(std::wstring(entry.text), textIn(progress(GOffersPanels::EOK_WORKERS), "Text"));
        EXPECT_EQ(std::wstring(L"%InProgress_WorkersHint%"), textIn(tab(GOffersPanels::EOK_WORKERS), "HintText"));
    }
}

TEST_F(OffersPanels, PressingAnOfferOrdersItOfItsKind)
{
    stage.offers.fillOffersLists();
    EXPECT_TRUE(stage.offers.onItemPressed(list(GOffersPanels::EOK_MATERIALS), 2));
    EXPECT_TRUE(stage.offers.onItemPressed(list(GOffersPanels::EOK_WORKERS), 1));
    // An index of -1 is handled but orders nothing, which is why one worker order is expected
    // below after two presses.
    EXPECT_TRUE(stage.offers.onItemPressed(list(GOffersPanels::EOK_WORKERS), -1));
    ASSERT_EQ(1u, stage.level->materialOrders.size());
    EXPECT_EQ(stage.config->materialsOffers[2].get(), stage.level->materialOrders[0]);
    ASSERT_EQ(1u, stage.level->workerOrders.size());
    EXPECT_EQ(stage.config->workersOffers[1].get(), stage.level->workerOrders[0]);
    // The result tells whether the list belongs to the offers panels, not whether an order was
    // placed.
    EXPECT_FALSE(stage.offers.onItemPressed(stage.list(GBuildMenu::EBK_HOTELS), 0)) << "not an offers list";
}
