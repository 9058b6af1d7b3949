// The game program's main menu, started as a player starts it on its own
// Xvfb from the program tests' one-player profile: the town behind the menu
// moves while the menu itself stands still.
#include "tests/game/app/GameProcessSupport.h"
#include "tests/support/RgbImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace corvado {
namespace {

using test::CGameProcess;
using test::Clock;
using test::MENU_SECONDS;
using test::pause;
using test::secondsSince;

// A pixel differs when a channel moves by more than this.
const int CHANNEL_TOLERANCE = 24;

bool differs(u32 a, u32 b)
{
    for (u32 shift : {0u, 8u, 16u})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > CHANNEL_TOLERANCE)
            return true;
    return false;
}

// Pixels that differ between two frames inside the rectangle.
u32 changedIn(const test::SRgbImage& a, const test::SRgbImage& b, const core::recti& area)
{
    u32 changed = 0;
    for (s32 y = area.UpperLeftCorner.Y; y < area.LowerRightCorner.Y; ++y)
        for (s32 x = area.UpperLeftCorner.X; x < area.LowerRightCorner.X; ++x)
            changed += differs(a.at(static_cast<u32>(x), static_cast<u32>(y)), b.at(static_cast<u32>(x), static_cast<u32>(y)))
                           ? 1
                           : 0;
    return changed;
}

class QuorvaneMenuTown : public test::CGameStartTest {
protected:
    bool grab(u64 window, test::SRgbImage& frame) { return client->readWindow(window, frame); }

    // The menu is up when the stored menu's panel, buttons and sky show,
    // away from its town and its other moving layers.
    bool waitForMenu(CGameProcess& game, u64 window, test::SRgbImage& frame)
    {
        test::SRgbImage menu;
        if (!test::readPngFile(std::string(QUORVANE_REFERENCE_FOLDER "/MainMenu.png"), menu))
            return false;
        const u32 points[][2] = {{330, 400}, {690, 300}, {512, 260}, {512, 600}, {200, 300}, {900, 400}, {100, 600}};
        const Clock::time_point start = Clock::now();
        while (secondsSince(start) < MENU_SECONDS && game.isRunning()) {
            bool shown = grab(window, frame) && frame.width == menu.width && frame.height == menu.height;
            for (const auto& point : points)
                shown = shown && !differs(frame.at(point[0], point[1]), menu.at(point[0], point[1]));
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
