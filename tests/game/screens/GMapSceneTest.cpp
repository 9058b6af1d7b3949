/*
 * Drives the whole map screen: which locations open, what record each gets, which hint panel shows
 * and where, and where clicks, keys, comics and tutorials lead. SetUp() writes the small documents
 * of the map and the screens around it and hands the upgrades, level scores and dictionary to the
 * services. A test makes a player first and then calls enterMap(), because the map takes its state
 * from the active profile on entry. After a press, hover or scene change the test steps some ticks
 * before it looks. Results are read from the map's own members, the name of the current scene, and
 * the profile as saved in the store.
 */
#include "tests/game/screens/GameScenesTestSupport.h"
#include "tests/game/screens/LevelRoadTestSupport.h"

#include "engine/core/Base.h"
#include "game/screens/GLoadingLevelScene.h"
#include "game/screens/GMapLocationButton.h"
#include "game/screens/GMapScene.h"
#include "game/screens/GShopScene.h"
#include "tests/game/screens/MapShopTestSupport.h"
#include "tests/support/ProfileStoreScope.h"

#include <filesystem>

namespace quorvane {
namespace {

using namespace corvado;
using namespace corvado::controls;
using testing::screenDocument;

// A scene with the node type of a comic and no behaviour of its own, for the tests in which the
// player returns to the map from one.
class FakeComicScene : public TNodeClass<FakeComicScene, GBaseSceneNode, EGT_COMICS_SCENE> {
public:
    // The comic document in SetUp() names its root by this, so the two must stay the same for the
    // factory to find the class.
    static const wchar_t* staticClassName() { return L"FakeComicScene"; }
    using TNodeClass::TNodeClass;
};

// A content manager whose cache the map cannot empty, so that the pictures
// a test put there stay.
class KeepingContentManager : public CContentManager {
public:
    using CContentManager::CContentManager;
    // Counting in place of clearing also lets a test check that entering the map asks for one
    // clear.
    void clearCache() override { ++clears; }
    int clears = 0;
};

// Indexes run from 0 to 8. The auction takes index 7, so the last location is "level8".
const u32 locationCount = 9;

std::string levelNameAt(u32 i)
{
    // Level names count from 1 and the auction uses up a place without a number, so the locations
    // after it fall back by one: 6 gives "level7", 7 the auction, and 8 gives 8 + 1 - 1, "level8".
    return i == 7 ? "minigame_auction" : "level" + std::to_string(i + 1 - (i > 7 ? 1 : 0));
}

std::string textNode(const char* name)
{
    return node("TextNode", name, vectorProperty("Bounds", 200, 20));
}

std::string hintPanel(u32 number)
{
    // All six panels get the same parts under the same names, so what a panel shows or hides is
    // the map's doing and not a matter of its document.
    std::string children;
    for (const char* name : {"Arrow", "ArrowL", "ArrowR"})
        children += node("BaseNode", name, vectorProperty("Bounds", 10, 10));
    for (const char* name : {"LevelText", "TimeText", "RankText", "Place1Text", "Place2Text"})
        children += textNode(name);
    for (const char* name : {"Place1Sign", "Place2Sign", "Icon1", "Icon2"})
        children += node("SpriteNode", name, vectorProperty("Bounds", 20, 20));
    return node("BaseNode", "LevelHint" + std::to_string(number) + "Node", vectorProperty("Bounds", 290, 220),
                children);
}

// Nine locations ("level1" to "level7", the auction at 7, "level8" at 8)
// in a row at y 400, the buttons and the six panels; the shop, the loading
// screen and a comic beside it. Location 1 needs three upgrades, location 2
// one and location 8 one.
class GMapSceneTest : public testing::ScreenFilesTest {
protected:
    void SetUp() override
    {
        ScreenFilesTest::SetUp();
        CNodeFactory& factory = CNodeFactory::Instance();
        factory.registerNodeClass<GBaseSceneNode>();
        factory.registerNodeClass<GMapScene>();
        factory.registerNodeClass<GMapLocationButton>();
        factory.registerNodeClass<GShopScene>();
        factory.registerNodeClass<GLoadingLevelScene>();
        factory.registerNodeClass<FakeComicScene>();
        // Scenes opened through the services then come from this fixture's manager, the one that
        // counts clears and keeps the cached frames.
        services.contentManager = content.get();
        std::vector<std::string> images = testing::locationImages();
        for (const char* more : {"scenes/images/Map/O.png", "scenes/images/Map/N.png",
                                 "scenes/images/Map/Icons/Hostel.png", "scenes/images/Map/Icons/Cafe.png"})
            images.push_back(more);
        for (const std::string& image : images)
            testing::cacheFrame(*content, image);
        useTemplates(testing::locationTemplate() + buttonTemplate("Plain", 10));
        // The last argument is the obligatory level. Level 2, at location 1, asks for Hostel, Cafe
        // and Garden; level 3, at location 2, for TruckStation; level 8, at location 8, for
        // Memorial. Camping gives none, Statue gives 0 and PRAgency 40, and these three belong to
        // no location here.
        upgrades = testing::upgradesOf(
            testing::upgradeElement("Camping", 0, 0) + testing::upgradeElement("Hostel", 300, 1, 2) +
            testing::upgradeElement("Cafe", 400, 1, 2) + testing::upgradeElement("Garden", 350, 2, 2) +
            testing::upgradeElement("TruckStation", 500, 1, 3) + testing::upgradeElement("Memorial", 800, 3, 8) +
            testing::upgradeElement("Statue", 200, 1, 0) + testing::upgradeElement("PRAgency", 200, 1, 40));
        services.upgrades = upgrades.get();
        // Time is given in seconds while the map's records hold milliseconds, so the 420 of level3
        // is met again as 420000. From level4 on there are no entries, which lets the tests see
        // the values used without targets.
        scores = testing::scoresOf("<Level Name=\"level1\" Score=\"100\" ExpertScore=\"200\" Time=\"300\"/>"
                                   "<Level Name=\"level2\" Score=\"200\" ExpertScore=\"250\" Time=\"360\"/>"
                                   "<Level Name=\"level3\" Score=\"300\" ExpertScore=\"400\" Time=\"420\"/>");
        services.levelScores = scores.get();
        // "#p" is where the time goes, as in "Expert 06:00". The rank texts are left out of the
        // dictionary, so they show as their key between percent signs and the tests compare with
        // that.
        dictionary = testing::makeDictionary(files.get(), folder,
                                             {{"Map_ExpertTime", "Expert #p"}, {"Hostel", "A hostel"},
                                              {"Cafe", "A cafe"}, {"Garden", "A garden"}});
        services.dictionary = dictionary.get();

        std::string buttons;
        // Location i stands at x 50 + 100 * i: the first at 50, the last at 850. Its text "Place
        // i" turns up again as the title of the hint panel, which tells the tests whose panel it
        // is.
        for (u32 i = 0; i < locationCount; ++i)
            buttons += node("GMapLocationButton", "Location" + std::to_string(i),
                            stringProperty("TemplateName", "Location") + vectorProperty("Bounds", 60, 60) +
                                vectorProperty("Position", 50.f + 100.f * i, 400.f) +
                                stringProperty("AssociatedLevelName", levelNameAt(i)) +
                                "<stringw Name=\"Text\" Value=\"Place " + std::to_string(i) + "\"/>");
        std::string panels;
        for (u32 i = 1; i <= GMapScene::hintCount; ++i)
            panels += hintPanel(i);
        std::string controls;
        for (const char* name : {"PlayButton", "ShopButton", "BackButton", "SkipTutorialButton"})
            controls += node("ButtonNode", name, vectorProperty("Bounds", 100, 40) + vectorProperty("Position", 0, 700));
        // The map's parts hang under one node "Scene", with the locations under "LocationButtons".
        // NotALocation is mixed in so that the map has to pick its buttons by type and not take
        // each child.
        write(GMapScene::documentPath,
              screenDocument("GMapScene",
                             node("BaseNode", "Scene", vectorProperty("Bounds", 1024, 768),
                                  node("BaseNode", "LocationButtons", vectorProperty("Bounds", 1024, 768),
                                       buttons + textNode("NotALocation")) +
                                      controls + panels),
                             "Map"));
        write(GMapScene::shopScenePath, screenDocument("GShopScene", node("BaseNode", "Scene"), "Shop"));
        write(GLoadingLevelScene::documentPath, screenDocument("GLoadingLevelScene", "", "Loading"));
        write("comic.qscn", screenDocument("FakeComicScene", "", "Comic"));
        write("below.qscn", screenDocument("GBaseSceneNode", "", "Below"));
        // Both scripts are there but hold no hints; the tutorials made in these tests record calls
        // and need no content.
        for (const char* script : {GMapScene::firstTutorialPath, GMapScene::secondTutorialPath})
            write(script, "<Tutorial/>");
        // The map opens only the locations whose level is there.
        for (u32 i = 0; i < locationCount; ++i)
            write(levelDocument(i), screenDocument("GBaseSceneNode", "", "Level"));
    }
    static std::string levelDocument(u32 i) { return "levels/" + levelNameAt(i) + "/Level.qscn"; }
    void TearDown() override
    {
        // Let go while the base fixture is still up, like the scenes it manages.
        below.reset();
        ScreenFilesTest::TearDown();
    }

