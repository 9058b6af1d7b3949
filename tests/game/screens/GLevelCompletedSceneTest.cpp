/*
 * Checks the results screen from its opening to where closing it leads: what its lines say, where
 * they stand, how the score counts up and which sounds play. SetUp writes small scene documents, a
 * comics configuration and a dictionary, and joins them through the services. A test then opens a
 * chain of scenes, opens the results over the last one with the shared level, and moves time by
 * hand, 10 ms a step. The screens run in manager; levelManager is a second one with its own clock.
 * Table rows share the profile, the level and the configuration, so each sets what it depends on
 * before it opens the screen.
 */
#include "tests/game/screens/GameScenesTestSupport.h"
#include "tests/game/screens/LevelRoadTestSupport.h"

#include "engine/core/CTimersManager.h"
#include "engine/platform/device/IDevice.h"
#include "engine/widgets/TextNode.h"
#include "game/model/GComicsConfiguration.h"
#include "game/screens/GLevelCompletedScene.h"
#include "tests/support/ScratchHome.h"

namespace quorvane {
namespace {

using namespace corvado;
using namespace corvado::controls;
using testing::CueRecorder;
using testing::screenDocument;
using testing::textOf;

// A result line: its parent node with the "Text" child.
std::string line(const char* name)
{
    // The position (10, 10) is none that the screen assigns, so a test can tell a line that was
    // moved from one left alone.
    return node("BaseNode", name, vectorProperty("Position", 10, 10), node("TextNode", "Text"));
}

class GLevelCompletedSceneTest : public testing::ScreenFilesTest {
protected:
    void SetUp() override
    {
        ScreenFilesTest::SetUp();
        ASSERT_TRUE(home.make());
        // The profile manager is a singleton that outlives the test. It needs a file system
        // because completing the final level saves the profile.
        CProfileManager::Instance().setFileSystem(IDevice::Instance().getFileSystem());
        CNodeFactory& factory = CNodeFactory::Instance();
        factory.registerNodeClass<GBaseSceneNode>();
        factory.registerNodeClass<GLevelCompletedScene>();
        factory.registerNodeClass<testing::FakeComicsScene>();
        factory.registerNodeClass<testing::FakeMapScreen>();
        testing::registerLevelRoadFakes();
        for (const char* cue : {"AchievementUnlocked", "MenuMusic"})
            sounds.addCue(cue);
        services.soundManager = sounds.manager.get();
        // The entries have no leading "- ", yet the tests expect it on the result lines and not on
        // the closing line.
        dictionary = testing::makeDictionary(files.get(), folder,
            {{"LevelCompleted_ComplScoreTxt", "Completed #p"}, {"LevelCompleted_BonusScoreTxt", "Bonus #p"},
                {"LevelCompleted_ScoreTxt", "Score #p"}, {"LevelCompleted_ExpertTimeTxt", "Expert time #p"},
                {"LevelCompleted_TimeTxt", "Time #p"}, {"LevelCompleted_Done", "Well done, #p!"}});
        services.dictionary = dictionary.get();
        player = testing::activatePlayer(L"Ann");
        // Starts true so that the first completion of the final level has a flag to clear.
        player->setBool("ShowFinalCredits", true);

        write(GLevelCompletedScene::documentPath,
            screenDocument("GLevelCompletedScene",
                node("BaseNode", "Scene", "",
                    line("ExpertTimeNode") + line("TimeNode") + line("TimeScoreNode") + line("ExpertScoreNode") +
                        node("BaseNode", "ScoreNode", vectorProperty("Position", 10, 10),
                            node("TextNode", "Text") + node("SpriteNode", "Icon") + node("SpriteNode", "GoldIcon")) +
                        node("TextNode", "DoneText") +
                        node("ButtonNode", "OkButton", vectorProperty("Bounds", 100, 40)))));
        // The last argument is the scene's name, by which currentChain tells the screens apart.
        for (const char* name : {"Menu", "Map", "Loading", "Play"})
            write(std::string("scenes/") + name + ".qscn", screenDocument("GBaseSceneNode", "", name));
        // Levels 1 and 3 have a comic scene; level 4 is configured below with an empty path and
        // level 2 not at all.
        for (const char* name : {"Comic1", "Comic3"})
            write(std::string("scenes/") + name + ".qscn", screenDocument("FakeComicsScene", "", name));
        // Named NewMap and not Map, so that a map loaded by the closing screen is told from the
        // one already in the chain.
        write(GLevelCompletedScene::mapScenePath, screenDocument("FakeMapScreen", "", "NewMap"));
        write("scenes/ComicsConfiguration.xml",
            "<ComicsConfiguration>"
            "<Comics><Level Value=\"1\"/><ScenePath Value=\"scenes/Comic1.qscn\"/></Comics>"
            "<Comics><Level Value=\"3\"/><ScenePath Value=\"scenes/Comic3.qscn\"/></Comics>"
            "<Comics><Level Value=\"4\"/><ScenePath Value=\"\"/></Comics>"
            "</ComicsConfiguration>");
        CSharedRef<IXMLReader> reader(files->createXMLReader("scenes/ComicsConfiguration.xml"));
        ASSERT_TRUE(comics.load(reader.get()));
        services.comics = &comics;

        // A clock apart from that of the screens, so a test can stop it and update it by itself.
        levelManager->setTimersManager(levelClock.get());
        services.levelSceneManager = levelManager.get();
        // Level 5 lies between the first three and the final one, 35, which hide some of their
        // lines.
        configuration->levelNumber = 5;
        configuration->levelTime = 300;
        configuration->score = 400;
        level->setLevelConfiguration(configuration.get());
        // In milliseconds, unlike the configured time above, which is in seconds.
        level->levelTime = 65432.5f;
        level->score = 1000.f;
    }
    void TearDown() override
    {
        ScreenFilesTest::TearDown();
        levelManager->setScene(nullptr);
        testing::emptyProfileStore();
        // Comes after the store has been emptied, and leaves the singleton without a file system
        // for the next test.
        CProfileManager::Instance().setFileSystem(nullptr);
    }

