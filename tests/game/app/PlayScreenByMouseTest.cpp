// The play screen as a player sees and clicks it: the whole game in process
// under its own Xvfb on the demo documents, every step an X mouse event at a
// point the live scene hits. The five bars draw and move; a cafe bought
// unfinished shows its Restore button, then its feature button, each with its
// caption and each taken by a click; level 3's hint window stands inside the
// screen and behind the in-game menu; a money letter is collected by a click
// on its icon; Abort on an upgrade leaves the building selected, so that its
// Repair needs no second click on it.
#include "tests/game/app/PlayByMouseSupport.h"

#include "engine/core/SceneManager.h"
#include "engine/platform/content/CDictionary.h"
#include "engine/widgets/BaseProgressBarNode.h"
#include "engine/widgets/ListNode.h"
#include "engine/widgets/TabSceneNode.h"
#include "engine/widgets/TextNode.h"
#include "game/app/GGameApplication.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GBuildingsConfiguration.h"
#include "game/model/GGameLevelScene.h"
#include "game/model/GGameMessages.h"
#include "game/play/GGamePlayScene.h"
#include "game/screens/GLevelOpening.h"
#include "game/screens/GServiceLookup.h"
#include "tests/game/app/GameScreenSupport.h"
#include "tests/game/app/PointerTargets.h"
#include "tests/support/RgbImage.h"

#include <algorithm>
#include <functional>
#include <string>

namespace quorvane {
namespace {

using namespace corvado;

// The window rectangle a node covers, from its absolute place and bounds.
core::recti areaOnScreen(const BaseNode* node)
{
    const core::matrix4& at = node->getAbsoluteTransform();
    const core::vector3df size = node->getBounds();
    return core::recti(s32(at[12]), s32(at[13]), s32(at[12] + size.X * at[0]), s32(at[13] + size.Y * at[5]));
}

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

    // From the main menu into the level's play screen, past its objectives.
    void enterLevel(const char* levelName)
    {
        ASSERT_TRUE(startGame(true, testing::setNewPlayerWithoutTutorials));
        if (!client.hasXTest())
            GTEST_SKIP() << "the X server has no XTEST";
        ASSERT_TRUE(runUntil([&] { return showing(EGT_MAIN_MENU_SCENE); }, 20000)) << currentScreen();
        ASSERT_NE(nullptr, openLevelLoading(*current(), levelName));
        ASSERT_TRUE(runUntil([&] { return showing(EGT_LEVEL_OBJECTIVES_SCENE); }, 20000)) << currentScreen();
        ASSERT_TRUE(clickOn(current()->findChild(CStringId("OkButton"), 6), 200));
        ASSERT_TRUE(runUntil([&] { return showing(EGT_GAME_PLAY_SCENE); }, 5000)) << currentScreen();
        play = nodeCast<GGamePlayScene>(current());
        ASSERT_NE(nullptr, play);
        ASSERT_NE(nullptr, play->getLevel());
        ASSERT_TRUE(runFor(300));
    }

    GBuildingNode* buildingOfType(const char* typeName) const
    {
        GGameLevelScene* level = playedLevel();
        for (u32 i = 0; i < level->getBuildingCount(); ++i)
            if (level->getBuilding(i)->getBuildingType()->name == CStringId(typeName))
                return level->getBuilding(i);
        return nullptr;
    }
    GBuildingNode* emptyPlaceOfThePlayer() const
    {
        GGameLevelScene* level = playedLevel();
        for (u32 i = 0; i < level->getBuildingCount(); ++i) {
            GBuildingNode* building = level->getBuilding(i);
            if (building->isOwnedByThePlayer() && building->getBuildingType()->level == 0 && building->isVisible())
                return building;
        }
        return nullptr;
    }