    // A player with the highest completed location m, the given scores, times
    // and purchases, the tutorials off unless asked for.
    CProfileProperties* player(s32 m, const char* scoreList = "", const char* times = "", const char* bought = "",
                               bool tutorials = false)
    {
        EXPECT_TRUE(profiles.addPlayer(L"Ann"));
        // This is the store's own active profile and not a copy, so what a test changes on it
        // later is what the map reads next.
        CProfileProperties* made = profiles.store().activeProfile;
        // An index, not a count: -1 means that nothing is completed and opens location 0, while 1
        // means that 0 and 1 are completed and 2 is next.
        made->setInt("MaxUnlockedLevelIndex", m);
        made->setInt("LevelIndex", 0);
        // The lists are parted by semicolons, scores and times by location index and upgrades by
        // name. They may be shorter than the number of locations: "61000" gives a time to location
        // 0 alone.
        made->setString("Scores", scoreList);
        made->setString("Times", times);
        made->setString("BoughtUpgrades", bought);
        made->setBool("ShowTutorialOn", tutorials);
        // Both map flags start out set, so ShowTutorialOn and the progress decide whether a
        // tutorial opens.
        for (const char* flag : {"ShowTutorialMap1", "ShowTutorialMap2"})
            made->setBool(flag, true);
        return made;
    }

