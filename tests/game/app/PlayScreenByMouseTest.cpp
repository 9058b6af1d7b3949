// The play screen as a player sees and clicks it: the whole game in process
// under its own Xvfb on the demo documents, every step an X mouse event at a
// point the live scene hits, every state reached by play on the level's
// stepped clock, from the store of a player who won the locations before.
// The five bars draw and move; a cafe built on level 5 shows its Restore
// button, then its feature button, each with its caption and each taken by a
// click; level 3's hint window, once one goal is left, stands inside the
// screen and behind the in-game menu; a money letter is collected by a click
// on its icon; Abort on an upgrade leaves the building selected, so that its
// Repair, when it breaks down, needs no second click on it.
#include "tests/game/app/PlayByMouseSupport.h"

#include "engine/core/SceneManager.h"
#include "engine/platform/content/CDictionary.h"
#include "engine/platform/profiles/CProfileProperties.h"
#include "engine/widgets/BaseProgressBarNode.h"
#include "engine/widgets/ListNode.h"
#include "engine/widgets/TabSceneNode.h"
#include "engine/widgets/TextNode.h"
#include "game/app/GGameApplication.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingType.h"
#include "game/model/GBuildingsConfiguration.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GLevelConfiguration.h"
#include "game/model/GMoneyLetter.h"
#include "game/model/GPurchaseOffer.h"
#include "game/model/GPlayMenuRules.h"
#include "game/play/GGamePlayScene.h"
#include "game/screens/GMapLocationButton.h"
#include "game/screens/GMapScene.h"
#include "game/screens/GServiceLookup.h"
#include "game/screens/GShopButton.h"
#include "game/screens/GShopScene.h"
#include "tests/game/app/CampaignPlayerSupport.h"
#include "tests/game/app/GameScreenSupport.h"
#include "tests/game/app/PointerTargets.h"
#include "tests/support/PreparedPlayer.h"
#include "tests/support/RgbImage.h"

#include <algorithm>
#include <functional>
#include <string>

namespace quorvane {
namespace {

using namespace corvado;

using testing::areaOnScreen;

std::string narrowText(const core::stringw& text)
{
    return core::stringc(text.c_str()).c_str();
}

class PlayScreenByMouse : public testing::PlayByMouse {
protected:
    bool tabsSettled()
    {
        return runUntil([&] { return !play->actionsTabScene->isSwitching(); }, 2000);
    }
    s32 activeTab() const { return play->actionsTabScene->getActiveTabIndex(); }
    BaseNode* inTab(s32 tab, const char* name, u32 depth = 3) const
    {
        BaseNode* page = play->actionsTabScene->getPage(tab);
        return page ? page->findChild(CStringId(name), depth) : nullptr;
    }


    // From the main menu into a level's play screen past its objectives: New
    // game, and on the map the location clicked and Play (a new player's New
    // game opens the first level itself).
    void enterLevel(s32 location)
    {
        ASSERT_TRUE(clickOn(current()->findChild(CStringId("NewGameButton"), 6)));
        if (location > 0) {
            ASSERT_NO_FATAL_FAILURE(playFromMap(location));
        }
        ASSERT_NO_FATAL_FAILURE(pastObjectives());
        ASSERT_EQ(nullptr, play->getTutorial()) << "the tutorials were skipped";
    }

    // On the map, the location clicked and Play.
    void playFromMap(s32 location)
    {
        ASSERT_TRUE(runUntil([&] { return showing(EGT_MAP_SCENE); }, 20000)) << currentScreen();
        GMapScene* map = nodeCast<GMapScene>(current());
        ASSERT_NE(nullptr, map);
        ASSERT_LT(static_cast<size_t>(location), map->locations.size());
        ASSERT_TRUE(runFor(500));
        ASSERT_TRUE(clickOn(map->locations[location].get()));
        ASSERT_TRUE(map->playButton && map->playButton->isEnabled());
        ASSERT_TRUE(clickOn(map->playButton.get()));
    }

