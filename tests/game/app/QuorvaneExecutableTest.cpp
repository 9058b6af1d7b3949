// The game program itself, started as a player starts it, on its own Xvfb:
// every test gets a fresh per-user data folder and runtime folder and the
// null sound backend; the tests that wait for the main menu write the
// prepared player's profile first. The screen is read back from the X server,
// and the layers of a screen that move are left out of every comparison.
//
// The stored frames under reference/ (the first logo and the main menu, on a
// 1024x768 screen) are rewritten from a run of the game with
//   QUORVANE_UPDATE_REFERENCE=1 ctest -R QuorvaneExecutable.FromTheRunFolder
// which captures each one once it stays still, and then skips the checks.
#include "tests/game/app/GameProcessSupport.h"
#include "tests/support/RgbImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace corvado {
namespace {

namespace fs = std::filesystem;
using test::CGameProcess;
using test::Clock;
using test::pause;
using test::secondsSince;
using test::EXIT_SECONDS;
using test::MENU_SECONDS;
using test::PROGRAM_NAME;
using test::SECOND_START_SECONDS;

// A frame matches a reference when at most this share of its pixels differs
// by more than the channel tolerance (text edges, animated bits).
const u32 CHANNEL_TOLERANCE = 24;
const double DIFFERING_SHARE = 0.02;

using Masks = std::vector<core::recti>;

// The layers of the main menu that move or change with the player (the
// balloons, the welcome line under the title, the town's clouds across the
// top and its ground with the bike, cars and pedestrians at the bottom), in
// pixels of the 1024x768 menu; the comparisons with the stored menu leave
// them out, also when it is rewritten.
const Masks MENU_MOVING_LAYERS = {{110, 90, 174, 186}, {850, 150, 914, 246}, {312, 184, 712, 216},
                                  {0, 0, 1024, 86},    {0, 656, 1024, 768}};

bool matches(const test::SRgbImage& frame, const test::SRgbImage& reference, const Masks& masks = {})
{
    const test::SImageComparison result = test::compareImages(frame, reference, CHANNEL_TOLERANCE, masks);
    return result.sameSize && result.differingShare() <= DIFFERING_SHARE;
}

std::string describe(const test::SRgbImage& frame, const test::SRgbImage& reference, const Masks& masks = {})
{
    const test::SImageComparison result = test::compareImages(frame, reference, CHANNEL_TOLERANCE, masks);
    std::ostringstream text;
    if (!result.sameSize) {
        text << "frame " << frame.width << "x" << frame.height << ", reference " << reference.width << "x"
             << reference.height;
    } else {
        text << result.differing << " of " << result.compared << " pixels differ (largest " << result.largestDifference
             << ", first at " << result.firstX << "," << result.firstY << ")";
    }
    return text.str();
}

bool channelsNear(u32 a, u32 b)

{
    for (u32 shift : {0u, 8u, 16u})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF))
            > static_cast<int>(CHANNEL_TOLERANCE))
            return false;
    return true;
}

// A place whose colour the assets promise, checked besides the whole frame so
// that a rewritten reference cannot hide a wrong screen.
void expectColourAt(const test::SRgbImage& frame, u32 x, u32 y, u32 rgb)
{
    ASSERT_TRUE(x < frame.width && y < frame.height);
    EXPECT_TRUE(channelsNear(frame.at(x, y), rgb))
        << "at " << x << "," << y << std::hex << ": " << frame.at(x, y) << " for " << rgb;
}

bool isBlack(const test::SRgbImage& frame)
{
    for (u32 pixel : frame.pixels)
        if (pixel != 0)
            return false;
    return true;
}

class QuorvaneExecutable : public test::CGameStartTest {
protected:
    bool grab(u64 window, test::SRgbImage& frame) { return client->readWindow(window, frame); }

    // Waits until a frame matches the reference outside the masks: true then,
    // with the frame.
    bool waitForFrame(CGameProcess& game, u64 window, const test::SRgbImage& reference, test::SRgbImage& frame,
                      const Masks& masks = {})
    {
        const Clock::time_point start = Clock::now();
        while (secondsSince(start) < MENU_SECONDS && game.isRunning()) {
            if (grab(window, frame) && matches(frame, reference, masks))
                return true;
            pause();
        }
        return false;
    }

