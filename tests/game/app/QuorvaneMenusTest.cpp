// The menus of the game program as a player meets them, started from the run
// folder on its own Xvfb and driven by the X test client's clicks and keys:
// the quit question closed by No, the player list chosen and asked to delete
// by the mouse, the name typed at a first start, and the achievements list
// stepped by its button. Each test waits for a still screen between steps
// and reads what the game stored in its per-user folder.
#include "tests/game/app/GameScreenSupport.h"
#include "engine/platform/profiles/CProfileManager.h"
#include "tests/support/PreparedPlayer.h"
#include "tests/support/RgbImage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

namespace corvado {
namespace {

using test::CGameProcess;
using test::Clock;
using test::Masks;
using test::menuMovingLayers;
using test::menuSeconds;
using test::pause;
using test::secondsSince;

using test::LIST_OK_BUTTON;
using test::MENU_OPTIONS_BUTTON;
using test::MENU_QUIT_BUTTON;

// Centres of more controls the tests click, as the demo documents place them.
const core::vector2di MENU_CHANGE_PLAYER_BUTTON(512, 330);
const core::vector2di MENU_ACHIEVEMENTS_BUTTON(512, 470);
// The middle of the screen, where the pointer starts, over Options; a place
// over no control.
const core::vector2di MENU_POINTER_AT_START(512, 384);
const core::vector2di MENU_POINTER_AWAY(200, 384);
const core::recti MENU_OPTIONS_AREA(384, 372, 640, 428);
const core::vector2di QUIT_NO_BUTTON(656, 448);
const core::vector2di LIST_FIRST_ROW(512, 176);
const core::vector2di LIST_DELETE_BUTTON(800, 628);
// The delete question, centred over the list: its No is the second button.
const core::vector2di BOX_NO_BUTTON(640, 468);
// Points of the question's frame, clear of its texts and buttons, where the
// list screen shows its plain background.
const core::vector2di boxFramePoints[] = {{300, 430}, {740, 250}};
const u32 listBackground = 0x2A3A5A;
// The question's frame: 0x1A2A3A at alpha 0xF0 over that background.
const u32 boxFrame = 0x1B2B3D;
// The one button of the box that tells a failed save, centred under its text.
const core::vector2di SAVE_FAILURE_OK_BUTTON(512, 468);
// The achievements list of the first tab, and its next button under it.
const core::recti ACHIEVEMENTS_LIST(112, 140, 912, 560);
const core::vector2di ACHIEVEMENTS_NEXT_BUTTON(648, 592);
// Twelve achievements, six rows shown: six steps reach the last row.
const int stepsToTheLastRow = 6;

class QuorvaneExecutable : public test::CGameScreenTest {
protected:
    void SetUp() override
    {
        test::CGameScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(startScreen(1024, 768));
        if (!client->hasXTest())
            GTEST_SKIP() << "the X server has no XTEST";
    }

    // The game started from folder and its menu shown.
    void openMenu(const std::string& folder = runFolder())
    {
        game = &startGame(folder);
        window = waitForWindow(*game);
        ASSERT_NE(0u, window) << game->log();
        ASSERT_NO_FATAL_FAILURE(loadReference("MainMenu.png", menu));
        ASSERT_NO_FATAL_FAILURE(expectMenu(*game, window, menu, frame));
    }

    // The stored menu again: once it is back (its Options button, whose look
    // follows the pointer, left out), the pointer goes where it stood when
    // the menu was stored, over Options, and the whole menu is as stored.
    void expectMenuAgain()
    {
        Masks masks = menuMovingLayers;
        masks.push_back(MENU_OPTIONS_AREA);
        ASSERT_NO_FATAL_FAILURE(expectScreen(*game, window, menu, "menu-again.png", frame, masks));
        ASSERT_TRUE(client->movePointerTo(window, MENU_POINTER_AWAY.X, MENU_POINTER_AWAY.Y));
        pause();
        ASSERT_TRUE(client->movePointerTo(window, MENU_POINTER_AT_START.X, MENU_POINTER_AT_START.Y));
        ASSERT_NO_FATAL_FAILURE(expectMenu(*game, window, menu, frame));
    }