    // The level's objectives closed by Ok, and its play screen up.
    void pastObjectives()
    {
        ASSERT_TRUE(runUntil([&] { return showing(EGT_LEVEL_OBJECTIVES_SCENE); }, 20000)) << currentScreen();
        ASSERT_TRUE(clickOn(current()->findChild(CStringId("OkButton"), 6)));
        ASSERT_TRUE(runUntil([&] { return showing(EGT_GAME_PLAY_SCENE); }, 5000)) << currentScreen();
        play = nodeCast<GGamePlayScene>(current());
        ASSERT_NE(nullptr, play);
        ASSERT_NE(nullptr, play->getLevel());
        ASSERT_TRUE(runFor(300));
    }

    // The building's selection frame is drawn.
    static bool frameShown(const GBuildingNode* building)
    {
        const ControlNode* root = building ? building->getTemplateRoot() : nullptr;
        const BaseNode* frame = root ? root->findChild(CStringId("Selector"), 1) : nullptr;
        return frame && frame->isVisible() && frame->getTintColor().getAlpha() > 0;
    }
    // The building clicked, its own tab shown. A money letter on it takes
    // the first click, and a cloud passing over it takes clicks meanwhile:
    // the player clicks again.
    void select(GBuildingNode* building, s32 tab)
    {
        ASSERT_NE(nullptr, building);
        for (u32 tries = 0; tries == 0 || (tries < 8 && playedLevel()->getSelectedBuilding() != building); ++tries) {
            ASSERT_TRUE(tries == 0 || runFor(500));
            ASSERT_TRUE(clickOn(building));
            ASSERT_TRUE(tabsSettled());
        }
        ASSERT_EQ(building, playedLevel()->getSelectedBuilding());
        ASSERT_EQ(tab, activeTab());
    }
    // The type named built on an empty place from its build list, and its
    // construction run to its end.
    void build(GBuildingNode* place, GBuildMenu::EKind kind, const char* opener, const char* typeName)
    {
        ASSERT_NO_FATAL_FAILURE(select(place, GBuildMenu::emptyPlaceTab));
        ASSERT_TRUE(clickOn(inTab(GBuildMenu::emptyPlaceTab, opener)));
        ASSERT_TRUE(tabsSettled());
        ListNode* list = play->buildMenu.getList(kind);
        ASSERT_NE(nullptr, list);
        BaseNode* element = nullptr;
        for (u32 i = 0; i < list->getItemCount(); ++i) {
            const GBuildingType* type = dynamic_cast<const GBuildingType*>(list->getItemUserData(i));
            if (type && type->name == CStringId(typeName))
                element = list->getElement(static_cast<u32>(list->getElementSlot(static_cast<s32>(i))));
        }
        ASSERT_NE(nullptr, element) << typeName << " in the build list";
        ASSERT_TRUE(clickOn(element));
        ASSERT_EQ(EBO_CONSTRUCTION, place->getOperationState()) << "the construction of " << typeName << " started";
    }
    void buildAndWait(GBuildingNode* place, GBuildMenu::EKind kind, const char* opener, const char* typeName)
    {
        ASSERT_NO_FATAL_FAILURE(build(place, kind, opener, typeName));
        ASSERT_TRUE(fastUntil([&] { return place->getOperationState() == EBO_NONE; }, 60000)) << typeName;
        ASSERT_EQ(CStringId(typeName), place->getBuildingType()->name);
    }
    ControlNode* hotelButton(const char* name) const
    {
        return nodeCast<ControlNode>(play->hotelButtons->findChild(CStringId(name), 1));
    }
    // Back to the main menu from the in-game menu.
    void leaveToMainMenu()
    {
        ASSERT_TRUE(pressKey("Escape"));
        ASSERT_TRUE(runUntil([&] { return showing(EGT_IN_GAME_MENU_SCENE); }, 3000)) << currentScreen();
        ASSERT_TRUE(runFor(300));
        ASSERT_TRUE(clickOn(current()->findChild(CStringId("MainMenuButton"), 6)));
        ASSERT_TRUE(runUntil([&] { return showing(EGT_MAIN_MENU_SCENE); }, 20000)) << currentScreen();
        play = nullptr;
        ASSERT_TRUE(runFor(500));
    }

