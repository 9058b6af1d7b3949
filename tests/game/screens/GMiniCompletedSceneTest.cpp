/*
 * Opens the results of a mini-game over a chain of small scenes written as documents, advances
 * time with step(), and checks the counted texts, the rank wording and the scene that closing
 * returns to. SetUp fills the services, the dictionary and the player before a scene is loaded;
 * openMiniGame then builds the chain and openResults puts the results on its end. The order
 * matters, because closing is judged by which scene of that chain is current afterwards. The last
 * case builds its chain from a comic instead, where the loading screen is opened by the comic
 * itself.
 */
#include "tests/game/screens/GameScenesTestSupport.h"
#include "tests/game/screens/LevelRoadTestSupport.h"

#include "engine/core/CTimersManager.h"
#include "engine/widgets/TextNode.h"
#include "game/screens/GComicsScene.h"
#include "game/screens/GLoadingLevelScene.h"
#include "game/screens/GMiniCompletedScene.h"

namespace quorvane {
namespace {

using namespace corvado;
using namespace corvado::controls;
using testing::CueRecorder;
using testing::FakeMiniGame;
using testing::screenDocument;
using testing::textOf;

// The time line needs nothing but this text; the score line is written out in SetUp because it
// also carries the Icon sprite.
std::string miniLine(const char* name)
{
    return node("BaseNode", name, "", node("TextNode", "Text"));
}

class GMiniCompletedSceneTest : public testing::ScreenFilesTest {
protected:
    // The base set-up comes first, since the steps after it use its files, folder and services.
    void SetUp() override
    {
        ScreenFilesTest::SetUp();
        CNodeFactory& factory = CNodeFactory::Instance();
        // Documents name their node classes as text, so the classes are registered before the
        // first load.
        factory.registerNodeClass<GBaseSceneNode>();
        factory.registerNodeClass<GMiniCompletedScene>();
        factory.registerNodeClass<GLoadingLevelScene>();
        factory.registerNodeClass<GComicsScene>();
        testing::registerLevelRoadFakes();
        // The journal outlives a single test; assigning a new one drops what an earlier test
        // recorded.
        testing::levelRoadJournal() = testing::SLevelRoadJournal();
        sounds.addCue("AchievementUnlocked");
        services.soundManager = sounds.manager.get();
        // Each #p is a gap filled in order. With the player Ann and 2400 points, "Good, #p! #p for
        // more." becomes "Good, Ann! 2,400 for more."
        dictionary = testing::makeDictionary(files.get(), folder,
            {{"LevelCompleted_ScoreTxt", "Score #p"}, {"LevelCompleted_TimeTxt", "Time #p"},
                {"LevelCompleted_Done", "Well done, #p!"},
                {"MiniCompleted_DonePass", "Good, #p! #p for more."},
                {"MiniCompleted_DoneBelow", "Not yet, #p: #p needed."}});
        services.dictionary = dictionary.get();
        testing::activatePlayer(L"Ann");
        // The level manager gets its own clock, so that a test can stop it and see whether closing
        // the results starts it again.
        levelManager->setTimersManager(levelClock.get());
        services.levelSceneManager = levelManager.get();

        // The node names are part of the contract: the tests look up Scene, OkButton and Icon by
        // name, and the scene's own score and time texts come from this document too.
        write(GMiniCompletedScene::documentPath,
            screenDocument("GMiniCompletedScene",
                node("BaseNode", "Scene", "",
                    miniLine("TimeNode") +
                        node("BaseNode", "ScoreNode", "", node("TextNode", "Text") + node("SpriteNode", "Icon")) +
                        node("TextNode", "DoneText") +
                        node("ButtonNode", "OkButton", vectorProperty("Bounds", 100, 40)))));
        for (const char* name : {"Map", "Loading"})
            write(std::string("scenes/") + name + ".qscn", screenDocument("GBaseSceneNode", "", name));
        write("scenes/MiniGame.qscn", screenDocument("FakeMiniGame"));
    }
    // The active player set in SetUp is removed from the profile store last, so the next test does
    // not start with it.
    void TearDown() override
    {
        ScreenFilesTest::TearDown();
        testing::emptyProfileStore();
    }

    // The results over the current scene, as a mini-game opens them (kept running below).
    // rank: the rank reached and the points of the next, when known (-1: not).
    CSharedRef<GMiniCompletedScene> openResults(s32 timeMs, s32 score, s32 rank = -1, s32 nextRankPoints = 0)
    {
        CSharedRef<GMiniCompletedScene> results = load<GMiniCompletedScene>(GMiniCompletedScene::documentPath);
        EXPECT_TRUE(results);
        // The function returns a value, so the ASSERT macros cannot be used here. A failed load is
        // reported, an empty reference goes back, and the callers assert on it.
        if (!results)
            return results;
        // Results and rank are set before the switch, so the scene already has them when it opens.
        results->setResults(120000, timeMs, score);
        // Rank 0 is a real rank, the lowest one tested, which is why "not known" is -1 and the
        // check is >= 0.
        if (rank >= 0)
            results->setRank(rank, nextRankPoints);
        EXPECT_TRUE(manager->getCurrentScene()->switchTo(results.get(), true));
        step(3);
        return results;
    }

