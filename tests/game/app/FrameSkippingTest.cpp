// The frames the loop skips are the frames nothing changed: the game runs its
// real screens drawing every step, and each frame that no change mark asked
// for must equal, pixel for pixel, the frame before it (which is what the
// screen would have kept showing had the frame been skipped).
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/platform/device/CIrrDeviceLinux.h"
#include "engine/platform/graphics/CQuadBatch.h"
#include "engine/widgets/EditNode.h"
#include "game/app/GGameApplication.h"
#include "game/nodes/GameNodeTypes.h"
#include "engine/core/ControlNode.h"
#include "tests/game/app/RegionFrameWatcher.h"
#include "tests/support/FrameIdentityWatcher.h"
#include "tests/support/InProcessGame.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <irrlicht/IVideoDriver.h>

#include <string>
#include <vector>

using namespace corvado;

namespace quorvane {
namespace {

class FrameSkippingTest : public testing::InProcessGame {
protected:
    // Every step drawn, each frame checked from now on.
    void watchFrames()
    {
        device->setSkipUnchangedFrames(false);
        watcher = CSharedRef<test::CFrameIdentityWatcher>(new test::CFrameIdentityWatcher(
            device.get(), &client,
            [this] { return currentScreen() + " at " + std::to_string(device->getTimer()->getTime()) + " ms"; }));
        device->addMessageReceiver(watcher.get(), 100);
    }
    // The menu's first button: the pointer on it, then off it, each for a while.
    static constexpr s32 buttonX = 384 + 128, buttonY = 372 + 28;
    bool hoverTheButtonAndLeave()
    {
        return client.movePointerTo(window(), buttonX, buttonY) && runFor(600) &&
               client.movePointerTo(window(), 40, 40) && runFor(600);
    }
    // The pointer to (x, y), a pause, then a click and the time its press takes.
    bool clickAt(s32 x, s32 y)
    {
        return client.movePointerTo(window(), x, y) && runFor(ControlNode::pressSettleMs) &&
               client.pressButton(1, true) && runFor(50) &&
               client.pressButton(1, false);
    }
    void expectNoFault()
    {
        device->removeMessageReceiver(watcher.get());
        EXPECT_EQ(0u, watcher->unread);
        EXPECT_TRUE(watcher->faults.empty()) << watcher->faults.size()
                                             << " unmarked frames changed, the first on " << watcher->firstFault();
    }