    GBaseSceneNode* showBelow()
    {
        CSharedRef<BaseNode> root(content->getSceneNode("below.qscn", false));
        // root keeps its own reference until the end of the function, so below has to share the
        // node and not take over that reference.
        below = CSharedRef<GBaseSceneNode>::share(nodeCast<GBaseSceneNode>(root.get()));
        EXPECT_TRUE(manager->setScene(below.get()));
        step(3);
        return below.get();
    }
    // The map entered from from (a plain scene when null), its transitions over.
    GMapScene* enterMap(SceneNode* from = nullptr)
    {
        // Without a screen to come from, the map is entered anew from the plain scene, and a
        // repeated call in a test picks up the profile as it is by then. A return to a map already
        // open goes through goBack() instead.
        if (!from)
            from = showBelow();
        auto* map = nodeCast<GMapScene>(from->gotoScene(GMapScene::documentPath, true));
        step(3);
        return map;
    }
    core::stringw current() const
    {
        const SceneNode* scene = manager->getCurrentScene();
        // A name even when there is no scene lets a comparison fail with a readable text and not
        // on a null pointer.
        return scene ? core::stringw(scene->getName().getString().c_str()) : core::stringw(L"(none)");
    }
    void key(GMapScene* map, u32 code, bool down)
    {
        // Both branches are cast because the conditional needs one common type, and pointers to
        // two sibling classes have none.
        CSharedRef<CEvent> event(down ? static_cast<CEvent*>(new CEventKeyDown(0, code, false, false))
                                      : static_cast<CEvent*>(new CEventKeyUp(0, code, false, false)));
        map->dispatch(EDM_SELF, event.get());
    }
    static std::string textOf(const BaseNode* panel, const char* name)
    {
        const TextNode* text = nodeCast<TextNode>(childNamed(panel, name));
        std::string out;
        // Character by character narrowing is enough for the ASCII texts used here. A missing node
        // gives "(missing)", so it cannot be mistaken for an empty text.
        if (text)
            for (u32 i = 0; i < text->getText().size(); ++i)
                out += static_cast<char>(text->getText()[i]);
        return text ? out : "(missing)";
    }
    static std::string imageOf(const BaseNode* panel, const char* name)
    {
        return testing::shownImage(nodeCast<SpriteNode>(childNamed(panel, name)));
    }
    // The panel that shows, 1 to 6, or 0.
    static u32 shownPanel(const GMapScene& map)
    {
        // 99 means that more than one panel shows, which no expected value matches. Without it the
        // last visible panel would hide the mistake.
        u32 shown = 0;
        for (u32 i = 0; i < GMapScene::hintCount; ++i)
            if (map.levelHintNodes[i] && map.levelHintNodes[i]->isVisible())
                shown = shown ? 99 : i + 1;
        return shown;
    }
    void hover(GMapLocationButton* location, bool on)
    {
        // The tick gives the map the chance to react before a test looks at the panels.
        location->setHovered(on);
        step(1);
    }

