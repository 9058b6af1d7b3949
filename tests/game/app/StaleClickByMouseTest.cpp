// A press goes to what stood under the pointer, and a locked upgrade says what
// unlocks it, as a player meets them: the whole game in process under its own
// Xvfb on the demo documents, every step an X mouse event. On the first level
// a camping is put up for sale; its buyer's offer runs out while the player
// presses Accept, and again just before the player's click lands there: the
// building menu's Demolish, which takes Accept's place, takes neither, and
// takes a click once the player has looked at it. In the shop a locked
// upgrade's popup shows no price but what unlocks it, and a click on it says
// so again.
#include "tests/game/app/CampaignPlayerSupport.h"
#include "tests/game/app/PlayByMouseSupport.h"

#include "engine/core/SceneManager.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "engine/platform/profiles/CProfileProperties.h"
#include "engine/widgets/ListNode.h"
#include "engine/widgets/TabSceneNode.h"
#include "engine/widgets/TextNode.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingType.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GPlayMenuRules.h"
#include "game/play/GBuildMenu.h"
#include "game/play/GGamePlayScene.h"
#include "game/play/GPlayTooltips.h"
#include "game/screens/GMapScene.h"
#include "game/screens/GShopButton.h"
#include "game/screens/GShopScene.h"
#include "tests/support/PreparedPlayer.h"

#include <string>

namespace quorvane {
namespace {

using namespace corvado;

class StaleClickByMouse : public testing::PlayByMouse {
protected:
    // A new player's first level shown, its objectives confirmed.
    void startTheFirstLevel()
    {
        ASSERT_NO_FATAL_FAILURE(startAsPlayerWhoWon(-1));
        ASSERT_TRUE(clickOn(current()->findChild(CStringId("NewGameButton"), 6)));
        ASSERT_TRUE(runUntil([&] { return showing(EGT_LEVEL_OBJECTIVES_SCENE); }, 20000)) << currentScreen();
        ASSERT_TRUE(clickOn(current()->findChild(CStringId("OkButton"), 6)));
        ASSERT_TRUE(runUntil([&] { return showing(EGT_GAME_PLAY_SCENE); }, 5000)) << currentScreen();
        play = nodeCast<GGamePlayScene>(current());
        ASSERT_NE(nullptr, play);
        ASSERT_TRUE(runFor(300));
    }
    static std::string textIn(const BaseNode* parent, const char* name, u32 depth = 1)
    {
        const TextNode* text = parent ? nodeCast<TextNode>(parent->findChild(CStringId(name), depth)) : nullptr;
        return text ? core::stringc(text->getText().c_str()).c_str() : std::string("(no ") + name + ")";
    }
    // The pointer brought onto node (from a little beside it, should it
    // rest there already) and rested, as a player reads what it shows.
    bool pointAt(const BaseNode* node)
    {
        core::vector2di at;
        return testing::pointOn(current(), playedLevel(), node, at) &&
               client.movePointerTo(window(), at.X + 3, at.Y + 3) && runFor(40) &&
               client.movePointerTo(window(), at.X, at.Y) && runFor(ControlNode::pressSettleMs + 300);
    }
    s32 activeTab() const { return play->actionsTabScene->getActiveTabIndex(); }
    bool tabsSettled()
    {
        return runUntil([&] { return !play->actionsTabScene->isSwitching(); }, 3000);
    }
    ControlNode* inTab(s32 tab, const char* name) const
    {
        BaseNode* page = play->actionsTabScene->getPage(tab);
        return page ? nodeCast<ControlNode>(page->findChild(CStringId(name), 3)) : nullptr;
    }
    // The camping selected by a click, its tab shown.
    void select(GBuildingNode* camping, s32 tab)
    {
        for (u32 tries = 0; tries < 6 && (playedLevel()->getSelectedBuilding() != camping || activeTab() != tab);
             ++tries) {
            ASSERT_TRUE(clickOn(camping));
            ASSERT_TRUE(tabsSettled());
        }
        ASSERT_EQ(camping, playedLevel()->getSelectedBuilding());
        ASSERT_EQ(tab, activeTab());
    }
    // A buyer waits for the camping (for sale since sold by its Sell button);
    // the buy-request tab shows; the pointer rests on its Accept. at: where.
    void waitForTheBuyer(GBuildingNode* camping, core::vector2di& at)
    {
        ASSERT_TRUE(fastUntil([&] { return camping->isBuyerWaiting(); }, 90000)) << "no buyer came";
        ASSERT_NO_FATAL_FAILURE(select(camping, EAT_BUY_REQUEST));
        ControlNode* accept = inTab(EAT_BUY_REQUEST, "AcceptSellOfferButton");
        ASSERT_NE(nullptr, accept);
        ASSERT_TRUE(testing::pointOn(current(), playedLevel(), accept, at));
        ASSERT_TRUE(client.movePointerTo(window(), at.X, at.Y) && runFor(100));
    }
    // The game stepped until the buyer's wait is within ms of its end.
    bool runUntilTheOfferHasLeft(GBuildingNode* camping, s32 ms)
    {
        return runUntil([&] { return camping->getSaleCountdown() - camping->getSaleElapsed() <= ms; }, 30000);
    }
    bool demolished(const GBuildingNode* camping) const
    {
        return camping->getOperationState() == EBO_DEMOLITION ||
               camping->getBuildingType()->name == CStringId("BuildingPlace");
    }

