// Every node that the demo's screens draw tracks its drawing: the game in
// process under its own Xvfb goes from the main menu to the map, the auction
// (waiting, then running), and the first level with its tutorial's first hint
// waiting; on each, the frames' entries must all be tracked and tell their
// drawn rectangle, or that screen's frames could never be skipped or drawn in
// regions. The entries that are not are named by class and node.
#include "tests/support/DrawingTracking.h"
#include "tests/support/InProcessGame.h"

#include "engine/core/SceneManager.h"
#include "engine/platform/device/CIrrDeviceLinux.h"
#include "engine/platform/profiles/CProfileProperties.h"
#include "game/app/GGameApplication.h"
#include "game/minigames/GMiniGameAuctionScene.h"
#include "game/nodes/GameNodeTypes.h"
#include "game/screens/GLevelOpening.h"

#include <map>
#include <set>
#include <string>

namespace quorvane {
namespace {

using namespace corvado;

class ScreensDrawTracked : public testing::InProcessGame {
protected:
    static const BaseNode* sceneChild(const BaseNode* screen, const char* name)
    {
        return screen ? screen->findChild(CStringId(name), 2) : nullptr;
    }
    // ms of the frame loop, the screen's next frame looked at every 50 ms.
    bool watch(const std::string& screen, u32 ms)
    {
        for (u32 done = 0; done < ms; done += 50) {
            if (!runFor(50))
                return false;
            const u32 entries = test::collectUntrackedEntries(*app->getScreenSceneManager(),
                                                              device->getVideoDriver(), untracked[screen]);
            EXPECT_GT(entries, 3u) << screen << " draws";
        }
        return true;
    }
    void expectAllTracked()
    {
        for (const auto& [screen, found] : untracked)
            EXPECT_EQ(std::set<std::string>(), found) << screen;
    }

    std::map<std::string, std::set<std::string>> untracked;
};

// Locations 0 to 5 completed, the auction (location 7) chosen; no tutorial.
void setAuctionPlayer(CProfileProperties& player)
{
    player.setInt("MaxUnlockedLevelIndex", 6);
    player.setInt("LevelIndex", 7);
    player.setBool("ShowTutorialOn", false);
}

TEST_F(ScreensDrawTracked, TheMenuTheMapAndTheAuctionUnderXvfb)
{
    ASSERT_TRUE(startGame(true, setAuctionPlayer));
    if (!client.hasXTest())
        GTEST_SKIP() << "the X server has no XTEST";
    ASSERT_TRUE(runUntil([&] { return showing(EGT_MAIN_MENU_SCENE); }, 20000)) << currentScreen();
    ASSERT_TRUE(watch("main menu", 1500));
    ASSERT_TRUE(clickOn(sceneChild(current(), "NewGameButton")));
    ASSERT_TRUE(runUntil([&] { return showing(EGT_MAP_SCENE); }, 5000)) << currentScreen();
    ASSERT_TRUE(watch("map", 2000));
    ASSERT_TRUE(clickOn(sceneChild(current(), "PlayButton")));
    ASSERT_TRUE(runUntil([&] {
        const GMiniGameAuctionScene* shown = nodeCast<GMiniGameAuctionScene>(current());
        return shown && shown->state == GMiniGameScene::EGS_INSTRUCTIONS &&
               !app->getScreenSceneManager()->isInTransition(shown);
    }, 10000)) << currentScreen();
    ASSERT_TRUE(watch("auction waiting", 1000));
    CSharedRef<GMiniGameAuctionScene> auction =
        CSharedRef<GMiniGameAuctionScene>::share(nodeCast<GMiniGameAuctionScene>(current()));
    ASSERT_TRUE(clickOn(auction->zones[0].get()));
    ASSERT_TRUE(watch("auction running", 2000));
    expectAllTracked();
}

// A new player before the first level, due for its tutorial.
void setTutorialPlayer(CProfileProperties& player)
{
    player.setInt("MaxUnlockedLevelIndex", 0);
    player.setInt("LevelIndex", 0);
    player.setString("LevelName", "level1");
    player.setBool("ShowTutorialOn", true);
    player.setInt("ShowTutorialLevel", -1);
}

TEST_F(ScreensDrawTracked, TheFirstLevelWithItsHintWaitingUnderXvfb)
{
    ASSERT_TRUE(startGame(true, setTutorialPlayer));
    if (!client.hasXTest())
        GTEST_SKIP() << "the X server has no XTEST";
    ASSERT_TRUE(runUntil([&] { return showing(EGT_MAIN_MENU_SCENE); }, 20000)) << currentScreen();
    ASSERT_NE(nullptr, openLevelLoading(*current(), "level1"));
    ASSERT_TRUE(runUntil([&] { return showing(EGT_LEVEL_OBJECTIVES_SCENE); }, 20000)) << currentScreen();
    ASSERT_TRUE(clickOn(current()->findChild(CStringId("OkButton"), 6), 200));
    ASSERT_TRUE(runUntil([&] { return showing(EGT_GAME_PLAY_SCENE); }, 5000)) << currentScreen();
    ASSERT_TRUE(watch("play screen", 4000));
    expectAllTracked();
}

} // namespace
} // namespace quorvane