    // Map, loading screen and mini-game, each opened from the one before.
    void openMiniGame()
    {
        map = load<GBaseSceneNode>("scenes/Map.qscn");
        ASSERT_TRUE(map && manager->setScene(map.get()));
        // The steps after each switch let it settle before the newly opened scene is asked to open
        // the next one.
        step(3);
        CSharedRef<GBaseSceneNode> loading = load<GBaseSceneNode>("scenes/Loading.qscn");
        ASSERT_TRUE(map->switchTo(loading.get(), false));
        step(3);
        CSharedRef<GBaseSceneNode> miniGame = load<GBaseSceneNode>("scenes/MiniGame.qscn");
        ASSERT_TRUE(loading->switchTo(miniGame.get(), true));
        step(3);
    }

    CueRecorder sounds;
    CSharedRef<CDictionary> dictionary;
    CSharedRef<CTimersManager> levelClock{new CTimersManager()};
    CSharedRef<SceneManager> levelManager{new SceneManager(CContentKey(nullptr, "levels"))};
    // Kept as a member because the closing test compares the current scene with it; the loading
    // and mini-game references end with openMiniGame.
    CSharedRef<GBaseSceneNode> map;
};

TEST_F(GMiniCompletedSceneTest, BothValuesCountUpFromZeroAndAScoreOfZeroEndsWithTheTime)
{
    // 65000 ms are 65 seconds, shown as 01:05. The second case leaves only the time to count, and
    // the third leaves nothing to count at all.
    const struct {
        s32 timeMs;
        s32 score;
        const char* shownScore;
        const char* shownTime;
    } cases[] = {{65000, 2500, "- Score 2,500", "- Time 01:05"}, {65000, 0, "- Score 0", "- Time 01:05"},
        {0, 0, "- Score 0", "- Time 00:00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        // The record is emptied on each pass, so the single play expected below belongs to this
        // pass alone.
        sounds.record->played.clear();
        openMiniGame();
        CSharedRef<GMiniCompletedScene> results = openResults(c.timeMs, c.score);
        ASSERT_TRUE(results);
        EXPECT_EQ(1u, sounds.plays("AchievementUnlocked")) << "at once";
        EXPECT_EQ("- Score 0", textOf(results->scoreText.get()));
        EXPECT_EQ("- Time 00:00", textOf(results->timeText.get()));
        EXPECT_EQ("Well done, Ann!", textOf(results->doneText.get()));
        // The step counts depend on the length of the count: these 40, after the 3 in openResults,
        // must end before it does, and the 150 below must carry past its end. Changing the
        // duration means changing both.
        step(40);
        // With a time of zero nothing has to be running at this point, so the state is checked
        // only for the other cases.
        if (c.timeMs > 0) {
            EXPECT_EQ(GResultCount::ERC_COUNTING, results->count.state) << "the time still counts";
            EXPECT_LT(0.f, results->count.shownTime);
        }
        if (c.score == 0) {
            EXPECT_EQ("- Score 0", textOf(results->scoreText.get())) << "at once";
        }
        step(150);
        EXPECT_EQ(GResultCount::ERC_FINISHED, results->count.state);
        EXPECT_EQ(c.shownScore, textOf(results->scoreText.get()));
        EXPECT_EQ(c.shownTime, textOf(results->timeText.get()));
        // The chain is removed so that the next pass starts from an empty manager.
        manager->setScene(nullptr);
        step();
    }
}

TEST_F(GMiniCompletedSceneTest, TheResultsShowTheMarkOfTheRankReachedAndNoPraiseBelowTheTop)
{
    // Rank 0 hides the star and names the points still needed, rank 1 shows the star and names the
    // points of the next rank, and rank 2 gets the plain praise, with no points in its text.
    const struct {
        s32 rank;
        s32 nextRankPoints;
        bool starShown;
        const char* done;
    } cases[] = {{0, 1200, false, "Not yet, Ann: 1,200 needed."},
        {1, 2400, true, "Good, Ann! 2,400 for more."},
        {2, 0, true, "Well done, Ann!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rank);
        openMiniGame();
        CSharedRef<GMiniCompletedScene> results = openResults(30000, 900, c.rank, c.nextRankPoints);
        ASSERT_TRUE(results);
        const BaseNode* star = results->scoreNode->findChild(CStringId("Icon"), 1);
        ASSERT_NE(nullptr, star);
        EXPECT_EQ(c.starShown, star->isVisible());
        EXPECT_EQ(c.done, textOf(results->doneText.get()));
        manager->setScene(nullptr);
        step();
    }
}

TEST_F(GMiniCompletedSceneTest, ClosingDuringTheCountLandsThreeScenesBack)
{
    // The level manager needs a current scene for its clearing to be visible; the plain loading
    // document serves, as its content plays no part.
    CSharedRef<SceneNode> running = load<SceneNode>("scenes/Loading.qscn");
    ASSERT_TRUE(levelManager->setScene(running.get()));
    // The clock is stopped beforehand, so finding it enabled at the end proves that closing
    // started it.
    levelClock->setEnabled(false);
    openMiniGame();
    CSharedRef<GMiniCompletedScene> results = openResults(65000, 2500);
    ASSERT_TRUE(results);
    step(30);
    ASSERT_EQ(GResultCount::ERC_COUNTING, results->count.state);
    // The click is delivered as a ready-made notification from the OK button, without mouse input,
    // while the count is still running.
    CSharedRef<CEventControlClickedNotify> ok(new CEventControlClickedNotify(
        nodeCast<ControlNode>(childNamed(childNamed(results.get(), "Scene"), "OkButton"))));
    EXPECT_TRUE(results->handleMessage(ok.get()));
    step(10);
    // From the results the way back passes the mini-game and the loading screen, so the map is the
    // third scene back.
    EXPECT_EQ(map.get(), manager->getCurrentScene());
    EXPECT_EQ(1u, manager->getChildCount()) << "the scenes between have left";
    EXPECT_EQ(nullptr, levelManager->getCurrentScene());
    EXPECT_TRUE(levelClock->isEnabled());
}

TEST_F(GMiniCompletedSceneTest, AnAuctionStartedFromAComicReturnsToTheComicWhichContinues)
{
    write(GLoadingLevelScene::documentPath, screenDocument("GLoadingLevelScene"));
    // The folder name has to match the level name that the comic gives the loading screen, checked
    // below as minigame_auction.
    write("levels/minigame_auction/Level.qscn", screenDocument("FakeMiniGame"));
    // Only the second part carries NavToMini3Marker and a text bubble. The first has just a
    // picture, so the comic reaches the marked part without a click.
    write("scenes/AuctionComic.qscn",
        screenDocument("GComicsScene",
            node("BaseNode", "Scene", "",
                node("BaseNode", "Parts", "",
                    node("BaseNode", "First", "", node("BaseNode", "Picture")) +
                        node("BaseNode", "Second", "",
                            node("BaseNode", "Picture") + node("BaseNode", "NavToMini3Marker") +
                                node("BaseNode", "Bg", "", node("BaseNode", "TextBg")))) +
                    node("ButtonNode", "BackButton"))));
    map = load<GBaseSceneNode>("scenes/Map.qscn");
    ASSERT_TRUE(map && manager->setScene(map.get()));
    step(3);
    CSharedRef<GComicsScene> comic = load<GComicsScene>("scenes/AuctionComic.qscn");
    ASSERT_TRUE(comic && map->switchTo(comic.get(), false));
    step(3);
    // The first part has no bubbles: it ends at once, and the marked part hands over.
    ASSERT_TRUE(comic->auctionHandedOver);
    // The hand-over happens before the marked part is shown: the index is still 0 here and becomes
    // 1 only after the return.
    EXPECT_EQ(0, comic->currentPart);
    GLoadingLevelScene* loading = nodeCast<GLoadingLevelScene>(manager->getCurrentScene());
    ASSERT_NE(nullptr, loading);
    EXPECT_EQ(core::stringc("minigame_auction"), loading->levelName);
    // Loading takes a number of steps that the test does not fix, so it polls, with 100 steps as
    // the limit; the assertion after the loop tells arrival from running out.
    for (int i = 0; i < 100 && !nodeCast<FakeMiniGame>(manager->getCurrentScene()); ++i)
        step();
    ASSERT_NE(nullptr, nodeCast<FakeMiniGame>(manager->getCurrentScene()));

    CSharedRef<GMiniCompletedScene> results = openResults(30000, 700);
    ASSERT_TRUE(results);
    results->close();
    step(10);
    // The comic stands where the map stands in the other tests: results, mini-game, loading
    // screen, comic.
    EXPECT_EQ(comic.get(), manager->getCurrentScene());
    EXPECT_EQ(1, comic->currentPart) << "the marked part, without a second hand-over";
    EXPECT_TRUE(comic->parts[1]->isVisible());
    EXPECT_EQ(0, comic->currentText) << "its bubble waits for a click";
}

} // namespace
} // namespace quorvane
