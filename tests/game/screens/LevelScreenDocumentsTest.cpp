// The demo documents of the screens around a level, read from assets/: each
// loads through the content manager into its class with every node the class
// binds, and the demo menu's new game takes the road into the first level.
// The comic's hand-over to the auction is followed where the auction's class
// is linked (tests/game/minigames).
#include "tests/game/screens/GameScenesTestSupport.h"
#include "tests/game/screens/LevelRoadTestSupport.h"

#include "engine/platform/content/CDictionary.h"
#include "engine/platform/device/IDevice.h"
#include "engine/widgets/WidgetClasses.h"
#include "game/model/GBuildingNode.h"
#include "game/model/GGameLevelScene.h"
#include "game/screens/GComicsScene.h"
#include "game/screens/GLevelCompletedScene.h"
#include "game/screens/GLevelObjectivesScene.h"
#include "game/screens/GLoadingLevelScene.h"
#include "game/screens/GMainMenuScene.h"
#include "game/screens/GMiniCompletedScene.h"

#include <functional>
#include <set>

namespace quorvane {
namespace {

using namespace corvado;
using namespace corvado::controls;
using testing::CueRecorder;
using testing::FakeServices;

// Loads the real documents from the assets folder into the real scene classes, through a content
// manager, file system and dictionary of its own that it also hands to the fake services. Log
// lines of level 2 and above collect in errors, so that a test can compare the failures it expects
// as a whole.
class LevelScreenDocuments : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        CNodeFactory& factory = CNodeFactory::Instance();
        // A document names its classes as text and the factory turns the name into an object, so
        // the registrations have to come before the first load.
        registerWidgetClasses(factory);
        factory.registerNodeClass<GBaseSceneNode>();
        factory.registerNodeClass<GComicsScene>();
        factory.registerNodeClass<GLoadingLevelScene>();
        factory.registerNodeClass<GLevelObjectivesScene>();
        factory.registerNodeClass<GLevelCompletedScene>();
        factory.registerNodeClass<GMiniCompletedScene>();
        factory.registerNodeClass<GMainMenuScene>();
        factory.registerNodeClass<GGameLevelScene>();
        factory.registerNodeClass<GBuildingNode>();
        // The process device logs its own start before the test listens.
        IDevice::Instance();
        // The hint follows the text in brackets: the text "Unable to load X" with the hint
        // "scenes/X" is kept as "Unable to load X [scenes/X]", and a null hint leaves the brackets
        // empty.
        CEngineLog::Instance().setSink([this](s32 level, const c8* text, const c8* hint) {
            if (level >= 2)
                errors.push_back(std::string(text) + " [" + (hint ? hint : "") + "]");
        });
        // Remembered before the move so that TearDown can go back. After the move, paths such as
        // "strings/Dictionary.xml" are relative to the assets folder.
        previousFolder = files->getWorkingDirectory();
        ASSERT_TRUE(files->changeWorkingDirectoryTo(QUORVANE_SOURCE_ASSETS));
        services.contentManager = content.get();
        services.fileSystem = files.get();
        ASSERT_TRUE(dictionary->load("strings/Dictionary.xml"));
        services.dictionary = dictionary.get();
        for (const char* cue : {"ComicsMusic", "ComicsText", "ObjectivesWindow", "AchievementUnlocked", "MenuMusic"})
            sounds.addCue(cue);
        services.soundManager = sounds.manager.get();
    }
    void TearDown() override
    {
        ControlsTest::TearDown();
        content->clearCache();
        files->changeWorkingDirectoryTo(previousFolder);
        // The store is process-wide, so a player made active by one test would still be there for
        // the next.
        testing::emptyProfileStore();
    }

    // Loads the document at path and answers its root as a Node. A root of another class gives an
    // empty reference, because the cast then yields null, so callers assert on the result before
    // using it.
    template <class Node>
    CSharedRef<Node> load(const char* path)
    {
        CSharedRef<BaseNode> root(content->getSceneNode(path, false));
        EXPECT_TRUE(root) << path;
        return CSharedRef<Node>::share(nodeCast<Node>(root.get()));
    }

    // The lines of the loading screen's failures, in order.
    std::vector<std::string> loadingFailures() const { return testing::loadingFailureLines(errors); }

    // Steps until done answers true; false when it never did.
    bool runUntil(const std::function<bool()>& done, int maxSteps = 500)
    {
        // The condition is asked before each step and once more after the last, so 500 steps allow
        // up to 501 checks, and a condition that already holds takes no step.
        return testing::stepUntil(done, [this] { step(); }, maxSteps);
    }

    // The order of these members matters: processors is built from files, and content from both,
    // through plain pointers. Members are destroyed in reverse, so content goes before what it
    // points to.
    CSharedRef<IFileSystem> files{createFileSystem()};
    CSharedRef<CContentProcessorsManager> processors{
        new CContentProcessorsManager(nullptr, nullptr, files.get(), nullptr)};
    CSharedRef<CContentManager> content{new CContentManager(nullptr, files.get(), processors.get())};
    CSharedRef<CDictionary> dictionary{new CDictionary(files.get())};
    core::stringc previousFolder;
    FakeServices services;
    CueRecorder sounds;
    std::vector<std::string> errors;
};

