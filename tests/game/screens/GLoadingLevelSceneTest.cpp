/*
 * Follows the loading screen from its first focus to the scene it hands over to. A test writes the
 * documents it needs, opens the screen over an opener with a level name and steps until the load
 * state is idle, collecting the values of the bar. A good level ends in the play screen, which
 * takes the level over; a mini-game is switched to directly; the failures tested here lead back to
 * the opener. The fakes note what they did in a global journal and a log sink gathers error lines,
 * so the tests can also check what was not loaded or logged.
 */
#include "tests/game/screens/GameScenesTestSupport.h"
#include "tests/game/screens/LevelRoadTestSupport.h"

#include "engine/platform/device/IDevice.h"
#include "game/model/GBuildingNode.h"
#include "game/screens/GLoadingLevelScene.h"

#include <filesystem>

namespace quorvane {
namespace {

using namespace corvado;
using namespace corvado::controls;
using testing::CueRecorder;
using testing::FakeLevelScene;
using testing::FakeMiniGame;
using testing::FakePlayScene;
using testing::levelRoadJournal;

// The texts the loading screen logs, each at level 2.
const char* const failureTexts[] = {"Unable to load level scene", "Unable to identify level scene",
    "Unable to load GamePlayScene.qscn", "Unable to identify GamePlayScene.qscn", "The level document"};

using testing::screenDocument;

// A level document of the fake level class with its "Buildings" node holding
// places building places (none: no node).
std::string levelDocument(int places = 1)
{
    std::string content;
    for (int i = 0; i < places; ++i)
        content += node("GBuildingNode", "Place" + std::to_string(i + 1));
    // A negative count leaves the Buildings node out, while 0 writes it empty; the loading screen
    // reports the two differently. Places are numbered from 1: Place1, Place2.
    return screenDocument("FakeLevelScene", places < 0 ? "" : node("ControlNode", "Buildings", "", content));
}

class GLoadingLevelSceneTest : public testing::ScreenFilesTest {
protected:
    void SetUp() override
    {
        ScreenFilesTest::SetUp();
        CNodeFactory& factory = CNodeFactory::Instance();
        factory.registerNodeClass<GBaseSceneNode>();
        factory.registerNodeClass<GLoadingLevelScene>();
        factory.registerNodeClass<GBuildingNode>();
        testing::registerLevelRoadFakes();
        // The journal is global and would otherwise carry over the notes of the test before.
        levelRoadJournal() = testing::SLevelRoadJournal();
        sounds.addCue("Ambience", 2);
        services.soundManager = sounds.manager.get();
        // The process device logs its own start before the test listens.
        IDevice::Instance();
        // Lines of level 2 and up are kept as "text [hint]", with empty brackets for a null hint.
        // The expected lines in the tests are written in that form.
        CEngineLog::Instance().setSink([this](s32 level, const c8* text, const c8* hint) {
            if (level >= 2)
                errors.push_back(std::string(text) + " [" + (hint ? hint : "") + "]");
        });
        // The background is 400 wide and the bar starts at 0, so a full bar has to measure 400.
        write(GLoadingLevelScene::documentPath,
            screenDocument("GLoadingLevelScene",
                node("BaseNode", "Scene", "",
                    node("BaseNode", "ProgressBg", vectorProperty("Bounds", 400, 20)) +
                        node("BaseNode", "Progress", vectorProperty("Bounds", 0, 20)))));
        write("scenes/Opener.qscn", screenDocument("GBaseSceneNode"));
    }

    // The opener, shown, with the loading screen opened over it for levelName.
    GLoadingLevelScene* open(const char* levelName)
    {
        opener = load<GBaseSceneNode>("scenes/Opener.qscn");
        EXPECT_TRUE(opener && manager->setScene(opener.get()));
        step(3);
        // gotoScene returns the scene it opened under a more general type; the cast gives null if
        // it is of another kind.
        GLoadingLevelScene* loading =
            GLoadingLevelScene::cast(opener->gotoScene(GLoadingLevelScene::documentPath, false));
        EXPECT_NE(nullptr, loading);
        // The name can be set after the switch, because nothing is read until the screen has been
        // focused for more than 500 ms.
        if (loading)
            loading->levelName = levelName;
        return loading;
    }

