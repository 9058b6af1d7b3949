// The level start of the play screen: what it refuses, what it sets up from
// the level's folder, and when it makes the level's tutorial.
#include "tests/game/play/PlayTestSupport.h"

#include "engine/widgets/TextNode.h"
#include "game/model/GLevelConfiguration.h"
#include "game/nodes/GLevelPaths.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

namespace quorvane {
namespace {

using namespace corvado;
using testing::PlayScreenTest;

// Adds nothing to PlayScreenTest; the tests lean on state they inherit from it, such as services,
// levelManager, player, level and lines, so a test that changes one of these has to set it again
// for each row.
class PlaySceneStart : public PlayScreenTest {};

// Each row takes away one thing startLevel needs and leaves the rest in place, so a refusal can
// only come from that one thing. Five of the six rows expect no log line; only the folder without
// a configuration expects one, with the folder in brackets.
TEST_F(PlaySceneStart, RefusesWithoutWhatItNeedsAndLogsOnlyAMissingConfiguration)
{
    const core::stringc noConfiguration = fixture("NoConfiguration");
    const struct {
        const char* what;
        std::function<void()> arrange;
        core::stringc folder;
        bool withLevel;
        bool bare;
        std::vector<std::string> lines;
    } rows[] = {
        {"empty folder", [] {}, "", true, false, {}},
        {"no level", [] {}, demoLevelFolder, false, false, {}},
        {"no InternalGamePlayScene", [] {}, demoLevelFolder, true, true, {}},
        {"no level scene manager", [this] { services.levelSceneManager = nullptr; }, demoLevelFolder, true, false, {}},
        {"no active player", [] { CProfileManager::Instance().activeProfile = nullptr; }, demoLevelFolder, true,
         false, {}},
        {"no configuration", [] {}, noConfiguration, true, false,
         {"Unable to find configuration for the level [" + std::string(noConfiguration.c_str()) + "]"}},
    };
    // Kept because the "no active player" row clears the profile manager's pointer, and the rows
    // after it need the player back.
    CProfileProperties* active = player;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Set again for every row: the "no level scene manager" row nulls it, and the next row
        // must fail for its own reason alone.
        services.levelSceneManager = levelManager.get();
        CProfileManager::Instance().activeProfile = active;
        CSharedRef<GGamePlayScene> play =
            row.bare ? CSharedRef<GGamePlayScene>(new GGamePlayScene(CContentKey(content.get(), "Bare"), nullptr,
                                                                     nullptr))
                     : loadPlayScreen();
        ASSERT_TRUE(play);
        // A level is loaded even for the "no level" row, where only the pointer passed to
        // startLevel is null, so the check for a missing configuration below has a level to look
        // at.
        CSharedRef<GGameLevelScene> started = loadLevel();
        ASSERT_TRUE(started);
        // Runs after the screen and the level are loaded, so what it takes away is missed by
        // startLevel and not by the loading. Clearing the lines next drops whatever the loading
        // logged.
        row.arrange();
        lines.clear();
        EXPECT_FALSE(play->startLevel(row.folder, row.withLevel ? started.get() : nullptr));
        EXPECT_EQ(row.lines, logged(ELS_INFORMATION));
        EXPECT_EQ(nullptr, play->getLevel());
        // Asks levelManager itself and not services.levelSceneManager, which is null in one of the
        // rows.
        EXPECT_EQ(nullptr, levelManager->getCurrentScene());
        EXPECT_EQ(nullptr, started->getLevelConfiguration()) << "nothing is set up";
    }
    // Puts the player back whichever row ran last, so the rows can be reordered freely.
    CProfileManager::Instance().activeProfile = active;
}

// A level configuration that does not read whole is never played: each of
// the demo's level files cut at every 64th byte, and runs of random bytes,
// are refused with one error line naming the file, and nothing is set up.
TEST_F(PlaySceneStart, RefusesEveryConfigurationThatDoesNotReadWhole)
{
    // Three kinds of bad input are collected: truncated demo files, random bytes, and well-formed
    // XML that lacks the level's content.
    std::vector<std::string> documents;
    for (const char* demo : {"level1", "level2", "level3", "level4"}) {
        std::ifstream in(std::string(QUORVANE_SOURCE_ASSETS) + "/levels/" + demo + "/LevelConfiguration.xml",
                         std::ios::binary);
        const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that could not be opened reads as an empty string; without this check it would
        // add no real truncations and the test would still pass.
        ASSERT_LT(64u, whole.size()) << demo;
        // Cut short of the closing tag's end: the file's last line break
        // alone is no part a reader needs.
        const size_t closed = whole.rfind("</Level>") + 8;
        // The cuts are 0, 64, 128 and so on, strictly below the end of the closing tag, so the
        // complete document is never among them. With a tag ending at 200 the pieces are 0, 64,
        // 128 and 192 bytes long; the first is an empty file.
        for (size_t cut = 0; cut < closed; cut += 64)
            documents.push_back(whole.substr(0, cut));
    }
    // A fixed seed gives the same bytes on every run, so the document number in a failure's trace
    // can be reproduced.
    std::mt19937 random(61);
    for (size_t size : {1, 17, 64, 700, 4096}) {
        std::string bytes(size, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(random());
        documents.push_back(bytes);
    }
    // These two parse as XML, so their refusal has to come from the content that is missing and
    // not from a syntax error.
    documents.push_back("<Level/>");
    documents.push_back("<Level><Objectives/></Level>");

    // One screen and one level serve all the documents, so anything a refused start left behind
    // would also show in the checks of the documents after it.
    CSharedRef<GGamePlayScene> play = loadPlayScreen();
    ASSERT_TRUE(play);
    CSharedRef<GGameLevelScene> started = loadLevel();
    ASSERT_TRUE(started);
    const std::string path = folder.path() + "/cut/LevelConfiguration.xml";
    for (size_t i = 0; i < documents.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "document " << i << " of " << documents[i].size() << " bytes");
        // Each document overwrites the same file, so every startLevel has to read the folder
        // afresh.
        write("cut/LevelConfiguration.xml", documents[i]);
        lines.clear();
        EXPECT_FALSE(play->startLevel((folder.path() + "/cut/").c_str(), started.get()));
        const std::vector<std::string> errors = logged(ELS_ERROR);
        // An assertion and not an expectation, because errors[0] is read right after it.
        ASSERT_EQ(1u, errors.size());
        EXPECT_NE(std::string::npos, errors[0].find("[" + path + "]")) << errors[0];
        EXPECT_EQ(nullptr, play->getLevel());
        EXPECT_EQ(nullptr, started->getLevelConfiguration()) << "nothing is set up";
        EXPECT_EQ(nullptr, levelManager->getCurrentScene());
    }
}

// Each row starts a level from another folder on a fresh screen and compares what the level and
// the screen's displays took from that folder. The second row shows the fallbacks: scores of 0, a
// time of 360 and no pedestrian paths, with the start still succeeding.
TEST_F(PlaySceneStart, SetsTheLevelUpFromItsFolderWithItsScoresPathsAndDisplays)
{
    const struct {
        const char* what;
        core::stringc folder;
        SLevelScore score;
        u32 pedestrianPaths;
        f32 money;
        bool ratingShown;
        bool clockShown;
    } rows[] = {
        {"demo level", demoLevelFolder, {1500, 2500, 150}, 2, 6000.f, true, true},
        {"no scores entry, no paths", fixture("NoPaths"), {0, 0, 360}, 0, 1234.f, false, true},
        {"no clock", fixture("WithTutorial"), {1500, 2500, 150}, 2, 2000.f, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CSharedRef<GGamePlayScene> play = loadPlayScreen();
        ASSERT_TRUE(play);
        level = loadLevel();
        ASSERT_TRUE(level);
        // Paused beforehand so that the later isPaused check proves startLevel resumed it.
        level->setPaused(true);
        lines.clear();
        ASSERT_TRUE(play->startLevel(row.folder, level.get()));
        EXPECT_EQ(std::vector<std::string>(), logged(ELS_ERROR));
        const std::string pathsFile = std::string(row.folder.c_str()) + "LevelPaths.xml";
        // Looks for the report by its text and by the full file name in its hint. The check above
        // wants no error lines, so the missing paths file must be reported without being logged as
        // an error.
        const bool pathsMissing = std::any_of(lines.begin(), lines.end(), [&](const testing::SLogLine& line) {
            return line.text == "Missing content" && line.hint == pathsFile;
        });
        // Compares both ways: the row with 0 paths must have the line, and the rows with 2 paths
        // must not have it.
        EXPECT_EQ(row.pedestrianPaths == 0, pathsMissing) << "a level without paths says so";
        EXPECT_EQ(level.get(), play->getLevel());
        const GLevelConfiguration* configuration = level->getLevelConfiguration();
        ASSERT_NE(nullptr, configuration);
        EXPECT_EQ(row.score.score, configuration->score);
        EXPECT_EQ(row.score.expertScore, configuration->expertScore);
        EXPECT_EQ(row.score.time, configuration->levelTime);
        // The paths object exists even when the folder has no paths file; only its count is 0.
        ASSERT_NE(nullptr, level->getLevelPaths());
        EXPECT_EQ(row.pedestrianPaths, level->getLevelPaths()->getPedestrianPathCount());
        EXPECT_EQ(catalogue.get(), level->getBuildingsConfiguration());
        EXPECT_NE(nullptr, level->getUpgradeEffects());
        EXPECT_FLOAT_EQ(row.money, level->money);
        EXPECT_EQ(level.get(), levelManager->getCurrentScene());
        EXPECT_FALSE(level->isPaused());
        // The rating is hidden in the row whose scores are 0. The clock does not follow the time:
        // the last row has a time of 150 and still hides it.
        EXPECT_EQ(row.ratingShown, play->ratingNode->isVisible());
        EXPECT_EQ(row.clockShown, play->timeText->isVisible());
        EXPECT_EQ(0, play->ellipse->getAngle1());
        // The hint window: the tutorial window's clone, hidden, its skip button too.
        BaseNode* window = play->getHintWindow();
        ASSERT_NE(nullptr, window);
        EXPECT_EQ(play->internalScene.get(), window->getParent());
        EXPECT_FALSE(window->isVisible());
        const BaseNode* skip = window->findChild(CStringId("SkipTutorialButton"), 1);
        ASSERT_NE(nullptr, skip);
        EXPECT_FALSE(skip->isVisible());
        clearScreens();
    }
}

// A collection without "TutorialWindow" leaves the play screen without a hint
// window (nothing is cloned from a missing template).
TEST_F(PlaySceneStart, StartsWithoutAHintWindowWhenTheTemplateIsMissing)
{
    // The manager still has a collection, only an empty one, so the case is a missing template and
    // not a missing collection. It is set before the screen is made and started.
    CSharedRef<TemplateCollectionNode> empty(new TemplateCollectionNode(CContentKey(), nullptr, nullptr));
    manager->setTemplateCollection(empty.get());
    CSharedRef<GGamePlayScene> play = startedPlayScreen();
    ASSERT_TRUE(play);
    EXPECT_EQ(nullptr, play->getHintWindow());
    EXPECT_EQ(level.get(), levelManager->getCurrentScene());
}

// A tutorial is due when tutorials are on, the folder has a script, and either ShowTutorialLevel
// is below LevelIndex or developer mode is on. So -1 < 0 and 2 < 5 make one, 0 < 0 does not unless
// the developer plays, and developer mode does not override tutorials being off.
TEST_F(PlaySceneStart, MakesTheTutorialOnlyWhenDueAndHooksItInFrontOfTheLevel)
{
    const struct {
        bool tutorialsOn;
        bool developer;
        s32 tutorialLevel;
        s32 levelIndex;
        bool script;
        bool made;
    } rows[] = {
        {true, false, -1, 0, true, true},  // the level's tutorial has not run through yet
        {true, false, 0, 0, true, false},  // it has
        {true, false, 2, 5, true, true},
        {true, true, 0, 0, true, true},    // the developer sees it again
        {false, true, -1, 0, true, false}, // tutorials off
        {true, false, -1, 0, false, false}, // no script
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.tutorialsOn << row.developer << " " << row.tutorialLevel << "<"
                                          << row.levelIndex << " script " << row.script);
        // Emptied for each row so that its size counts the tutorials made by this start alone.
        tutorials.clear();
        // The profile values and developer mode must be in place before the screen is started,
        // since the start decides whether to make the tutorial.
        player->setBool("ShowTutorialOn", row.tutorialsOn);
        player->setInt("ShowTutorialLevel", row.tutorialLevel);
        player->setInt("LevelIndex", row.levelIndex);
        services.developerMode = row.developer;
        // The fixture without paths has no script either.
        CSharedRef<GGamePlayScene> play = startedPlayScreen(fixture(row.script ? "WithTutorial" : "NoPaths"));
        ASSERT_TRUE(play);
        ASSERT_EQ(row.made ? 1u : 0u, tutorials.size());
        if (!row.made) {
            EXPECT_EQ(nullptr, play->getTutorial());
            continue;
        }
        const testing::RecordingTutorial* made = tutorials[0].get();
        EXPECT_EQ(made, play->getTutorial());
        EXPECT_EQ(play->internalScene.get(), made->owner);
        EXPECT_EQ(1, made->loads);
        EXPECT_EQ(level.get(), made->requestTarget);
        // Starting the level loads the tutorial once but does not start it.
        EXPECT_EQ(0, made->starts);
        // The tutorial must be hooked into the screen, the level, the actions tab and every
        // building, and exactly once in each.
        EXPECT_TRUE(holdsOnce(play.get(), made));
        EXPECT_TRUE(holdsOnce(level.get(), made));
        EXPECT_TRUE(holdsOnce(play->actionsTabScene.get(), made));
        // Without a building the loop below would pass without checking anything.
        ASSERT_LT(0u, level->getBuildingCount());
        for (u32 i = 0; i < level->getBuildingCount(); ++i)
            EXPECT_TRUE(holdsOnce(level->getBuilding(i), made)) << i;
        clearScreens();
    }
}

} // namespace
} // namespace quorvane