    // Two players, Ann and the active Tester, and their list opened from the
    // menu.
    void openPlayerList()
    {
        ASSERT_TRUE(quorvane::testing::writePreparedPlayers(IDevice::Instance(), {L"Ann", L"Tester"}));
        ASSERT_NO_FATAL_FAILURE(openMenu());
        ASSERT_NO_FATAL_FAILURE(clickAndSettle(MENU_CHANGE_PLAYER_BUTTON, &menu));
    }

    // A click, then the screen it leads to once it stays still (and is not
    // the screen before, when one is given).
    void clickAndSettle(const core::vector2di& at, const test::SRgbImage* before = nullptr,
                        const Masks& masks = menuMovingLayers)
    {
        ASSERT_NO_FATAL_FAILURE(clickAt(window, at));
        const bool settled = waitForStillFrame(*game, window, 0.5, before, frame, masks);
        if (!settled && grab(window, frame))
            keepFrame(frame, "unsettled.png");
        ASSERT_TRUE(settled) << game->log();
    }

    // A first start: the name entry shown, "ann" typed and Enter.
    void typeFirstName()
    {
        game = &startGame(runFolder());
        window = waitForWindow(*game);
        ASSERT_NE(0u, window) << game->log();
        ASSERT_TRUE(client->setInputFocus(window));
        ASSERT_NO_FATAL_FAILURE(expectStoredScreen(*game, window, "NameEntry.png", 4.0, nullptr, frame));
        // Its entrance over: keys during a transition reach no scene.
        ASSERT_TRUE(waitForStillFrame(*game, window, 0.5, nullptr, frame)) << game->log();
        for (const char* keysym : {"a", "n", "n", "Return"})
            ASSERT_NO_FATAL_FAILURE(typeKey(keysym));
    }

    // How often text stands in the game's log.
    size_t timesLogged(const std::string& text) const
    {
        const std::string log = game->log();
        size_t found = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++found;
        return found;
    }

    // True once the stored players pass the check, within the time.
    bool waitForStoredPlayers(const std::function<bool(const CProfileManager&)>& check)
    {
        const Clock::time_point start = Clock::now();
        while (secondsSince(start) < menuSeconds && game->isRunning()) {
            CSharedRef<CProfileManager> players = quorvane::testing::readStoredPlayers(IDevice::Instance());
            if (players && check(*players))
                return true;
            pause();
        }
        return false;
    }

    static std::string activeName(const CProfileManager& players)
    {
        return players.activeProfile ? core::stringc(players.activeProfile->getName()).c_str() : "(none)";
    }

