// The game program's road into the first level, started as a new player
// starts it on its own Xvfb: New game shows the objectives of level 1 over
// the level, their OK the play screen with the level under its bar, Escape
// the in-game menu, whose MainMenu goes back to the main menu. A player who
// keeps the tutorials meets the level's first hint over the play screen and
// can skip them from its window.
//
// The stored frames under reference/ (PlayObjectives, PlayLevel, PlayMenu,
// PlayBackToMenu, PlayTutorialHint) are rewritten with
//   QUORVANE_UPDATE_REFERENCE=1 ctest -R QuorvaneExecutable
// The level moves (cars, requests over the buildings, weather), so the
// comparison of the play screen looks at the bar and at one patch of meadow
// that the objectives covered and nothing crosses, and at one point of the
// meadow elsewhere.
#include "tests/game/app/GameScreenSupport.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "engine/platform/profiles/CProfileProperties.h"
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
// The tutorial's window at its default place, the guide beside it, and its
// skip button.
const core::recti TUTORIAL_WINDOW(520, 460, 990, 630);
const core::vector2di TUTORIAL_SKIP_BUTTON(818, 607);
// The objectives' panel; the level around it moves.
const core::recti OBJECTIVES_PANEL(262, 124, 762, 644);
// Below the play screen's bar the level moves, but for this patch of meadow
// between the upper places and the road, right of the crossroads.
const core::recti MEADOW_PATCH(560, 324, 760, 404);
// A point of the meadow no path crosses, below the lower left place.
const core::vector2di MEADOW_POINT(120, 620);

// Everything of the 1024x768 screen below top but the area.
Masks outside(const core::recti& area, s32 top = 0)
{
    return {core::recti(0, top, 1024, area.UpperLeftCorner.Y), core::recti(0, area.LowerRightCorner.Y, 1024, 768),
            core::recti(0, area.UpperLeftCorner.Y, area.UpperLeftCorner.X, area.LowerRightCorner.Y),
            core::recti(area.LowerRightCorner.X, area.UpperLeftCorner.Y, 1024, area.LowerRightCorner.Y)};
}

// The bar and the meadow patch compared.
Masks aroundMeadowPatch()
{
    return outside(MEADOW_PATCH, 64);
}

class QuorvaneExecutable : public test::CGameScreenTest {
protected:
    // The prepared player with these values, the screen, the game and its
    // main menu.
    void startAtTheMenu(const quorvane::testing::PlayerValues& player)
    {
        ASSERT_NO_FATAL_FAILURE(preparePlayer(player));
        ASSERT_NO_FATAL_FAILURE(startScreen(1024, 768));
        if (!client->hasXTest())
            GTEST_SKIP() << "the X server has no XTEST";
        ASSERT_NO_FATAL_FAILURE(startToTheMenu(game, window, frame));
    }

    // New game, then OK on the first level's objectives.
    void playNewGame()
    {
        ASSERT_NO_FATAL_FAILURE(clickAt(window, MENU_NEW_GAME_BUTTON));
        const test::SRgbImage shownMenu = frame;
        ASSERT_NO_FATAL_FAILURE(expectStoredScreen(*game, window, "PlayObjectives.png", 1.0, &shownMenu, frame,
                                                   outside(OBJECTIVES_PANEL)));
        ASSERT_NO_FATAL_FAILURE(clickAt(window, OBJECTIVES_OK_BUTTON));
    }

    CGameProcess* game = nullptr;
    u64 window = 0;
    test::SRgbImage frame;
};

TEST_F(QuorvaneExecutable, NewGameReachesAPlayableFirstLevelAndItsMenuGoesBackUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(startAtTheMenu(quorvane::testing::setNewPlayerWithoutTutorials));
    if (IsSkipped())
        return;
    CGameProcess& game = *this->game;
    ASSERT_NO_FATAL_FAILURE(playNewGame());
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

// A new player keeps the tutorials: the first level's first hint comes up
// over the play screen; its skip button takes it away for good, and the
// player leaves through the menus.
TEST_F(QuorvaneExecutable, NewGameShowsTheFirstHintWhoseSkipButtonEndsTheTutorialsUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(startAtTheMenu([](CProfileProperties& player) {
        quorvane::testing::setNewPlayerWithoutTutorials(player);
        player.setBool("ShowTutorialOn", true);
    }));
    if (IsSkipped())
        return;
    CGameProcess& game = *this->game;
    ASSERT_NO_FATAL_FAILURE(playNewGame());
    const test::SRgbImage objectives = frame;
    ASSERT_NO_FATAL_FAILURE(expectStoredScreen(game, window, "PlayTutorialHint.png", 1.0, &objectives, frame,
                                               outside(TUTORIAL_WINDOW)));
    // The window's dark-tinted text back.
    test::expectColourAt(frame, 700, 520, 0x34506c);

    ASSERT_NO_FATAL_FAILURE(clickAt(window, TUTORIAL_SKIP_BUTTON));
    test::SRgbImage level;
    ASSERT_NO_FATAL_FAILURE(loadReference("PlayLevel.png", level));
    ASSERT_NO_FATAL_FAILURE(expectScreen(game, window, level, "skipped.png", frame, outside(TUTORIAL_WINDOW)));

    ASSERT_NO_FATAL_FAILURE(typeKey("Escape"));
    test::SRgbImage inGameMenu;
    ASSERT_NO_FATAL_FAILURE(loadReference("PlayMenu.png", inGameMenu));
    ASSERT_NO_FATAL_FAILURE(expectScreen(game, window, inGameMenu, "in-game-menu.png", frame));
    ASSERT_NO_FATAL_FAILURE(clickAt(window, IN_GAME_MENU_MAIN_MENU_BUTTON));
    test::SRgbImage menu;
    ASSERT_NO_FATAL_FAILURE(loadReference("PlayBackToMenu.png", menu));
    ASSERT_NO_FATAL_FAILURE(expectScreen(game, window, menu, "menu.png", frame, test::menuMovingLayers));
    ASSERT_NO_FATAL_FAILURE(clickAt(window, test::MENU_QUIT_BUTTON));
    ASSERT_TRUE(waitForStillFrame(game, window, 0.5, &menu, frame, test::menuMovingLayers)) << game.log();
    ASSERT_NO_FATAL_FAILURE(clickAt(window, test::QUIT_YES_BUTTON));
    ASSERT_TRUE(game.waitForExit(test::exitSeconds)) << "Yes did not end the game\n" << game.log();
    EXPECT_EQ(0, game.exitStatus()) << game.log();
    expectCleanLog(game);
    EXPECT_EQ(std::string::npos, game.log().find("Missing content")) << game.log();

    CSharedRef<CProfileManager> stored = quorvane::testing::readStoredPlayers(IDevice::Instance());
    ASSERT_TRUE(stored);
    ASSERT_NE(nullptr, stored->activeProfile);
    EXPECT_FALSE(stored->activeProfile->getBool("ShowTutorialOn"));
}

} // namespace
} // namespace corvado