    // The scenes of names, each opened from the one before, the first shown.
    void openChain(std::initializer_list<const char*> names)
    {
        chain.clear();
        for (const char* name : names) {
            CSharedRef<GBaseSceneNode> scene = load<GBaseSceneNode>((std::string("scenes/") + name + ".qscn").c_str());
            // A failed assertion leaves only this function; the calling test goes on with whatever
            // chain there is.
            ASSERT_TRUE(scene) << name;
            // Only the first scene is set on the manager. Each later one is switched to from the
            // one before, which becomes its previous scene.
            if (chain.empty())
                ASSERT_TRUE(manager->setScene(scene.get()));
            else
                ASSERT_TRUE(chain.back()->switchTo(scene.get(), false));
            chain.push_back(scene);
            // Lets the switch settle, since the next scene is opened from this one.
            step(3);
        }
    }

    // The results, opened from the last scene of the chain as the play screen does.
    CSharedRef<GLevelCompletedScene> openResults()
    {
        CSharedRef<GLevelCompletedScene> results = load<GLevelCompletedScene>(GLevelCompletedScene::documentPath);
        // EXPECT with a return below, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(results);
        if (!results)
            return results;
        // Given before the switch, so that the level is there when the screen is entered.
        results->setLevel(level.get());
        EXPECT_TRUE(manager->getCurrentScene()->switchTo(results.get(), false));
        step(3);
        return results;
    }

    // The names from the current scene back along its chain.
    std::vector<std::string> currentChain() const
    {
        std::vector<std::string> names;
        // The limit of ten ends the walk should the chain loop; the longest one opened here has
        // five scenes.
        for (const SceneNode* at = manager->getCurrentScene(); at && names.size() < 10; at = at->getPreviousScene())
            names.push_back(at->getName().getString().c_str());
        return names;
    }

