/*
 * Runs the shop screen against a small upgrade catalogue, from which both the upgrade
 * configuration and the shop's buttons are built. A test prepares a player's scores, bought
 * upgrades and level, enters the shop over a plain scene, and then presses buttons or changes the
 * profile and refreshes. The shop works out points, locks, marks and achievement counters from the
 * profile, so the profile has to be filled before entering. Outcomes are read from the buttons,
 * the shared achievements, the recorded sounds and the profile as read back after saving.
 */
#include "tests/game/screens/GameScenesTestSupport.h"
#include "tests/game/screens/LevelRoadTestSupport.h"

#include "game/model/GAchievements.h"
#include "game/screens/GAchievementUnlockedScene.h"
#include "game/screens/GShopButton.h"
#include "game/screens/GShopScene.h"
#include "tests/game/screens/MapShopTestSupport.h"
#include "tests/support/ProfileStoreScope.h"

#include <set>

namespace quorvane {
namespace {

using namespace corvado;
using namespace corvado::controls;
using testing::screenDocument;
using testing::upgradeElement;

// Every upgrade the achievements count, a second feature and one the
// catalogue lacks. {name, price, level, obligatory level}.
const struct {
    const char* name;
    s32 price;
    // The number of completed business levels that the upgrade needs. MaxUnlockedLevelIndex counts
    // from 0, so a value of 0 means one completed level and offers level 1, and -1 offers level 0
    // alone.
    s32 level;
    // Counts from 1 while the profile's LevelIndex counts from 0: the Hostel's 2 is marked at
    // LevelIndex 1. With -1 the upgrade is marked whatever level is selected.
    s32 obligatory;
} catalogue[] = {
    {"Camping", 0, 0, -1},       {"Hostel", 300, 1, 2},         {"GuestHouse", 600, 2, 3},
    {"BusinessHotel", 900, 3, -1}, {"HotelN5", 1000, 4, -1},    {"HotelN6", 1100, 5, -1},
    {"Cafe", 60, 0, -1},         {"CityMall", 50, 0, -1},       {"AquaPark", 100, 1, -1},
    {"AquaParkFeature2", 200, 1, -1}, {"Statue", 40, 0, -1},    {"Garden", 10, 3, -1},
    {"Memorial", 70, 2, -1},     {"TruckStation", 500, 7, -1},  {"REAgency", 80, 2, -1},
    {"PRAgency", 90, 2, -1},
};

class GShopSceneTest : public testing::ScreenFilesTest {
protected:
    void SetUp() override
    {
        ScreenFilesTest::SetUp();
        CNodeFactory& factory = CNodeFactory::Instance();
        factory.registerNodeClass<GBaseSceneNode>();
        factory.registerNodeClass<GShopScene>();
        factory.registerNodeClass<GShopButton>();
        factory.registerNodeClass<GAchievementUnlockedScene>();
        std::string elements;
        std::string buttons;
        // One loop feeds the configuration and the screen, so a new catalogue entry gets its
        // button as well. The expected number of buttons in the tests then has to follow.
        for (const auto& upgrade : catalogue) {
            elements += upgradeElement(upgrade.name, upgrade.price, upgrade.level, upgrade.obligatory);
            buttons += shopButton(upgrade.name, upgrade.name);
        }
        // The one button whose upgrade the configuration does not know; it must stay locked and
        // show no price.
        buttons += shopButton("Nothing", "NoSuchUpgrade");
        upgrades = testing::upgradesOf(elements);
        // The services get plain pointers here and below, while the fixture's members keep the
        // objects alive.
        services.upgrades = upgrades.get();
        services.achievements = &achievements;
        sounds.addCue("AchievementUnlocked");
        services.soundManager = sounds.manager.get();
        // "#p" is replaced by the number. There is no entry for the upgrades' own texts, so the
        // info panel shows the key, such as "%Upgrade_Cafe%".
        dictionary = testing::makeDictionary(files.get(), folder, {{"Shop_ScoreTxt", "Points: #p"}, {"Shop_Cost", "Cost: #p"}});
        services.dictionary = dictionary.get();
        // The template of the mark. The shop hides it and gives a button its own node of this name
        // when the button is marked.
        const std::string marks =
            node("BaseNode", "ShopButtonHLNode", vectorProperty("Bounds", 100, 40),
                 node("BaseNode", "Mark", vectorProperty("Bounds", 100, 40),
                      states(timedState("On", 1000) + timedState("Off", 1000))));
        write(GShopScene::documentPath,
              screenDocument("GShopScene",
                             node("BaseNode", "Scene", vectorProperty("Bounds", 1024, 768),
                                  node("TextNode", "ScoreText", vectorProperty("Bounds", 300, 30)) +
                                      node("BaseNode", "Hint1Node", vectorProperty("Bounds", 300, 200),
                                           node("TextNode", "Title", vectorProperty("Bounds", 300, 30)) +
                                               node("TextNode", "Info", vectorProperty("Bounds", 300, 30))) +
                                      marks +
                                      node("BaseNode", "ShopButtons", vectorProperty("Bounds", 1024, 768), buttons) +
                                      node("ButtonNode", "BackButton", vectorProperty("Bounds", 100, 40)) +
                                      node("ButtonNode", "SkipTutorialButton", vectorProperty("Bounds", 100, 40))),
                             "Shop"));
        // "Shop", "Popup" and "Below" are the names by which current() tells the scenes apart.
        write(GAchievementUnlockedScene::documentPath, screenDocument("GAchievementUnlockedScene", "", "Popup"));
        write("below.qscn", screenDocument("GBaseSceneNode", "", "Below"));
        for (const char* script : {GShopScene::firstTutorialPath, GShopScene::secondTutorialPath})
            write(script, "<Tutorial/>");
    }
    void TearDown() override
    {
        // The reference is dropped before the base class takes down what it set up.
        below.reset();
        ScreenFilesTest::TearDown();
    }

