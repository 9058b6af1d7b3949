#pragma once
// The game in process under its own Xvfb, driven by X mouse events at the
// points where the live scene hits a node: a screen's node, or a level's
// building that no screen control covers. Main thread only.
#include "tests/support/InProcessGame.h"

#include "engine/core/SceneManager.h"
#include "engine/platform/device/CIrrDeviceLinux.h"
#include "engine/platform/profiles/CProfileProperties.h"
#include "game/app/GGameApplication.h"
#include "game/model/GGameLevelScene.h"
#include "game/screens/GShopScene.h"
#include "game/nodes/GameNodeTypes.h"
#include "tests/game/app/CampaignPlayerSupport.h"
#include "tests/game/app/PointerTargets.h"
#include "tests/support/PreparedPlayer.h"
#include "tests/support/RgbImage.h"
#include "tools/levelsim/GLevelScript.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace quorvane {
namespace testing {

class PlayByMouse : public InProcessGame {
protected:
    using InProcessGame::clickOn;

    // The game started for a player who won every location up to won (none
    // for -1: a new player) and skipped the tutorials, at the main menu.
    void startAsPlayerWhoWon(corvado::s32 won)
    {
        ASSERT_TRUE(startGame(true, [&](corvado::CProfileProperties& player) {
            setNewPlayerWithoutTutorials(player);
            if (won < 0)
                return;
            SCampaignData data;
            ASSERT_TRUE(readCampaignData(*device->getFileSystem(), data));
            setPlayerWhoWon(won, data, player);
        }));
        if (!client.hasXTest())
            GTEST_SKIP() << "the X server has no XTEST";
        ASSERT_TRUE(runUntil([&] { return showing(EGT_MAIN_MENU_SCENE); }, 20000)) << currentScreen();
    }
    // As a player who won every location up to won: New game, then the
    // map's Shop, settled for a click; shop is the shop shown.
    void openShopAsPlayerWhoWon(corvado::s32 won, GShopScene*& shop)
    {
        ASSERT_NO_FATAL_FAILURE(startAsPlayerWhoWon(won));
        ASSERT_TRUE(clickOn(current()->findChild(corvado::CStringId("NewGameButton"), 6)));
        ASSERT_TRUE(fastUntil([&] { return showing(EGT_MAP_SCENE); }, 20000)) << currentScreen();
        ASSERT_TRUE(clickOn(current()->findChild(corvado::CStringId("ShopButton"), 6)));
        ASSERT_TRUE(runUntil([&] { return showing(EGT_SHOP_SCENE); }, 20000)) << currentScreen();
        shop = corvado::nodeCast<GShopScene>(current());
        ASSERT_NE(nullptr, shop);
        ASSERT_TRUE(runFor(600));
    }
    // The level the level scene manager shows, or null.
    GGameLevelScene* playedLevel() const
    {
        return app ? corvado::nodeCast<GGameLevelScene>(app->getLevelSceneManager()->getCurrentScene()) : nullptr;
    }
    // The played level's building of that name, or null (with a failure).
    GBuildingNode* building(const char* name) const
    {
        GGameLevelScene* level = playedLevel();
        for (corvado::u32 i = 0; level && i < level->getBuildingCount(); ++i)
            if (level->getBuilding(i)->getName() == corvado::CStringId(name))
                return level->getBuilding(i);
        ADD_FAILURE() << "no building " << name;
        return nullptr;
    }
    // A left click where the pointer meets node, then 200 ms of the game;
    // false (with a failure) when no point of the window hits it.
    bool clickOn(const corvado::BaseNode* node)
    {
        corvado::core::vector2di at;
        if (!pointOn(current(), playedLevel(), node, at)) {
            ADD_FAILURE() << "no point hits " << (node ? node->getName().getString().c_str() : "a missing node");
            return false;
        }
        return lookAt(node) && client.movePointerTo(window(), at.X, at.Y) && runFor(40) && client.pressButton(1, true) &&
               runFor(30) && client.pressButton(1, false) && runFor(200);
    }
    corvado::test::SRgbImage frame()
    {
        corvado::test::SRgbImage image;
        EXPECT_TRUE(client.readWindow(window(), image));
        return image;
    }
    // The window now as name.png, for a look: beside the profile (kept when
    // the test fails), or in the folder QUORVANE_ROAD_PICTURES names.
    void picture(const std::string& name)
    {
        const char* folder = std::getenv("QUORVANE_ROAD_PICTURES");
        corvado::test::SRgbImage image;
        if (client.readWindow(window(), image))
            corvado::test::writePngFile((folder ? std::string(folder) : userDataFolder()) + "/" + name + ".png",
                                        image);
    }
    // Game time passed with a frame drawn every 100 ms only, for the long
    // waits of a level; false when the loop ended.
    bool fastFor(corvado::u32 ms)
    {
        for (corvado::u32 gone = 0; gone < ms; gone += fastStepMs) {
            clock->advance(fastStepMs - 10);
            if (!device->runOnePass())
                return false;
        }
        return true;
    }
    // fastFor until condition holds; false when it did not within maxMs.
    bool fastUntil(const std::function<bool()>& condition, corvado::u32 maxMs)
    {
        for (corvado::u32 ms = 0; !condition(); ms += fastStepMs)
            if (ms >= maxMs || !fastFor(fastStepMs))
                return false;
        return true;
    }
    // The shown level played by its levelsim script until its results show,
    // each achievement box on the way confirmed; the commands the menus
    // refused go to refused as "command: reason".
    ::testing::AssertionResult winByScript(const char* scriptPath, GGameLevelScene& level,
                                           std::vector<std::string>& refused, corvado::u32 maxMs = 900000)
    {
        GLevelScript script;
        if (!script.load(scriptPath, level))
            return ::testing::AssertionFailure() << "the script " << scriptPath << " does not load";
        for (corvado::u32 ms = 0; !showing(EGT_LEVEL_COMPLETED_SCENE); ms += fastStepMs) {
            if (ms >= maxMs)
                return ::testing::AssertionFailure() << "not won within " << maxMs << " ms";
            if (showing(EGT_ACHIEVEMENT_UNLOCKED_SCENE)) {
                if (!clickOn(current()->findChild(corvado::CStringId("OkButton"), 8)))
                    return ::testing::AssertionFailure() << "the achievement's OK does not take a click";
            } else if (showing(EGT_GAME_PLAY_SCENE) && !level.isCompleted()) {
                script.applyDue(static_cast<corvado::u32>(level.levelTime), level,
                                [&](const SScriptCommand& command, const SCommandAnswer& answer) {
                                    if (!answer.done)
                                        refused.push_back(command.text + ": " + (answer.refusal ? answer.refusal : ""));
                                });
            }
            if (!fastFor(fastStepMs))
                return ::testing::AssertionFailure() << "the frame loop ended";
        }
        return ::testing::AssertionSuccess();
    }
    static constexpr corvado::u32 fastStepMs = 100;
};

// The window rectangle a node covers, from its absolute place and bounds.
inline corvado::core::recti areaOnScreen(const corvado::BaseNode* node)
{
    const corvado::core::matrix4& at = node->getAbsoluteTransform();
    const corvado::core::vector3df size = node->getBounds();
    return corvado::core::recti(static_cast<corvado::s32>(at[12]), static_cast<corvado::s32>(at[13]),
                                static_cast<corvado::s32>(at[12] + size.X * at[0]),
                                static_cast<corvado::s32>(at[13] + size.Y * at[5]));
}

} // namespace testing
} // namespace quorvane
