// The game program's main menu, started as a player starts it on its own
// Xvfb from the program tests' one-player profile: the town behind the menu
// moves while the menu itself stands still.
#include "tests/game/app/GameScreenSupport.h"
#include "tests/support/RgbImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace corvado {
namespace {

using test::CGameProcess;
using test::changedIn;
using test::Clock;
using test::menuSeconds;
using test::pause;
using test::secondsSince;

class QuorvaneMenuTown : public test::CGameScreenTest {
protected:
    // The menu is up when the stored menu's panel, buttons and sky show,
    // away from its town and its other moving layers.
    bool waitForMenu(CGameProcess& game, u64 window, test::SRgbImage& frame)
    {
        test::SRgbImage menu;
        if (!test::readPngFile(std::string(QUORVANE_REFERENCE_FOLDER "/MainMenu.png"), menu))
            return false;
        const u32 points[][2] = {{330, 400}, {690, 300}, {512, 260}, {512, 600}, {200, 300}, {900, 400}, {100, 600}};
        const Clock::time_point start = Clock::now();
        while (secondsSince(start) < menuSeconds && game.isRunning()) {
            bool shown = grab(window, frame) && frame.width == menu.width && frame.height == menu.height;
            for (const auto& point : points)
                shown = shown && test::channelsNear(frame.at(point[0], point[1]), menu.at(point[0], point[1]));
            if (shown)
                return true;
            pause();
        }
        return false;
    }
};

TEST_F(QuorvaneMenuTown, TwoFramesASecondApartDifferAlongTheBikesLoopOnlyUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(preparePlayer());
    ASSERT_NO_FATAL_FAILURE(startScreen(1024, 768));
    CGameProcess& game = startGame(runFolder());
    const u64 window = waitForWindow(game);
    ASSERT_NE(0u, window) << game.log();
    test::SRgbImage first;
    ASSERT_TRUE(waitForMenu(game, window, first)) << game.log();
    // The menu's own fades end first.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(grab(window, first));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    test::SRgbImage second;
    ASSERT_TRUE(grab(window, second));

    // The bike's loop on the meadow left of the menu, and the menu's buttons.
    const core::recti bikeLoop(0, 656, 300, 768);
    const core::recti buttons(384, 232, 640, 638);
    EXPECT_GT(changedIn(first, second, bikeLoop), 20u) << "the bike did not move";
    EXPECT_EQ(0u, changedIn(first, second, buttons)) << "the menu itself moved";
    closeAndExpectCleanEnd(game, window);
}

} // namespace
} // namespace corvado