    // A button of upgrade at x by its order, with its price, bought mark and
    // a frame that plays the three looks.
    std::string shopButton(const char* name, const char* upgrade)
    {
        // Buttons are 50 wide and 60 apart, so they do not overlap: the seventh, the Cafe, has k =
        // 6 and x = 20 + 360 = 380.
        const f32 x = 20.f + 60.f * static_cast<f32>(buttonCount++);
        return node("GShopButton", name,
                    stringProperty("UpgradeName", upgrade) + vectorProperty("Bounds", 50, 40) +
                        vectorProperty("Position", x, 300),
                    node("SpriteNode", "Frame", vectorProperty("Bounds", 50, 40),
                         states(timedState("Normal", 10) + timedState("Bought", 1000) + timedState("Locked", 1000))) +
                        node("TextNode", "PriceText", vectorProperty("Bounds", 50, 20)) +
                        node("BaseNode", "Bought", vectorProperty("Bounds", 20, 20)));
    }

    // Makes Ann the active player with the given progress; m is her MaxUnlockedLevelIndex. Both
    // shop tutorial flags are set either way, so the last argument alone decides whether tutorials
    // are on.
    CProfileProperties* player(s32 m, const char* scoreList, const char* bought, bool tutorials = false)
    {
        EXPECT_TRUE(profiles.addPlayer(L"Ann"));
        CProfileProperties* made = profiles.store().activeProfile;
        made->setInt("MaxUnlockedLevelIndex", m);
        made->setInt("LevelIndex", 0);
        made->setString("Scores", scoreList);
        made->setString("BoughtUpgrades", bought);
        made->setBool("ShowTutorialOn", tutorials);
        for (const char* flag : {"ShowTutorialShop1", "ShowTutorialShop2"})
            made->setBool(flag, true);
        // Loads this player's counters over those in the shared object, so a test that makes
        // several players does not carry counts from one to the next.
        achievements.load(made->getString("AchievementsProgress"));
        return made;
    }
    // Loads a fresh scene to lie below and opens the shop from it, so that leaving the shop has
    // somewhere to go. The result is null when the document gives another kind of node, which
    // callers check.
    GShopScene* enterShop()
    {
        CSharedRef<BaseNode> root(content->getSceneNode("below.qscn", false));
        below = CSharedRef<GBaseSceneNode>::share(nodeCast<GBaseSceneNode>(root.get()));
        EXPECT_TRUE(manager->setScene(below.get()));
        step(3);
        auto* shop = nodeCast<GShopScene>(below->gotoScene(GShopScene::documentPath, true));
        step(3);
        return shop;
    }
    // Searches by node name, which equals the upgrade's name except for "Nothing". A name that is
    // not there gives null.
    static GShopButton* button(const GShopScene& shop, const char* name)
    {
        for (const CSharedRef<GShopButton>& made : shop.shopButtons)
            if (made->getName() == CStringId(name))
                return made.get();
        return nullptr;
    }
    core::stringw current() const
    {
        const SceneNode* scene = manager->getCurrentScene();
        return scene ? core::stringw(scene->getName().getString().c_str()) : core::stringw(L"(none)");
    }
    // Tells two unmarked cases apart: "(no mark)" for a button that has no mark node, and "Off"
    // for one that was marked earlier and keeps its node.
    static std::string markState(const GShopButton* shopButton)
    {
        const BaseNode* mark = childNamed(shopButton, "ShopButtonHLNode");
        return mark ? stateName(childNamed(mark, "Mark")) : "(no mark)";
    }

