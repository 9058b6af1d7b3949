// The game program's road into the first level, started as a new player
// starts it on its own Xvfb: New game shows the objectives of level 1 over
// the level, their OK the play screen with the level under its bar, Escape
// the in-game menu, whose MainMenu goes back to the main menu.
//
// The stored frames under reference/ (PlayObjectives, PlayLevel, PlayMenu)
// are rewritten with
//   QUORVANE_UPDATE_REFERENCE=1 ctest -R QuorvaneExecutable
// The level moves (cars, requests over the buildings, weather), so the
// comparison of the play screen looks at the bar and at one patch of meadow
// that the objectives covered and nothing crosses, and at one point of the
// meadow elsewhere.
#include "tests/game/app/GameScreenSupport.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "tests/support/PreparedPlayer.h"
#include "tests/support/RgbImage.h"

#include <gtest/gtest.h>

#include <string>

namespace corvado {
namespace {

using test::CGameProcess;
using test::Masks;

const core::vector2di MENU_NEW_GAME_BUTTON(512, 260);
const core::vector2di OBJECTIVES_OK_BUTTON(512, 572);
const core::vector2di IN_GAME_MENU_MAIN_MENU_BUTTON(512, 508);
// The objectives' panel; the level around it moves.
const core::recti OBJECTIVES_PANEL(262, 124, 762, 644);
// Below the play screen's bar the level moves, but for this patch of meadow
// between the upper places and the road, right of the crossroads.
const core::recti MEADOW_PATCH(560, 264, 760, 344);
// A point of the meadow no path crosses, left of the lower places.
const core::vector2di MEADOW_POINT(40, 700);

Masks aroundMeadowPatch()
{
    const core::recti& patch = MEADOW_PATCH;
    return {core::recti(0, 64, 1024, patch.UpperLeftCorner.Y), core::recti(0, patch.LowerRightCorner.Y, 1024, 768),
            core::recti(0, patch.UpperLeftCorner.Y, patch.UpperLeftCorner.X, patch.LowerRightCorner.Y),
            core::recti(patch.LowerRightCorner.X, patch.UpperLeftCorner.Y, 1024, patch.LowerRightCorner.Y)};
}

Masks aroundObjectives()
{
    const core::recti& panel = OBJECTIVES_PANEL;
    return {core::recti(0, 0, 1024, panel.UpperLeftCorner.Y), core::recti(0, panel.LowerRightCorner.Y, 1024, 768),
            core::recti(0, panel.UpperLeftCorner.Y, panel.UpperLeftCorner.X, panel.LowerRightCorner.Y),
            core::recti(panel.LowerRightCorner.X, panel.UpperLeftCorner.Y, 1024, panel.LowerRightCorner.Y)};
}

class QuorvaneExecutable : public test::CGameScreenTest {
protected:
    void SetUp() override
    {
        test::CGameScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(preparePlayer(quorvane::testing::setNewPlayerWithoutTutorials));
        ASSERT_NO_FATAL_FAILURE(startScreen(1024, 768));
        if (!client->hasXTest())
            GTEST_SKIP() << "the X server has no XTEST";
    }
};

TEST_F(QuorvaneExecutable, NewGameReachesAPlayableFirstLevelAndItsMenuGoesBackUnderXvfb)
{
    CGameProcess& game = startGame(runFolder());
    const u64 window = waitForWindow(game);
    ASSERT_NE(0u, window) << game.log();
    test::SRgbImage menu;
    test::SRgbImage frame;
    ASSERT_NO_FATAL_FAILURE(loadReference("MainMenu.png", menu));
    ASSERT_NO_FATAL_FAILURE(expectMenu(game, window, menu, frame));

    ASSERT_NO_FATAL_FAILURE(clickAt(window, MENU_NEW_GAME_BUTTON));
    const test::SRgbImage shownMenu = frame;
    ASSERT_NO_FATAL_FAILURE(
        expectStoredScreen(game, window, "PlayObjectives.png", 1.0, &shownMenu, frame, aroundObjectives()));

    ASSERT_NO_FATAL_FAILURE(clickAt(window, OBJECTIVES_OK_BUTTON));
    const test::SRgbImage objectives = frame;
    ASSERT_NO_FATAL_FAILURE(
        expectStoredScreen(game, window, "PlayLevel.png", 1.0, &objectives, frame, aroundMeadowPatch()));
    test::SRgbImage level;
    ASSERT_NO_FATAL_FAILURE(loadReference("PlayLevel.png", level));
    test::expectColourAt(frame, static_cast<u32>(MEADOW_POINT.X), static_cast<u32>(MEADOW_POINT.Y),
                         level.at(static_cast<u32>(MEADOW_POINT.X), static_cast<u32>(MEADOW_POINT.Y)));
    EXPECT_FALSE(test::channelsNear(frame.at(static_cast<u32>(MEADOW_POINT.X), static_cast<u32>(MEADOW_POINT.Y)),
                                    0x000000))
        << "the level is drawn under the bar";

    ASSERT_NO_FATAL_FAILURE(typeKey("Escape"));
    const test::SRgbImage playing = frame;
    ASSERT_NO_FATAL_FAILURE(expectStoredScreen(game, window, "PlayMenu.png", 1.0, &playing, frame));

    ASSERT_NO_FATAL_FAILURE(clickAt(window, IN_GAME_MENU_MAIN_MENU_BUTTON));
    const test::SRgbImage inGameMenu = frame;
    ASSERT_NO_FATAL_FAILURE(
        expectStoredScreen(game, window, "PlayBackToMenu.png", 1.0, &inGameMenu, frame, test::menuMovingLayers));
    EXPECT_EQ(std::string::npos, game.log().find("Unable to")) << game.log();
    closeAndExpectCleanEnd(game, window);
}

} // namespace
} // namespace corvado
