// The mini-game base: its kind and clone rules, the configuration file and
// the common end, read back from the player's file on disk.
#include "tests/game/minigames/MiniGameTestSupport.h"

#include "engine/core/CNodeFactory.h"
#include "engine/platform/files/CVirtualFile.h"
#include "game/model/GResultsStore.h"
#include "game/screens/GLoadingLevelScene.h"
#include "tests/support/XmlReadingFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace quorvane {
namespace {

using namespace corvado;
using namespace corvado::controls;
using testing::configurationDocument;

// A game that keeps the name of every element it is handed.
class ElementJournalGame : public TNodeClass<ElementJournalGame, GMiniGameScene, 1904> {
public:
    static const wchar_t* staticClassName() { return L"ElementJournalGame"; }
    using TNodeClass::TNodeClass;
    // Notes the name of the element the reader stands on and does not move the reader, so the
    // children of an unknown element arrive here in turn: Hints is followed by its child Path.
    void readConfigurationElement(IXMLReader* reader) override
    {
        std::string name;
        // The name is narrowed character by character, which is enough for the ASCII element names
        // these tests use.
        for (u32 i = 0; i < reader->getNodeName().size(); ++i)
            name += static_cast<char>(reader->getNodeName()[i]);
        handed.push_back(name);
    }
    // Names in reading order. The list is not cleared between reads, so two documents read into
    // one game leave MiniGame in it twice.
    std::vector<std::string> handed;
};

// Puts the text into a file in memory and opens an XML reader on it, so the parsing tests need no
// folder on disk. The reader has not been advanced yet; readConfiguration does all the reading.
CSharedRef<IXMLReader> readerOf(const std::string& text)
{
    CSharedRef<CVirtualFile> file(new CVirtualFile("MiniGameConfiguration.xml", 256));
    file->write(text.data(), static_cast<u32>(text.size()));
    // Writing leaves the position behind the last byte; without going back to the start the reader
    // would find no text.
    file->seek(0);
    return CSharedRef<IXMLReader>(createXMLReader(file.get()));
}

TEST(GMiniGameScene, IsAGameScreenOfType1128ThatTheScreensFindByItsKind)
{
    CNodeFactory& factory = CNodeFactory::Instance();
    // The factory makes nodes by class name, so both classes are registered before createNode is
    // asked for them.
    factory.registerNodeClass<GMiniGameScene>();
    factory.registerNodeClass<GMiniGameAuctionScene>();
    CSharedRef<BaseNode> made(factory.createNode(L"GMiniGameScene", CContentKey()));
    ASSERT_TRUE(made);
    EXPECT_EQ(1128, made->getType());
    // A node answers to its own type and to the kinds it derives from, so code that looks for 1100
    // or for a plain scene node finds the mini-game too.
    for (s32 id : {1128, 1100, s32(ENT_SCENE_NODE), s32(ENT_CONTROL_NODE), s32(ENT_BASE_NODE)})
        EXPECT_TRUE(made->isKindOf(id)) << id;
    EXPECT_EQ(core::stringw(L"GMiniGameScene"), core::stringw(made->getClassName()));
    EXPECT_EQ(20u, static_cast<GMiniGameScene*>(made.get())->getPeriodMs());
    // The base is no game of its own.
    EXPECT_EQ(nullptr, made->clone(nullptr, nullptr));

    CSharedRef<BaseNode> auction(factory.createNode(L"GMiniGameAuctionScene", CContentKey()));
    ASSERT_TRUE(auction);
    EXPECT_EQ(1132, auction->getType());
    for (s32 id : {1132, 1128, 1100, s32(ENT_SCENE_NODE), s32(ENT_CONTROL_NODE), s32(ENT_BASE_NODE)})
        EXPECT_TRUE(auction->isKindOf(id)) << id;
    // The cast goes to the screen base, not to the concrete class. Turned back into a BaseNode
    // pointer, it must be the very object the factory made.
    GMiniGameSceneBase* asScreen = nodeCast<GMiniGameSceneBase>(auction.get());
    ASSERT_EQ(auction.get(), static_cast<BaseNode*>(asScreen));
    EXPECT_EQ(10u, static_cast<GMiniGameAuctionScene*>(auction.get())->getPeriodMs());
    // Unlike the base, which gives no clone, a concrete game copies itself, and the copy keeps
    // both its type number and its class name.
    CSharedRef<BaseNode> copy(auction->clone(nullptr, nullptr));
    ASSERT_TRUE(copy);
    EXPECT_EQ(1132, copy->getType());
    EXPECT_EQ(core::stringw(L"GMiniGameAuctionScene"), core::stringw(copy->getClassName()));
}

TEST(GMiniGameScene, ConfigurationReadsItsValuesAndHandsEveryOtherElementToTheGame)
{
    // A case reads first and, where second is not empty, reads that into the same game as well.
    // The field complete is the expected answer to the first read alone; a second document must
    // read whole.
    const struct {
        const char* what;
        std::string first;
        std::string second;
        s32 maxLevelTime;
        s32 expertScore;
        std::vector<std::string> handed;
        bool complete;
    } cases[] = {
        {"both values", configurationDocument("<MaxLevelTime Value=\"20000\"/><ExpertScore Value=\"150\"/>"), "",
         20000, 150, {"MiniGame"}, true},
        {"no Value on a first load", configurationDocument("<MaxLevelTime/><ExpertScore></ExpertScore>"), "", 0, 0,
         {"MiniGame"}, true},
        {"no Value keeps the value read before",
         configurationDocument("<MaxLevelTime Value=\"9000\"/><ExpertScore Value=\"40\"/>"),
         configurationDocument("<MaxLevelTime Other=\"1\"/><ExpertScore/>"), 9000, 40, {"MiniGame", "MiniGame"}, true},
        {"unknown elements and their children",
         configurationDocument("<Hints Value=\"a\"><Path/></Hints><MaxLevelTime Value=\"5\"/>"), "", 5, 0,
         {"MiniGame", "Hints", "Path"}, true},
        {"self-closing elements swallow no sibling",
         configurationDocument("<Unknown/><Sequence/><MaxLevelTime Value=\"7\"/><Empty/><ExpertScore Value=\"8\"/>"),
         "", 7, 8, {"MiniGame", "Unknown", "Sequence", "Empty"}, true},
        {"no end tag", "<MiniGame><MaxLevelTime Value=\"3\"/>", "", 3, 0, {"MiniGame"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSharedRef<ElementJournalGame> game(new ElementJournalGame(CContentKey(), nullptr, nullptr));
        // The answer tells whether the document was read to its proper end, not whether values
        // were found. The case without an end tag answers false, yet its MaxLevelTime of 3 is
        // already in the game, because values are set as the reader passes them.
        EXPECT_EQ(c.complete, game->readConfiguration(readerOf(c.first).get()));
        if (!c.second.empty()) {
            EXPECT_TRUE(game->readConfiguration(readerOf(c.second).get()));
        }
        // An element without a Value attribute leaves the field as it was: 0 on a fresh game, but
        // 9000 and 40 where an earlier document had set them.
        EXPECT_EQ(c.maxLevelTime, game->maxLevelTime);
        EXPECT_EQ(c.expertScore, game->expertScore);
        // MaxLevelTime and ExpertScore are used up by the base and must not show here, while the
        // root MiniGame does. Sequence counts as unknown too, since this game, unlike the auction,
        // has no reading of its own for it.
        EXPECT_EQ(c.handed, game->handed);
    }
}

TEST(GMiniGameAuctionScene, SequenceHoldsTheLastListWithItsDefaults)
{
    CSharedRef<GMiniGameAuctionScene> auction(new GMiniGameAuctionScene(CContentKey(), nullptr, nullptr));
    ASSERT_TRUE(auction->readConfiguration(readerOf(configurationDocument(
        "<Sequence><S M=\"5\" D=\"4\"/><S/></Sequence>"
        "<Sequence><S M=\"3\"/><S D=\"6\"></S><Other M=\"9\"/><S M=\"1\" D=\"1\"/></Sequence>"
        "<MaxLevelTime Value=\"100\"/>")).get()));
    using Pairs = std::vector<std::pair<s32, s32>>;
    // The second Sequence replaces the first instead of adding to it. A missing M becomes 2 and a
    // missing D becomes 1, so M=3 alone gives {3, 1} and D=6 alone gives {2, 6}. The element Other
    // is passed over although it carries an M.
    EXPECT_EQ((Pairs{{3, 1}, {2, 6}, {1, 1}}), auction->sequence);
    EXPECT_EQ(100, auction->maxLevelTime) << "reading goes on after the list";

    // A self-closing Sequence still counts as a list, an empty one, and so clears the three pairs
    // read before.
    ASSERT_TRUE(auction->readConfiguration(readerOf(configurationDocument("<Sequence/>")).get()));
    EXPECT_TRUE(auction->sequence.empty());
}

// Adds nothing to the shared fixture but a suite name of its own: gtest does not allow TEST and
// TEST_F to share one suite, and GMiniGameScene is already used with TEST.
class GMiniGameSceneFiles : public testing::MiniGameTest {};

TEST_F(GMiniGameSceneFiles, AMissingConfigurationIsLoggedAndLeavesTheValuesAtZero)
{
    CSharedRef<GMiniGameAuctionScene> game = load<GMiniGameAuctionScene>(testing::auctionDocument);
    ASSERT_TRUE(game);
    EXPECT_FALSE(game->loadConfiguration("levels/nowhere/"));
    EXPECT_EQ(std::vector<std::string>{"Unable to find configuration for the minigame [levels/nowhere/]"}, errors);
    EXPECT_EQ(0, game->maxLevelTime);
    EXPECT_EQ(0, game->expertScore);
    // Loaded and playable are separate answers. A missing file leaves the first false and the
    // second true, whereas a damaged file makes both false.
    EXPECT_FALSE(game->configurationLoaded);
    EXPECT_TRUE(game->isPlayable()) << "a game without its file runs on its defaults";

    // The same game object loads again after the failure, so a failed attempt must leave nothing
    // behind that blocks a later good one.
    EXPECT_TRUE(game->loadConfiguration(testing::auctionFolder));
    EXPECT_EQ(20000, game->maxLevelTime);
    EXPECT_EQ(150, game->expertScore);
    EXPECT_TRUE(game->configurationLoaded);
    EXPECT_TRUE(game->isPlayable());
}

// A file that is there but damaged (cut, garbage, no time to play) is one
// error line, and the game is not played.
TEST_F(GMiniGameSceneFiles, ADamagedConfigurationIsLoggedAndTheGameIsNotPlayable)
{
    const std::string good = configurationDocument("<MaxLevelTime Value=\"20000\"/><ExpertScore Value=\"150\"/>");
    const std::string notWhole = "Could not read the minigame configuration whole; not played";
    const std::string noTime = "Minigame MaxLevelTime not above 0; not played";
    // The cut case drops the last five bytes, so both values can still be read but the root is
    // never closed. The random bytes are given with their length of 10 because they contain a zero
    // byte, at which a plain literal would end. The last three cases are well formed and fail on
    // the time alone.
    const struct {
        const char* what;
        std::string document;
        std::string line;
    } cases[] = {
        {"cut", good.substr(0, good.size() - 5), notWhole},
        {"random bytes", std::string("\x01\xfe<<\x9c&&\x00zq", 10), notWhole},
        {"<MiniGame/> alone", "<MiniGame/>", notWhole},
        {"no time", configurationDocument("<ExpertScore Value=\"150\"/>"), noTime},
        {"time 0", configurationDocument("<MaxLevelTime Value=\"0\"/>"), noTime},
        {"time below 0", configurationDocument("<MaxLevelTime Value=\"-5\"/>"), noTime},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(testing::auctionConfiguration, c.document);
        CSharedRef<GMiniGameAuctionScene> game = load<GMiniGameAuctionScene>(testing::auctionDocument);
        ASSERT_TRUE(game);
        // Loading the screen may log lines of its own; clearing here leaves just what
        // loadConfiguration reports for the comparison below.
        errors.clear();
        EXPECT_FALSE(game->loadConfiguration(testing::auctionFolder));
        EXPECT_EQ(std::vector<std::string>{c.line + " [" + testing::auctionConfiguration + "]"}, errors);
        EXPECT_FALSE(game->isPlayable());
        EXPECT_FALSE(game->configurationLoaded);
        // The next case writes other bytes under the same path, so the cached content is dropped
        // to have the file read afresh.
        content->clearCache();
    }
}

TEST_F(GMiniGameSceneFiles, AnExpertScoreOutOfRangeIsBoundedWithAWarning)
{
    write(testing::auctionConfiguration,
          configurationDocument("<MaxLevelTime Value=\"20000\"/><ExpertScore Value=\"-40\"/>"));
    CSharedRef<GMiniGameAuctionScene> game = load<GMiniGameAuctionScene>(testing::auctionDocument);
    ASSERT_TRUE(game);
    // The capture begins after the screen has loaded, so the comparison below sees the lines of
    // loadConfiguration alone.
    fixtures::LogCapture log;
    EXPECT_TRUE(game->loadConfiguration(testing::auctionFolder));
    // The score of -40 is raised to 0 and the load still succeeds. A bad expert score costs a
    // warning, while a MaxLevelTime of 0 or less keeps the game from being played.
    EXPECT_EQ(0, game->expertScore);
    EXPECT_EQ(std::vector<std::string>{std::string("1|Minigame ExpertScore out of range, bounded|") +
                                       testing::auctionConfiguration},
              log.lines);
}

// The road a player takes: the map opens the loading screen for the auction.
// A configuration that does not read whole (the demo's cut at every 64th
// byte, random bytes) or gives no time is one error line, the game is not
// played, nothing is stored, and the loading screen goes back to the map,
// which opens the auction again once its file is whole.
TEST_F(GMiniGameSceneFiles, ADamagedConfigurationSendsTheLoadingBackToTheMapStoringNothing)
{
    CNodeFactory::Instance().registerNodeClass<GLoadingLevelScene>();
    // A small loading screen with the two bars it works with: a background 400 wide and a progress
    // bar that starts at width 0.
    write(GLoadingLevelScene::documentPath,
          testing::screenDocument("GLoadingLevelScene",
                                  node("BaseNode", "Scene", "",
                                       node("BaseNode", "ProgressBg", vectorProperty("Bounds", 400, 20)) +
                                           node("BaseNode", "Progress", vectorProperty("Bounds", 0, 20)))));
    // Opened in binary mode so that the bytes, and with them the places of the cuts, are the same
    // on every platform.
    std::ifstream in(std::string(QUORVANE_SOURCE_ASSETS) + "/" + testing::auctionConfiguration, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as the
    // declaration of a function.
    const std::string demo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // More than 64 bytes means at least two cuts, the empty document at 0 and one of 64 bytes. The
    // loop stops below the full size, so the whole file never gets among the damaged ones.
    ASSERT_LT(64u, demo.size());
    std::vector<std::string> documents;
    for (size_t cut = 0; cut < demo.size(); cut += 64)
        documents.push_back(demo.substr(0, cut));
    // A fixed seed makes the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(61);
    for (size_t size : {3, 64, 500}) {
        std::string bytes(size, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(random());
        documents.push_back(bytes);
    }
    documents.push_back(configurationDocument("<MaxLevelTime Value=\"0\"/>"));
    // The whole document has to stay last: the loop below takes the final entry for the good one
    // and expects the auction there.
    documents.push_back(demo);

    ASSERT_TRUE(addPlayer(6, 7));
    CSharedRef<GBaseSceneNode> map = load<GBaseSceneNode>("scenes/Map.qscn");
    ASSERT_TRUE(map && manager->setScene(map.get()));
    step(3);
    for (size_t i = 0; i < documents.size(); ++i) {
        // True for the final document alone, the demo's own file.
        const bool whole = i + 1 == documents.size();
        SCOPED_TRACE(::testing::Message() << "document " << i << " of " << documents[i].size() << " bytes");
        write(testing::auctionConfiguration, documents[i]);
        content->clearCache();
        errors.clear();
        GLoadingLevelScene* loading = GLoadingLevelScene::cast(map->gotoScene(GLoadingLevelScene::documentPath, false));
        ASSERT_NE(nullptr, loading);
        loading->levelName = "minigame_auction";
        // Waits until another screen has replaced the loading screen and its transition is over.
        // Checking earlier could catch the switch half done.
        ASSERT_TRUE(runUntil([&] {
            const SceneNode* shown = manager->getCurrentScene();
            return shown != loading && shown && !manager->isInTransition(shown);
        }));
        if (whole) {
            EXPECT_NE(nullptr, nodeCast<GMiniGameAuctionScene>(manager->getCurrentScene())) << "played";
            EXPECT_TRUE(errors.empty());
            break;
        }
        // It must be the same map object, not a newly loaded one, since the next round calls
        // gotoScene on it again.
        EXPECT_EQ(map.get(), manager->getCurrentScene());
        ASSERT_EQ(1u, errors.size());
        EXPECT_NE(std::string::npos, errors[0].find(std::string("[") + testing::auctionConfiguration + "]"))
            << errors[0];
        const CProfileProperties* read = storedPlayer();
        ASSERT_NE(nullptr, read);
        // The player's file still holds the 7 and 6 given to addPlayer and an empty score list, so
        // the failed opening counted neither as played nor as completed.
        EXPECT_EQ(7, read->getInt("LevelIndex"));
        EXPECT_EQ(6, read->getInt("MaxUnlockedLevelIndex"));
        EXPECT_EQ(core::stringc(), read->getString("Scores"));
    }
}

// Each case: the stored progress, the game's result, what the next start
// reads and the gain the results screen gets.
TEST_F(GMiniGameSceneFiles, FinishingStoresTheResultAsTheNextStartReadsIt)
{
    // The result goes to the place levelIndex in both lists, with zeros filling the gap: index 7
    // on a list holding just 10 gives 10, six zeros, then 30. Playing the location after
    // maxUnlocked moves both numbers on by one, 6 and 7 to 7 and 8; a replay of 7 with 9 unlocked
    // moves neither.
    const struct {
        const char* what;
        s32 maxUnlocked;
        s32 levelIndex;
        const char* scores;
        const char* times;
        s32 score;
        u32 timeMs;
        s32 expectedMaxUnlocked;
        s32 expectedLevelIndex;
        const char* expectedScores;
        const char* expectedTimes;
        // What the score adds to the stored one, never below 0: 75 over a stored 30 gains 45,
        // while 60 against 90 gains 0. The time is replaced in either case.
        s32 gain;
    } cases[] = {
        {"the newest location, first played", 6, 7, "10;20;30;40;50;60;70", "1;2;3;4;5;6;7", 45, 20010, 7, 8,
         "10;20;30;40;50;60;70;45", "1;2;3;4;5;6;7;20010", 45},
        {"a short list is padded", 6, 7, "10", "", 30, 500, 7, 8, "10;0;0;0;0;0;0;30", "0;0;0;0;0;0;0;500", 30},
        {"a better replay of an earlier location", 9, 7, "0;0;0;0;0;0;0;30;90", "0;0;0;0;0;0;0;900;1", 75, 20005, 9,
         7, "0;0;0;0;0;0;0;75;90", "0;0;0;0;0;0;0;20005;1", 45},
        {"a lower score keeps the stored one, not the time", 9, 7, "0;0;0;0;0;0;0;90", "0;0;0;0;0;0;0;100", 60,
         20500, 9, 7, "0;0;0;0;0;0;0;90", "0;0;0;0;0;0;0;20500", 0},
        {"index 0", -1, 0, "", "", 15, 20010, 0, 1, "15", "20010", 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(addPlayer(c.maxUnlocked, c.levelIndex));
        CProfileProperties* player = profiles.store().activeProfile;
        player->setString("Scores", c.scores);
        player->setString("Times", c.times);
        // These two values have nothing to do with the result. They are set so that the checks at
        // the end can show that storing keeps the rest of the profile.
        player->setBool("ShowTutorialLevel", true);
        player->setString("AchievementsProgress", "1;2;3");
        ASSERT_TRUE(player->onChanged());
        // A fatal failure inside a helper returns from that helper alone; the wrapper ends the
        // test here, before auction is used.
        ASSERT_NO_FATAL_FAILURE(openAuction());
        // Score and time are set directly, so the cases test the common end without playing a
        // round.
        auction->score = c.score;
        auction->timeMs = c.timeMs;
        auction->finishGame();

        GMiniCompletedScene* results = currentResults();
        ASSERT_NE(nullptr, results);
        EXPECT_EQ(20000, results->maxLevelTime);
        EXPECT_EQ(static_cast<s32>(c.timeMs), results->resultTimeMs);
        EXPECT_EQ(c.gain, results->resultScore);
        EXPECT_EQ(auction.get(), results->getPreviousScene());

        const CProfileProperties* read = storedPlayer();
        ASSERT_NE(nullptr, read);
        EXPECT_EQ(c.expectedMaxUnlocked, read->getInt("MaxUnlockedLevelIndex"));
        EXPECT_EQ(c.expectedLevelIndex, read->getInt("LevelIndex"));
        EXPECT_EQ(core::stringc(c.expectedScores), read->getString("Scores"));
        EXPECT_EQ(core::stringc(c.expectedTimes), read->getString("Times"));
        EXPECT_TRUE(read->getBool("ShowTutorialLevel"));
        EXPECT_EQ(core::stringc("1;2;3"), read->getString("AchievementsProgress"));
        // Clears the screens away so that the next case starts with its own player and a newly
        // opened game.
        closeEverything();
    }
}

// Nothing is stored, and the results still open with no gain.
TEST_F(GMiniGameSceneFiles, NothingIsStoredWithoutAPlayerAPlayedGameOrAStorableIndex)
{
    const struct {
        const char* what;
        bool player;
        s32 levelIndex;
        bool configuration;
    } cases[] = {
        {"no player", false, 7, true},
        {"no configuration: no time, the game ended at once", true, 7, false},
        {"index -1", true, -1, true},
        {"index 5000000", true, 5000000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.player) {
            ASSERT_TRUE(addPlayer(6, c.levelIndex));
        }
        // One case needs the file gone, and the cases after it need it back, so the configuration
        // is removed or written anew in each round.
        if (!c.configuration)
            std::filesystem::remove(folder.path() + "/" + testing::auctionConfiguration);
        else
            write(testing::auctionConfiguration, configurationDocument("<MaxLevelTime Value=\"20000\"/>"));
        ASSERT_NO_FATAL_FAILURE(openAuction());
        EXPECT_EQ(c.configuration, configurationRead);
        if (c.configuration) {
            ASSERT_NO_FATAL_FAILURE(startPlaying());
            // A round is really played with the correct zone clicked before the end, so for the
            // bad indexes the missing entry cannot be put down to a game that never began.
            ASSERT_NO_FATAL_FAILURE(clickControl(zoneShowing(auction->correctValue)));
            // One millisecond past the configured 20000.
            auction->timeMs = 20001;
            auction->finishGame();
        } else {
            // MaxLevelTime 0: over on the first playing tick.
            ASSERT_NO_FATAL_FAILURE(startPlaying());
            step();
        }
        GMiniCompletedScene* results = currentResults();
        ASSERT_NE(nullptr, results);
        EXPECT_EQ(0, results->resultScore);
        if (c.player) {
            const CProfileProperties* read = storedPlayer();
            ASSERT_NE(nullptr, read);
            // Everything reads back as it was given, the unusable index included: -1 and 5000000
            // are neither corrected nor used to pad a list.
            EXPECT_EQ(6, read->getInt("MaxUnlockedLevelIndex"));
            EXPECT_EQ(c.levelIndex, read->getInt("LevelIndex"));
            EXPECT_EQ(core::stringc(), read->getString("Scores"));
            EXPECT_EQ(core::stringc(), read->getString("Times"));
        } else {
            EXPECT_EQ(nullptr, storedPlayer());
        }
        closeEverything();
    }
}

TEST_F(GMiniGameSceneFiles, ASecondFinishStoresNothingMoreAndOpensNoSecondResultsScreen)
{
    ASSERT_TRUE(addPlayer(6, 7));
    ASSERT_NO_FATAL_FAILURE(openAuction());
    auction->score = 30;
    auction->timeMs = 20010;
    auction->finishGame();
    GMiniCompletedScene* results = currentResults();
    ASSERT_NE(nullptr, results);
    EXPECT_EQ(30, results->resultScore);
    EXPECT_EQ(20010, results->resultTimeMs);

    // Before the switch has ended, the clock may pass the end again.
    auction->score = 60;
    auction->timeMs = 20020;
    auction->finishGame();
    // Still the first results screen, and its previous screen is still the auction, so closing it
    // leads back the same way.
    EXPECT_EQ(results, currentResults());
    EXPECT_EQ(auction.get(), results->getPreviousScene());
    const CProfileProperties* read = storedPlayer();
    ASSERT_NE(nullptr, read);
    // The first finish counts: 30 and 20010 stay, and the later 60 and 20020 are dropped. The
    // player began with no lists, hence the seven zeros in front.
    EXPECT_EQ(core::stringc("0;0;0;0;0;0;0;30"), read->getString("Scores"));
    EXPECT_EQ(core::stringc("0;0;0;0;0;0;0;20010"), read->getString("Times"));
    // One step on from 7; the second finish must not advance the player again.
    EXPECT_EQ(8, read->getInt("LevelIndex"));
}

TEST_F(GMiniGameSceneFiles, AResultsScreenThatDoesNotLoadLeavesTheGameOnScreen)
{
    // The results path now holds a valid screen of the wrong class, so the document itself loads
    // and it is the class check that refuses it.
    write(GMiniCompletedScene::documentPath, testing::screenDocument("GBaseSceneNode"));
    ASSERT_NO_FATAL_FAILURE(openAuction());
    auction->finishGame();
    EXPECT_EQ(auction.get(), manager->getCurrentScene());
    // Searched for instead of compared with the whole list, so other lines logged on the way do
    // not fail the test.
    EXPECT_NE(errors.end(), std::find(errors.begin(), errors.end(),
                                      "The screen's document holds another class; the screen stays "
                                      "[scenes/MiniCompletedScene.qscn]"));
}

// The results close back past the game and the loading screen: to the map,
// or to the comic that handed over.
TEST_F(GMiniGameSceneFiles, TheResultsCloseToTheScreenThatOpenedTheLoading)
{
    // The openers are listed from the bottom up, with the screen that opened the loading just
    // before Loading; that one is where the results must land.
    const struct {
        std::initializer_list<const char*> openers;
        const char* landing;
    } cases[] = {
        {{"Menu", "Map", "Loading"}, "Map"},
        {{"Menu", "Comic", "Loading"}, "Comic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.landing);
        ASSERT_NO_FATAL_FAILURE(openAuction(c.openers));
        auction->finishGame();
        GMiniCompletedScene* results = currentResults();
        ASSERT_NE(nullptr, results);
        // The results are closed once their own opening transition has ended, and the wait after
        // close covers the way back.
        ASSERT_TRUE(runUntil([&] { return !manager->isInTransition(results); }));
        results->close();
        ASSERT_TRUE(runUntil([&] { return !manager->isInTransition(manager->getCurrentScene()); }));
        ASSERT_NE(nullptr, manager->getCurrentScene());
        // Compared by name, because the screens under the game were opened by the helper and the
        // test holds no pointers to them.
        EXPECT_EQ(CStringId(c.landing), manager->getCurrentScene()->getName());
        closeEverything();
    }
}

} // namespace
} // namespace quorvane