    // Steps until the screen is done (state 0) and the SceneManager has
    // settled; the bar's values on the way, each once.
    std::vector<f32> runToTheEnd(GLoadingLevelScene* loading)
    {
        std::vector<f32> bar;
        // At most 200 steps, or 2 seconds, so a screen that never becomes idle cannot hang the
        // test.
        for (int i = 0; i < 200; ++i) {
            step();
            // Compared with the last value only, so a bar that jumped back would show up as a
            // further entry.
            if (bar.empty() || bar.back() != loading->shownProgress)
                bar.push_back(loading->shownProgress);
            if (loading->loadState == GLoadingLevelScene::ELS_IDLE)
                break;
        }
        // The screen can be idle before its switch has settled, so the manager gets ten more
        // steps.
        step(10);
        return bar;
    }

    // Only the lines of the loading screen's own failures.
    std::vector<std::string> failures() const
    {
        std::vector<std::string> found;
        // Other error lines may be logged along the way, so a line counts only if it begins with
        // one of the known texts; rfind from position 0 matches at the start alone.
        for (const std::string& line : errors)
            for (const char* text : failureTexts)
                if (line.rfind(text, 0) == 0)
                    found.push_back(line);
        return found;
    }

    CueRecorder sounds;
    CSharedRef<GBaseSceneNode> opener;
    std::vector<std::string> errors;
};

TEST_F(GLoadingLevelSceneTest, NothingLoadsUntilTheScreenHasBeenFocusedForMoreThan500Ms)
{
    // Both documents exist, so the wait is the only reason for nothing to be loaded yet.
    write("levels/level1/Level.qscn", levelDocument());
    write(GLoadingLevelScene::playScenePath, screenDocument("FakePlayScene"));
    // The cue has to be playing before the screen opens, or the check that it stops would prove
    // nothing.
    ASSERT_NE(nullptr, sounds.manager->playCue(CStringId("Ambience"), false, 0));
    GLoadingLevelScene* loading = open("level1");
    ASSERT_NE(nullptr, loading);
    EXPECT_EQ(loading, GLoadingLevelScene::cast(loading));
    EXPECT_EQ(nullptr, GLoadingLevelScene::cast(opener.get()));
    sounds.manager->update(10);
    EXPECT_FALSE(sounds.manager->isCuePlaying(CStringId("Ambience"))) << "the level's sounds stop on entry";
    EXPECT_EQ(u32(GLoadingLevelScene::ELS_WAITING), loading->loadState);
    // Bounded at 100 steps, twice the wait of 500 ms; the assertion after the loop tells whether
    // the wait really ended.
    for (int i = 0; i < 100 && loading->focusedTimeMs <= GLoadingLevelScene::firstLoadDelayMs; ++i) {
        EXPECT_FALSE(loading->levelScene);
        EXPECT_EQ(0.f, loading->shownProgress);
        step();
    }
    ASSERT_GT(loading->focusedTimeMs, GLoadingLevelScene::firstLoadDelayMs);
    EXPECT_FALSE(loading->levelScene) << "the tick that waited does not load as well";
    // The tick that ends the wait moves the bar to 10 and does no more; loading starts with a
    // later one.
    EXPECT_EQ(10.f, loading->shownProgress);
    step(3);
    EXPECT_TRUE(loading->levelScene);
}

TEST_F(GLoadingLevelSceneTest, ALevelReachesThePlaySceneWithTheBarInFourJumps)
{
    write("levels/level1/Level.qscn", levelDocument());
    write(GLoadingLevelScene::playScenePath, screenDocument("FakePlayScene"));
    GLoadingLevelScene* loading = open("level1");
    ASSERT_NE(nullptr, loading);
    // Keeps the screen alive for the checks after the run, even if the manager lets it go.
    const CSharedRef<GLoadingLevelScene> held = CSharedRef<GLoadingLevelScene>::share(loading);

    // The bar stands at 0 during the wait and at 10 once it is over. The four jumps come after
    // that, to 50, 60, 80 and 100.
    EXPECT_EQ((std::vector<f32>{0.f, 10.f, 50.f, 60.f, 80.f, 100.f}), runToTheEnd(loading));
    ASSERT_EQ(std::vector<std::string>{"levels/level1/"}, levelRoadJournal().startedFolders);
    auto* play = nodeCast<FakePlayScene>(manager->getCurrentScene());
    ASSERT_NE(nullptr, play);
    ASSERT_TRUE(play->level);
    EXPECT_EQ(1901, play->level->getType());
    EXPECT_FALSE(loading->levelScene) << "the play screen holds the level now";
    EXPECT_FALSE(loading->playScene);
    // A count of one means that neither the loading screen nor the journal still holds the level.
    EXPECT_EQ(1, play->level->getReferenceCount()) << "the play screen's own";
    EXPECT_EQ(loading, play->getPreviousScene());
    EXPECT_FALSE(loading->isVisible()) << "the play screen is switched to with the flag off: the chain is frozen";
    // The whole width of the background, which matches a progress of 100.
    EXPECT_EQ(400.f, loading->progressBar->getBounds().X);
    EXPECT_EQ(std::vector<std::string>(), errors);
}

TEST_F(GLoadingLevelSceneTest, AMiniGameRootIsSwitchedToDirectlyWithTheBarFull)
{
    write("levels/minigame_test/Level.qscn", screenDocument("FakeMiniGame"));
    // The play screen could be loaded, so its absence from the journal shows a decision and not a
    // missing file.
    write(GLoadingLevelScene::playScenePath, screenDocument("FakePlayScene"));
    GLoadingLevelScene* loading = open("minigame_test");
    ASSERT_NE(nullptr, loading);
    const CSharedRef<GLoadingLevelScene> held = CSharedRef<GLoadingLevelScene>::share(loading);

    // From 50 straight to 100: the values 60 and 80 do not occur when there is no play screen to
    // prepare.
    EXPECT_EQ((std::vector<f32>{0.f, 10.f, 50.f, 100.f}), runToTheEnd(loading));
    auto* miniGame = nodeCast<FakeMiniGame>(manager->getCurrentScene());
    ASSERT_NE(nullptr, miniGame);
    EXPECT_EQ(std::vector<std::string>{"levels/minigame_test/"}, levelRoadJournal().miniGameFolders);
    EXPECT_EQ(0u, levelRoadJournal().playScenesMade) << "no play screen is loaded for a mini-game";
    EXPECT_FALSE(loading->levelScene);
    EXPECT_EQ(loading, miniGame->getPreviousScene());
    EXPECT_TRUE(loading->isVisible()) << "the mini-game is switched to with the flag on: the loading screen runs on";
    EXPECT_EQ(std::vector<std::string>(), errors);
}

TEST_F(GLoadingLevelSceneTest, AFailedSwitchToTheMiniGameGoesBack)
{
    // The mini-game enters the manager on its own while it reads its
    // configuration, so it is in transition when the screen switches to it.
    write("levels/minigame_test/Level.qscn",
        screenDocument("FakeMiniGame", node("BaseNode", "Part", "", states(timedState("NavTo", 100000)))));
    // The long NavTo state written above keeps the mini-game in transition for the rest of the
    // test, so the refusal does not hang on exact timing.
    levelRoadJournal().enterEarly = manager.get();
    GLoadingLevelScene* loading = open("minigame_test");
    ASSERT_NE(nullptr, loading);
    runToTheEnd(loading);
    EXPECT_EQ(opener.get(), manager->getCurrentScene());
    // The mini-game had been given its folder once before the switch was refused.
    EXPECT_EQ(1u, levelRoadJournal().miniGameFolders.size());
    EXPECT_EQ(std::vector<std::string>(), failures()) << "a refused switch logs none of the four texts";
}

TEST_F(GLoadingLevelSceneTest, EveryFailureGoesBackToTheOpenerWithItsLogLine)
{
    // Each row breaks one thing and leaves the rest in order, so the logged line belongs to that
    // fault. A level that refuses to start is the one case without a line.
    const struct {
        const char* what;
        std::string level; // the document of levels/test/Level.qscn; empty: none
        const char* play; // the document of the play screen; null: none
        bool startAnswer;
        const char* logged; // the one failure line, or "" for none
    } cases[] = {
        {"missing level document", "", "FakePlayScene", true, "Unable to load level scene [levels/test/]"},
        {"a root of another kind", screenDocument("GBaseSceneNode"), "FakePlayScene", true,
            "Unable to identify level scene [levels/test/]"},
        // Such a level could never be won.
        {"a level without its Buildings node", levelDocument(-1), "FakePlayScene", true,
            "The level document has no Buildings node; the level is not started [levels/test/Level.qscn]"},
        {"a level without a building place", levelDocument(0), "FakePlayScene", true,
            "The level document holds no building place; the level is not started [levels/test/Level.qscn]"},
        {"missing play screen", levelDocument(), nullptr, true,
            "Unable to load GamePlayScene.qscn [scenes/GamePlayScene.qscn]"},
        {"a play screen not of kind 1120", levelDocument(), "GBaseSceneNode", true,
            "Unable to identify GamePlayScene.qscn [scenes/GamePlayScene.qscn]"},
        {"a level that does not start", levelDocument(), "FakePlayScene", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears away the documents of the row before. Removing a file that is not there is no
        // error, which the first row relies on.
        std::filesystem::remove(std::filesystem::path(folder.path()) / "levels/test/Level.qscn");
        std::filesystem::remove(std::filesystem::path(folder.path()) / GLoadingLevelScene::playScenePath);
        // A document read in an earlier row could otherwise be served again although its file is
        // gone or changed.
        content->clearCache();
        if (!c.level.empty())
            write("levels/test/Level.qscn", c.level);
        if (c.play)
            write(GLoadingLevelScene::playScenePath, screenDocument(c.play));
        levelRoadJournal().startLevelAnswer = c.startAnswer;
        errors.clear();
        GLoadingLevelScene* loading = open("test");
        ASSERT_NE(nullptr, loading);
        const CSharedRef<GLoadingLevelScene> held = CSharedRef<GLoadingLevelScene>::share(loading);
        runToTheEnd(loading);
        EXPECT_EQ(opener.get(), manager->getCurrentScene());
        EXPECT_EQ(u32(GLoadingLevelScene::ELS_IDLE), loading->loadState);
        EXPECT_EQ(nullptr, loading->getManager()) << "the focus timer has left its clock";
        // An empty text stands for an empty list, not for a list with one empty line.
        EXPECT_EQ(*c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>(), failures());
        manager->setScene(nullptr);
        step();
    }
}

TEST_F(GLoadingLevelSceneTest, ANameThatLeavesItsFolderUnderLevelsLoadsNothing)
{
    // Level files do lie where simply joining the names would lead: levels/../scenes is scenes,
    // and levels/a/b has one too. For those names the refusal can only come from the name itself.
    write("scenes/Level.qscn", levelDocument());
    write("levels/a/b/Level.qscn", levelDocument());
    write(GLoadingLevelScene::playScenePath, screenDocument("FakePlayScene"));
    for (const char* name : {"../scenes", "a/b", "a\\b", ".."}) {
        SCOPED_TRACE(name);
        errors.clear();
        GLoadingLevelScene* loading = open(name);
        ASSERT_NE(nullptr, loading);
        runToTheEnd(loading);
        EXPECT_EQ(opener.get(), manager->getCurrentScene());
        // The line shows the name as it was given, not in its folded form.
        EXPECT_EQ(
            std::vector<std::string>{"Unable to load level scene [levels/" + std::string(name) + "/]"}, failures());
        manager->setScene(nullptr);
        step();
    }
    // None of the names got as far as making a play screen.
    EXPECT_EQ(0u, levelRoadJournal().playScenesMade);
}

// What a level name names, whatever holds the assets (a folder or an
// archive): the name is folded before any file is asked for.
TEST(GLoadingLevelScene, ALevelNameNamesOneFolderUnderLevelsOrNone)
{
    // Folding takes both kinds of slash as well as "." and "..", so level8/../level7 becomes
    // level7. A name that does not fold to one folder directly under levels gives an empty result.
    // The flag outside is set besides when the path climbs past the top, folds to nothing or
    // starts at a root or a drive: ../scenes still ends in a folder beside levels, while ../../x
    // does not.
    const struct {
        const char* name;
        const char* folder;
        bool outside;
    } cases[] = {
        {"level7", "level7", false},
        {"level8/../level7", "level7", false},
        {"./level7/", "level7", false},
        {"level8\\..\\level7", "level7", false},
        {"nolevel", "nolevel", false},
        {"", "", false},
        {"a/b", "", false},
        {"../scenes", "", false},
        {"..", "", true},
        {"../../x", "", true},
        {"level7/../../../x", "", true},
        {"/x", "", true},
        {"\\x", "", true},
        {"C:x", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected value, so the function has to write the flag in
        // each case.
        bool outside = !c.outside;
        EXPECT_EQ(core::stringc(c.folder), GLoadingLevelScene::levelFolderName(c.name, &outside));
        EXPECT_EQ(c.outside, outside);
        // Without a folder there is no path at all, rather than one with a gap in it.
        EXPECT_EQ(*c.folder ? core::stringc("levels/") + c.folder + "/Level.qscn" : core::stringc(),
                  GLoadingLevelScene::levelDocumentPath(c.name));
    }
}

TEST_F(GLoadingLevelSceneTest, AnEmptyNameGoesBackWithoutALogLine)
{
    GLoadingLevelScene* loading = open("");
    ASSERT_NE(nullptr, loading);
    runToTheEnd(loading);
    EXPECT_EQ(opener.get(), manager->getCurrentScene());
    // Compares errors and not failures(), so not a single line of level 2 or above may have been
    // logged on the way back.
    EXPECT_EQ(std::vector<std::string>(), errors);
}

} // namespace
} // namespace quorvane