    // Hands a key-up straight to the screen, which must report it as handled. No key-down goes
    // before it, so the release alone has to be enough.
    void release(GLevelCompletedScene* results, u32 key)
    {
        CSharedRef<CEvent> up(new CEventKeyUp(0, key, false, false));
        EXPECT_TRUE(results->handleMessage(up.get()));
    }

    corvado::test::CScratchHome home;
    CueRecorder sounds;
    CSharedRef<CDictionary> dictionary;
    CProfileProperties* player = nullptr;
    GComicsConfiguration comics;
    // Declared before levelManager, so it is destroyed after the manager that was given it.
    CSharedRef<CTimersManager> levelClock{new CTimersManager()};
    CSharedRef<SceneManager> levelManager{new SceneManager(CContentKey(nullptr, "levels"))};
    CSharedRef<GLevelConfiguration> configuration{new GLevelConfiguration()};
    // Not put into levelManager by these tests; it only carries the score, time and configuration
    // for the results.
    CSharedRef<GGameLevelScene> level{new GGameLevelScene(CContentKey(), nullptr, nullptr)};
    // Holds the scenes of openChain until the next chain or the end of the test.
    std::vector<CSharedRef<GBaseSceneNode>> chain;
};

// The rows show that a comic comes only when s is not below m, and that it is looked up by s: with
// s 3, m 3 and level number 4 it is the comic of level 3. The way back passes over Play and
// Loading to the map. Level number 35 leads to the main menu while ShowFinalCredits is set, so the
// last two rows depend on their order.
TEST_F(GLevelCompletedSceneTest, CloseGoesBackAlongTheChainToTheMapAndTheNextComic)
{
    const struct {
        const char* what;
        s32 levelIndex; // s, advanced by the play screen
        s32 maxUnlocked; // m
        s32 levelNumber;
        bool fromMenu; // the loading screen was opened by the main menu
        // Current scene first, then back along the previous scenes.
        std::vector<std::string> expected;
    } cases[] = {
        {"the newest level completed: the next level's comic", 3, 2, 3, false, {"Comic3", "Map", "Menu"}},
        {"an older level replayed: no comic", 3, 5, 4, false, {"Map", "Menu"}},
        {"the newest completed level replayed: its own comic", 3, 3, 4, false, {"Comic3", "Map", "Menu"}},
        {"a comic with an empty path", 4, 3, 4, false, {"Map", "Menu"}},
        {"no comic configured", 2, 1, 2, false, {"Map", "Menu"}},
        {"the first level, from the main menu: the map, then the comic", 1, 0, 1, true, {"Comic1", "NewMap", "Menu"}},
        // The first completion clears the flag the second one sees.
        {"the final level: the main menu, once", 36, 35, 35, false, {"Menu"}},
        {"the final level again: the usual way", 36, 35, 35, false, {"Map", "Menu"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        player->setInt("LevelIndex", c.levelIndex);
        player->setInt("MaxUnlockedLevelIndex", c.maxUnlocked);
        configuration->levelNumber = c.levelNumber;
        // Without Map in the chain there is only Menu to go back to, so the close has to load
        // NewMap and put the comic over it.
        if (c.fromMenu)
            openChain({"Menu", "Loading", "Play"});
        else
            openChain({"Menu", "Map", "Loading", "Play"});
        CSharedRef<GLevelCompletedScene> results = openResults();
        ASSERT_TRUE(results);
        results->close();
        // More than the three steps of a single switch, since a close can open the map and then
        // the comic.
        step(10);
        EXPECT_EQ(c.expected, currentChain());
        EXPECT_FALSE(manager->isInTransition(manager->getCurrentScene()));
        // Empties the manager so that the next row builds its chain from nothing.
        manager->setScene(nullptr);
        step();
    }
    // The final credits were settled and saved.
    EXPECT_FALSE(player->getBool("ShowFinalCredits"));
    // A second manager reads the profile from the file system, which proves that the flag was
    // saved and not only changed in memory.
    CSharedRef<CProfileManager> stored(new CProfileManager());
    stored->setFileSystem(IDevice::Instance().getFileSystem());
    ASSERT_TRUE(stored->load());
    ASSERT_NE(nullptr, stored->find(L"Ann"));
    // The property must be in the file, so the false below cannot come from a missing entry.
    EXPECT_LE(0, stored->find(L"Ann")->indexOf("ShowFinalCredits"));
    EXPECT_FALSE(stored->find(L"Ann")->getBool("ShowFinalCredits"));
}

// The configured 400 is granted whole or not at all, and the bonus is the rest: 1000 gives 400 and
// 600, 300 gives 0 and 300, and exactly 400 gives 400 and 0.
TEST_F(GLevelCompletedSceneTest, WritesTheResultLinesAndTheClosingLine)
{
    const struct {
        f32 score;
        const char* completion;
        const char* bonus;
    } cases[] = {
        {1000.f, "- Completed 400", "- Bonus 600"},
        {300.f, "- Completed 0", "- Bonus 300"},
        {400.f, "- Completed 400", "- Bonus 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        level->score = c.score;
        openChain({"Menu", "Map", "Loading", "Play"});
        CSharedRef<GLevelCompletedScene> results = openResults();
        ASSERT_TRUE(results);
        // Despite the names, timeScoreText carries the completion score and expertScoreText the
        // bonus.
        EXPECT_EQ(c.completion, textOf(results->timeScoreText.get()));
        EXPECT_EQ(c.bonus, textOf(results->expertScoreText.get()));
        // Still zero, because the count has not begun this soon after the entry.
        EXPECT_EQ("- Score 0", textOf(results->scoreText.get()));
        EXPECT_EQ("- Expert time 05:00", textOf(results->expertTimeText.get()));
        // 65432.5 ms are cut to 65 whole seconds, which is one minute and five.
        EXPECT_EQ("- Time 01:05", textOf(results->timeText.get()));
        EXPECT_EQ("Well done, Ann!", textOf(results->doneText.get()));
        manager->setScene(nullptr);
        step();
    }
}

// Up to level 3 the time lines are hidden and the three score lines move; level 35 hides the
// scores and moves the times instead. Level 4 shows all five where the document put them.
// Positions are compared on hidden lines too, which have to stay unmoved.
TEST_F(GLevelCompletedSceneTest, TheFirstLevelsShowNoTimesAndTheFinalLevelOnlyTimes)
{
    // What line() writes, with z at 0; the places the screen assigns have z 1.
    const core::vector3df unmoved(10.f, 10.f, 0.f);
    const struct {
        s32 levelNumber;
        bool timeLines;
        bool scoreLines;
        core::vector3df timeScoreAt, expertScoreAt, scoreAt, expertTimeAt, timeAt;
    } cases[] = {
        {2, false, true, {81, 126, 1}, {81, 162, 1}, {81, 283, 1}, unmoved, unmoved},
        {3, false, true, {81, 126, 1}, {81, 162, 1}, {81, 283, 1}, unmoved, unmoved},
        {4, true, true, unmoved, unmoved, unmoved, unmoved, unmoved},
        {35, true, false, unmoved, unmoved, unmoved, {80, 145, 1}, {80, 283, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levelNumber);
        configuration->levelNumber = c.levelNumber;
        openChain({"Menu", "Map", "Loading", "Play"});
        CSharedRef<GLevelCompletedScene> results = openResults();
        ASSERT_TRUE(results);
        EXPECT_EQ(c.timeLines, results->expertTimeNode->isVisible());
        EXPECT_EQ(c.timeLines, results->timeNode->isVisible());
        for (const BaseNode* scoreLine :
            {results->timeScoreNode.get(), results->expertScoreNode.get(), results->scoreNode.get()})
            EXPECT_EQ(c.scoreLines, scoreLine->isVisible());
        EXPECT_EQ(c.timeScoreAt, results->timeScoreNode->getPosition());
        EXPECT_EQ(c.expertScoreAt, results->expertScoreNode->getPosition());
        EXPECT_EQ(c.scoreAt, results->scoreNode->getPosition());
        EXPECT_EQ(c.expertTimeAt, results->expertTimeNode->getPosition());
        EXPECT_EQ(c.timeAt, results->timeNode->getPosition());
        manager->setScene(nullptr);
        step();
    }
}

// Time is counted from after openResults, so its own three steps are left out. Two spans are
// checked: the wait until the score first leaves zero, and the count from there to its end.
TEST_F(GLevelCompletedSceneTest, TheScoreCountsUpInAboutOneAndAThirdSecondsAfterAShortWait)
{
    openChain({"Menu", "Map", "Loading", "Play"});
    CSharedRef<GLevelCompletedScene> results = openResults();
    ASSERT_TRUE(results);
    u32 elapsed = 0;
    u32 firstMove = 0;
    // The limit of 3000 ms ends the loop if the count never finishes; the check of the second span
    // then fails.
    while (results->count.state != GResultCount::ERC_FINISHED && elapsed < 3000) {
        step();
        elapsed += 10;
        // Zero means not seen yet. It cannot be a real time, since elapsed is at least 10 here.
        if (firstMove == 0 && results->count.shownScore > 0.f)
            firstMove = elapsed;
    }
    EXPECT_LE(90u, firstMove) << "nothing moves in the first 100 ms";
    EXPECT_GE(140u, firstMove);
    // Four thirds of a second for a score of 1000, with six steps of tolerance either way.
    EXPECT_NEAR(1333.0, static_cast<double>(elapsed - firstMove), 60.0);
    EXPECT_EQ("- Score 1,000", textOf(results->scoreText.get()));
    EXPECT_EQ("- Time 01:05", textOf(results->timeText.get())) << "the time starts at its target";
}

// Just one of the two icons is visible in each row. The false row comes again after the true one
// to show that a gold medal does not carry over to the next screen loaded from the same document.
TEST_F(GLevelCompletedSceneTest, TheTotalScoreCarriesTheGoldMedalOnlyAtTheExpertScore)
{
    const struct {
        bool reached;
        bool silver;
        bool gold;
    } cases[] = {{false, true, false}, {true, false, true}, {false, true, false}};
    openChain({"Menu", "Map", "Loading", "Play"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reached ? "expert score" : "below it");
        CSharedRef<GLevelCompletedScene> results = load<GLevelCompletedScene>(GLevelCompletedScene::documentPath);
        ASSERT_TRUE(results);
        results->setLevel(level.get());
        results->setExpertScoreReached(c.reached);
        // The flag is on here, unlike in openResults, so the play screen keeps running below;
        // goBack then makes it current again for the next row.
        ASSERT_TRUE(manager->getCurrentScene()->switchTo(results.get(), true));
        step(3);
        ASSERT_TRUE(results->scoreNode);
        EXPECT_EQ(c.silver, childNamed(results->scoreNode.get(), "Icon")->isVisible());
        EXPECT_EQ(c.gold, childNamed(results->scoreNode.get(), "GoldIcon")->isVisible());
        ASSERT_TRUE(results->goBack(0));
        step(3);
    }
}

TEST_F(GLevelCompletedSceneTest, TheFanfarePlaysOnceForTheScreenAndTheMenuMusicOnEachEntry)
{
    openChain({"Menu", "Map", "Loading", "Play"});
    CSharedRef<GLevelCompletedScene> results = openResults();
    ASSERT_TRUE(results);
    // Stops less than 30 ms short of the delay, where the fanfare must still be silent. The six
    // steps that follow carry the focus time past it.
    while (results->focusedTimeMs <= GLevelCompletedScene::fanfareDelayMs - 30)
        step();
    EXPECT_EQ(0u, sounds.plays("AchievementUnlocked"));
    step(6);
    EXPECT_EQ(1u, sounds.plays("AchievementUnlocked"));
    step(320);
    EXPECT_EQ(1u, sounds.plays("MenuMusic"));

    // The same screen entered again: the count and the music start over, the
    // fanfare does not.
    sounds.manager->stopGroup(-1);
    // Lets the stop take effect before the screen is entered again.
    sounds.manager->update(10);
    CSharedRef<GBaseSceneNode> away = load<GBaseSceneNode>("scenes/Comic1.qscn");
    // results stays behind the comic as its previous scene, so going back enters the same object
    // and not a new one.
    ASSERT_TRUE(results->switchTo(away.get(), false));
    step(3);
    ASSERT_TRUE(away->goBack(0));
    step(3);
    ASSERT_EQ(results.get(), manager->getCurrentScene());
    // After 5.2 more seconds the numbers are totals over both entries: one fanfare in all, and one
    // start of the music for each entry.
    step(520);
    EXPECT_EQ(1u, sounds.plays("AchievementUnlocked"));
    EXPECT_EQ(2u, sounds.plays("MenuMusic"));
}

// Closing also acts outside the screen's own manager: it takes the scene out of levelManager and
// starts levelClock again, which is stopped here beforehand.
TEST_F(GLevelCompletedSceneTest, ClosingDuringTheCountEmptiesTheLevelManagerAndRunsItsClock)
{
    CSharedRef<SceneNode> running = load<SceneNode>("scenes/Play.qscn");
    ASSERT_TRUE(levelManager->setScene(running.get()));
    levelClock->setEnabled(false);
    openChain({"Menu", "Map", "Loading", "Play"});
    CSharedRef<GLevelCompletedScene> results = openResults();
    ASSERT_TRUE(results);
    // 400 ms lie after the wait of about 100 ms and well before the end of the count, so the close
    // falls into the counting.
    step(40);
    ASSERT_EQ(GResultCount::ERC_COUNTING, results->count.state);
    release(results.get(), keyEscape);
    step(10);
    // The current scene is gone at once, but its node stays a child until the level manager steps.
    // That is why the clock is updated by hand before the children are counted.
    EXPECT_EQ(nullptr, levelManager->getCurrentScene());
    EXPECT_TRUE(levelClock->isEnabled());
    levelClock->update(10);
    EXPECT_EQ(0u, levelManager->getChildCount()) << "the finished level left at the level manager's next step";
    EXPECT_EQ((std::vector<std::string>{"Map", "Menu"}), currentChain());
}

TEST_F(GLevelCompletedSceneTest, OkButtonAndEnterClose)
{
    for (bool button : {true, false}) {
        SCOPED_TRACE(button ? "OkButton" : "Enter");
        openChain({"Menu", "Map", "Loading", "Play"});
        CSharedRef<GLevelCompletedScene> results = openResults();
        ASSERT_TRUE(results);
        if (button) {
            // The notice of a click, made by hand. The button lies under the Scene node, hence the
            // two lookups.
            CSharedRef<CEventControlClickedNotify> ok(new CEventControlClickedNotify(
                nodeCast<ControlNode>(childNamed(childNamed(results.get(), "Scene"), "OkButton"))));
            EXPECT_TRUE(results->handleMessage(ok.get()));
        } else {
            release(results.get(), keyEnter);
        }
        step(10);
        EXPECT_EQ((std::vector<std::string>{"Map", "Menu"}), currentChain());
        manager->setScene(nullptr);
        step();
    }
}

} // namespace
} // namespace quorvane
