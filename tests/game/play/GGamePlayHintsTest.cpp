/*
 * Runs the play screen on fixture levels and checks its hint window, money bursts, build and offer
 * menus, and tooltips. The PlayHints tests feed time to the hint window themselves and send
 * messages and hovers straight to the screen, while a StartedStates handler counts the states that
 * nodes start. The PlayTheMenus tests go through the demo level's controls and step the fixture so
 * that queued messages arrive. A handler is registered by address, so it has to be taken off its
 * node before it goes away.
 */
#include "engine/core/CEventNode.h"
#include "engine/core/State.h"
#include "game/model/GGameMessages.h"
#include "game/model/GLevelConfiguration.h"
#include "tests/game/play/PlayTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace corvado;
using namespace quorvane;

namespace {

// The states a node starts, by name; consumes nothing.
class StartedStates : public IEventHandler {
public:
    bool handleMessage(CEvent* msg) override
    {
        // The type is checked first, which is what makes the static cast valid. A message without
        // a state is kept as an empty name, so it still counts as an entry in names.
        if (msg->getType() == EET_STATE_STARTED) {
            const CEventStateStarted* started = static_cast<CEventStateStarted*>(msg);
            names.push_back(started->state ? started->state->getName().getString().c_str() : "");
        }
        return false;
    }
    int count(const char* name) const
    {
        int n = 0;
        for (const std::string& seen : names)
            n += seen == name;
        return n;
    }

    std::vector<std::string> names;
};

class PlayHints : public quorvane::testing::PlayScreenTest {
protected:
    void SetUp() override
    {
        PlayScreenTest::SetUp();
        // The cue has to be known to the sound fixture for its plays to be counted.
        sounds.addCue("TutorialWindow");
    }
    void TearDown() override
    {
        // The window refers to the handler by address, so the handler comes off while both exist.
        // A test that failed early may have no screen or window, hence the check. The screen is
        // then released before the base fixture takes down what it runs on.
        if (play && play->getHintWindow())
            play->getHintWindow()->removePreHandler(&states);
        play.reset();
        PlayScreenTest::TearDown();
    }

    // The play screen on the fixture level named name, its hint window watched.
    void startOn(const char* folder, const wchar_t* name = nullptr)
    {
        play = startedPlayScreen(fixture(folder));
        // A fatal assertion leaves only this function, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(play && play->getLevel() && play->getHintWindow());
        // The name is replaced after loading, and the screen takes the level's number from it when
        // it decides about hints. HintLevel without a replacement counts as level 3.
        if (name)
            play->getLevel()->getLevelConfiguration()->name = name;
        play->getHintWindow()->addPreHandler(&states);
    }
    // ms of hint-window ticks of 20 ms.
    void tick(int ms)
    {
        // Whole periods only: 9980 ms makes 499 calls, and a time that is not a multiple of the
        // period is rounded up. Only the hint window is advanced here.
        for (int done = 0; done < ms; done += GGamePlayScene::timerPeriodMs)
            play->updateHintWindow(GGamePlayScene::timerPeriodMs);
    }
    // The pointer comes onto the control (on) or leaves it.
    void hover(ControlNode* control, bool on)
    {
        // The handlers are called directly, so the control needs no area on the screen. A missing
        // control ends the helper with a fatal failure that the caller has to pass on.
        ASSERT_NE(nullptr, control);
        if (on) {
            CSharedRef<CEventControlHoverOn> msg(new CEventControlHoverOn(nullptr, control));
            play->onControlHoverOn(msg.get());
        } else {
            CSharedRef<CEventControlHoverOff> msg(new CEventControlHoverOff(control, nullptr));
            play->onControlHoverOff(msg.get());
        }
    }
    // The level's first place made an owned Camping1.
    GBuildingNode* ownedCamping()
    {
        GBuildingNode* building = play->getLevel()->getBuilding(0);
        building->setBuildingType(catalogue->findType(CStringId("Camping1")), false);
        building->setOwned(true);
        return building;
    }
    std::wstring windowText() const
    {
        // A missing text node gives "<missing>", so a failure can be told from a window with an
        // empty text.
        const TextNode* text =
            nodeCast<TextNode>(play->getHintWindow()->findChild(CStringId("Text"), 1));
        return text ? text->getText().c_str() : L"<missing>";
    }