    // The first frame that stays unchanged outside the masks for the given
    // time, after the frames the skip test accepts. For rewriting the
    // references only.
    bool waitForStillFrame(CGameProcess& game, u64 window, double stillSeconds, const test::SRgbImage* notThis,
                           test::SRgbImage& frame, const Masks& masks = {})
    {
        const Clock::time_point start = Clock::now();
        test::SRgbImage candidate;
        Clock::time_point since = Clock::now();
        while (secondsSince(start) < MENU_SECONDS && game.isRunning()) {
            test::SRgbImage current;
            if (grab(window, current) && !isBlack(current) && !(notThis && matches(current, *notThis))) {
                // Stricter than a match: a fade moves every channel by a few
                // steps a frame.
                const test::SImageComparison change = test::compareImages(current, candidate, 3, masks);
                if (candidate.isEmpty() || !change.sameSize || change.differingShare() > 0.002) {
                    candidate = current;
                    since = Clock::now();
                } else if (secondsSince(since) >= stillSeconds) {
                    frame = candidate;
                    return true;
                }
            }
            pause();
        }
        return false;
    }

    static std::string referencePath(const char* name) { return std::string(QUORVANE_REFERENCE_FOLDER "/") + name; }

    void loadReference(const char* name, test::SRgbImage& image)
    {
        ASSERT_TRUE(test::readPngFile(referencePath(name), image)) << referencePath(name);
    }

    // On a failure, the frame beside the logs, for a look.
    void keepFrame(const test::SRgbImage& frame, const char* name)
    {
        if (!frame.isEmpty() && test::writePngFile(root + "/logs/" + name, frame))
            ADD_FAILURE() << "frame kept as " << root << "/logs/" << name;
    }

    // Waits for a stored screen, the masks left out; a frame that never
    // matched is kept beside the logs under keptName.
    void expectScreen(CGameProcess& game, u64 window, const test::SRgbImage& reference, const char* keptName,
                      test::SRgbImage& frame, const Masks& masks = {})
    {
        const bool shown = waitForFrame(game, window, reference, frame, masks);
        if (!shown)
            keepFrame(frame, keptName);
        ASSERT_TRUE(shown) << describe(frame, reference, masks) << "\n" << game.log();
    }
    // The stored menu, its moving layers left out.
    void expectMenu(CGameProcess& game, u64 window, const test::SRgbImage& menu, test::SRgbImage& frame)
    {
        expectScreen(game, window, menu, "menu.png", frame, MENU_MOVING_LAYERS);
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
        ASSERT_TRUE(waitForStillFrame(game, window, 4.0, &logo, menu, MENU_MOVING_LAYERS)) << game.log();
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
    while (!logoShown && secondsSince(start) < MENU_SECONDS && game.isRunning()) {
        if (grab(window, frame)) {
            ASSERT_FALSE(matches(frame, menu, MENU_MOVING_LAYERS)) << "the menu came before the first logo";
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
    ASSERT_TRUE(second.waitForExit(SECOND_START_SECONDS)) << "the second start kept running";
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
    CGameProcess& game = startGame(folderWith({PROGRAM_NAME, "assets.qca"}));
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

TEST_F(QuorvaneExecutable, AFolderWithoutAssetsExitsWithOneUnderXvfb)
{
    ASSERT_NO_FATAL_FAILURE(startScreen(1024, 768));
    CGameProcess& game = startGame(folderWith({PROGRAM_NAME}));
    ASSERT_TRUE(game.waitForExit(EXIT_SECONDS)) << game.log();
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
    ASSERT_TRUE(game.waitForExit(EXIT_SECONDS)) << game.log();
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
    EXPECT_EQ(0u, reports[0].find(std::string(PROGRAM_NAME) + ".")) << reports[0];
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
            if (flat && std::none_of(MENU_MOVING_LAYERS.begin(), MENU_MOVING_LAYERS.end(), inMask))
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
    while (!menuShown && secondsSince(start) < MENU_SECONDS && game.isRunning()) {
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
