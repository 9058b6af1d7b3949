/*
 * Drives four small screens (help, in-game menu, quit question and statistics overlay) through
 * real scene navigation, with a fake device and fake services around them. SetUp writes a minimal
 * document for each screen, then loads a menu and makes it the current scene. The tests open their
 * screens from that menu or from scenes further along the chain, then step the clock so that
 * transitions can run. Results are read from the current scene, the controls' state, the level's
 * manager and clock, or the device's count of closes.
 */
#include "tests/game/screens/GameScenesTestSupport.h"

#include "engine/core/CTimersManager.h"
#include "engine/widgets/ButtonNode.h"
#include "engine/widgets/TabSceneNode.h"
#include "engine/widgets/TextNode.h"
#include "game/screens/GCreditsScene.h"
#include "game/screens/GInGameMenuScene.h"

namespace quorvane {
namespace {

using namespace corvado;
using namespace corvado::controls;
using testing::FakeMenuScene;

// The callers space y by 60, so buttons 40 high never overlap.
std::string smallButton(const char* name, f32 y)
{
    return node("ButtonNode", name, vectorProperty("Position", 100, y) + vectorProperty("Bounds", 100, 40));
}

// Controls and states go inside the child named "Scene", not the root, because control() and the
// state check in the quit test look there.
std::string screen(const char* className, const char* name, const std::string& controls = "",
                   const std::string& sceneStates = "")
{
    return node(className, name, vectorProperty("Bounds", 1024, 768),
                node("BaseNode", "Scene", vectorProperty("Bounds", 1024, 768), controls + sceneStates));
}

class GSmallScreensTest : public testing::ScreenFilesTest {
protected:
    void SetUp() override
    {
        ScreenFilesTest::SetUp();
        // The documents name these classes, so they are registered before the first load.
        CNodeFactory& factory = CNodeFactory::Instance();
        factory.registerNodeClass<GBaseSceneNode>();
        factory.registerNodeClass<FakeMenuScene>();
        factory.registerNodeClass<GHelpScene>();
        factory.registerNodeClass<GCreditsScene>();
        factory.registerNodeClass<GInGameMenuScene>();
        factory.registerNodeClass<GQuitConfirmationScene>();
        factory.registerNodeClass<GDebugStatsScene>();
        // Without this, FakeServices would fall back to the global device and the closes would not
        // be counted here.
        services.device = &device;
        write(GHelpScene::documentPath,
              screen("GHelpScene", "Help",
                     node("TabSceneNode", "TabScene", vectorProperty("Bounds", 800, 500) + intProperty("TabsCount", 3) + intProperty("ActiveTabIndex", 0),
                          node("BaseNode", "Tab1") + node("BaseNode", "Tab2") + node("BaseNode", "Tab3")) +
                         smallButton("BackButton", 600) + smallButton("NextButton", 660) + smallButton("CloseButton", 720)));
        // The 200 ms state gives the menu a visible return animation, long enough to be caught by
        // the quit test's early check if it were played.
        write("menu.qscn", screen("FakeMenuScene", "Menu", "", states(timedState("NavBackTo", 200))));
        write("loading.qscn", screen("GBaseSceneNode", "Loading"));
        write("play.qscn", screen("GBaseSceneNode", "Play"));
        write(GInGameMenuScene::documentPath,
              screen("GInGameMenuScene", "Pause",
                     smallButton("ResumeButton", 100) + smallButton("RestartButton", 160) + smallButton("MainMenuButton", 220)));
        write(GQuitConfirmationScene::documentPath,
              screen("GQuitConfirmationScene", "Quit", smallButton("YesButton", 100) + smallButton("NoButton", 160)));
        write("stats.qscn", node("GDebugStatsScene", "Stats", vectorProperty("Bounds", 1024, 768)));
        menu = load<GBaseSceneNode>("menu.qscn");
        ASSERT_TRUE(manager->setScene(menu.get()));
        step(30);
    }

    // A root of another class makes the cast give null. ASSERT needs a void function, so this one
    // only expects, and callers check the result before using it.
    template <class Screen>
    Screen* open(SceneNode* from, const char* path)
    {
        auto* opened = nodeCast<Screen>(from->gotoScene(path, true));
        step(5);
        EXPECT_EQ(opened, manager->getCurrentScene());
        return opened;
    }
    BaseNode* control(SceneNode* scene, const char* name)
    {
        return scene->findChild(CStringId("Scene"), 1)->findChild(CStringId(name), 1);
    }