    CSharedRef<GGamePlayScene> play;
    StartedStates states;
};

} // namespace

// The limits are checked one tick to either side. The window appears at 20 ms, is still there at
// 10000 and gone at 10020, which is 10 s after it came. The next text is still held back at 40000
// and appears at 40020, after 30 s of rest.
TEST_F(PlayHints, AHintShowsTenSecondsThenTheWindowRestsThirtyAndEachTextShowsOnce)
{
    ASSERT_NO_FATAL_FAILURE(startOn("HintLevel"));
    BaseNode* window = play->getHintWindow();
    ASSERT_EQ(3, play->getLevelNumber());
    // The screen reads the level's text during its ticks, so setting the field is enough to offer
    // a hint.
    play->getLevel()->hintText = L"Build a hotel";
    tick(20);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(std::wstring(L"Build a hotel"), windowText());
    EXPECT_EQ(1, states.count("NavTo"));
    EXPECT_EQ(1u, sounds.plays("TutorialWindow"));

    tick(9980);
    EXPECT_TRUE(window->isVisible()) << "shown for 10 s";
    tick(20);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(1, states.count("NavFrom"));

    // A new text waits for the rest to end; the old one never comes back.
    play->getLevel()->hintText = L"Order materials";
    tick(29980);
    EXPECT_FALSE(window->isVisible());
    tick(20);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(std::wstring(L"Order materials"), windowText());
    EXPECT_EQ(2, states.count("NavTo"));
    EXPECT_EQ(2u, sounds.plays("TutorialWindow"));

    // A click closes the visible window.
    EXPECT_TRUE(play->closeHintWindow());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(play->closeHintWindow()) << "already hidden";
    play->getLevel()->hintText = L"Build a hotel";
    // Twice the length of the rest, so the wait cannot be what keeps the window hidden; only the
    // memory of texts already shown can.
    tick(60000);
    EXPECT_EQ(2, states.count("NavTo")) << "both texts were shown";
    EXPECT_EQ(2u, sounds.plays("TutorialWindow"));
}

// With completed set, the text explains why the level does not end, and it is exempt from the rule
// that each text shows once.
TEST_F(PlayHints, ALevelWhoseGoalsAreMetButWhichCannotEndTellsWhyAfterEveryRest)
{
    ASSERT_NO_FATAL_FAILURE(startOn("ThreeGoals", L"11"));
    BaseNode* window = play->getHintWindow();
    GGameLevelScene* level = play->getLevel();
    level->completed = true;
    level->hintText = L"Repair the broken buildings.";
    // Each round lasts 40000 ms: 20 to show the window, 10000 until it hides and 29980 of the
    // rest. That leaves the rest one tick short, so the first tick of the next round shows the
    // window again.
    for (int shown = 1; shown <= 3; ++shown) {
        SCOPED_TRACE(shown);
        tick(20);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(std::wstring(L"Repair the broken buildings."), windowText());
        EXPECT_EQ(shown, states.count("NavTo"));
        tick(10000);
        EXPECT_FALSE(window->isVisible());
        tick(29980);
    }

    // Its goals no longer all met, the text is a hint like any other: once.
    level->completed = false;
    tick(60000);
    EXPECT_EQ(3, states.count("NavTo"));
}

// The window exists in all four cases, as startOn asserts; it just never shows. Names 1 and 2 are
// below the third level and "Bonus" is not a number, while WithTutorial is at level 3 and is held
// back by its tutorial alone.
TEST_F(PlayHints, NoHintWindowBelowTheThirdLevelOrBesideATutorial)
{
    const struct {
        const char* folder;
        const wchar_t* name;
        bool tutorial;
    } cases[] = {{"HintLevel", L"1", false}, {"HintLevel", L"2", false}, {"HintLevel", L"Bonus", false},
                 {"WithTutorial", L"3", true}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(std::string(entry.folder) + " " + std::to_string(entry.tutorial));
        // Set before the screen starts, because the tutorial is created, or left out, during the
        // start.
        player->setBool("ShowTutorialOn", entry.tutorial);
        ASSERT_NO_FATAL_FAILURE(startOn(entry.folder, entry.name));
        ASSERT_EQ(entry.tutorial, play->getTutorial() != nullptr);
        play->getLevel()->hintText = L"Build a hotel";
        tick(60000);
        EXPECT_TRUE(states.names.empty());
        EXPECT_EQ(0u, sounds.plays("TutorialWindow"));
        // The next round puts a new screen into play, so the handler is taken off the old window
        // first, as TearDown would do for the last one.
        play->getHintWindow()->removePreHandler(&states);
        play.reset();
    }
}

