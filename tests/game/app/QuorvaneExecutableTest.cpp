// The game program itself, started as a player starts it, on its own Xvfb:
// every test gets a fresh per-user data folder and runtime folder and the
// null sound backend; the tests that wait for the main menu write the
// prepared player's profile first. The screen is read back from the X server,
// and the layers of a screen that move are left out of every comparison.
//
// The stored frames under reference/ (on a 1024x768 screen: the first logo,
// the main menu, the name entry of a first start, the menu welcoming the
// player named there, and the options) are rewritten from runs of the game
// with
//   QUORVANE_UPDATE_REFERENCE=1 ctest -R QuorvaneExecutable
// which captures each one once it stays still. The pointer is the X server's
// cursor (the game's picture through Xcursor), which a read of the window
// never holds: the tests look at its shape instead.
#include "tests/game/app/GameScreenSupport.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "tests/support/PreparedPlayer.h"
#include "tests/support/RgbImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace corvado {
namespace {

namespace fs = std::filesystem;
using test::CGameProcess;
using test::Clock;
using test::pause;
using test::secondsSince;
using test::exitSeconds;
using test::menuSeconds;
using test::programName;
using test::secondStartSeconds;
using test::channelTolerance;
using test::menuMovingLayers;
using test::Masks;
using test::channelsNear;
using test::describe;
using test::expectColourAt;
using test::matches;
using test::updatingReferences;

// The balloons and the town alone, for the menu that greets a known player.
const Masks menuBalloons = {menuMovingLayers[0], menuMovingLayers[1], menuMovingLayers[3],
                             menuMovingLayers[4]};

using test::LIST_OK_BUTTON;
using test::MENU_OPTIONS_BUTTON;
using test::MENU_QUIT_BUTTON;
using test::QUIT_YES_BUTTON;

// Centres of more controls the tests click, as the demo documents place them.
const core::vector2di NAME_FIELD(512, 344);
const core::vector2di OPTIONS_FULLSCREEN_BUTTON(608, 468);
// The full-screen switch, whose look shows its state.
const core::recti OPTIONS_FULLSCREEN_SWITCH(480, 440, 736, 496);

// The name typed at a first start, key by key: a space and a '%' among the
// letters, the '%' on a key of its own.
const char* const typedNameKeys[] = {"j", "o", "space", "percent"};
const wchar_t* const typedName = L"jo %";

class QuorvaneExecutable : public test::CGameScreenTest {
protected:
    // The players as the next start finds them in the data folder.
    static CSharedRef<CProfileManager> storedPlayers()
    {
        return quorvane::testing::readStoredPlayers(IDevice::Instance());
    }