    CSharedRef<test::CFrameIdentityWatcher> watcher;
};

TEST_F(FrameSkippingTest, UnmarkedFramesEqualTheFrameBeforeThroughTransitionsHoverAndClicks)
{
    ASSERT_TRUE(startGame());
    watchFrames();

    // The logos, the intro's loading bar and the fades between them.
    ASSERT_TRUE(runUntil([&] { return currentScreen() == "MainMenu"; }, 20000)) << currentScreen();
    ASSERT_TRUE(runFor(1500));
    // A hover on a button and off it again, then a click on it and the time its press state takes.
    ASSERT_TRUE(hoverTheButtonAndLeave());
    ASSERT_TRUE(clickAt(buttonX, buttonY));
    ASSERT_TRUE(runFor(2500));

    expectNoFault();
    EXPECT_GT(watcher->frames, 500u);
    // The fades and the town move: frames must be seen to change, or the check proves nothing.
    EXPECT_GT(watcher->changed, 100u);
    // The idle stretches must leave most frames unmarked, or the check proves nothing.
    EXPECT_LT(watcher->marked, watcher->frames / 2) << watcher->marked << " of " << watcher->frames;
}

TEST_F(FrameSkippingTest, UnmarkedFramesEqualTheFrameBeforeThroughATextEdit)
{
    // Without a player the menu opens the player list and its name entry.
    ASSERT_TRUE(startGame(false));
    ASSERT_TRUE(runUntil([&] { return currentScreen() == "SelectPlayerInputName"; }, 20000)) << currentScreen();
    ASSERT_TRUE(runFor(1000));
    SceneNode* entry = app->getScreenSceneManager()->getCurrentScene();
    ASSERT_NE(nullptr, entry);
    BaseNode* found = entry->findChild(CStringId("NameEdit"), -1);
    ASSERT_TRUE(found && found->isKindOf(ENT_EDIT_NODE));
    const EditNode* edit = static_cast<EditNode*>(found);

    watchFrames();
    // A click into the field focuses it.
    ASSERT_TRUE(client.movePointerTo(window(), 512, 344));
    ASSERT_TRUE(runFor(100));
    ASSERT_TRUE(client.pressButton(1, true));
    ASSERT_TRUE(runFor(50));
    ASSERT_TRUE(client.pressButton(1, false));
    ASSERT_TRUE(runFor(300));
    // Typing, a caret move, a deletion, each followed by still frames.
    for (const char* key : {"k", "a", "t", "e", "Left", "BackSpace", "End", "y"}) {
        ASSERT_TRUE(pressKey(key)) << key;
        ASSERT_TRUE(runFor(200));
    }
    ASSERT_TRUE(runFor(500));
    expectNoFault();
    EXPECT_EQ(core::stringw(L"kaey"), edit->getText());
    EXPECT_GT(watcher->changed, 6u) << "the edits show";
    EXPECT_LT(watcher->marked, watcher->frames / 2) << watcher->marked << " of " << watcher->frames;
}

// The options screen opened from the menu covers the menu, whose town keeps
// moving behind it: those frames look unchanged, while a hover, a click on a
// toggle and a slider drag still show.
TEST_F(FrameSkippingTest, TheOptionsScreenOverTheRunningMenuSkipsWhatItHidesAndShowsEveryChange)
{
    ASSERT_TRUE(startGame());
    ASSERT_TRUE(runUntil([&] { return currentScreen() == "MainMenu"; }, 20000)) << currentScreen();
    ASSERT_TRUE(runFor(1500));
    ASSERT_TRUE(clickAt(512, 400));
    ASSERT_TRUE(runUntil([&] { return currentScreen() == "Options"; }, 5000)) << currentScreen();
    ASSERT_TRUE(runFor(1500));

    watchFrames();
    ASSERT_TRUE(runFor(1000));
    // A hover on the sound toggle and off it, then a click on it.
    const s32 toggleX = 608, toggleY = 328;
    ASSERT_TRUE(client.movePointerTo(window(), toggleX, toggleY));
    ASSERT_TRUE(runFor(500));
    ASSERT_TRUE(client.movePointerTo(window(), 100, 700));
    ASSERT_TRUE(runFor(500));
    ASSERT_TRUE(client.movePointerTo(window(), toggleX, toggleY));
    ASSERT_TRUE(runFor(100));
    ASSERT_TRUE(client.pressButton(1, true));
    ASSERT_TRUE(runFor(50));
    ASSERT_TRUE(client.pressButton(1, false));
    ASSERT_TRUE(runFor(1000));
    // The sound slider's knob dragged to the right in steps.
    const s32 knobX = 608, knobY = 188;
    ASSERT_TRUE(client.movePointerTo(window(), knobX, knobY));
    ASSERT_TRUE(runFor(100));
    ASSERT_TRUE(client.pressButton(1, true));
    for (s32 x = knobX; x <= knobX + 80; x += 16) {
        ASSERT_TRUE(client.movePointerTo(window(), x, knobY));
        ASSERT_TRUE(runFor(50));
    }
    ASSERT_TRUE(client.pressButton(1, false));
    ASSERT_TRUE(runFor(1000));
    ASSERT_TRUE(client.movePointerTo(window(), 100, 700));
    ASSERT_TRUE(runFor(1000));

    expectNoFault();
    EXPECT_EQ("Options", currentScreen());
    EXPECT_GT(watcher->frames, 500u);
    EXPECT_GT(watcher->changed, 5u) << "the hover, the click and the drag show";
    // The town marks every third step or so; those frames are found
    // unchanged, and few frames are left marked.
    EXPECT_GT(watcher->foundUnchanged, watcher->frames / 5) << watcher->foundUnchanged << " of " << watcher->frames;
    EXPECT_LT(watcher->marked, watcher->frames / 10) << watcher->marked << " of " << watcher->frames;
}

TEST_F(FrameSkippingTest, AFrameShownInRegionsEqualsTheSameFrameDrawnWhole)
{
    ASSERT_TRUE(startGame());
    ASSERT_TRUE(runUntil([&] { return currentScreen() == "MainMenu"; }, 20000)) << currentScreen();
    if (!device->presentsRegions())
        GTEST_SKIP() << "the driver shows whole frames only";
    CSharedRef<testing::CRegionFrameWatcher> watcher(new testing::CRegionFrameWatcher(device.get(), app.get(), &client));
    device->addMessageReceiver(watcher.get(), 100);
    const u64 backdropBefore = app->getBackdropFrameCount();

    // The town moving alone, a hover on a button and off it.
    ASSERT_TRUE(runFor(1500));
    ASSERT_TRUE(hoverTheButtonAndLeave());
    // A click opens the options screen over the running menu.
    ASSERT_TRUE(clickAt(512, 400));
    ASSERT_TRUE(runUntil([&] { return currentScreen() == "Options"; }, 5000)) << currentScreen();
    ASSERT_TRUE(runFor(1000));
    // Its back button returns to the menu.
    SceneNode* options = app->getScreenSceneManager()->getCurrentScene();
    ASSERT_NE(nullptr, options);
    BaseNode* back = options->findChild(CStringId("BackButton"), -1);
    ASSERT_NE(nullptr, back);
    const core::vector3df& bounds = back->getBounds();
    const core::rectf placed = placedRect(back->getAbsoluteTransform(), core::rectf(0, 0, bounds.X, bounds.Y));
    const core::vector2df centre = placed.getCenter();
    ASSERT_TRUE(clickAt(s32(centre.X), s32(centre.Y)));
    ASSERT_TRUE(runUntil([&] { return currentScreen() == "MainMenu"; }, 5000)) << currentScreen();
    ASSERT_TRUE(client.movePointerTo(window(), 40, 40));
    ASSERT_TRUE(runFor(1500));
    device->removeMessageReceiver(watcher.get());

    EXPECT_TRUE(watcher->allEqualWhole());
    // The town moves in a few small places: most frames it draws are partial.
    EXPECT_GT(watcher->partialChecked, 100u);
    EXPECT_GT(watcher->wholeChecked, 3u);
    // The menu's backdrop, put back from its copy in place of being drawn.
    EXPECT_GT(app->getBackdropFrameCount() - backdropBefore, 100u);
}

// A new player's first level as the player meets it: the first hint waits
// with the level running under it, its cars, walkers and bars changing in
// small places whose regions may cross, and its first shower falls a few
// seconds in.
TEST_F(FrameSkippingTest, ANewPlayersFirstLevelShownInRegionsEqualsItsFramesDrawnWhole)
{
    ASSERT_TRUE(startGame());
    if (!client.hasXTest())
        GTEST_SKIP() << "the X server has no XTEST";
    ASSERT_TRUE(runUntil([&] { return showing(EGT_MAIN_MENU_SCENE); }, 20000)) << currentScreen();
    if (!device->presentsRegions())
        GTEST_SKIP() << "the driver shows whole frames only";
    ASSERT_TRUE(clickOn(current()->findChild(CStringId("NewGameButton"), 6)));
    ASSERT_TRUE(runUntil([&] { return showing(EGT_LEVEL_OBJECTIVES_SCENE); }, 10000)) << currentScreen();
    ASSERT_TRUE(clickOn(current()->findChild(CStringId("OkButton"), 6)));
    ASSERT_TRUE(runUntil([&] { return showing(EGT_GAME_PLAY_SCENE); }, 5000)) << currentScreen();
    ASSERT_TRUE(runFor(1000));

    CSharedRef<testing::CRegionFrameWatcher> watcher(new testing::CRegionFrameWatcher(device.get(), app.get(), &client));
    device->addMessageReceiver(watcher.get(), 100);
    const u64 backdropBefore = app->getBackdropFrameCount();
    const u64 layeredBefore = app->getLayeredFrameCount();
    ASSERT_TRUE(runFor(8000));
    device->removeMessageReceiver(watcher.get());

    EXPECT_TRUE(watcher->allEqualWhole());
    EXPECT_GT(watcher->partialChecked, 200u);
    // The level's ground put back from its copy, and the rain drawn in layers.
    EXPECT_GT(app->getBackdropFrameCount() - backdropBefore, 100u);
    EXPECT_GT(app->getLayeredFrameCount() - layeredBefore, 20u);
}

} // namespace
} // namespace quorvane