TEST_F(PlayHints, AnEmptiedTextHidesTheWindowWithOneNavFromWhileItsWayOutRuns)
{
    ASSERT_NO_FATAL_FAILURE(startOn("HintLevel"));
    BaseNode* window = play->getHintWindow();
    play->getLevel()->hintText = L"Build a hotel";
    tick(20);
    ASSERT_TRUE(window->isVisible());
    // A way out that takes its time: the window stays visible meanwhile.
    window->clearStates();
    // The window's own states are replaced by this one, so its way out is under the test's
    // control.
    CSharedRef<State> slowOut(new State(CStringId("NavFrom")));
    window->addState(slowOut.get());

    play->getLevel()->hintText = L"";
    // A hundred ticks find the text empty and the window still visible. Each of them could start
    // NavFrom again, so a count of one shows that a window already on its way out is left alone.
    tick(2000);
    EXPECT_EQ(1, states.count("NavFrom"));
}

TEST_F(PlayHints, ADaysEndBurstsTheEarningWorkingBuildingsAndChecksTheMoney)
{
    ASSERT_NO_FATAL_FAILURE(startOn("HintLevel"));
    GGameLevelScene* played = play->getLevel();
    ASSERT_GE(played->getBuildingCount(), 3u);
    const GBuildingType* camping = catalogue->findType(CStringId("Camping1"));
    const GBuildingType* place = catalogue->findType(CStringId("BuildingPlace"));
    ASSERT_TRUE(camping && place);
    // Each of the last two rows differs from the first in one thing: an owned empty place has
    // nothing to earn with, and a Camping1 that is not owned earns nothing for the player.
    struct SCase {
        const GBuildingType* type;
        bool owned;
        bool bursts;
    } cases[] = {{camping, true, true}, {place, true, false}, {camping, false, false}};
    // Sized once and never grown, because the overlays keep the addresses of its elements as
    // handlers.
    std::vector<StartedStates> bursts(3);
    for (u32 i = 0; i < 3; ++i) {
        GBuildingNode* building = played->getBuilding(i);
        building->setBuildingType(cases[i].type, false);
        building->setOwned(cases[i].owned);
        // Not for sale and without a condition, so that type and ownership are the only
        // differences between the three buildings.
        building->setForSale(false);
        building->setCondition(0);
        BaseNode* overlay = building->findChild(CStringId("MoneyBurst"), 1);
        ASSERT_NE(nullptr, overlay) << i;
        // Hidden beforehand, so an overlay found visible afterwards was shown by the burst.
        overlay->setVisible(false);
        overlay->addPreHandler(&bursts[i]);
    }
    played->money = 12345.f;
    CSharedRef<GDayEndedMessage> dayEnded(new GDayEndedMessage());
    EXPECT_TRUE(play->handleMessage(dayEnded.get()));
    for (u32 i = 0; i < 3; ++i) {
        GBuildingNode* building = played->getBuilding(i);
        BaseNode* overlay = building->findChild(CStringId("MoneyBurst"), 1);
        EXPECT_EQ(cases[i].bursts, overlay->isVisible()) << i;
        EXPECT_EQ(cases[i].bursts ? 1 : 0, bursts[i].count("MoneyBurst")) << i;
        // The vector ends with this test while the buildings live until TearDown, so no overlay
        // may keep a handler from it.
        overlay->removePreHandler(&bursts[i]);
    }
    // Counter 7 receives the level's money as a whole number, here 12345.
    EXPECT_EQ(12345, achievements->getCounter(7)) << "the money achievements checked";
}