    // The pointer's shape has pixels that show.
    void expectVisiblePointer()
    {
        test::SCursorImage pointer;
        ASSERT_TRUE(client->readCursor(pointer));
        u32 shown = 0;
        for (u32 pixel : pointer.pixels)
            shown += (pixel >> 24) != 0 ? 1 : 0;
        EXPECT_GT(shown, 0u) << "the pointer is blank (" << pointer.width << "x" << pointer.height << ")";
    }
};

TEST_F(QuorvaneExecutable, FromTheRunFolderTheFirstLogoComesFirstThenTheMenuAndACloseRequestEndsWithZeroUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(preparePlayer());
    ASSERT_NO_FATAL_FAILURE(startScreen(1024, 768));
    CGameProcess& game = startGame(runFolder());
    const u64 window = waitForWindow(game);
    ASSERT_NE(0u, window) << game.log();

    if (std::getenv("QUORVANE_UPDATE_REFERENCE")) {
        // The logos stay still for more than a second each; only the menu
        // stays still for longer than both.
        test::SRgbImage logo;
        test::SRgbImage menu;
        ASSERT_TRUE(waitForStillFrame(game, window, 0.5, nullptr, logo)) << game.log();
        ASSERT_TRUE(waitForStillFrame(game, window, 4.0, &logo, menu, menuMovingLayers)) << game.log();
        ASSERT_TRUE(test::writePngFile(referencePath("FirstLogo.png"), logo));
        ASSERT_TRUE(test::writePngFile(referencePath("MainMenu.png"), menu));
        closeAndExpectCleanEnd(game, window);
        GTEST_SKIP() << "references written to " << QUORVANE_REFERENCE_FOLDER;
    }

    test::SRgbImage firstLogo;
    test::SRgbImage menu;
    ASSERT_NO_FATAL_FAILURE(loadReference("FirstLogo.png", firstLogo));
    ASSERT_NO_FATAL_FAILURE(loadReference("MainMenu.png", menu));

    // Every frame until the first logo shows is neither the menu nor a stale
    // picture: the logo is the first thing the game shows.
    test::SRgbImage frame;
    bool logoShown = false;
    const Clock::time_point start = Clock::now();
    while (!logoShown && secondsSince(start) < menuSeconds && game.isRunning()) {
        if (grab(window, frame)) {
            ASSERT_FALSE(matches(frame, menu, menuMovingLayers)) << "the menu came before the first logo";
            logoShown = matches(frame, firstLogo);
        }
        if (!logoShown)
            pause();
    }
    if (!logoShown)
        keepFrame(frame, "logo.png");
    ASSERT_TRUE(logoShown) << describe(frame, firstLogo) << "\n" << game.log();
    // Logo 1 is flat orange outside its emblem.
    expectColourAt(frame, 100, 100, 0xE0562A);

    ASSERT_NO_FATAL_FAILURE(expectMenu(game, window, menu, frame));
    // The menu's panel is flat teal.
    expectColourAt(frame, 330, 400, 0x1E5A64);
    // Over the window the pointer is the game's cursor picture, never blank.
    ASSERT_TRUE(client->movePointerTo(window, 512, 384));
    client->sync();
    expectVisiblePointer();

    closeAndExpectCleanEnd(game, window);
}

TEST_F(QuorvaneExecutable, ASecondStartExitsAtOnceWithZeroAndTheFirstKeepsDrawingUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(preparePlayer());
    ASSERT_NO_FATAL_FAILURE(startScreen(1024, 768));
    test::SRgbImage menu;
    ASSERT_NO_FATAL_FAILURE(loadReference("MainMenu.png", menu));
    CGameProcess& first = startGame(runFolder());
    const u64 window = waitForWindow(first);
    ASSERT_NE(0u, window) << first.log();

    CGameProcess& second = startGame(runFolder());
    ASSERT_TRUE(second.waitForExit(secondStartSeconds)) << "the second start kept running";
    EXPECT_EQ(0, second.exitStatus()) << second.log();
    EXPECT_EQ(std::string::npos, second.log().find("Failed")) << second.log();
    expectCleanLog(second);

    // The first goes on from its logos to the menu.
    ASSERT_TRUE(first.isRunning());
    test::SRgbImage frame;
    ASSERT_NO_FATAL_FAILURE(expectMenu(first, window, menu, frame));
    closeAndExpectCleanEnd(first, window);
}

TEST_F(QuorvaneExecutable, AFolderWithOnlyTheProgramAndTheArchiveReachesTheSameMenuUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(preparePlayer());
    ASSERT_NO_FATAL_FAILURE(startScreen(1024, 768));
    test::SRgbImage menu;
    ASSERT_NO_FATAL_FAILURE(loadReference("MainMenu.png", menu));
    CGameProcess& game = startGame(folderWith({programName, "assets.qca"}));
    const u64 window = waitForWindow(game);
    ASSERT_NE(0u, window) << game.log();

    test::SRgbImage frame;
    ASSERT_NO_FATAL_FAILURE(expectMenu(game, window, menu, frame));
    closeAndExpectCleanEnd(game, window);
}

// Without a player the game starts all the same; the main menu then asks for a
// name (the menus' own tests show that), so this one stops at the first logo.
TEST_F(QuorvaneExecutable, WithoutAPlayerTheGameStillStartsWithTheFirstLogoUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(startScreen(1024, 768));
    test::SRgbImage firstLogo;
    ASSERT_NO_FATAL_FAILURE(loadReference("FirstLogo.png", firstLogo));
    CGameProcess& game = startGame(runFolder());
    const u64 window = waitForWindow(game);
    ASSERT_NE(0u, window) << game.log();
    test::SRgbImage frame;
    ASSERT_NO_FATAL_FAILURE(expectScreen(game, window, firstLogo, "logo.png", frame));
    closeAndExpectCleanEnd(game, window);
}

// A first start asks for a name over the player list; the typed name, taken
// by Enter and confirmed by OK, is greeted by the menu, and Quit then Yes
// ends the game with 0. The next start greets that player at once.
TEST_F(QuorvaneExecutable, AFirstStartAsksForANameWhichTheMenuGreetsAndTheNextStartKeepsUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(startScreen(1024, 768));
    if (!client->hasXTest())
        GTEST_SKIP() << "the X server has no XTEST";
    CGameProcess& game = startGame(runFolder());
    const u64 window = waitForWindow(game);
    ASSERT_NE(0u, window) << game.log();
    ASSERT_TRUE(client->setInputFocus(window));

    // Only the name entry stays still for longer than a logo.
    test::SRgbImage frame;
    ASSERT_NO_FATAL_FAILURE(expectStoredScreen(game, window, "NameEntry.png", 4.0, nullptr, frame));
    // A click puts the caret into the field.
    ASSERT_TRUE(client->bindSpareKey("percent"));
    ASSERT_NO_FATAL_FAILURE(clickAt(window, NAME_FIELD));
    for (const char* keysym : typedNameKeys)
        ASSERT_NO_FATAL_FAILURE(typeKey(keysym));
    ASSERT_NO_FATAL_FAILURE(typeKey("Return"));
    // The list, with the new name chosen.
    const test::SRgbImage nameEntry = frame;
    const bool listShown = waitForStillFrame(game, window, 0.5, &nameEntry, frame);
    if (!listShown && grab(window, frame))
        keepFrame(frame, "name-typed.png");
    ASSERT_TRUE(listShown) << game.log();
    ASSERT_NO_FATAL_FAILURE(clickAt(window, LIST_OK_BUTTON));

    const test::SRgbImage list = frame;
    ASSERT_NO_FATAL_FAILURE(expectStoredScreen(game, window, "MainMenuWelcome.png", 2.0, &list, frame, menuBalloons));
    CSharedRef<CProfileManager> players = storedPlayers();
    ASSERT_TRUE(players);
    ASSERT_EQ(1u, players->getProfileCount());
    EXPECT_TRUE(core::stringw(typedName) == players->getProfile(0)->getName())
        << [&] {
               std::string codes;
               const core::stringw& name = players->getProfile(0)->getName();
               for (u32 i = 0; i < name.size(); ++i)
                   codes += std::to_string(static_cast<u32>(name[i])) + " ";
               return codes;
           }();

    // Quit, then Yes on the question over the menu.
    const test::SRgbImage menu = frame;
    ASSERT_NO_FATAL_FAILURE(clickAt(window, MENU_QUIT_BUTTON));
    ASSERT_TRUE(waitForStillFrame(game, window, 0.5, &menu, frame, menuBalloons)) << game.log();
    ASSERT_NO_FATAL_FAILURE(clickAt(window, QUIT_YES_BUTTON));
    ASSERT_TRUE(game.waitForExit(exitSeconds)) << "Yes did not end the game\n" << game.log();
    EXPECT_EQ(0, game.exitStatus()) << game.log();
    expectCleanLog(game);

    // The ended game's lock still names its window, an id the server hands
    // out again; the next start writes its own. The pointer stands where it
    // stood when the menu was stored.
    fs::remove(dataFolder() + "/" + test::lockFileName);
    CGameProcess& next = startGame(runFolder());
    const u64 nextWindow = waitForWindow(next);
    ASSERT_NE(0u, nextWindow) << next.log();
    ASSERT_TRUE(client->movePointerTo(nextWindow, LIST_OK_BUTTON.X, LIST_OK_BUTTON.Y));
    test::SRgbImage greeted;
    ASSERT_NO_FATAL_FAILURE(loadReference("MainMenuWelcome.png", greeted));
    ASSERT_NO_FATAL_FAILURE(expectScreen(next, nextWindow, greeted, "next-menu.png", frame, menuBalloons));
    EXPECT_EQ(std::string::npos, next.log().find("SelectPlayerInputNameScene")) << next.log();
    closeAndExpectCleanEnd(next, nextWindow);
}

// Options: full screen off and on again; the screen goes on drawing after
// each reset of the device (the menu emptied the content cache on entry, so
// the pictures the screens keep are made again from their files), and the
// profile holds each choice.
TEST_F(QuorvaneExecutable, FullScreenOffAndOnInTheOptionsKeepsDrawingAndIsKeptUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(preparePlayer());
    ASSERT_NO_FATAL_FAILURE(startScreen(1024, 768));
    if (!client->hasXTest())
        GTEST_SKIP() << "the X server has no XTEST";
    test::SRgbImage menu;
    ASSERT_NO_FATAL_FAILURE(loadReference("MainMenu.png", menu));
    CGameProcess& game = startGame(runFolder());
    const u64 window = waitForWindow(game);
    ASSERT_NE(0u, window) << game.log();
    test::SRgbImage frame;
    ASSERT_NO_FATAL_FAILURE(expectMenu(game, window, menu, frame));

    ASSERT_NO_FATAL_FAILURE(clickAt(window, MENU_OPTIONS_BUTTON));
    const test::SRgbImage shownMenu = frame;
    // In front of the running menu, with nothing of it left out: none of it shows.
    ASSERT_NO_FATAL_FAILURE(expectStoredScreen(game, window, "Options.png", 1.0, &shownMenu, frame));
    test::SRgbImage options;
    ASSERT_NO_FATAL_FAILURE(loadReference("Options.png", options));

    const Masks theSwitch = {OPTIONS_FULLSCREEN_SWITCH};
    for (const bool fullScreen : {false, true}) {
        SCOPED_TRACE(fullScreen ? "on again" : "off");
        ASSERT_NO_FATAL_FAILURE(clickAt(window, OPTIONS_FULLSCREEN_BUTTON));
        // The choice is stored once the device was reset.
        bool stored = false;
        const Clock::time_point start = Clock::now();
        while (!stored && secondsSince(start) < menuSeconds && game.isRunning()) {
            CSharedRef<CProfileManager> players = storedPlayers();
            stored = players && players->commonProfile->getBool("FullScreen") == fullScreen;
            if (!stored)
                pause();
        }
        ASSERT_TRUE(stored) << game.log();
        // Drawn anew: the options, the switch aside, and the switch shows the
        // choice.
        ASSERT_NO_FATAL_FAILURE(expectScreen(game, window, options, "options.png", frame, theSwitch));
        if (fullScreen)
            ASSERT_NO_FATAL_FAILURE(expectScreen(game, window, options, "options.png", frame));
        else
            EXPECT_LT(1000u, test::compareImages(frame, options, channelTolerance, {}).differing)
                << "the switch still looks on";
    }
    closeAndExpectCleanEnd(game, window);
}

TEST_F(QuorvaneExecutable, AFolderWithoutAssetsExitsWithOneUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(startScreen(1024, 768));
    CGameProcess& game = startGame(folderWith({programName}));
    ASSERT_TRUE(game.waitForExit(exitSeconds)) << game.log();
    EXPECT_EQ(1, game.exitStatus()) << game.log();
    EXPECT_NE(std::string::npos, game.log().find("Failed to initialize game")) << game.log();
    expectCleanLog(game);
}

// The crash handler is in place from the start: a crash once the game runs
// leaves its report in the player's data folder and ends with the signal.
TEST_F(QuorvaneExecutable, ACrashLeavesAReportInThePlayersFolderAndAFailureStatusUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(startScreen(1024, 768));
    setVariable("QUORVANE_DEVELOPER_CRASH", "1");
    CGameProcess& game = startGame(runFolder());
    ASSERT_TRUE(game.waitForExit(exitSeconds)) << game.log();
    EXPECT_EQ(-1, game.exitStatus()) << "not ended by a signal\n" << game.log();

    const std::string folder = dataFolder();
    std::vector<std::string> reports;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 10 && name.compare(name.size() - 10, 10, ".crash.txt") == 0)
            reports.push_back(name);
    }
    ASSERT_EQ(1u, reports.size()) << folder << "\n" << game.log();
    EXPECT_EQ(0u, reports[0].find(std::string(programName) + ".")) << reports[0];
    std::ifstream in(folder + "/" + reports[0]);
    std::ostringstream report;
    report << in.rdbuf();
    EXPECT_EQ(0u, report.str().find("Crash report\nProgram: quorvane\n")) << report.str();
    EXPECT_NE(std::string::npos, report.str().find("Signal: 11 SIGSEGV")) << report.str();
    EXPECT_NE(std::string::npos, game.log().find("Crash report written to " + folder + "/")) << game.log();
}