    // The number of buttons placed so far, from which the next one gets its x.
    int buttonCount = 0;
    testing::CProfileStoreScope profiles;
    testing::CueRecorder sounds;
    GAchievements achievements;
    CSharedRef<GUpgradesConfiguration> upgrades;
    CSharedRef<CDictionary> dictionary;
    CSharedRef<GBaseSceneNode> below;
};

TEST_F(GShopSceneTest, ThePointsAreTheScoresLessWhatWasBought)
{
    player(0, "100;250", "Hostel");
    GShopScene* shop = enterShop();
    ASSERT_NE(nullptr, shop);
    // Sixteen upgrades of the catalogue and the unknown one.
    ASSERT_EQ(17u, shop->shopButtons.size());
    // 100 + 250 from the two scores, less 300 for the Hostel. The CityMall at exactly 50 can still
    // be bought, the Cafe at 60 cannot.
    EXPECT_EQ(50, shop->availablePoints);
    ASSERT_TRUE(shop->scoreText);
    EXPECT_EQ(core::stringw(L"Points: 50"), shop->scoreText->getText());
    EXPECT_FALSE(button(*shop, "Cafe")->isEnabled()) << "60 is more than 50";
    EXPECT_TRUE(button(*shop, "CityMall")->isEnabled());
    EXPECT_EQ(core::stringw(L"50"), button(*shop, "CityMall")->getPriceText()->getText());
    EXPECT_TRUE(button(*shop, "Hostel")->isBought());
    EXPECT_FALSE(button(*shop, "Hostel")->isEnabled());

    // The free upgrade is bought without a purchase and counted: the
    // hotels' counter (1 after a reset) holds Camping and Hostel.
    GShopButton* camping = button(*shop, "Camping");
    EXPECT_TRUE(camping->isBought());
    EXPECT_FALSE(camping->getPriceText()->isVisible());
    EXPECT_TRUE(camping->getBoughtMark()->isVisible());
    EXPECT_EQ(2, achievements.getCounter(0));
    EXPECT_FALSE(profiles.readBack()->getProfile(0)->getString("AchievementsProgress").empty()) << "a change is saved";

    GShopButton* unknown = button(*shop, "Nothing");
    EXPECT_TRUE(unknown->isLocked());
    EXPECT_FALSE(unknown->isEnabled());
    EXPECT_TRUE(unknown->getPriceText()->getText().empty()) << "no price shows";
}

// The scores are summed in 64 bits and the points saturate: whatever the
// stored list holds, the shop never shows negative points.
TEST_F(GShopSceneTest, ThePointsNeverWrapAndAreNeverNegative)
{
    // The sum is limited at the top, and negative or unreadable entries count as 0:
    // "-2147483648;-5;30" leaves 30. A purchase above the sum gives 0 as well, as with 10 - 300 in
    // the fourth case.
    const struct {
        const char* scores;
        const char* bought;
        s32 points;
        const wchar_t* shown;
    } cases[] = {
        {"2147483647;2147483647;2147483647", "", 2147483647, L"Points: 2,147,483,647"},
        {"2147483647;abc;-5", "", 2147483647, L"Points: 2,147,483,647"},
        {"-2147483648;-5;30", "", 30, L"Points: 30"},
        {"10", "Hostel", 0, L"Points: 0"},
        {";;", "", 0, L"Points: 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scores);
        player(0, c.scores, c.bought);
        GShopScene* shop = enterShop();
        ASSERT_NE(nullptr, shop);
        EXPECT_EQ(c.points, shop->availablePoints);
        EXPECT_EQ(core::stringw(c.shown), shop->scoreText->getText());
        // Takes the shop off the screen and drops the scene below, the cached content and the
        // profiles, in that order, so the next case gets a new shop and a store with just its own
        // Ann.
        manager->setScene(nullptr);
        step();
        below.reset();
        content->clearCache();
        testing::emptyProfileStore();
    }
}

TEST_F(GShopSceneTest, UpgradesAreOfferedByTheCompletedBusinessLevels)
{
    CProfileProperties* ann = player(-1, "100000", "");
    GShopScene* shop = enterShop();
    ASSERT_NE(nullptr, shop);
    // Collects the buttons that are not locked after the level has changed. Price plays no part,
    // as a button without enough points is disabled but not locked.
    auto offered = [&](s32 m) {
        ann->setInt("MaxUnlockedLevelIndex", m);
        shop->refresh(false);
        std::set<std::string> names;
        for (const CSharedRef<GShopButton>& made : shop->shopButtons)
            if (!made->isLocked())
                names.insert(made->getName().getString().c_str());
        return names;
    };
    const std::set<std::string> levelZero = {"Camping", "Cafe", "CityMall", "Statue"};
    EXPECT_EQ(levelZero, offered(-1));
    std::set<std::string> levelOne = levelZero;
    // AquaParkFeature2 counts as offered although its button is hidden until the AquaPark is
    // bought: locking and showing are separate.
    levelOne.insert({"Hostel", "AquaPark", "AquaParkFeature2"});
    EXPECT_EQ(levelOne, offered(0));
    const std::set<std::string> six = offered(6);
    EXPECT_EQ(1u, six.count("TruckStation")) << "seven business levels completed";
    // Index 7 would make eight if locations were simply counted; the extra one is no business
    // level.
    EXPECT_EQ(six, offered(7)) << "the mini-game location adds no level";
    EXPECT_EQ(0u, six.count("Nothing"));
}

TEST_F(GShopSceneTest, BuyingTheThirdAttractionEarnsTheAchievementOverTheShop)
{
    player(0, "1000", "Cafe;CityMall");
    GShopScene* shop = enterShop();
    ASSERT_NE(nullptr, shop);
    // The Cafe and the CityMall are counted on entering, so one more attraction completes the
    // three.
    EXPECT_EQ(2, achievements.getCounter(1));
    EXPECT_TRUE(button(*shop, "AquaPark")->isVisible());
    EXPECT_FALSE(button(*shop, "AquaParkFeature2")->isVisible());

    press(button(*shop, "AquaPark"));
    step(5);
    EXPECT_EQ(3, achievements.getCounter(1));
    EXPECT_EQ(core::stringw(L"Popup"), current());
    EXPECT_EQ(shop, manager->getCurrentScene()->getPreviousScene());
    EXPECT_EQ(1u, sounds.plays("AchievementUnlocked"));
    // Held in a variable, because the profile taken from it below is a plain pointer.
    const CSharedRef<CProfileManager> store = profiles.readBack();
    const CProfileProperties* saved = store->getProfile(0);
    EXPECT_EQ(core::stringc("Cafe;CityMall;AquaPark"), saved->getString("BoughtUpgrades"));
    EXPECT_EQ(achievements.toText(), saved->getString("AchievementsProgress"));
    EXPECT_FALSE(button(*shop, "AquaPark")->isVisible()) << "the second feature takes its place";
    EXPECT_TRUE(button(*shop, "AquaParkFeature2")->isVisible());
}

// Three lists complete at once: their popups come one after the other, each
// over the shop once the one before was closed.
TEST_F(GShopSceneTest, AchievementsUnlockedInOneRefreshShowTheirPopupsOneAtATime)
{
    // Three names for each of three lists. The purchases cost far more than the 100 points and the
    // TruckStation needs level 7, yet they count: the counters go by the bought names alone.
    player(0, "100", "Cafe;CityMall;AquaPark;Statue;Garden;Memorial;TruckStation;REAgency;PRAgency");
    GShopScene* shop = enterShop();
    ASSERT_NE(nullptr, shop);
    step(5);
    for (int popup = 0; popup < 3; ++popup) {
        SCOPED_TRACE(popup);
        ASSERT_EQ(core::stringw(L"Popup"), current());
        EXPECT_EQ(shop, manager->getCurrentScene()->getPreviousScene()) << "not over another popup";
        // The sound comes with its popup, so after the first popup it has played once and not
        // three times.
        EXPECT_EQ(static_cast<u32>(popup + 1), sounds.plays("AchievementUnlocked"));
        // Escape is sent to the popup itself. The steps after it let the popup close and the next
        // one open over the shop.
        CSharedRef<CEvent> escape(new CEventKeyUp(0, 27, false, false));
        manager->getCurrentScene()->dispatch(EDM_SELF, escape.get());
        step(10);
    }
    EXPECT_EQ(core::stringw(L"Shop"), current());
    EXPECT_EQ(3u, sounds.plays("AchievementUnlocked"));
    // The lists 1 to 3 are the ones completed; 0 is the hotels' list.
    for (s32 k = 1; k <= 3; ++k)
        EXPECT_TRUE(achievements.isEarned(k)) << k;
}

TEST_F(GShopSceneTest, APurchaseAppendsItsNameAndNeedsThePoints)
{
    CProfileProperties* ann = player(0, "100", "");
    GShopScene* shop = enterShop();
    ASSERT_NE(nullptr, shop);
    press(button(*shop, "Cafe"));
    step(5);
    EXPECT_EQ(core::stringc("Cafe"), ann->getString("BoughtUpgrades")) << "no separator before the first";
    // 100 - 60 leaves 40, exactly the price of the Statue bought next, so the points reach 0 and
    // the CityMall is too dear.
    EXPECT_EQ(40, shop->availablePoints);
    press(button(*shop, "Statue"));
    step(5);
    EXPECT_EQ(core::stringc("Cafe;Statue"), ann->getString("BoughtUpgrades"));
    EXPECT_EQ(0, shop->availablePoints);
    EXPECT_FALSE(button(*shop, "CityMall")->isEnabled());
    // Even a click on a button that was left enabled buys nothing without the points.
    button(*shop, "CityMall")->setEnabled(true);
    press(button(*shop, "CityMall"));
    step(5);
    EXPECT_EQ(core::stringc("Cafe;Statue"), ann->getString("BoughtUpgrades"));

    // Without a player nothing is computed.
    profiles.store().activeProfile = nullptr;
    // A value that the scores would not give, so a refresh that computed anything would overwrite
    // it.
    shop->availablePoints = 7;
    shop->refresh(true);
    EXPECT_EQ(7, shop->availablePoints);
}

TEST_F(GShopSceneTest, TheDeveloperKeyBuysEverythingOnceAndLeavesTheLockedLocked)
{
    CProfileProperties* ann = player(2, "10000;5000", "Cafe;Cafe;Camping");
    GShopScene* shop = enterShop();
    ASSERT_NE(nullptr, shop);
    // The two scores make 15000. The Cafe costs 60 once and Camping is free.
    EXPECT_EQ(15000 - 60, shop->availablePoints) << "a name listed twice is paid once";
    CSharedRef<CEvent> up(new CEventKeyUp(0, 85, false, false));
    shop->dispatch(EDM_SELF, up.get());
    EXPECT_EQ(core::stringc("Cafe;Cafe;Camping"), ann->getString("BoughtUpgrades")) << "developer mode only";
    // The same key event is sent twice, and the mode is all that differs between the two.
    services.developerMode = true;
    shop->dispatch(EDM_SELF, up.get());
    step(5);
    s32 prices = 0;
    for (const auto& upgrade : catalogue)
        prices += upgrade.price;
    // The sum covers the locked upgrades too: 15000 - 5100 = 9900. The key buys names that the
    // level does not offer yet, and repeats none that were already listed.
    EXPECT_EQ(15000 - prices, shop->availablePoints);
    // Each counter equals the length of its list, so locked upgrades are counted as well.
    for (u32 k = 0; k < GShopScene::achievementListCount; ++k)
        EXPECT_EQ(static_cast<s32>(GShopScene::getAchievementList(k).size()), achievements.getCounter(static_cast<s32>(k)))
            << k;
    for (const CSharedRef<GShopButton>& made : shop->shopButtons) {
        SCOPED_TRACE(made->getName().getString().c_str());
        const GUpgrade* upgrade = upgrades->findUpgrade(made->getUpgradeName());
        // With index 2 three levels are completed, so HotelN5, HotelN6 and TruckStation, which
        // need 4, 5 and 7, are paid for but must still look locked and not bought.
        const bool available = upgrade && GShopScene::isAvailable(*upgrade, 2);
        EXPECT_EQ(available, made->isBought());
        EXPECT_EQ(!available, made->isLocked());
    }
}

TEST_F(GShopSceneTest, TheMarksFollowTheSelectedLevelAndThePanelTheButton)
{
    CProfileProperties* ann = player(2, "1000", "");
    GShopScene* shop = enterShop();
    ASSERT_NE(nullptr, shop);
    EXPECT_FALSE(shop->highlightTemplate->isVisible());
    EXPECT_EQ("(no mark)", markState(button(*shop, "Hostel"))) << "level 2 needs it, location 0 is selected";
    EXPECT_EQ("(no mark)", markState(button(*shop, "Nothing")));
    EXPECT_EQ("On", markState(button(*shop, "Statue"))) << "no obligatory level: marked for every level";
    // Location 1 is level 2, the Hostel's obligatory one. The profile does not tell the shop about
    // the change, so the marks are updated by hand.
    ann->setInt("LevelIndex", 1);
    shop->updateHighlights();
    GShopButton* hostel = button(*shop, "Hostel");
    EXPECT_EQ("On", markState(hostel));
    const BaseNode* mark = childNamed(hostel, "ShopButtonHLNode");
    EXPECT_TRUE(mark->isVisible());
    // The position is relative to the button: on its corner and in front of it.
    EXPECT_EQ(core::vector3df(0.f, 0.f, 10.f), mark->getPosition());
    // The GuestHouse is offered too, but its obligatory level is 3.
    EXPECT_EQ("(no mark)", markState(button(*shop, "GuestHouse")));
    press(hostel);
    step(5);
    EXPECT_EQ("Off", markState(hostel)) << "bought";
    ann->setInt("LevelIndex", 0);
    shop->updateHighlights();
    // Back at location 0 the mark node is still there and stays off, unlike before, when the
    // button had none.
    EXPECT_EQ("Off", markState(hostel));

    GShopButton* cafe = button(*shop, "Cafe");
    cafe->setHovered(true);
    step(2);
    ASSERT_TRUE(shop->infoPanel->isVisible());
    // The panel goes to the middle of the 50 wide button, 380 + 25 = 405, at the button's own
    // height and far in front of the other nodes.
    EXPECT_EQ(core::vector3df(cafe->getPosition().X + 25.f, 300.f, 1000.f), shop->infoPanel->getPosition());
    const TextNode* title = nodeCast<TextNode>(childNamed(shop->infoPanel.get(), "Title"));
    const TextNode* info = nodeCast<TextNode>(childNamed(shop->infoPanel.get(), "Info"));
    EXPECT_EQ(core::stringw(L"Cost: 60"), title->getText());
    EXPECT_EQ(core::stringw(L"%Upgrade_Cafe%"), info->getText());
    cafe->setHovered(false);
    step(2);
    EXPECT_FALSE(shop->infoPanel->isVisible());
}

TEST_F(GShopSceneTest, AShopTutorialsFlagIsClearedOnEveryExit)
{
    std::vector<CSharedRef<testing::RecordingTutorial>> made;
    // Stands in for the tutorials the game would make and keeps each one, so that its calls can be
    // counted after the shop is gone.
    services.makeTutorial = [&](BaseNode*, TemplateCollectionNode*, CContentManager*) {
        made.push_back(CSharedRef<testing::RecordingTutorial>(new testing::RecordingTutorial()));
        // Adds the reference that goes with the returned pointer, besides the one kept in the
        // vector.
        made.back()->grab();
        return made.back().get();
    };
    CProfileProperties* ann = player(2, "100", "", true);
    GShopScene* shop = enterShop();
    ASSERT_NE(nullptr, shop);
    ASSERT_EQ(1u, made.size());
    EXPECT_EQ(1, made[0]->starts);
    EXPECT_EQ(core::stringc("ShowTutorialShop1"), shop->tutorial.flagName);
    // Held past its leaving, to look at its lists afterwards.
    const CSharedRef<GShopScene> held = CSharedRef<GShopScene>::share(shop);
    // The player leaves while the tutorial is still running, so its flag has to be cleared by the
    // exit and not by the tutorial's end.
    press(childNamed(childNamed(shop, "Scene"), "BackButton"));
    step(10);
    EXPECT_EQ(core::stringw(L"Below"), current());
    EXPECT_FALSE(ann->getBool("ShowTutorialShop1")) << "though it still ran";
    // Cleared in the saved profile as well, so the tutorial does not come back after a restart.
    EXPECT_FALSE(profiles.readBack()->getProfile(0)->getBool("ShowTutorialShop1"));
    EXPECT_EQ(1, made[0]->finishes);
    // No pre-handler may remain on a shop that was left, or it would still be in the way of the
    // shop's events.
    EXPECT_EQ(0u, shop->getPreHandlers().size());
}

} // namespace
} // namespace quorvane