TEST_F(PlayHints, AnIncomeBurstsItsBuildingOnlyWithAMoneyStarTemplate)
{
    ASSERT_NO_FATAL_FAILURE(startOn("HintLevel"));
    GBuildingNode* building = play->getLevel()->getBuilding(0);
    BaseNode* overlay = building->findChild(CStringId("MoneyBurst"), 1);
    ASSERT_NE(nullptr, overlay);
    StartedStates burst;
    overlay->addPreHandler(&burst);
    play->getLevel()->money = 777.f;

    // An empty collection takes the place of the screen's own, so no MoneyStar can be found. The
    // same collection is given one further down, and the same message is sent again.
    CSharedRef<TemplateCollectionNode> without(new TemplateCollectionNode(CContentKey(), nullptr, nullptr));
    manager->setTemplateCollection(without.get());
    CSharedRef<GBuildingIncomeMessage> income(new GBuildingIncomeMessage(building, 60.f));
    EXPECT_TRUE(play->handleMessage(income.get()));
    EXPECT_EQ(0, burst.count("MoneyBurst"));
    // The money is checked even though nothing burst: the template decides about the effect alone.
    EXPECT_EQ(777, achievements->getCounter(7));

    CSharedRef<BaseNode> star(new BaseNode(CContentKey()));
    star->setName(CStringId("MoneyStar"));
    ASSERT_TRUE(without->addTemplate(star.get()));
    // The burst now happens without a restart of the screen, so the template is looked up when the
    // income arrives and not remembered from the start.
    EXPECT_TRUE(play->handleMessage(income.get()));
    EXPECT_EQ(1, burst.count("MoneyBurst"));
    EXPECT_TRUE(overlay->isVisible());
    overlay->removePreHandler(&burst);
    // Gives the manager back the screen's templates, so the teardown does not run on the
    // collection made here.
    manager->setTemplateCollection(screenTemplates.get());
}

namespace {

// The play screen of the demo level, played through the pointer's entry
// points of its controls: the fixture loads no pictures, so nothing has an
// area a pointer's position could hit; a control takes the hover and the
// finished click the pointer would give it, and the queue is delivered.
class PlayTheMenus : public quorvane::testing::PlayScreenTest {
protected:
    void pointAt(BaseNode* node)
    {
        ControlNode* control = nodeCast<ControlNode>(node);
        ASSERT_NE(nullptr, control);
        // The hover is announced through the queue, and the step after it delivers the
        // announcement to the screen.
        control->setHovered(true);
        step();
    }
    // The finished click as the play screen gets it.
    void clickOn(GGamePlayScene* play, BaseNode* node)
    {
        // The pointer is always on a control before it clicks, so the hover comes first. It also
        // rejects a node that is not a control, which the cast in the next line relies on.
        ASSERT_NO_FATAL_FAILURE(pointAt(node));
        CSharedRef<CEventControlClicked> click(new CEventControlClicked(nodeCast<ControlNode>(node)));
        play->onControlClicked(click.get());
        step(3);
    }
    GBuildingNode* emptyPlaceOfThePlayer() const
    {
        // The first visible building of the player with a type of level 0, which is what an empty
        // place has; null when the level has none.
        for (u32 i = 0; i < level->getBuildingCount(); ++i) {
            GBuildingNode* building = level->getBuilding(i);
            if (building->isOwnedByThePlayer() && building->getBuildingType()->level == 0 && building->isVisible())
                return building;
        }
        return nullptr;
    }
};

} // namespace