    GGamePlayScene* play = nullptr;
};

TEST_F(StaleClickByMouse, ABuyersOfferThatRunsOutUnderAPressOnAcceptTakesNoDemolishUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(startTheFirstLevel());

    GBuildingNode* camping = building("Place4");
    ASSERT_NE(nullptr, camping);
    ASSERT_EQ(CStringId("Camping1"), camping->getBuildingType()->name);
    ASSERT_NO_FATAL_FAILURE(select(camping, EAT_BUILDING));
    ASSERT_TRUE(clickOn(play->hotelButtons->findChild(CStringId("SellButton"), 1)));
    ASSERT_TRUE(camping->isForSale());

    // Where Accept stands, the building tab has Demolish.
    core::vector2di at;
    ASSERT_NO_FATAL_FAILURE(waitForTheBuyer(camping, at));
    ControlNode* destroy = nodeCast<ControlNode>(play->hotelButtons->findChild(CStringId("DestroyButton"), 1));
    ASSERT_NE(nullptr, destroy);

    // 1. The press goes down on Accept; the offer runs out under it; the
    // release lands on Demolish.
    ASSERT_TRUE(runUntilTheOfferHasLeft(camping, 60));
    ASSERT_TRUE(client.pressButton(1, true));
    ASSERT_TRUE(runUntil([&] { return !camping->isBuyerWaiting(); }, 2000));
    ASSERT_TRUE(tabsSettled() && runFor(100));
    picture("stale-click-demolish-under-the-pointer");
    ASSERT_EQ(EAT_BUILDING, activeTab());
    ASSERT_TRUE(destroy->isVisible() && destroy->isEnabled());
    core::vector2di destroyAt;
    ASSERT_TRUE(testing::pointOn(current(), playedLevel(), destroy, destroyAt));
    ASSERT_TRUE(destroy->isHit(core::vector3df(f32(at.X), f32(at.Y), 0.f)))
        << "Demolish stands where Accept stood, at " << at.X << "," << at.Y;
    ASSERT_TRUE(client.pressButton(1, false) && runFor(300));
    EXPECT_FALSE(demolished(camping)) << "the release of a press begun on Accept";

    // 2. The camping, still for sale, draws a second buyer; the offer runs
    // out just before the click lands: Demolish appeared under the pointer
    // less than half a second before.
    ASSERT_TRUE(camping->isForSale());
    ASSERT_NO_FATAL_FAILURE(waitForTheBuyer(camping, at));
    ASSERT_TRUE(runUntil([&] { return !camping->isBuyerWaiting(); }, 30000));
    ASSERT_TRUE(tabsSettled());
    ASSERT_LT(destroy->getStandingMs(), ControlNode::pressSettleMs);
    ASSERT_TRUE(client.pressButton(1, true) && runFor(30) && client.pressButton(1, false) && runFor(300));
    EXPECT_FALSE(demolished(camping)) << "a click on Demolish that had just appeared";

    // Looked at, Demolish takes the click.
    ASSERT_TRUE(clickOn(destroy));
    EXPECT_TRUE(demolished(camping)) << "a click on Demolish that stood there";
}

TEST_F(StaleClickByMouse, ALockedUpgradesPopupShowsNoPriceButWhatUnlocksItUnderXvfb)
{
    GShopScene* shop = nullptr;
    ASSERT_NO_FATAL_FAILURE(openShopAsPlayerWhoWon(2, shop));

    GShopButton* locked = nullptr;
    for (const CSharedRef<GShopButton>& button : shop->shopButtons)
        if (!locked && button->isLocked() && button->isVisible())
            locked = button.get();
    ASSERT_NE(nullptr, locked) << "a player after location 2 has locked upgrades";
    const TextNode* price = locked->getPriceText();
    ASSERT_NE(nullptr, price);
    const std::string shown = core::stringc(price->getText().c_str()).c_str();
    EXPECT_NE(std::string::npos, shown.find("Locked")) << shown;
    ASSERT_NE(nullptr, locked->getBoughtMark());
    EXPECT_TRUE(locked->getBoughtMark()->isVisible()) << "its corner shows the lock";
    EXPECT_EQ(std::string::npos, shown.find('$')) << shown;

    // Pointed at: the popup names what unlocks it and no price.
    core::vector2di at;
    ASSERT_TRUE(testing::pointOn(current(), nullptr, locked, at));
    ASSERT_TRUE(client.movePointerTo(window(), at.X, at.Y) && runFor(300));
    ASSERT_TRUE(shop->infoPanel && shop->infoPanel->isVisible());
    const TextNode* title = nodeCast<TextNode>(shop->infoPanel->findChild(CStringId("Title"), 1));
    ASSERT_NE(nullptr, title);
    const std::string titleText = core::stringc(title->getText().c_str()).c_str();
    EXPECT_EQ(std::string::npos, titleText.find("Price")) << titleText;
    EXPECT_NE(std::string::npos, titleText.find("win level")) << titleText;
    picture("locked-upgrade-popup");

    // A click on it: still no purchase, and the popup says why.
    const std::string bought = CProfileManager::Instance().activeProfile->getString("BoughtUpgrades").c_str();
    ASSERT_TRUE(client.movePointerTo(window(), 500, 700) && runFor(300));
    EXPECT_FALSE(shop->infoPanel->isVisible());
    ASSERT_TRUE(clickOn(locked));
    EXPECT_TRUE(shop->infoPanel->isVisible()) << "the click says why";
    EXPECT_EQ(bought, CProfileManager::Instance().activeProfile->getString("BoughtUpgrades").c_str());
}

TEST_F(StaleClickByMouse, TheCardTheTooltipsAndARefusalForMoneyAsDrawnUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(startTheFirstLevel());
    GGameLevelScene* level = playedLevel();

    // The player's camping: its card names its figure the sale value.
    GBuildingNode* camping = building("Place4");
    ASSERT_NE(nullptr, camping);
    ASSERT_NO_FATAL_FAILURE(select(camping, EAT_BUILDING));
    const BaseNode* card = play->actionsTabScene->getPage(EAT_BUILDING)->findChild(CStringId("BuildingInfoNode"), 2);
    const std::string cardName = textIn(card, "NameText");
    EXPECT_NE(std::string::npos, cardName.find("sale value")) << cardName;
    picture("card-sale-value");

    // Its Upgrade pointed at: the costs tooltip has the money it takes.
    ControlNode* upgrade = nodeCast<ControlNode>(play->hotelButtons->findChild(CStringId("UpgradeButton"), 1));
    ASSERT_NE(nullptr, upgrade);
    ASSERT_TRUE(pointAt(upgrade));
    const BaseNode* costs = play->tooltips.getTooltip(GPlayTooltips::ETT_COSTS);
    ASSERT_NE(nullptr, costs);
    EXPECT_TRUE(costs->isVisible());
    const std::string upgradeMoney = textIn(costs, "MoneyText", 3);
    EXPECT_NE(std::string::npos, upgradeMoney.find('$')) << upgradeMoney;
    picture("upgrade-tooltip");

    // A camping built on one empty place leaves too little money for a
    // second: on another, pointed at, the item says why; clicked, nothing is
    // built and it still says so.
    const auto emptyPlace = [&]() -> GBuildingNode* {
        for (u32 i = 0; i < level->getBuildingCount(); ++i) {
            GBuildingNode* each = level->getBuilding(i);
            if (each->isOwnedByThePlayer() && each->getBuildingType()->level == 0 && each->isVisible() &&
                each->getOperationState() == 0)
                return each;
        }
        return nullptr;
    };
    ListNode* hotels = play->buildMenu.getList(GBuildMenu::EBK_HOTELS);
    ASSERT_NE(nullptr, hotels);
    const auto openHotels = [&](GBuildingNode* place) {
        ASSERT_NO_FATAL_FAILURE(select(place, GBuildMenu::emptyPlaceTab));
        ASSERT_TRUE(
            clickOn(play->actionsTabScene->getPage(GBuildMenu::emptyPlaceTab)->findChild(CStringId("HotelsButton"), 2)));
        ASSERT_TRUE(tabsSettled());
        ASSERT_EQ(GBuildMenu::EBK_HOTELS, activeTab());
        ASSERT_GT(hotels->getElementCount(), 0u);
    };
    GBuildingNode* first = emptyPlace();
    ASSERT_NE(nullptr, first);
    ASSERT_NO_FATAL_FAILURE(openHotels(first));
    const f32 before = level->money;
    ASSERT_TRUE(clickOn(hotels->getElement(0)));
    ASSERT_EQ(CStringId("Camping1"), first->getBuildingType()->name);
    ASSERT_LT(level->money, before - level->money) << "a second camping is beyond the money left";
    GBuildingNode* place = emptyPlace();
    ASSERT_NE(nullptr, place);
    ASSERT_NE(first, place);
    ASSERT_NO_FATAL_FAILURE(openHotels(place));
    const f32 left = level->money;
    ASSERT_TRUE(pointAt(hotels->getElement(0)));
    const BaseNode* tab = play->buildMenu.getTab(GBuildMenu::EBK_HOTELS);
    EXPECT_NE(std::string::npos, textIn(tab, "HintText").find("Not enough money")) << textIn(tab, "HintText");
    const std::string buildMoney = textIn(costs, "MoneyText", 3);
    EXPECT_NE(std::string::npos, buildMoney.find('$')) << buildMoney;
    EXPECT_EQ("NOT ENOUGH MONEY", textIn(costs, "NameText", 3)) << "the tooltip stands over the hint";
    picture("build-refusal-and-tooltip");
    ASSERT_TRUE(clickOn(hotels->getElement(0)));
    EXPECT_EQ(CStringId("BuildingPlace"), place->getBuildingType()->name) << "nothing is built";
    EXPECT_GT(level->money, left - (before - left) / 2.f) << "no camping's price was charged";
    EXPECT_NE(std::string::npos, textIn(tab, "HintText").find("Not enough money")) << textIn(tab, "HintText");
    picture("build-refused-click");
}

} // namespace
} // namespace quorvane