// A successful load alone does not show that the names in a document match those its class looks
// for, so the bound references are checked one by one. Expectations inside the loops are not
// fatal, so one run reports every null entry of a list.
TEST_F(LevelScreenDocuments, EachLoadsIntoItsClassWithEveryNodeBound)
{
    CSharedRef<GLoadingLevelScene> loading = load<GLoadingLevelScene>(GLoadingLevelScene::documentPath);
    ASSERT_TRUE(loading);
    EXPECT_TRUE(loading->progressBg && loading->progressBar);

    CSharedRef<GLevelObjectivesScene> objectives = load<GLevelObjectivesScene>(GLevelObjectivesScene::documentPath);
    ASSERT_TRUE(objectives);
    for (const BaseNode* bound : testing::boundNodes(objectives->levelText, objectives->welcomeText,
             objectives->infoText, objectives->clock, objectives->expertTimeText, objectives->goldStar,
             objectives->expertScoreText, objectives->silverStar, objectives->scoreText))
        EXPECT_NE(nullptr, bound);

    CSharedRef<GLevelCompletedScene> completed = load<GLevelCompletedScene>(GLevelCompletedScene::documentPath);
    ASSERT_TRUE(completed);
    for (const BaseNode* bound :
        testing::boundNodes(completed->expertTimeNode, completed->timeNode, completed->timeScoreNode,
            completed->expertScoreNode, completed->scoreNode, completed->expertTimeText, completed->timeText,
            completed->timeScoreText, completed->expertScoreText, completed->scoreText, completed->doneText))
        EXPECT_NE(nullptr, bound);

    CSharedRef<GMiniCompletedScene> mini = load<GMiniCompletedScene>(GMiniCompletedScene::documentPath);
    ASSERT_TRUE(mini);
    for (const BaseNode* bound :
        testing::boundNodes(mini->timeNode, mini->scoreNode, mini->timeText, mini->scoreText, mini->doneText))
        EXPECT_NE(nullptr, bound);

    // The comic the comics configuration names: parts whose bubbles are of
    // every kind, each part ending with a bubble that waits, one part marked
    // for the auction.
    CSharedRef<GComicsScene> comic = load<GComicsScene>("scenes/ComicsScene1.qscn");
    ASSERT_TRUE(comic);
    EXPECT_TRUE(comic->darkBg && comic->backButton);
    EXPECT_FALSE(comic->backButton->isVisible());
    // Together with the next line this accepts two or three parts.
    ASSERT_LE(2u, comic->parts.size());
    EXPECT_GE(3u, comic->parts.size());
    // Gathered over all parts, as a single part need not hold every kind of bubble.
    std::set<std::string> kinds;
    u32 marked = 0;
    for (const CSharedRef<BaseNode>& part : comic->parts) {
        SCOPED_TRACE(part->getName().getString().c_str());
        EXPECT_FALSE(part->isVisible());
        marked += part->findChild(CStringId(GComicsScene::auctionMarkerName), 1) ? 1 : 0;
        const BaseNode* bg = part->findChild(CStringId("Bg"), 1);
        ASSERT_NE(nullptr, bg);
        // Fatal because the last child is fetched below at the count minus one, which would wrap
        // around for an unsigned count of zero.
        ASSERT_LT(0u, bg->getChildCount());
        for (u32 i = 0; i < bg->getChildCount(); ++i)
            kinds.insert(bg->getChild(i)->getName().getString().c_str());
        EXPECT_EQ(CStringId("TextBg"), bg->getChild(bg->getChildCount() - 1)->getName());
    }
    // An exact comparison: it fails when a kind is missing from the whole comic and also when a
    // child of a "Bg" has some other name, such as a misspelt one.
    EXPECT_EQ((std::set<std::string>{"TextBg", "TextBgNoDisappear", "TextBgNoWait"}), kinds);
    EXPECT_EQ(1u, marked);
}

// The demo level "level1" loads; until the play screen's document exists,
// the loading screen goes back to the menu.
TEST_F(LevelScreenDocuments, TheDemoMenusNewGameLoadsTheFirstLevelAndComesBackWhileThereIsNoPlayScreen)
{
    // Empties the store first, so this player is the only one.
    CProfileProperties* player = testing::activatePlayer(L"Ann");
    ASSERT_NE(nullptr, player);
    player->setInt("MaxUnlockedLevelIndex", -1);
    // Starts away from 0, so that the 0 expected further down can only come from the new game
    // writing it.
    player->setInt("LevelIndex", 3);
    CSharedRef<GMainMenuScene> menu = load<GMainMenuScene>(GMainMenuScene::documentPath);
    ASSERT_TRUE(menu);
    ASSERT_TRUE(manager->setScene(menu.get()));
    step(3);
    BaseNode* scene = menu->findChild(CStringId("Scene"), 1);
    ASSERT_NE(nullptr, scene);
    ControlNode* newGame = nodeCast<ControlNode>(scene->findChild(CStringId("NewGameButton"), 1));
    ASSERT_NE(nullptr, newGame);
    ASSERT_TRUE(newGame->click());

    // The cast answers null while another class of scene is current, so this waits through the
    // switch from the menu.
    ASSERT_TRUE(runUntil([&] { return nodeCast<GLoadingLevelScene>(manager->getCurrentScene()) != nullptr; }));
    // A plain pointer that keeps nothing alive, so the screen is examined here, before the next
    // wait lets the menu take its place.
    const GLoadingLevelScene* loading = nodeCast<GLoadingLevelScene>(manager->getCurrentScene());
    EXPECT_EQ(core::stringc("level1"), loading->levelName);
    EXPECT_EQ(0, player->getInt("LevelIndex"));
    EXPECT_EQ(menu.get(), loading->getPreviousScene());

    ASSERT_TRUE(runUntil([&] { return manager->getCurrentScene() == menu.get(); }));
    // Equality with a one-line list also shows that the level itself gave no "Unable to" line.
    // Other logged errors are filtered out by loadingFailures and do not count here.
    EXPECT_EQ(std::vector<std::string>{"Unable to load GamePlayScene.qscn [scenes/GamePlayScene.qscn]"},
              loadingFailures());
}

} // namespace
} // namespace quorvane