// The 1024x768 menu scaled by 720 / 768 into the middle 960 columns.
TEST_F(QuorvaneExecutable, AWideScreenShowsTheMenuBetweenBlackBarsUnderXvfb)
{
    const s32 width = 1280;
    const s32 height = 720;
    const s32 left = 160;
    const s32 right = 1120;
    const f32 scale = 720.f / 768.f;
    ASSERT_NO_FATAL_FAILURE(preparePlayer());
    ASSERT_NO_FATAL_FAILURE(startScreen(width, height));
    test::SRgbImage menu;
    ASSERT_NO_FATAL_FAILURE(loadReference("MainMenu.png", menu));

    // Points of the menu inside flat areas, where scaling keeps the colour,
    // and outside its moving layers.
    struct SPoint {
        s32 x;
        s32 y;
        u32 rgb;
    };
    std::vector<SPoint> points;
    for (u32 y = 8; y + 8 < menu.height; y += 16) {
        for (u32 x = 8; x + 8 < menu.width; x += 16) {
            bool flat = true;
            for (u32 dy = 0; flat && dy < 9; ++dy)
                for (u32 dx = 0; flat && dx < 9; ++dx)
                    flat = menu.at(x - 4 + dx, y - 4 + dy) == menu.at(x, y);
            const auto inMask = [&](const core::recti& mask) { return mask.isPointInside(core::vector2di(x, y)); };
            if (flat && std::none_of(menuMovingLayers.begin(), menuMovingLayers.end(), inMask))
                points.push_back({left + static_cast<s32>(x * scale), static_cast<s32>(y * scale), menu.at(x, y)});
        }
    }
    ASSERT_GT(points.size(), 100u);

    CGameProcess& game = startGame(runFolder());
    const u64 window = waitForWindow(game);
    ASSERT_NE(0u, window) << game.log();

    test::SRgbImage frame;
    bool menuShown = false;
    const Clock::time_point start = Clock::now();
    while (!menuShown && secondsSince(start) < menuSeconds && game.isRunning()) {
        if (grab(window, frame) && frame.width == static_cast<u32>(width) && frame.height == static_cast<u32>(height)) {
            size_t matching = 0;
            for (const SPoint& point : points)
                matching += channelsNear(frame.at(static_cast<u32>(point.x), static_cast<u32>(point.y)), point.rgb) ? 1 : 0;
            menuShown = matching >= points.size() * 98 / 100;
        }
        if (!menuShown)
            pause();
    }
    if (!menuShown)
        keepFrame(frame, "wide-menu.png");
    ASSERT_TRUE(menuShown) << game.log();

    size_t lit = 0;
    for (s32 y = 0; y < height; ++y)
        for (s32 x = 0; x < width; ++x)
            if ((x < left || x >= right) && frame.at(static_cast<u32>(x), static_cast<u32>(y)) != 0)
                ++lit;
    if (lit)
        keepFrame(frame, "wide-menu.png");
    EXPECT_EQ(0u, lit) << "pixels of the bars are not black";
    closeAndExpectCleanEnd(game, window);
}

} // namespace
} // namespace corvado