    // The bar's pixels differ between now and once change has run and the
    // bar's value has changed (within maxMs of the game).
    void expectBarMoves(const BaseProgressBarNode* bar, const char* what, const std::function<void()>& change,
                        u32 maxMs)
    {
        ASSERT_NE(nullptr, bar) << what;
        ASSERT_TRUE(runFor(40));
        const f32 before = bar->getValue();
        const test::SRgbImage first = frame();
        change();
        EXPECT_TRUE(runUntil([&] { return bar->getValue() != before; }, maxMs)) << what << "'s value stays";
        ASSERT_TRUE(runFor(40));
        const test::SRgbImage second = frame();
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
    // Level 9 pays a camping, the first materials offer and the first
    // workers offer ($66,500 of its $95,000); the first level's $15,000 pays
    // no worker.
    ASSERT_NO_FATAL_FAILURE(enterLevel("level9"));
    GGameLevelScene* level = playedLevel();

    // The day passes under the money.
    ASSERT_NO_FATAL_FAILURE(expectBarMoves(play->dayBar.get(), "the day bar", [] {}, 2000));
    // The rating rises halfway to its next level.
    ASSERT_NO_FATAL_FAILURE(expectBarMoves(
        play->ratingBar.get(), "the rating bar",
        [&] {
            level->rating += play->ratingBar->getMaxValue() / 4.f;
            play->onLevelChanged();
        },
        100));

    // A camping built on an empty place: its construction's bar.
    GBuildingNode* place = emptyPlaceOfThePlayer();
    ASSERT_NE(nullptr, place);
    ASSERT_TRUE(clickOn(place));
    ASSERT_TRUE(tabsSettled());
    ASSERT_EQ(GBuildMenu::emptyPlaceTab, activeTab());
    ASSERT_TRUE(clickOn(inTab(GBuildMenu::emptyPlaceTab, "HotelsButton")));
    ASSERT_TRUE(tabsSettled());
    ListNode* hotels = play->buildMenu.getList(GBuildMenu::EBK_HOTELS);
    ASSERT_NE(nullptr, hotels);
    ASSERT_TRUE(clickOn(hotels->getElement(0)));
    ASSERT_EQ(1, place->getOperationState()) << "the construction started";
    ASSERT_TRUE(tabsSettled());
    ASSERT_NO_FATAL_FAILURE(expectBarMoves(play->progressBar.get(), "the construction's bar", [] {}, 30000));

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
        ASSERT_TRUE(clickOn(offers->getElement(0)));
        BaseNode* progress = inTab(delivery.tab, "ProgressNode", 1);
        ASSERT_NE(nullptr, progress);
        ASSERT_TRUE(progress->isVisible()) << "the delivery runs";
        const BaseProgressBarNode* bar =
            nodeCast<BaseProgressBarNode>(progress->findChild(CStringId("ProgressBar"), 1));
        ASSERT_NO_FATAL_FAILURE(expectBarMoves(bar, delivery.what, [] {}, 5000));
    }
}

TEST_F(PlayScreenByMouse, ABoughtCafeIsRestoredThenItsFeatureStartsByTheirButtons)
{
    ASSERT_NO_FATAL_FAILURE(enterLevel("level1"));
    GGameLevelScene* level = playedLevel();
    const GBuildingType* cafe = level->getBuildingsConfiguration()->findType(CStringId("Cafe"));
    ASSERT_NE(nullptr, cafe);
    // A cafe of the player's as a purchase leaves it: unfinished.
    GBuildingNode* building = emptyPlaceOfThePlayer();
    ASSERT_NE(nullptr, building);
    building->setBuildingType(cafe, false);
    building->setCondition(EBC_UNFINISHED);
    level->recalculate();
    ASSERT_TRUE(runFor(100));

    ASSERT_TRUE(clickOn(building));
    ASSERT_TRUE(tabsSettled());
    ASSERT_EQ(GBuildMenu::buildingTab, activeTab());
    ControlNode* serve = nodeCast<ControlNode>(inTab(GBuildMenu::buildingTab, "CustomServeButton"));
    ASSERT_NE(nullptr, serve);
    ASSERT_TRUE(serve->isVisible() && serve->getParent()->isVisible());
    EXPECT_EQ(CStringId("Game_RestoreButton"), serve->getTemplateName());
    ASSERT_TRUE(serve->isEnabled()) << "the level can pay the restoration";
    ASSERT_NO_FATAL_FAILURE(expectCaption(serve, "GamePlay_Restore"));

    ASSERT_TRUE(clickOn(serve));
    EXPECT_EQ(EBO_WORK, building->getOperationState()) << "the restoration runs";
    ASSERT_TRUE(runUntil([&] { return building->getOperationState() == EBO_NONE; }, 60000));
    EXPECT_EQ(EBC_NONE, building->getCondition());
    ASSERT_TRUE(runFor(100));
    ASSERT_EQ(GBuildMenu::buildingTab, activeTab());
    ASSERT_TRUE(serve->isVisible());
    EXPECT_EQ(cafe->activeFeatures[0].buttonName, serve->getTemplateName());
    ASSERT_NO_FATAL_FAILURE(expectCaption(serve, "GamePlay_FeatureHappyHour"));
    ASSERT_TRUE(serve->isEnabled());

    // The pointer comes onto it afresh, as the player's would, and clicks.
    const f32 money = level->money;
    ASSERT_TRUE(client.movePointerTo(window(), 300, 600) && runFor(100));
    ASSERT_TRUE(clickOn(serve));
    EXPECT_NE(0, building->getFeatureState(0)) << "the feature started";
    EXPECT_FLOAT_EQ(money - cafe->activeFeatures[0].moneyCost, level->money);
}

TEST_F(PlayScreenByMouse, Level3sHintWindowStandsInsideTheScreenAndBehindTheInGameMenu)
{
    ASSERT_NO_FATAL_FAILURE(enterLevel("level3"));
    GGameLevelScene* level = playedLevel();
    // Every goal met but one thing left to do: campings of the player's on
    // the three empty places, the other owner's camping of Place5 bought, and
    // the player's camping of Place4 broken down, whose repair the hint asks.
    const GBuildingType* camping = level->getBuildingsConfiguration()->findType(CStringId("Camping1"));
    ASSERT_NE(nullptr, camping);
    GBuildingNode* bought = nullptr;
    for (u32 i = 0; i < level->getBuildingCount(); ++i) {
        GBuildingNode* building = level->getBuilding(i);
        if (building->getName() == CStringId("Place4"))
            building->setCondition(EBC_BROKEN);
        else if (building->getName() == CStringId("Place5"))
            bought = building;
        else if (building->isOwnedByThePlayer() && building->getBuildingType()->level == 0)
            building->setBuildingType(camping, false);
    }
    ASSERT_NE(nullptr, bought);
    level->recalculate();
    ASSERT_TRUE(level->buyBuilding(bought));
    ASSERT_TRUE(runFor(100));
    ASSERT_FALSE(level->hintText.empty()) << "the goals met, a building broken: the hint to repair it";
    BaseNode* window = play->getHintWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(runUntil([&] { return window->isVisible(); }, 5000));
    ASSERT_TRUE(runFor(400));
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
    const BaseNode* menuScene = current()->findChild(CStringId("Scene"), 1);
    ASSERT_NE(nullptr, menuScene);
    f32 highest = window->getAbsoluteDepth();
    for (const char* part : {"Text", "Guide", "Button"})
        highest = std::max(highest, window->findChild(CStringId(part), 1)->getAbsoluteDepth());
    EXPECT_LT(highest, menuScene->getAbsoluteDepth()) << "the window stays under the menu";
}

TEST_F(PlayScreenByMouse, AMoneyLetterIsCollectedByAClickOnItsIcon)
{
    ASSERT_NO_FATAL_FAILURE(enterLevel("level1"));
    GGameLevelScene* level = playedLevel();
    // The camping below the road, and one on an upper place, whose letter
    // stands under the see-through panel.
    GBuildingNode* lower = buildingOfType("Camping1");
    GBuildingNode* upper = emptyPlaceOfThePlayer();
    ASSERT_TRUE(lower && upper);
    upper->setBuildingType(level->getBuildingsConfiguration()->findType(CStringId("Camping1")), false);
    level->recalculate();
    for (GBuildingNode* camping : {lower, upper}) {
        SCOPED_TRACE(camping == upper ? "the upper camping" : "the lower camping");
        if (!level->findMoneyLetter(camping)) {
            core::array<CStringId> places;
            places.push_back(camping->getName());
            CSharedRef<GLetterRequestMessage> letter(new GLetterRequestMessage(
                core::array<CStringId>(), places, core::vector2df(1.5f, 2.f), core::vector2df(60000.f, 60000.f)));
            level->handleMessage(letter.get());
        }
        ASSERT_NE(nullptr, level->findMoneyLetter(camping));
        ASSERT_TRUE(runFor(400));
        const BaseNode* letterNode = camping->findChild(CStringId("MoneyLetter"), 1);
        ASSERT_NE(nullptr, letterNode);
        const BaseNode* icon = letterNode->findChild(CStringId("Icon"), 1);
        ASSERT_NE(nullptr, icon);
        if (camping == upper)
            ASSERT_LT(areaOnScreen(icon).UpperLeftCorner.Y, 214) << "under the panel of the tabs";
        const s32 amount = level->findMoneyLetter(camping)->amount;
        const f32 money = level->money;
        GBuildingNode* selectedBefore = level->getSelectedBuilding();

        const core::recti area = areaOnScreen(icon);
        const core::vector2di middle = area.getCenter();
        ASSERT_TRUE(client.movePointerTo(window(), middle.X, middle.Y) && runFor(40) &&
                    client.pressButton(1, true) && runFor(30) && client.pressButton(1, false) && runFor(200));
        EXPECT_EQ(nullptr, level->findMoneyLetter(camping)) << "collected";
        EXPECT_LE(money + f32(amount) - 1.f, level->money);
        EXPECT_EQ(selectedBefore, level->getSelectedBuilding()) << "the letter's click selects nothing";
        ASSERT_TRUE(runFor(500));
    }
}

TEST_F(PlayScreenByMouse, AbortLeavesTheBuildingSelectedSoItsRepairNeedsNoSecondClick)
{
    ASSERT_NO_FATAL_FAILURE(enterLevel("level1"));
    GGameLevelScene* level = playedLevel();
    GBuildingNode* camping = buildingOfType("Camping1");
    ASSERT_NE(nullptr, camping);
    // Breakdowns come when they will; this camping starts sound.
    camping->setCondition(EBC_NONE);
    level->recalculate();
    ASSERT_TRUE(clickOn(camping));
    ASSERT_TRUE(tabsSettled());
    ASSERT_EQ(GBuildMenu::buildingTab, activeTab());
    ControlNode* upgrade = nodeCast<ControlNode>(play->hotelButtons->findChild(CStringId("UpgradeButton"), 1));
    ASSERT_NE(nullptr, upgrade);
    ASSERT_TRUE(upgrade->isEnabled());
    ASSERT_TRUE(clickOn(upgrade));
    ASSERT_EQ(EBO_CONSTRUCTION, camping->getOperationState()) << "the upgrade runs";
    ASSERT_NE(nullptr, play->abortButton.get());
    ASSERT_TRUE(play->abortButton->isVisible());
    EXPECT_FALSE(areaOnScreen(play->abortButton.get()).isRectCollided(areaOnScreen(upgrade)))
        << "Abort stands apart from Upgrade";

    ASSERT_TRUE(clickOn(play->abortButton.get()));
    EXPECT_EQ(EBO_NONE, camping->getOperationState()) << "aborted";
    EXPECT_EQ(camping, level->getSelectedBuilding()) << "still selected";
    // It breaks down meanwhile.
    camping->setCondition(EBC_BROKEN);
    level->recalculate();
    ASSERT_TRUE(runFor(100));
    ASSERT_TRUE(tabsSettled());
    ASSERT_EQ(GBuildMenu::buildingTab, activeTab());
    ControlNode* repair = nodeCast<ControlNode>(play->hotelButtons->findChild(CStringId("RepairButton"), 1));
    ASSERT_NE(nullptr, repair);
    ASSERT_TRUE(repair->isVisible() && repair->isEnabled());
    ASSERT_TRUE(clickOn(repair));
    EXPECT_EQ(EBO_WORK, camping->getOperationState()) << "the repair runs without a second click on the camping";
}

} // namespace
} // namespace quorvane