    test::SRgbImage menu;
    // The started game, its window and the last frame looked at.
    CGameProcess* game = nullptr;
    u64 window = 0;
    test::SRgbImage frame;
};

// No on the quit question leaves the menu as it was: its panel and buttons
// show and answer, so Options opens.
TEST_F(QuorvaneExecutable, QuitThenNoKeepsTheMenuWhoseOptionsStillOpenUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(preparePlayer());
    ASSERT_NO_FATAL_FAILURE(openMenu());

    ASSERT_NO_FATAL_FAILURE(clickAndSettle(MENU_QUIT_BUTTON, &menu));
    ASSERT_NO_FATAL_FAILURE(clickAt(window, QUIT_NO_BUTTON));
    ASSERT_NO_FATAL_FAILURE(expectMenuAgain());
    // The menu's panel is flat teal.
    test::expectColourAt(frame, 330, 400, 0x1E5A64);

    ASSERT_NO_FATAL_FAILURE(clickAt(window, MENU_OPTIONS_BUTTON));
    test::SRgbImage options;
    ASSERT_NO_FATAL_FAILURE(loadReference("Options.png", options));
    ASSERT_NO_FATAL_FAILURE(expectScreen(*game, window, options, "options.png", frame));
    closeAndExpectCleanEnd(*game, window);
}

// Of two players, the one clicked in the list is the one OK makes active.
TEST_F(QuorvaneExecutable, TheClickedPlayerOfTheListIsTheOneOkChoosesUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(openPlayerList());
    const test::SRgbImage list = frame;
    ASSERT_NO_FATAL_FAILURE(clickAndSettle(LIST_FIRST_ROW));
    EXPECT_LT(20u, test::changedIn(list, frame, core::recti(384, 160, 640, 224))) << "the rows' look did not move";
    ASSERT_NO_FATAL_FAILURE(clickAt(window, LIST_OK_BUTTON));
    EXPECT_TRUE(waitForStoredPlayers([](const CProfileManager& players) {
        return activeName(players) == "Ann";
    })) << game->log();
    ASSERT_NO_FATAL_FAILURE(expectMenuAgain());
    closeAndExpectCleanEnd(*game, window);
}

// Delete asks in front of the list, and No keeps both players.
TEST_F(QuorvaneExecutable, DeleteAsksInFrontOfTheListAndNoKeepsBothPlayersUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(openPlayerList());
    const test::SRgbImage list = frame;
    for (const core::vector2di& at : boxFramePoints)
        test::expectColourAt(list, static_cast<u32>(at.X), static_cast<u32>(at.Y), listBackground);

    ASSERT_NO_FATAL_FAILURE(clickAndSettle(LIST_DELETE_BUTTON, &list));
    for (const core::vector2di& at : boxFramePoints)
        test::expectColourAt(frame, static_cast<u32>(at.X), static_cast<u32>(at.Y), boxFrame);
    if (HasFailure())
        keepFrame(frame, "question.png");

    ASSERT_NO_FATAL_FAILURE(clickAt(window, BOX_NO_BUTTON));
    ASSERT_NO_FATAL_FAILURE(expectScreen(*game, window, list, "list-again.png", frame));
    EXPECT_TRUE(waitForStoredPlayers([](const CProfileManager& players) {
        return players.getProfileCount() == 2;
    }));
    closeAndExpectCleanEnd(*game, window);
}

// A first start: the name entry takes the typing at once, without a click
// into its field.
// A screen whose document names a misspelt class is not switched to: one
// error names the file and the class, and the menu stays and answers.
TEST_F(QuorvaneExecutable, AScreenOfAMisspeltClassLeavesTheMenuAnsweringUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(preparePlayer());
    const std::string folder = folderWith({test::programName, "assets"});
    const std::string options = folder + "/assets/scenes/OptionsScene.qscn";
    std::ifstream in(options, std::ios::binary);
    std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const size_t at = document.find("ClassOverride=\"GOptionsScene\"");
    ASSERT_NE(std::string::npos, at);
    document.replace(at, std::strlen("ClassOverride=\"GOptionsScene\""), "ClassOverride=\"GOptionsScenf\"");
    std::ofstream(options, std::ios::binary | std::ios::trunc) << document;
    ASSERT_NO_FATAL_FAILURE(openMenu(folder));

    ASSERT_NO_FATAL_FAILURE(clickAt(window, MENU_OPTIONS_BUTTON));
    const char* const refused =
        "The screen's document holds another class; the screen stays: scenes/OptionsScene.qscn as GOptionsScene";
    ASSERT_TRUE(waitForLog(*game, refused, menuSeconds)) << game->log();
    ASSERT_NO_FATAL_FAILURE(expectMenuAgain());
    ASSERT_NO_FATAL_FAILURE(clickAndSettle(MENU_QUIT_BUTTON, &menu));
    ASSERT_NO_FATAL_FAILURE(clickAt(window, QUIT_NO_BUTTON));
    ASSERT_NO_FATAL_FAILURE(expectMenuAgain());
    EXPECT_EQ(1u, timesLogged(refused)) << game->log();
    closeAndExpectCleanEnd(*game, window);
}

TEST_F(QuorvaneExecutable, AFirstStartTakesTheTypedNameWithoutAClickUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(typeFirstName());
    EXPECT_TRUE(waitForStoredPlayers([](const CProfileManager& players) {
        return players.getProfileCount() == 1 && core::stringc(players.getProfile(0)->getName()) == "ann";
    })) << game->log();
    closeAndExpectCleanEnd(*game, window);
}

// A store that cannot be written (its place taken by a folder) fails every
// save: the player is told once, in a box over the current screen, plays on,
// and the place stays as it was.
TEST_F(QuorvaneExecutable, AFailedSaveIsToldOnceInABoxAndThePlayGoesOnUnderXvfb)
{
    const std::string store = dataFolder() + "/profile.dat";
    ASSERT_TRUE(test::fs::create_directories(store));
    ASSERT_NO_FATAL_FAILURE(loadReference("MainMenu.png", menu));
    ASSERT_NO_FATAL_FAILURE(typeFirstName());
    const char* const told = "The player is told that the progress cannot be saved";
    ASSERT_TRUE(waitForLog(*game, told, menuSeconds)) << game->log();
    // The box's OK closes it; the list under it then chooses the player,
    // and that save fails as well, untold.
    ASSERT_TRUE(waitForStillFrame(*game, window, 0.5, nullptr, frame)) << game->log();
    // The box's frame over the list, where the delete question's lies.
    test::expectColourAt(frame, boxFramePoints[0].X, boxFramePoints[0].Y, boxFrame);
    ASSERT_NO_FATAL_FAILURE(clickAt(window, SAVE_FAILURE_OK_BUTTON));
    ASSERT_TRUE(waitForLog(*game, "Message box result: 0", menuSeconds)) << game->log();
    ASSERT_TRUE(waitForStillFrame(*game, window, 0.5, nullptr, frame)) << game->log();
    ASSERT_NO_FATAL_FAILURE(clickAt(window, LIST_OK_BUTTON));
    ASSERT_NO_FATAL_FAILURE(expectMenuAgain());
    EXPECT_LE(2u, timesLogged("it is not replaced")) << game->log();
    EXPECT_EQ(1u, timesLogged(told)) << game->log();
    EXPECT_TRUE(test::fs::is_directory(store));
    EXPECT_TRUE(test::fs::is_empty(store));
    closeAndExpectCleanEnd(*game, window);
}

// The achievements list shows six of its twelve rows; its next button steps
// it down to the last row, past which it moves no further.
TEST_F(QuorvaneExecutable, TheAchievementsListStepsToItsLastRowByItsNextButtonUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(preparePlayer());
    ASSERT_NO_FATAL_FAILURE(openMenu());

    ASSERT_NO_FATAL_FAILURE(clickAndSettle(MENU_ACHIEVEMENTS_BUTTON, &menu));
    const test::SRgbImage firstRows = frame;
    // The pointer rests on Next first, so that its look no longer changes.
    ASSERT_TRUE(client->movePointerTo(window, ACHIEVEMENTS_NEXT_BUTTON.X, ACHIEVEMENTS_NEXT_BUTTON.Y));
    ASSERT_TRUE(waitForStillFrame(*game, window, 0.5, nullptr, frame, {})) << game->log();
    // Each click waits for the row it moves and the end of the button's press:
    // a press while the last click still plays is not taken, and on a loaded
    // machine the game's clock runs behind the wall clock.
    for (int step = 0; step < stepsToTheLastRow; ++step) {
        const test::SRgbImage before = frame;
        ASSERT_NO_FATAL_FAILURE(clickAndSettle(ACHIEVEMENTS_NEXT_BUTTON, &before, {})) << "step " << step;
        EXPECT_LT(1000u, test::changedIn(before, frame, ACHIEVEMENTS_LIST)) << "step " << step;
    }
    const test::SRgbImage lastRows = frame;
    EXPECT_LT(1000u, test::changedIn(firstRows, lastRows, ACHIEVEMENTS_LIST));

    ASSERT_NO_FATAL_FAILURE(clickAt(window, ACHIEVEMENTS_NEXT_BUTTON));
    ASSERT_TRUE(waitForStillFrame(*game, window, 0.5, nullptr, frame, {})) << game->log();
    EXPECT_GE(8u, test::changedIn(lastRows, frame, ACHIEVEMENTS_LIST)) << "the list went past its last row";
    if (HasFailure()) {
        keepFrame(lastRows, "last-rows.png");
        keepFrame(frame, "past-the-end.png");
    }
    closeAndExpectCleanEnd(*game, window);
}

} // namespace
} // namespace corvado