    // The bar's pixels differ between now and once change has run and the
    // bar's value has changed (within maxMs of the game).
    void expectBarMoves(const BaseProgressBarNode* bar, const char* what, u32 maxMs)
    {
        ASSERT_NE(nullptr, bar) << what;
        ASSERT_TRUE(runFor(40));
        const f32 before = bar->getValue();
        const test::SRgbImage first = frame();
        EXPECT_TRUE(fastUntil([&] { return bar->getValue() != before; }, maxMs)) << what << "'s value stays";
        ASSERT_TRUE(runFor(40));
        expectBarChanged(first, frame(), bar, what);
    }
    static void expectBarChanged(const test::SRgbImage& first, const test::SRgbImage& second,
                                 const BaseProgressBarNode* bar, const char* what)
    {
        const core::recti area = areaOnScreen(bar);
        ASSERT_GT(area.getArea(), 0) << what;
        const u32 changed = test::changedIn(first, second, area);
        EXPECT_LT(0u, changed) << what << " is drawn at " << area.UpperLeftCorner.X << "," << area.UpperLeftCorner.Y
                               << " and moves";
        EXPECT_GT(u32(area.getArea()), changed) << what << ": the knob moves over a track that stays";
    }

    // The button's "Label" part, visible, in the dictionary's words.
    void expectCaption(ControlNode* button, const char* key)
    {
        ASSERT_NE(nullptr, button);
        ControlNode* parts = button->getTemplateRoot();
        ASSERT_NE(nullptr, parts);
        const TextNode* label = nodeCast<TextNode>(parts->findChild(CStringId("Label"), 1));
        ASSERT_NE(nullptr, label) << narrowText(core::stringw(button->getTemplateName().getString().c_str()));
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(std::string("%") + key + "%", narrowText(label->getText()));
        const CDictionary* dictionary = findDictionary();
        ASSERT_NE(nullptr, dictionary);
        EXPECT_FALSE(dictionary->lookup(key).empty());
        EXPECT_NE(std::string(key), narrowText(dictionary->lookup(key))) << "a word of the dictionary";
        const core::recti area = areaOnScreen(button);
        EXPECT_EQ(119, area.getWidth());
        EXPECT_EQ(101, area.getHeight());
    }