    // Has the name of the base fixture's manager and hides it in this class, but is built on the
    // same files and processors.
    CSharedRef<KeepingContentManager> content{new KeepingContentManager(nullptr, files.get(), processors.get())};
    // Gives access to the active profile and, through readBack(), to what was really saved, so a
    // test can tell a value set in memory from a stored one.
    testing::CProfileStoreScope profiles;
    // The services get bare pointers to these objects, so the fixture has to hold the references
    // for as long as a map may use them.
    CSharedRef<GUpgradesConfiguration> upgrades;
    CSharedRef<GLevelScores> scores;
    CSharedRef<CDictionary> dictionary;
    CSharedRef<GBaseSceneNode> below;
};

TEST_F(GMapSceneTest, AnObligatoryLevelBelongsToItsBusinessLocation)
{
    // Up to level 7 the location is level - 1. The auction at 7 moves level 8 to 8, and by level
    // 15 the shift has grown by one more, to 16. Levels below 1 give -1, and so does a location
    // outside the count: 16 is one past the last of 16 locations.
    const struct {
        s32 level;
        u32 count;
        s32 location;
    } cases[] = {{1, 9, 0}, {7, 9, 6}, {8, 9, 8}, {15, 20, 16}, {0, 9, -1}, {-1, 9, -1}, {9, 9, -1}, {15, 16, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.location, GMapScene::locationOfObligatoryLevel(c.level, c.count)) << c.level << " of " << c.count;
}

TEST_F(GMapSceneTest, ANewPlayersMapOpensOnlyTheFirstLocation)
{
    player(-1);
    GMapScene* map = enterMap();
    ASSERT_NE(nullptr, map);
    ASSERT_EQ(locationCount, map->locations.size()) << "the text among the buttons is no location";
    EXPECT_EQ(1, content->clears);
    for (u32 i = 0; i < locationCount; ++i) {
        EXPECT_EQ(i == 0, map->locations[i]->isEnabled()) << i;
        EXPECT_FALSE(map->levelRecords[i].completed) << i;
    }
    // The platform is not red, so a location without obligatory upgrades counts as having them
    // all.
    EXPECT_EQ("scenes/images/Map/Platform.png", testing::shownImage(map->locations[0]->getPlatformSprite()));
    EXPECT_EQ("scenes/images/Map/Platform(Grey).png", testing::shownImage(map->locations[7]->getPlatformSprite()))
        << "a closed mini-game stays grey";
    // The new player's LevelIndex is 0, which makes location 0 the selection.
    EXPECT_EQ(map->locations[0].get(), map->selectedLocation.get());
    EXPECT_TRUE(map->playButton->isEnabled());
}

// A location whose level is missing from the assets stays closed, however far
// the player came: Play stays off on it, and the way from a comic to its
// level stops at the map.
TEST_F(GMapSceneTest, ALocationWhoseLevelIsMissingStaysClosed)
{
    // The documents of level8 and level3 go before the map is entered, because entry is when the
    // map decides what is open.
    std::filesystem::remove(folder.path() + "/" + levelDocument(8));
    std::filesystem::remove(folder.path() + "/" + levelDocument(2));
    // Everything else speaks for opening: all locations are completed and each obligatory upgrade
    // is bought. The missing documents are thus the one reason left for staying closed.
    CProfileProperties* ann = player(8, "", "", "Hostel;Cafe;Garden;TruckStation;Memorial");
    ann->setInt("LevelIndex", 8);
    GMapScene* map = enterMap();
    ASSERT_NE(nullptr, map);
    for (u32 i = 0; i < locationCount; ++i)
        EXPECT_EQ(i != 2 && i != 8, map->locations[i]->isEnabled()) << i;
    EXPECT_EQ(map->locations[8].get(), map->selectedLocation.get());
    EXPECT_FALSE(map->playButton->isEnabled());
    press(map->playButton.get());
    step(5);
    EXPECT_EQ(core::stringw(L"Map"), current());

    // 15 lies beyond the nine locations and falls to the last one, whose level is gone. With the
    // level there, this same way through a comic ends at the loading screen.
    ann->setInt("LevelIndex", 15);
    SceneNode* comic = map->gotoScene("comic.qscn", false);
    ASSERT_NE(nullptr, comic);
    step(5);
    ASSERT_TRUE(comic->goBack(0));
    step(5);
    EXPECT_EQ(core::stringw(L"Map"), current()) << "no loading screen for a missing level";
}

TEST_F(GMapSceneTest, RecordsComeFromTheTimesScoresAndLevelTargets)
{
    // Location 3 ("level4") is not in the level scores: any score is expert.
    player(1, "150;250;0;5", "61000", "Hostel;Garden");
    GMapScene* map = enterMap();
    ASSERT_NE(nullptr, map);
    // A completed location takes its recorded time, or 0 without one; an open one shows the
    // target, 420000 for level3 and 360000 without an entry. For the ranks, 150 lies between 100
    // and 200 and gives 1, and 250 just reaches the expert score of 250 and gives 2.
    const struct {
        u32 location;
        bool completed;
        s32 time;
        s32 rank;
    } cases[] = {
        {0, true, 61000, 1}, {1, true, 0, 2}, {2, false, 420000, 0}, {3, false, 360000, 2}, {4, false, 360000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        const GMapLevelRecord& record = map->levelRecords[c.location];
        EXPECT_EQ(c.completed, record.completed);
        EXPECT_EQ(c.time, record.time);
        EXPECT_EQ(c.rank, record.rank);
    }
    EXPECT_EQ("scenes/images/Map/SilverStar.png", testing::shownImage(map->locations[0]->getStarSprite()));
    EXPECT_EQ("scenes/images/Map/GoldStar.png", testing::shownImage(map->locations[1]->getStarSprite()));

    // Three upgrades for location 1 in the catalogue's order, bought as listed.
    const GMapLevelRecord& second = map->levelRecords[1];
    ASSERT_EQ(3u, second.obligatoryUpgrades.size());
    std::vector<std::pair<std::string, bool>> listed;
    for (size_t i = 0; i < second.obligatoryUpgrades.size(); ++i)
        listed.emplace_back(second.obligatoryUpgrades[i]->name.getString().c_str(), second.bought[i]);
    // Built by walking the same catalogue, so the test follows its order and does not set one. Of
    // the three upgrades Cafe alone is absent from the purchases.
    std::vector<std::pair<std::string, bool>> expected;
    for (const auto& entry : upgrades->getUpgrades())
        if (entry.second->obligatoryLevel == 2) {
            const std::string name = entry.first.getString().c_str();
            expected.emplace_back(name, name != "Cafe");
        }
    EXPECT_EQ(expected, listed);
    EXPECT_EQ(1u, map->levelRecords[2].obligatoryUpgrades.size());
    // Location 8 is still closed, yet its record lists Memorial: the upgrades are gathered whether
    // or not a location is open.
    EXPECT_EQ(1u, map->levelRecords[8].obligatoryUpgrades.size());
    // One missing upgrade is enough for red, and completion does not change that: location 1 is
    // completed and lacks Cafe, location 2 is open and lacks TruckStation.
    EXPECT_EQ("scenes/images/Map/Platform(Red).png", testing::shownImage(map->locations[1]->getPlatformSprite()));
    EXPECT_EQ("scenes/images/Map/Platform(Red).png", testing::shownImage(map->locations[2]->getPlatformSprite()));
    for (u32 i : {0u, 3u, 4u, 5u, 6u, 7u})
        EXPECT_TRUE(map->levelRecords[i].obligatoryUpgrades.empty()) << i << ": Camping, Statue and PRAgency belong to none";
}

TEST_F(GMapSceneTest, TheHintPanelFollowsTheUpgradesAndTheCompletion)
{
    player(1, "150;250", "61000;95000", "Hostel");
    GMapScene* map = enterMap();
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(0u, shownPanel(*map)) << "hidden on entry";
    // Without upgrades panel 1 is for an open location and 2 for a completed one; one upgrade
    // still open takes 3, three upgrades completed take 6. A recorded time of 61000 ms reads
    // "01:01", while an open location shows its target through Map_ExpertTime, 420 s as "07:00".
    // Rank 2 is expert, and 0 and 1 both read as gamer.
    const struct {
        u32 location;
        u32 panel;
        const char* time;
        const char* rank;
    } cases[] = {
        {0, 2, "01:01", "%Map_RankGamer%"},   // no upgrades, completed
        {3, 1, "Expert 06:00", "%Map_RankGamer%"}, // no upgrades, open
        {2, 3, "Expert 07:00", "%Map_RankGamer%"}, // one upgrade
        {1, 6, "01:35", "%Map_RankExpert%"},  // three upgrades, completed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        GMapLocationButton* location = map->locations[c.location].get();
        hover(location, true);
        EXPECT_EQ(c.panel, shownPanel(*map));
        EXPECT_TRUE(location->getSelector()->isVisible());
        // Panel numbers start at 1 and the array at 0.
        const BaseNode* panel = map->levelHintNodes[c.panel - 1].get();
        EXPECT_EQ("Place " + std::to_string(c.location), textOf(panel, "LevelText"));
        EXPECT_EQ(c.time, textOf(panel, "TimeText"));
        EXPECT_EQ(c.rank, textOf(panel, "RankText"));
        // The depth is fixed and does not follow the location's own.
        EXPECT_EQ(3000.f, panel->getPosition().Z);
        hover(location, false);
        EXPECT_EQ(0u, shownPanel(*map));
        EXPECT_EQ(c.location == 0, location->getSelector()->isVisible()) << "only the selection keeps its selector";
    }

    // Only the first two of location 1's three upgrades are listed.
    hover(map->locations[1].get(), true);
    // The last of the six panels, number 6, as expected for location 1 above.
    const BaseNode* panel = map->levelHintNodes[5].get();
    const GMapLevelRecord& record = map->levelRecords[1];
    for (u32 i = 0; i < 2; ++i) {
        const std::string name = record.obligatoryUpgrades[i]->name.getString().c_str();
        const std::string place = std::to_string(i + 1);
        EXPECT_EQ(dictionary->lookup(name.c_str()), core::stringw(textOf(panel, ("Place" + place + "Text").c_str()).c_str()));
        // O marks an upgrade already bought and N one still missing, read from the bought flag at
        // the same index as the upgrade.
        EXPECT_EQ(record.bought[i] ? "scenes/images/Map/O.png" : "scenes/images/Map/N.png",
                  imageOf(panel, ("Place" + place + "Sign").c_str()));
    }
    EXPECT_EQ("scenes/images/Map/Icons/" + std::string(record.obligatoryUpgrades[0]->name.getString().c_str()) + ".png",
              imageOf(panel, "Icon1"));
}

TEST_F(GMapSceneTest, APanelIsPlacedByItsSizeAndItsLocationsPlace)
{
    player(1);
    GMapScene* map = enterMap();
    ASSERT_NE(nullptr, map);
    // The rows sit on both sides of each limit. Below x 100 the panel takes ArrowL, above 924
    // ArrowR, and between them Arrow. Panels 3 to 6 also take a side when y is below 250, whatever
    // the x, with 511 still going to ArrowL and 512 to ArrowR.
    const struct {
        u32 panel;
        f32 x, y;
        const char* arrow;
        f32 pivotX, pivotY;
    } cases[] = {
        {1, 99, 500, "ArrowL", -52, 43},  {2, 925, 500, "ArrowR", 238, 43},  {2, 924, 100, "Arrow", 92, 133},
        {3, 511, 249, "ArrowL", -52, 81}, {4, 512, 100, "ArrowR", 238, 81},  {5, 99, 250, "ArrowL", -52, 81},
        {6, 925, 600, "ArrowR", 238, 81}, {6, 500, 250, "Arrow", 92, 219},   {3, 100, 600, "Arrow", 92, 219},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.panel) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        map->placeLevelHint(c.panel, core::vector3df(c.x, c.y, 20.f));
        const BaseNode* panel = map->levelHintNodes[c.panel - 1].get();
        EXPECT_EQ(core::vector3df(c.x, c.y, 3000.f), panel->getPosition());
        // The pivot's x goes with the arrow: -52 for ArrowL, 238 for ArrowR, 92 for Arrow. Its y
        // depends on the panel as well: 43 at a side and 133 above for panels 1 and 2, 81 and 219
        // for the others.
        EXPECT_EQ(core::vector2df(c.pivotX, c.pivotY), panel->getPivotPoint());
        for (const char* arrow : {"Arrow", "ArrowL", "ArrowR"})
            EXPECT_EQ(std::string(arrow) == c.arrow, childNamed(panel, arrow)->isVisible()) << arrow;
    }
    // With the location's size the arrow meets the location, not its corner:
    // its top middle from above, the middle of its side from a side.
    const struct {
        u32 panel;
        f32 x, y, atX, atY;
    } pointed[] = {{1, 500, 500, 532, 500}, {1, 99, 500, 163, 532}, {2, 925, 500, 925, 532}, {6, 500, 250, 532, 250}};
    // The location is 64 wide and high, so half is 32. From above x moves from 500 to 532 and y
    // stays. At the left edge the panel meets the far side, 99 + 64 = 163, at y 532; at the right
    // edge it meets the near side, and x stays 925.
    for (const auto& c : pointed) {
        SCOPED_TRACE(std::to_string(c.panel) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        map->placeLevelHint(c.panel, core::vector3df(c.x, c.y, 20.f), core::vector3df(64.f, 64.f, 0.f));
        EXPECT_EQ(core::vector3df(c.atX, c.atY, 3000.f), map->levelHintNodes[c.panel - 1]->getPosition());
    }
}

TEST_F(GMapSceneTest, ClickingALocationSavesItAndSendsMissingUpgradesToTheShop)
{
    // Locations 0 to 2 are completed and 3 is next. Hostel alone is bought, which leaves location
    // 1 short of two upgrades.
    player(2, "150;250;300", "", "Hostel");
    GMapScene* map = enterMap();
    ASSERT_NE(nullptr, map);
    press(map->locations[3].get());
    step(5);
    EXPECT_TRUE(map->playButton->isEnabled()) << "no obligatory upgrades";
    EXPECT_EQ(map->locations[3].get(), map->selectedLocation.get());
    EXPECT_TRUE(map->locations[3]->getSelector()->isVisible());
    EXPECT_FALSE(map->locations[0]->getSelector()->isVisible());
    // Read from the store after nothing but the click, so selecting a location has to save the
    // index and the level name by itself.
    CSharedRef<CProfileManager> saved = profiles.readBack();
    ASSERT_EQ(1u, saved->getProfileCount());
    EXPECT_EQ(3, saved->getProfile(0)->getInt("LevelIndex"));
    EXPECT_EQ(core::stringc("level4"), saved->getProfile(0)->getString("LevelName"));

    // The click alone leads on to the shop, without Play being pressed; the choice is saved all
    // the same.
    press(map->locations[1].get());
    step(10);
    EXPECT_FALSE(map->playButton->isEnabled()) << "Cafe and Garden are missing";
    EXPECT_EQ(core::stringw(L"Shop"), current());
    EXPECT_EQ(1, profiles.readBack()->getProfile(0)->getInt("LevelIndex"));

    // The shop keeps the map it came from, so going back returns to the same object and the
    // pointer stays good for the steps below.
    GMapScene* again = nodeCast<GMapScene>(manager->getCurrentScene()->getPreviousScene());
    ASSERT_EQ(map, again);
    manager->getCurrentScene()->goBack(0);
    step(5);
    press(map->locations[0].get());
    step(3);
    ASSERT_TRUE(map->playButton->isEnabled());
    press(map->playButton.get());
    step(5);
    EXPECT_EQ(core::stringw(L"Loading"), current());
    GLoadingLevelScene* loading = GLoadingLevelScene::cast(manager->getCurrentScene());
    ASSERT_NE(nullptr, loading);
    // The loading screen has to get the level of the chosen location, not the one tried before it.
    EXPECT_EQ(core::stringc("level1"), loading->levelName);
}

TEST_F(GMapSceneTest, AfterTheComicBeforeAMiniGameItsLevelLoadsAtOnce)
{
    // Memorial is not among the purchases, so the loading expected below does not wait for
    // location 8's obligatory upgrade.
    CProfileProperties* ann = player(8);
    for (s32 selected : {15, 23}) {
        SCOPED_TRACE(selected);
        GMapScene* map = enterMap();
        ASSERT_NE(nullptr, map);
        // Set once the map is up, so that the return from the comic and not the first entry meets
        // this value.
        ann->setInt("LevelIndex", selected);
        SceneNode* comic = map->gotoScene("comic.qscn", false);
        ASSERT_NE(nullptr, comic);
        step(5);
        ASSERT_TRUE(comic->goBack(0));
        step(5);
        EXPECT_EQ(map->locations.back().get(), map->selectedLocation.get()) << "beyond the last: the last";
        // Both values end on the same last location, so what tells them apart is the stored index
        // and not the selection.
        if (selected == 15) {
            EXPECT_EQ(core::stringw(L"Loading"), current());
            GLoadingLevelScene* loading = GLoadingLevelScene::cast(manager->getCurrentScene());
            ASSERT_NE(nullptr, loading);
            EXPECT_EQ(core::stringc("level8"), loading->levelName);
        } else {
            EXPECT_EQ(core::stringw(L"Map"), current()) << "location 23's comic opens the auction itself";
        }
    }
}

TEST_F(GMapSceneTest, ASelectionBeyondTheLastLocationPlaysOnlyWhenItIsOpen)
{
    CProfileProperties* ann = player(-1);
    // 40 is past the end and -1 before the start, and both fall to the last location, not to the
    // nearest one.
    for (s32 selected : {40, -1}) {
        ann->setInt("LevelIndex", selected);
        GMapScene* map = enterMap();
        ASSERT_NE(nullptr, map);
        EXPECT_EQ(map->locations.back().get(), map->selectedLocation.get()) << selected;
        EXPECT_EQ(core::stringc("level8"), ann->getString("LevelName")) << "written, not saved";
        EXPECT_FALSE(map->playButton->isEnabled()) << "the last location is closed";
    }
    // Completing index 7 opens location 8, and Memorial is the upgrade it asks for. LevelIndex is
    // still -1 from the loop, so the last location is selected again.
    ann->setInt("MaxUnlockedLevelIndex", 7);
    ann->setString("BoughtUpgrades", "Memorial");
    GMapScene* map = enterMap();
    ASSERT_NE(nullptr, map);
    EXPECT_TRUE(map->playButton->isEnabled());
}

TEST_F(GMapSceneTest, TheMapTutorialFlagsFollowHowTheTutorialEnded)
{
    std::vector<CSharedRef<testing::RecordingTutorial>> made;
    // made keeps one reference for the test, and grab() adds the one that goes out with the bare
    // pointer. The test can thus still read a tutorial after the map has let go of it.
    services.makeTutorial = [&](BaseNode* owner, TemplateCollectionNode*, CContentManager*) {
        made.push_back(CSharedRef<testing::RecordingTutorial>(new testing::RecordingTutorial()));
        made.back()->owner = owner;
        made.back()->grab();
        return made.back().get();
    };
    // Location 0 is completed and tutorials are on, which is the state that opens the first map
    // tutorial.
    CProfileProperties* ann = player(0, "", "", "", true);
    GMapScene* map = enterMap();
    ASSERT_NE(nullptr, map);
    ASSERT_EQ(1u, made.size());
    testing::RecordingTutorial& first = *made[0];
    EXPECT_EQ(1, first.loads);
    EXPECT_EQ(nullptr, first.requestTarget);
    EXPECT_EQ(childNamed(map, "Scene"), first.owner);
    EXPECT_EQ(1, first.starts) << "started on arrival";
    // The tutorial is among the map's pre-handlers just while it runs. The counts of 0 further
    // down check that it is taken out again both on leaving and after a skip.
    ASSERT_EQ(1u, map->getPreHandlers().size());
    EXPECT_EQ(&first, map->getPreHandlers()[0]);
    step(5);
    EXPECT_LT(0, first.updates);

    // Leaving while it runs keeps the flag.
    press(childNamed(childNamed(map, "Scene"), "ShopButton"));
    step(10);
    EXPECT_TRUE(ann->getBool("ShowTutorialMap1"));
    EXPECT_EQ(1, first.finishes);
    EXPECT_EQ(0u, map->getPreHandlers().size());
    manager->getCurrentScene()->goBack(0);
    step(5);

    // Skipped: it ends on the next tick, and leaving clears the flag and saves.
    ASSERT_EQ(2u, made.size());
    press(childNamed(childNamed(map, "Scene"), "SkipTutorialButton"));
    step(5);
    // Skipping switches off tutorials as a whole at once, while the flag of this map is cleared
    // later, on leaving.
    EXPECT_FALSE(ann->getBool("ShowTutorialOn"));
    EXPECT_EQ(0u, map->getPreHandlers().size()) << "released by the timer";
    press(childNamed(childNamed(map, "Scene"), "ShopButton"));
    step(10);
    EXPECT_FALSE(ann->getBool("ShowTutorialMap1"));
    EXPECT_FALSE(profiles.readBack()->getProfile(0)->getBool("ShowTutorialMap1"));

    // The second map tutorial does not open over a return from the shop.
    ann->setInt("MaxUnlockedLevelIndex", 2);
    ann->setBool("ShowTutorialOn", true);
    manager->getCurrentScene()->goBack(0);
    step(5);
    EXPECT_EQ(2u, made.size());
    // Goes through the plain scene, so the map is no longer reached from the shop.
    GMapScene* fresh = enterMap();
    ASSERT_NE(nullptr, fresh);
    ASSERT_EQ(3u, made.size()) << "from another screen it opens";
    EXPECT_EQ(core::stringc("ShowTutorialMap2"), fresh->tutorial.flagName);
}

// A script cut short (its "Tutorial" end tag missing): the tutorial reads
// the hints before the cut and says false, and still runs them.
TEST_F(GMapSceneTest, ATutorialThatReadItsScriptOnlyInPartStillRuns)
{
    // Records the load as usual and then answers false, which is how a script read in part looks
    // to the map.
    struct SCutShort : testing::RecordingTutorial {
        bool load(IXMLReader* reader, IEventHandler* target) override
        {
            RecordingTutorial::load(reader, target);
            return false;
        }
    };
    CSharedRef<SCutShort> made;
    services.makeTutorial = [&](BaseNode*, TemplateCollectionNode*, CContentManager*) {
        made = CSharedRef<SCutShort>(new SCutShort());
        made->grab();
        return made.get();
    };
    // Replaces the empty script before the map is entered. The false answer comes from SCutShort
    // whatever the text says.
    write(GMapScene::firstTutorialPath, "<Tutorial><Hint><Text Value=\"A\"/></Hint>");
    player(0, "", "", "", true);
    GMapScene* map = enterMap();
    ASSERT_NE(nullptr, map);
    ASSERT_TRUE(made);
    // A false answer must not make the map drop the tutorial: it is kept, started once, not
    // finished, and still handles events first.
    EXPECT_EQ(made.get(), map->tutorial.get());
    EXPECT_EQ(1, made->starts);
    EXPECT_EQ(0, made->finishes);
    ASSERT_EQ(1u, map->getPreHandlers().size());
    EXPECT_EQ(made.get(), map->getPreHandlers()[0]);
}

TEST_F(GMapSceneTest, TheDeveloperKeyOpensLocationsUpToTheLastAndTheStarsWaveOutOfStep)
{
    // With location 6 completed the auction at 7 is open and location 8 is still closed, so the
    // key has something left to open.
    CProfileProperties* ann = player(6);
    GMapScene* map = enterMap();
    ASSERT_NE(nullptr, map);
    std::vector<s32> times;
    for (const CSharedRef<GMapLocationButton>& location : map->locations)
        times.push_back(location->getStarGroup()->findState(CStringId("Wave"))->getAnimator(0)->getTime());
    // Compared with location 0 because the stars have run on during the ticks of entry. The offset
    // grows by 200 and starts again after five: location 4 is 800 ahead, 5 level with 0, and 7 is
    // 400 ahead.
    for (u32 i = 0; i < times.size(); ++i)
        EXPECT_EQ(static_cast<s32>(i % 5) * 200, times[i] - times[0]) << i;

    key(map, 85, true);
    EXPECT_EQ(6, ann->getInt("MaxUnlockedLevelIndex")) << "only in the developer mode";
    services.developerMode = true;
    // Starting from 6, two presses reach 8, the last index, and the other two must change nothing.
    for (int i = 0; i < 4; ++i)
        key(map, 85, true);
    EXPECT_EQ(8, ann->getInt("MaxUnlockedLevelIndex"));
    EXPECT_EQ(8, profiles.readBack()->getProfile(0)->getInt("MaxUnlockedLevelIndex"));
    for (const CSharedRef<GMapLocationButton>& location : map->locations)
        EXPECT_TRUE(location->isEnabled());
    // The auction is open, so it has its mini-game colour and not the grey of a closed location.
    EXPECT_EQ("scenes/images/Map/Platform(Green).png", testing::shownImage(map->locations[7]->getPlatformSprite()));

    // Sent as a key up, unlike the developer key above, which is sent as a key down.
    key(map, 27, false);
    step(5);
    EXPECT_EQ(core::stringw(L"Below"), current()) << "Escape goes back";
}

} // namespace
} // namespace quorvane