    testing::FakeDevice device;
    // Keeps the menu alive for the whole test, so comparing its pointer with the current scene
    // stays valid.
    CSharedRef<GBaseSceneNode> menu;
};

TEST_F(GSmallScreensTest, HelpTurnsItsTabsAndEnablesOnlyTheWaysThatLead)
{
    GHelpScene* help = open<GHelpScene>(menu.get(), GHelpScene::documentPath);
    ASSERT_NE(nullptr, help);
    ASSERT_TRUE(help->tabScene && help->backButton && help->nextButton);
    ASSERT_EQ(3, help->tabScene->getTabsCount());
    EXPECT_EQ(0, help->tabScene->getActiveTabIndex());
    EXPECT_FALSE(help->backButton->isEnabled());
    // Two presses go from tab 0 through 1 to 2, the last of three, where only the way back is
    // left.
    for (int i = 0; i < 2; ++i) {
        press(help->nextButton.get());
        step(10);
    }
    EXPECT_EQ(2, help->tabScene->getActiveTabIndex());
    EXPECT_FALSE(help->nextButton->isEnabled());
    EXPECT_TRUE(help->backButton->isEnabled());
    press(help->backButton.get());
    step(10);
    EXPECT_EQ(1, help->tabScene->getActiveTabIndex());
    EXPECT_TRUE(help->nextButton->isEnabled());

    press(control(help, "CloseButton"));
    step(30);
    EXPECT_EQ(menu.get(), manager->getCurrentScene());
}

TEST_F(GSmallScreensTest, RestartAndMainMenuCloseTheLevelAndGoBackAlongTheChain)
{
    // The level has its own clock, so disabling it below does not stop the screens from stepping.
    CSharedRef<CTimersManager> levelClock(new CTimersManager());
    CSharedRef<SceneManager> level(new SceneManager(CContentKey(nullptr, "level")));
    level->setTimersManager(levelClock.get());
    // The services keep a plain pointer; the local reference owns the manager while the screens
    // use it.
    services.levelSceneManager = level.get();

    for (const char* way : {"RestartButton", "MainMenuButton"}) {
        SCOPED_TRACE(way);
        // Each pass needs a fresh level, since the button pressed in the pass before has emptied
        // the manager.
        CSharedRef<BaseNode> running(loadDocument(screen("GBaseSceneNode", "Level")));
        ASSERT_TRUE(level->setScene(nodeCast<SceneNode>(running.get())));
        // Stopped beforehand, so finding the clock enabled later proves that the button restarted
        // it.
        levelClock->setEnabled(false);
        // Builds the chain menu, loading, play, pause. Restart must skip play and land on loading,
        // while the main menu button goes back to the scene of type EGT_MAIN_MENU_SCENE, which is
        // why the menu is a FakeMenuScene.
        SceneNode* loading = menu->gotoScene("loading.qscn", false);
        step(5);
        SceneNode* play = loading->gotoScene("play.qscn", true);
        step(5);
        GInGameMenuScene* pause = open<GInGameMenuScene>(play, GInGameMenuScene::documentPath);
        ASSERT_NE(nullptr, pause);

        press(control(pause, way));
        step(30);
        EXPECT_EQ(nullptr, level->getCurrentScene());
        EXPECT_TRUE(levelClock->isEnabled());
        const SceneNode* current = manager->getCurrentScene();
        ASSERT_NE(nullptr, current);
        if (std::string(way) == "RestartButton")
            EXPECT_EQ(loading, current);
        else
            EXPECT_EQ(EGT_MAIN_MENU_SCENE, current->getType());
    }
}

TEST_F(GSmallScreensTest, TheQuitQuestionLeavesTheMenuAsItWasOrClosesTheDevice)
{
    // Calls gotoScene directly because open() cannot pass the transition names.
    GQuitConfirmationScene* quit =
        nodeCast<GQuitConfirmationScene>(menu->gotoScene(GQuitConfirmationScene::documentPath, true,
                                                         CStringId("NoTransTo"), SceneManager::stateNavTo()));
    step(5);
    ASSERT_NE(nullptr, quit);
    press(control(quit, "NoButton"));
    // Checked soon after the press, while a 200 ms state would still be running; a later check
    // could miss it.
    step(3);
    EXPECT_EQ("(none)", stateName(menu->findChild(CStringId("Scene"), 1))) << "no entering animation";
    step(10);
    EXPECT_EQ(menu.get(), manager->getCurrentScene());
    EXPECT_EQ(0, device.closes);

    // The first question was answered with No, so a new one is opened, this time with the default
    // transition.
    quit = open<GQuitConfirmationScene>(menu.get(), GQuitConfirmationScene::documentPath);
    ASSERT_NE(nullptr, quit);
    press(control(quit, "YesButton"));
    step(3);
    // The fake device only counts the call, so the test carries on after the close.
    EXPECT_EQ(1, device.closes);
}

TEST_F(GSmallScreensTest, TheStatisticsOverlayMakesItsTextAndTicksAtEveryStep)
{
    // The third argument is shown halved: 256 gives 128.
    EXPECT_EQ(core::stringw(L"fps: 60\nms:10\n128"), GDebugStatsScene::statsText(60, 10, 256));
    GDebugStatsScene* stats = open<GDebugStatsScene>(menu.get(), "stats.qscn");
    ASSERT_NE(nullptr, stats);
    EXPECT_EQ(0u, stats->getPeriodMs());
    ASSERT_TRUE(stats->statsTextNode);
    // The document of this screen has no children, so the text node must have been made by the
    // screen itself.
    EXPECT_EQ(stats, stats->statsTextNode->getParent());
    EXPECT_EQ(core::stringw(L"0"), stats->statsTextNode->getText()) << "the fake device has no video driver";
}

} // namespace
} // namespace quorvane