TEST_F(PlayTheMenus, AnEmptyPlaceOpensTheBuildMenuWhoseFirstHotelIsPreviewedAndBuilt)
{
    CSharedRef<GGamePlayScene> play = startedPlayScreen();
    // The objectives shown at the start have to be passed before the menus can be used.
    ASSERT_NO_FATAL_FAILURE(enterPastTheObjectives(play.get()));
    GBuildingNode* place = emptyPlaceOfThePlayer();
    ASSERT_NE(nullptr, place) << "the demo level has an empty place of the player";
    TabSceneNode* tabs = play->actionsTabScene.get();
    ASSERT_NE(nullptr, tabs);

    // The focus a click on the place gives.
    place->setFocused(true);
    // The focus alone does not select the place; the announcement travels through the queue and
    // reaches the level and the tabs during the steps.
    place->announceSelection();
    step(3);
    EXPECT_EQ(place, level->getSelectedBuilding());
    EXPECT_EQ(GBuildMenu::emptyPlaceTab, tabs->getActiveTabIndex()) << "\"Tab10\"";

    ASSERT_NO_FATAL_FAILURE(
        clickOn(play.get(), tabs->getPage(GBuildMenu::emptyPlaceTab)->findChild(CStringId("HotelsButton"), 1)));
    ASSERT_EQ(GBuildMenu::EBK_HOTELS, tabs->getActiveTabIndex());
    ListNode* hotels = play->buildMenu.getList(GBuildMenu::EBK_HOTELS);
    ASSERT_NE(nullptr, hotels);
    ASSERT_GT(hotels->getElementCount(), 0u);
    // The item's user data is its building type. An item without a type holds null, which the cast
    // passes on, as the last three hotels below show.
    const GBuildingType* camping = dynamic_cast<const GBuildingType*>(hotels->getItemUserData(0));
    ASSERT_NE(nullptr, camping);
    EXPECT_EQ(CStringId("Camping1"), camping->name);
    for (u32 item : {3u, 4u, 5u}) {
        EXPECT_EQ(nullptr, hotels->getItemUserData(item)) << "a Name the demo catalogue lacks: " << item;
        EXPECT_FALSE(hotels->isItemEnabled(item)) << item;
    }

    // Hovers the element drawn for the item and not the list, so the way from the element through
    // the list to the build menu is covered too.
    ASSERT_NO_FATAL_FAILURE(pointAt(hotels->getElement(0)));
    EXPECT_EQ(CStringId("Camping1"), place->getTemplateName()) << "the preview on the place";
    EXPECT_EQ(camping, play->buildMenu.getSelectedType());
    BaseNode* costs = play->tooltips.getTooltip(GPlayTooltips::ETT_COSTS);
    ASSERT_NE(nullptr, costs);
    EXPECT_TRUE(costs->isVisible());

    // The press is handed to the screen as a finished list message. The place is still selected
    // and previewed from the hover, which is where the construction goes.
    CSharedRef<CEventListItemPressed> pressed(new CEventListItemPressed(hotels, 0));
    EXPECT_TRUE(play->onListItemPressed(pressed.get()));
    step(3);
    EXPECT_EQ(1, place->getOperationState()) << "the construction started";
    EXPECT_EQ(GBuildMenu::buildingTab, tabs->getActiveTabIndex()) << "\"Tab6\" shows its progress";
    EXPECT_TRUE(tabs->getPage(GBuildMenu::buildingTab)->findChild(CStringId("ProgressNode"), 1)->isVisible());
}

TEST_F(PlayTheMenus, AMaterialsOrderShowsTheDeliveryUntilTheStockIsRaised)
{
    CSharedRef<GGamePlayScene> play = startedPlayScreen();
    ASSERT_NO_FATAL_FAILURE(enterPastTheObjectives(play.get()));
    TabSceneNode* tabs = play->actionsTabScene.get();
    tabs->setActiveTab(3, false);
    step(3);
    // Enough money for the first offer whatever it costs. The field is set directly, so
    // onLevelChanged() is called to make the offers look at it again.
    level->money = 100000.f;
    play->onLevelChanged();
    ListNode* offers = play->offersPanels.getList(GOffersPanels::EOK_MATERIALS);
    ASSERT_NE(nullptr, offers);
    ASSERT_GT(offers->getElementCount(), 0u);
    ASSERT_TRUE(offers->isItemEnabled(0)) << "the first offer is affordable on the demo level: money " << level->money
                                          << ", countdown " << level->materialsDeliveryCountdown;
    // Taken before the order, so the rise at the end can only come from the delivery.
    const f32 stock = level->materials;

    CSharedRef<CEventListItemPressed> pressed(new CEventListItemPressed(offers, 0));
    EXPECT_TRUE(play->onListItemPressed(pressed.get()));
    step(3);
    BaseNode* progress = tabs->getPage(3)->findChild(CStringId("ProgressNode"), 1);
    ASSERT_NE(nullptr, progress);
    EXPECT_TRUE(progress->isVisible());
    // The money is still ample, so the offer is disabled because a delivery is under way.
    EXPECT_FALSE(offers->isItemEnabled(0));
    // A countdown below zero means that no delivery is running. The limit ends the wait if it
    // never gets there, and the two steps after it let the screen hide the progress.
    ASSERT_TRUE(runUntil([&] { return level->materialsDeliveryCountdown < 0.f; }, 10000));
    step(2);
    EXPECT_FALSE(progress->isVisible());
    EXPECT_GT(level->materials, stock);
}