    GGamePlayScene* play = nullptr;
};

TEST_F(PlayScreenByMouse, TheFiveBarsAreDrawnAndMove)
{
    // Location 9 (level 9) pays a camping, the first materials offer and the
    // first workers offer ($66,500 of its $95,000); the first level's $15,000
    // pays no worker. Its rating starts halfway to the first star.
    ASSERT_NO_FATAL_FAILURE(startAsPlayerWhoWon(8));
    ASSERT_NO_FATAL_FAILURE(enterLevel(9));
    picture("bars-level9");

    // The day passes under the money.
    ASSERT_NO_FATAL_FAILURE(expectBarMoves(play->dayBar.get(), "the day bar", 5000));

    // A camping built on an empty place: its construction's bar.
    ASSERT_NO_FATAL_FAILURE(build(building("Place1"), GBuildMenu::EBK_HOTELS, "HotelsButton", "Camping1"));
    ASSERT_TRUE(tabsSettled());
    ASSERT_NO_FATAL_FAILURE(expectBarMoves(play->progressBar.get(), "the construction's bar", 30000));

    // Materials and workers ordered from their tabs: the deliveries' bars.
    struct SDelivery {
        s32 tab;
        const char* list;
        const char* what;
    };
    const SDelivery deliveries[] = {{3, "BuyMaterialsList", "the materials delivery's bar"},
                                    {4, "TrainWorkersList", "the workers delivery's bar"}};
    for (const SDelivery& delivery : deliveries) {
        SCOPED_TRACE(delivery.what);
        ASSERT_TRUE(clickOn(play->actionsTabScene->getTabButton(delivery.tab)));
        ASSERT_TRUE(tabsSettled());
        ASSERT_EQ(delivery.tab, activeTab());
        ListNode* offers = nodeCast<ListNode>(inTab(delivery.tab, delivery.list));
        ASSERT_NE(nullptr, offers);
        ASSERT_GT(offers->getElementCount(), 0u);
        // The first offer once the income pays it.
        const GLevelConfiguration* configuration = playedLevel()->getLevelConfiguration();
        const f32 price = (delivery.tab == 3 ? configuration->materialsOffers : configuration->workersOffers)[0]->price;
        ASSERT_TRUE(fastUntil([&] { return playedLevel()->money >= price; }, 120000)) << "$" << playedLevel()->money;
        ASSERT_TRUE(clickOn(offers->getElement(0)));
        BaseNode* progress = inTab(delivery.tab, "ProgressNode", 1);
        ASSERT_NE(nullptr, progress);
        ASSERT_TRUE(progress->isVisible()) << "the delivery runs";
        picture(std::string("bars-delivery") + std::to_string(delivery.tab));
        const BaseProgressBarNode* bar =
            nodeCast<BaseProgressBarNode>(progress->findChild(CStringId("ProgressBar"), 1));
        ASSERT_NO_FATAL_FAILURE(expectBarMoves(bar, delivery.what, 5000));
    }

    // The rating never drops within a level (nor rises: it stays at the
    // level's start): the bar shows level 9's start, then level 8's.
    ASSERT_TRUE(client.movePointerTo(window(), 500, 700) && runFor(300));
    const f32 halfway = play->ratingBar->getValue();
    EXPECT_FLOAT_EQ(play->ratingBar->getMaxValue() / 2.f, halfway);
    const test::SRgbImage first = frame();
    ASSERT_NO_FATAL_FAILURE(leaveToMainMenu());
    ASSERT_NO_FATAL_FAILURE(enterLevel(8));
    ASSERT_TRUE(client.movePointerTo(window(), 500, 700) && runFor(300));
    EXPECT_EQ(0.f, play->ratingBar->getValue());
    picture("bars-level8");
    ASSERT_NO_FATAL_FAILURE(expectBarChanged(first, frame(), play->ratingBar.get(), "the rating bar"));
}

TEST_F(PlayScreenByMouse, ACafeBuiltRunsItsHappyHourAndComesDownAgainByTheAttractionButtons)
{
    // Location 4 (level 5), the Cafe bought in the shop before it.
    ASSERT_NO_FATAL_FAILURE(startAsPlayerWhoWon(3));
    ASSERT_NO_FATAL_FAILURE(enterLevel(4));
    GGameLevelScene* level = playedLevel();
    GBuildingNode* cafe = building("Place2");
    ASSERT_NO_FATAL_FAILURE(buildAndWait(cafe, GBuildMenu::EBK_JOYS, "JoysButton", "Cafe"));
    EXPECT_EQ(EBC_NONE, cafe->getCondition()) << "a new cafe opens at once";
    EXPECT_EQ(nullptr, cafe->findChild(CStringId("UnfinishedIcon"), 1)) << "no \"not open\" sign";
    const GBuildingType* type = cafe->getBuildingType();
    ASSERT_TRUE(fastUntil([&] { return level->money >= type->activeFeatures[0].moneyCost; }, 60000));

    ASSERT_NO_FATAL_FAILURE(select(cafe, GBuildMenu::buildingTab));
    ASSERT_TRUE(play->joyButtons && play->joyButtons->isVisible()) << "the attraction buttons";
    ControlNode* happyHour = nodeCast<ControlNode>(play->joyButtons->findChild(CStringId("ActiveFeature1Button"), 1));
    ControlNode* destroy = nodeCast<ControlNode>(play->joyButtons->findChild(CStringId("DestroyButton"), 1));
    ASSERT_TRUE(happyHour && destroy);
    ASSERT_TRUE(happyHour->isVisible() && happyHour->isEnabled());
    EXPECT_EQ(type->activeFeatures[0].buttonName, happyHour->getTemplateName());
    ASSERT_TRUE(destroy->isVisible());
    picture("cafe-feature");
    // Clicked early in a day, no day's income falls between the money read
    // and the charge; the pointer rests on the button first, as a press asks.
    ASSERT_TRUE(fastUntil([&] { return level->dayTimer < 1.f; }, 20000));
    ASSERT_TRUE(lookAt(happyHour));
    const f32 money = level->money;
    ASSERT_TRUE(clickOn(happyHour));
    EXPECT_EQ(1, cafe->getFeatureState(0)) << "the happy hour runs";
    EXPECT_NEAR(money - type->activeFeatures[0].moneyCost, level->money, 1.f);

    // A cafe in the wrong place comes down again, and the place is free.
    ASSERT_TRUE(fastUntil([&] { return destroy->isEnabled(); }, 30000)) << "free workers for the demolition";
    ASSERT_TRUE(clickOn(destroy));
    EXPECT_EQ(EBO_DEMOLITION, cafe->getOperationState()) << "the demolition runs";
    ASSERT_TRUE(fastUntil([&] { return cafe->getOperationState() == EBO_NONE; }, 60000));
    EXPECT_EQ(CStringId("BuildingPlace"), cafe->getBuildingType()->name);
    ASSERT_NO_FATAL_FAILURE(select(cafe, GBuildMenu::emptyPlaceTab));
}

TEST_F(PlayScreenByMouse, TheAquaParksSecondFeatureBoughtInTheShopStartsByItsButton)
{
    // Location 18 won: seventeen business levels, enough for the second
    // feature of the aqua park on sale in the shop.
    GShopScene* shop = nullptr;
    ASSERT_NO_FATAL_FAILURE(openShopAsPlayerWhoWon(18, shop));
    GShopButton* feature = nullptr;
    for (const CSharedRef<GShopButton>& button : shop->shopButtons)
        if (button->getUpgradeName() == CStringId("AquaParkFeature2"))
            feature = button.get();
    ASSERT_NE(nullptr, feature);
    ASSERT_TRUE(feature->isVisible() && feature->isEnabled() && !feature->isLocked());
    ASSERT_TRUE(clickOn(feature));
    EXPECT_TRUE(feature->isBought());
    ASSERT_TRUE(clickOn(current()->findChild(CStringId("BackButton"), 6)));
    ASSERT_NO_FATAL_FAILURE(playFromMap(19));
    ASSERT_NO_FATAL_FAILURE(pastObjectives());

    GGameLevelScene* level = playedLevel();
    const GBuildingType* park = level->getBuildingsConfiguration()->findType(CStringId("AquaPark"));
    ASSERT_NE(nullptr, park);
    ASSERT_TRUE(fastUntil([&] { return level->money >= park->cost; }, 200000)) << "$" << level->money;
    GBuildingNode* place = building("Place2");
    // The list of attractions, every one of the catalogue, those not bought locked.
    ASSERT_NO_FATAL_FAILURE(select(place, GBuildMenu::emptyPlaceTab));
    ASSERT_TRUE(clickOn(inTab(GBuildMenu::emptyPlaceTab, "JoysButton")));
    ASSERT_TRUE(tabsSettled());
    const ListNode* joys = play->buildMenu.getList(GBuildMenu::EBK_JOYS);
    ASSERT_TRUE(joys && joys->getItemCount() == 6);
    for (u32 i = 0; i < joys->getItemCount(); ++i)
        EXPECT_TRUE(joys->getItemUserData(i) || !joys->isItemEnabled(i)) << "item " << i << " of the attractions";
    picture("build-list-joys");
    ASSERT_NO_FATAL_FAILURE(buildAndWait(place, GBuildMenu::EBK_JOYS, "JoysButton", "AquaPark"));
    ASSERT_TRUE(place->isFeatureUnlocked(1)) << "the bought upgrade unlocks it";
    ASSERT_TRUE(fastUntil([&] { return level->money >= park->activeFeatures[1].moneyCost; }, 60000));
    ASSERT_NO_FATAL_FAILURE(select(place, GBuildMenu::buildingTab));
    ControlNode* second = nodeCast<ControlNode>(play->joyButtons->findChild(CStringId("ActiveFeature2Button"), 1));
    ASSERT_NE(nullptr, second);
    ASSERT_TRUE(second->isVisible() && second->isEnabled());
    EXPECT_EQ(park->activeFeatures[1].buttonName, second->getTemplateName()) << "not the locked look";
    picture("aquapark-feature2");
    ASSERT_TRUE(clickOn(second));
    EXPECT_EQ(1, place->getFeatureState(1)) << "the night swim runs";
    EXPECT_EQ(0, place->getFeatureState(0));
}

TEST_F(PlayScreenByMouse, Level3sHintWindowStandsInsideTheScreenAndBehindTheInGameMenu)
{
    // Location 2 (level 3): three campings built, each once the money for
    // it is there; once the other owner's camping of Place5 goes up for
    // sale, the old camping's upgrade started and that camping bought. The
    // sale is made and five campings count (the one in its upgrade as what
    // it was), but the money, the one goal left, is short.
    ASSERT_NO_FATAL_FAILURE(startAsPlayerWhoWon(1));
    ASSERT_NO_FATAL_FAILURE(enterLevel(2));
    GGameLevelScene* level = playedLevel();
    for (const char* place : {"Place1", "Place2", "Place3"}) {
        ASSERT_TRUE(fastUntil([&] { return level->money >= 4000.f; }, 60000)) << "$" << level->money;
        ASSERT_NO_FATAL_FAILURE(buildAndWait(building(place), GBuildMenu::EBK_HOTELS, "HotelsButton", "Camping1"));
    }
    GBuildingNode* old = building("Place4");
    GBuildingNode* forSale = building("Place5");
    const GBuildingType* next = level->getBuildingsConfiguration()->findType(CStringId("Camping2"));
    ASSERT_TRUE(old && forSale && next);
    ASSERT_TRUE(fastUntil(
        [&] { return forSale->isForSale() && level->money >= next->cost + forSale->getPrice(nullptr) + 500.f; }, 120000))
        << "$" << level->money;
    ASSERT_TRUE(level->hintText.empty()) << "three goals open";

    ASSERT_NO_FATAL_FAILURE(select(old, GBuildMenu::buildingTab));
    ControlNode* upgrade = hotelButton("UpgradeButton");
    ASSERT_TRUE(upgrade && upgrade->isEnabled());
    ASSERT_TRUE(clickOn(upgrade));
    ASSERT_EQ(EBO_CONSTRUCTION, old->getOperationState()) << "the upgrade runs";
    ASSERT_NO_FATAL_FAILURE(select(forSale, EAT_BUY));
    ASSERT_TRUE(clickOn(inTab(EAT_BUY, "BuyButton", 8)));
    ASSERT_TRUE(forSale->isOwnedByThePlayer()) << "bought";
    ASSERT_EQ(EBO_CONSTRUCTION, old->getOperationState()) << "the upgrade still runs";
    // One frame: the bought camping's, not the site's of the upgrade.
    ASSERT_TRUE(runFor(300));
    picture("one-frame");
    EXPECT_TRUE(frameShown(forSale)) << "the selected camping's frame";
    EXPECT_FALSE(frameShown(old)) << "the upgrading camping's frame";
    for (u32 i = 0; i < level->getBuildingCount(); ++i)
        EXPECT_EQ(level->getBuilding(i) == forSale, frameShown(level->getBuilding(i)))
            << level->getBuilding(i)->getName().getString().c_str();
    EXPECT_FALSE(level->isCompleted());
    EXPECT_EQ(std::string("%GamePlay_CompleteHintMoney%"), narrowText(level->hintText));

    BaseNode* window = play->getHintWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(runUntil([&] { return window->isVisible(); }, 2000));
    ASSERT_TRUE(runFor(400));
    picture("hint-window");
    // The window's text, guide and buttons, all inside the design screen.
    const core::recti screen(0, 0, 1024, 768);
    for (const char* part : {"Text", "Guide", "Button"}) {
        const BaseNode* node = window->findChild(CStringId(part), 1);
        ASSERT_NE(nullptr, node) << part;
        const core::recti area = areaOnScreen(node);
        EXPECT_TRUE(screen.isRectCollided(area) && area.UpperLeftCorner.X >= 0 && area.UpperLeftCorner.Y >= 64 &&
                    area.LowerRightCorner.X <= 1024 && area.LowerRightCorner.Y <= 768)
            << part << " at " << area.UpperLeftCorner.X << "," << area.UpperLeftCorner.Y << " - "
            << area.LowerRightCorner.X << "," << area.LowerRightCorner.Y;
    }
    const TextNode* text = nodeCast<TextNode>(window->findChild(CStringId("Text"), 1));
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(narrowText(level->hintText), narrowText(text->getText()));

    // Behind the menu opened over the play screen.
    ASSERT_TRUE(pressKey("Escape"));
    ASSERT_TRUE(runUntil([&] { return showing(EGT_IN_GAME_MENU_SCENE); }, 3000)) << currentScreen();
    ASSERT_TRUE(runFor(300));
    picture("hint-window-menu");
    const BaseNode* menuScene = current()->findChild(CStringId("Scene"), 1);
    ASSERT_NE(nullptr, menuScene);
    f32 highest = window->getAbsoluteDepth();
    for (const char* part : {"Text", "Guide", "Button"})
        highest = std::max(highest, window->findChild(CStringId(part), 1)->getAbsoluteDepth());
    EXPECT_LT(highest, menuScene->getAbsoluteDepth()) << "the window stays under the menu";
}

TEST_F(PlayScreenByMouse, AMoneyLetterIsCollectedByAClickOnItsIcon)
{
    // A new player's first level: its camping below the road, and one built
    // on an upper place, whose letter stands below the panel of the tabs.
    // Letters come at drawn times to a camping drawn among those running; a
    // broken camping is repaired, as its letters wait for that.
    ASSERT_NO_FATAL_FAILURE(startAsPlayerWhoWon(-1));
    ASSERT_NO_FATAL_FAILURE(enterLevel(0));
    GGameLevelScene* level = playedLevel();
    GBuildingNode* lower = building("Place4");
    GBuildingNode* upper = building("Place1");
    ASSERT_TRUE(lower && upper);
    ASSERT_NO_FATAL_FAILURE(buildAndWait(upper, GBuildMenu::EBK_HOTELS, "HotelsButton", "Camping1"));
    std::vector<GBuildingNode*> waiting{lower, upper};
    for (u32 ms = 0; !waiting.empty(); ms += fastStepMs) {
        ASSERT_LT(ms, 180000u) << waiting.size() << " letters did not come";
        for (GBuildingNode* camping : {lower, upper}) {
            if (camping->getCondition() == EBC_BROKEN && camping->getOperationState() == EBO_NONE) {
                ASSERT_NO_FATAL_FAILURE(select(camping, GBuildMenu::buildingTab));
                ASSERT_TRUE(clickOn(hotelButton("RepairButton")));
            }
        }
        GBuildingNode* camping = nullptr;
        for (GBuildingNode* candidate : waiting)
            if (level->findMoneyLetter(candidate))
                camping = candidate;
        if (!camping) {
            ASSERT_TRUE(fastFor(fastStepMs));
            continue;
        }
        SCOPED_TRACE(camping == upper ? "the upper camping" : "the lower camping");
        ASSERT_TRUE(runFor(400));
        const BaseNode* letterNode = camping->findChild(CStringId("MoneyLetter"), 1);
        ASSERT_NE(nullptr, letterNode);
        const BaseNode* icon = letterNode->findChild(CStringId("Icon"), 1);
        ASSERT_NE(nullptr, icon);
        if (camping == upper) {
            EXPECT_GE(areaOnScreen(letterNode).UpperLeftCorner.Y, 214) << "off the panel of the tabs";
        }
        picture(camping == upper ? "letter-upper" : "letter-lower");
        const s32 amount = level->findMoneyLetter(camping)->amount;
        const f32 money = level->money;
        GBuildingNode* selectedBefore = level->getSelectedBuilding();

        const core::vector2di middle = areaOnScreen(icon).getCenter();
        ASSERT_TRUE(client.movePointerTo(window(), middle.X, middle.Y) && runFor(40) && client.pressButton(1, true) &&
                    runFor(30) && client.pressButton(1, false) && runFor(200));
        EXPECT_EQ(nullptr, level->findMoneyLetter(camping)) << "collected";
        EXPECT_LE(money + f32(amount) - 1.f, level->money);
        EXPECT_EQ(selectedBefore, level->getSelectedBuilding()) << "the letter's click selects nothing";
        waiting.erase(std::find(waiting.begin(), waiting.end(), camping));
        ASSERT_TRUE(runFor(500));
    }
}

TEST_F(PlayScreenByMouse, AbortLeavesTheBuildingSelectedSoItsRepairNeedsNoSecondClick)
{
    // A new player's first level: its camping's upgrade started and aborted;
    // the camping breaks down at 40 s, still selected.
    ASSERT_NO_FATAL_FAILURE(startAsPlayerWhoWon(-1));
    ASSERT_NO_FATAL_FAILURE(enterLevel(0));
    GGameLevelScene* level = playedLevel();
    GBuildingNode* camping = building("Place4");
    ASSERT_NO_FATAL_FAILURE(select(camping, GBuildMenu::buildingTab));
    ASSERT_EQ(EBC_NONE, camping->getCondition());
    ControlNode* upgrade = hotelButton("UpgradeButton");
    ASSERT_NE(nullptr, upgrade);
    ASSERT_TRUE(upgrade->isEnabled());
    ASSERT_TRUE(clickOn(upgrade));
    ASSERT_EQ(EBO_CONSTRUCTION, camping->getOperationState()) << "the upgrade runs";
    ASSERT_NE(nullptr, play->abortButton.get());
    ASSERT_TRUE(play->abortButton->isVisible());
    EXPECT_FALSE(areaOnScreen(play->abortButton.get()).isRectCollided(areaOnScreen(upgrade)))
        << "Abort stands apart from Upgrade";
    picture("abort");

    ASSERT_TRUE(clickOn(play->abortButton.get()));
    EXPECT_EQ(EBO_NONE, camping->getOperationState()) << "aborted";
    EXPECT_EQ(camping, level->getSelectedBuilding()) << "still selected";
    ASSERT_TRUE(fastUntil([&] { return camping->getCondition() == EBC_BROKEN; }, 60000)) << "no breakdown";
    ASSERT_TRUE(runFor(100));
    ASSERT_TRUE(tabsSettled());
    EXPECT_EQ(camping, level->getSelectedBuilding()) << "still selected";
    ASSERT_EQ(GBuildMenu::buildingTab, activeTab());
    ControlNode* repair = hotelButton("RepairButton");
    ASSERT_NE(nullptr, repair);
    ASSERT_TRUE(repair->isVisible() && repair->isEnabled());
    picture("repair");
    ASSERT_TRUE(clickOn(repair));
    EXPECT_EQ(EBO_WORK, camping->getOperationState()) << "the repair runs without a second click on the camping";
}

} // namespace
} // namespace quorvane