TEST_F(PlayHints, TheMenusButtonsShowTheirCostsAndABuildingPointedAtItsPopup)
{
    ASSERT_NO_FATAL_FAILURE(startOn("HintLevel"));
    play->fillBuildAndOffers();
    GGameLevelScene* played = play->getLevel();
    GBuildingNode* building = ownedCamping();
    building->setFocused(true);
    // With no money a purchase must be tinted as unaffordable, while a sale brings money in and
    // keeps the affordable tint.
    played->money = 0.f;
    BaseNode* tabs = play->actionsTabScene.get();
    const auto tabButton = [&](const char* path) {
        BaseNode* node = tabs;
        std::string rest = path;
        // Goes down one name at a time: "Tab6/HotelButtonsNode/SellButton" finds Tab6, then
        // HotelButtonsNode, and leaves SellButton for the return. A missing step ends the loop
        // with null, which hover() reports.
        for (size_t at; node && (at = rest.find('/')) != std::string::npos; rest = rest.substr(at + 1))
            node = node->findChild(CStringId(rest.substr(0, at).c_str()), 1);
        return node ? nodeCast<ControlNode>(node->findChild(CStringId(rest.c_str()), 1)) : nullptr;
    };
    BaseNode* money = play->tooltips.getTooltip(GPlayTooltips::ETT_MONEY);
    ASSERT_NE(nullptr, money);
    const TextNode* moneyText = nodeCast<TextNode>(money->findChild(CStringId("MoneyText"), 1));
    ASSERT_NE(nullptr, moneyText);

    const struct {
        const char* button;
        u32 tint;
    } buttons[] = {{"Tab7/BuyButton", GPlayTooltips::unaffordableTint},
                   {"Tab6/HotelButtonsNode/SellButton", GPlayTooltips::affordableTint}};
    for (const auto& entry : buttons) {
        SCOPED_TRACE(entry.button);
        ASSERT_NO_FATAL_FAILURE(hover(tabButton(entry.button), true));
        EXPECT_TRUE(money->isVisible());
        EXPECT_EQ(entry.tint, moneyText->getTintColor().color);
        // Position 0 means that the text starts with "x "; a text without it gives npos and fails
        // as well.
        EXPECT_EQ(0u, std::wstring(moneyText->getText().c_str()).find(L"x "));
        ASSERT_NO_FATAL_FAILURE(hover(tabButton(entry.button), false));
        EXPECT_FALSE(money->isVisible());
    }

    ASSERT_NO_FATAL_FAILURE(hover(building, true));
    const BaseNode* popup = play->tooltips.getIncomeGuestsPopup();
    ASSERT_NE(nullptr, popup);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(GPlayTooltips::popupZ, popup->getPosition().Z);
    // Pointing at a building also selects it for the build menu, and leaving it clears that
    // selection along with the popup.
    EXPECT_EQ(building, play->buildMenu.getSelectedPlace()) << "the building pointed at is the selection";
    ASSERT_NO_FATAL_FAILURE(hover(building, false));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(nullptr, play->buildMenu.getSelectedPlace());
}

TEST_F(PlayHints, TheHintWindowStandsWhereTheTutorialsHintsStandBehindTheScreensOverThePlayScreen)
{
    ASSERT_NO_FATAL_FAILURE(startOn("HintLevel"));
    const BaseNode* window = play->getHintWindow();
    EXPECT_EQ(GGamePlayScene::hintWindowAt, window->getPosition());
    // The numbers are spelled out next to the constant, so a change of hintWindowAt is noticed
    // here. A larger Z lies in front: the bar is below hintWindowDepth, and hintWindowDepth is
    // below 0.
    EXPECT_EQ(core::vector3df(570.f, 516.f, GGamePlayScene::hintWindowDepth), window->getPosition())
        << "a tutorial hint's default place";
    EXPECT_GT(0.f, GGamePlayScene::hintWindowDepth) << "under the screens opened over it, which start at 0";
    EXPECT_LT(play->gameMenu->getPosition().Z, GGamePlayScene::hintWindowDepth) << "over the bar";
}

// An unfinished place asks for the costs of its restoration and shows the costs tooltip; a
// restored one has a feature with a price in money and shows the money tooltip. Each row expects
// exactly one of the two.
TEST_F(PlayHints, TheSpecialServiceButtonOfARestoredPlaceNamesItsFeaturesOwnCost)
{
    ASSERT_NO_FATAL_FAILURE(startOn("HintLevel"));
    play->fillBuildAndOffers();
    GGameLevelScene* played = play->getLevel();
    GBuildingNode* building = played->getBuilding(0);
    building->setOwned(true);
    building->setFocused(true);
    // The selection is set directly on the level, with no announcement.
    played->selectedBuilding = CSharedRef<GBuildingNode>::share(building);
    ControlNode* serve = nodeCast<ControlNode>(
        play->serviceButtons ? play->serviceButtons->findChild(CStringId("CustomServeButton"), 1) : nullptr);
    ASSERT_NE(nullptr, serve);
    BaseNode* money = play->tooltips.getTooltip(GPlayTooltips::ETT_MONEY);
    BaseNode* costs = play->tooltips.getTooltip(GPlayTooltips::ETT_COSTS);
    ASSERT_TRUE(money && costs);
    const TextNode* moneyText = nodeCast<TextNode>(money->findChild(CStringId("MoneyText"), 1));
    ASSERT_NE(nullptr, moneyText);
    struct SRow {
        const char* type;
        s32 condition;
        bool featureCost;
    };
    const SRow rows[] = {{"Pyramid", EBC_NONE, true}, {"Pyramid", EBC_UNFINISHED, false},
                         {"Station", EBC_NONE, true}, {"Station", EBC_UNFINISHED, false}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::string(row.type) + (row.condition == EBC_UNFINISHED ? " unfinished" : " restored"));
        const GBuildingType* type = catalogue->findType(CStringId(row.type));
        ASSERT_NE(nullptr, type);
        building->setBuildingType(type, false);
        building->setCondition(row.condition);
        ASSERT_NO_FATAL_FAILURE(hover(serve, true));
        EXPECT_EQ(row.featureCost, money->isVisible());
        EXPECT_EQ(!row.featureCost, costs->isVisible());
        if (row.featureCost)
            EXPECT_EQ(0u, std::wstring(moneyText->getText().c_str()).find(L"x ")) << "a money cost";
        // Leaving the button between the rows makes the next hover choose its tooltip anew for the
        // changed type and condition.
        ASSERT_NO_FATAL_FAILURE(hover(serve, false));
    }
}

TEST_F(PlayHints, ThePopupOfTheBuildingUnderThePointerIsFilledAgainByARefresh)
{
    ASSERT_NO_FATAL_FAILURE(startOn("HintLevel"));
    play->fillBuildAndOffers();
    GBuildingNode* building = ownedCamping();
    ASSERT_NO_FATAL_FAILURE(hover(building, true));
    const BaseNode* popup = play->tooltips.getIncomeGuestsPopup();
    ASSERT_TRUE(popup && popup->isVisible());
    TextNode* guests = nodeCast<TextNode>(popup->findChild(CStringId("GuestsText"), 1));
    ASSERT_NE(nullptr, guests);
    // A copy of the text, so overwriting the node in the next line does not change what is
    // compared later.
    const core::stringw filled = guests->getText();
    guests->setText(L"stale");
    // The pointer has not moved, so only the refresh can replace "stale" with the text of the
    // first fill.
    play->onLevelChanged();
    EXPECT_EQ(core::stringc(filled.c_str()), core::stringc(guests->getText().c_str()));

    // Once the pointer has left, a refresh leaves the hidden popup alone.
    ASSERT_NO_FATAL_FAILURE(hover(building, false));
    // The same trick the other way round: "stale" has to survive, which shows that the refresh no
    // longer writes to the popup.
    guests->setText(L"stale");
    play->onLevelChanged();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(core::stringc("stale"), core::stringc(guests->getText().c_str()));
}
