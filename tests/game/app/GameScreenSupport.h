#pragma once
// The screens of the game program under test, read back from its own Xvfb:
// frames compared with the stored ones under reference/ (the layers that move
// left out), waits for a stored or a still screen, and a hand's clicks and
// keys. With QUORVANE_UPDATE_REFERENCE set, the stored frames are rewritten
// from the run instead, each captured once it stays still.
#include "engine/core/ControlNode.h"
#include "tests/game/app/GameProcessSupport.h"
#include "tests/support/RgbImage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace corvado {
namespace test {

// A frame matches a reference when at most this share of its pixels differs
// by more than the channel tolerance (text edges, animated bits).
const u32 channelTolerance = 24;
const double maxDifferingShare = 0.02;

using Masks = std::vector<core::recti>;

// The layers of the main menu that move or change with the player (the
// balloons, the welcome line under the title, the town's clouds across the
// top and its ground with the bike, cars and pedestrians at the bottom), in
// pixels of the 1024x768 menu; the comparisons with the stored menu leave
// them out, also when it is rewritten.
const Masks menuMovingLayers = {{110, 90, 174, 186}, {850, 150, 914, 246}, {312, 184, 712, 216},
                                  {0, 0, 1024, 86},    {0, 656, 1024, 768}};

// Centres of controls several tests click, as the demo documents place them.
const core::vector2di MENU_OPTIONS_BUTTON(512, 400);
const core::vector2di MENU_QUIT_BUTTON(512, 610);
const core::vector2di QUIT_YES_BUTTON(368, 448);
const core::vector2di LIST_OK_BUTTON(224, 628);

inline bool updatingReferences()
{
    return std::getenv("QUORVANE_UPDATE_REFERENCE") != nullptr;
}

inline bool matches(const SRgbImage& frame, const SRgbImage& reference, const Masks& masks = {})
{
    const SImageComparison result = compareImages(frame, reference, channelTolerance, masks);
    return result.sameSize && result.differingShare() <= maxDifferingShare;
}

inline std::string describe(const SRgbImage& frame, const SRgbImage& reference, const Masks& masks = {})
{
    const SImageComparison result = compareImages(frame, reference, channelTolerance, masks);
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

inline bool channelsNear(u32 a, u32 b)
{
    for (u32 shift : {0u, 8u, 16u})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF))
            > static_cast<int>(channelTolerance))
            return false;
    return true;
}

// A place whose colour the assets promise, checked besides the whole frame so
// that a rewritten reference cannot hide a wrong screen.
inline void expectColourAt(const SRgbImage& frame, u32 x, u32 y, u32 rgb)
{
    ASSERT_TRUE(x < frame.width && y < frame.height);
    EXPECT_TRUE(channelsNear(frame.at(x, y), rgb))
        << "at " << x << "," << y << std::hex << ": " << frame.at(x, y) << " for " << rgb;
}

inline bool isBlack(const SRgbImage& frame)
{
    for (u32 pixel : frame.pixels)
        if (pixel != 0)
            return false;
    return true;
}

// Pixels that differ between two frames of the same size inside the area.
inline u32 changedIn(const SRgbImage& a, const SRgbImage& b, const core::recti& area)
{
    u32 changed = 0;
    for (s32 y = area.UpperLeftCorner.Y; y < area.LowerRightCorner.Y; ++y)
        for (s32 x = area.UpperLeftCorner.X; x < area.LowerRightCorner.X; ++x)
            changed += channelsNear(a.at(static_cast<u32>(x), static_cast<u32>(y)),
                                    b.at(static_cast<u32>(x), static_cast<u32>(y)))
                           ? 0
                           : 1;
    return changed;
}

class CGameScreenTest : public CGameStartTest {
protected:
    bool grab(u64 window, SRgbImage& frame) { return client->readWindow(window, frame); }

    // Waits until a frame matches the reference outside the masks: true then,
    // with the frame.
    bool waitForFrame(CGameProcess& game, u64 window, const SRgbImage& reference, SRgbImage& frame,
                      const Masks& masks = {})
    {
        const Clock::time_point start = Clock::now();
        while (secondsSince(start) < menuSeconds && game.isRunning()) {
            if (grab(window, frame) && matches(frame, reference, masks))
                return true;
            pause();
        }
        return false;
    }

    // The first frame that stays unchanged outside the masks for the given
    // time, after the frames the skip test accepts. For rewriting the
    // references only.
    bool waitForStillFrame(CGameProcess& game, u64 window, double stillSeconds, const SRgbImage* notThis,
                           SRgbImage& frame, const Masks& masks = {})
    {
        const Clock::time_point start = Clock::now();
        SRgbImage candidate;
        Clock::time_point since = Clock::now();
        while (secondsSince(start) < menuSeconds && game.isRunning()) {
            SRgbImage current;
            if (grab(window, current) && !isBlack(current) && !(notThis && matches(current, *notThis, masks))) {
                // Stricter than a match: a fade moves every channel by a few
                // steps a frame.
                const SImageComparison change = compareImages(current, candidate, 3, masks);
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

    void loadReference(const char* name, SRgbImage& image)
    {
        ASSERT_TRUE(readPngFile(referencePath(name), image)) << referencePath(name);
    }

    // On a failure, the frame beside the logs, for a look.
    void keepFrame(const SRgbImage& frame, const char* name)
    {
        if (!frame.isEmpty() && writePngFile(root + "/logs/" + name, frame))
            ADD_FAILURE() << "frame kept as " << root << "/logs/" << name;
    }

    // Waits for a stored screen, the masks left out; a frame that never
    // matched is kept beside the logs under keptName.
    void expectScreen(CGameProcess& game, u64 window, const SRgbImage& reference, const char* keptName,
                      SRgbImage& frame, const Masks& masks = {})
    {
        const bool shown = waitForFrame(game, window, reference, frame, masks);
        if (!shown)
            keepFrame(frame, keptName);
        ASSERT_TRUE(shown) << describe(frame, reference, masks) << "\n" << game.log();
    }

    // The stored menu, its moving layers left out.
    void expectMenu(CGameProcess& game, u64 window, const SRgbImage& menu, SRgbImage& frame)
    {
        expectScreen(game, window, menu, "menu.png", frame, menuMovingLayers);
    }

    // The game from the run folder, its window, and the stored main menu.
    void startToTheMenu(CGameProcess*& game, u64& window, SRgbImage& frame)
    {
        game = &startGame(runFolder());
        window = waitForWindow(*game);
        ASSERT_NE(0u, window) << game->log();
        SRgbImage menu;
        ASSERT_NO_FATAL_FAILURE(loadReference("MainMenu.png", menu));
        ASSERT_NO_FATAL_FAILURE(expectMenu(*game, window, menu, frame));
    }

    // The stored screen of that name shows (the masks left out). While the
    // references are rewritten, the first frame that stays still for
    // stillSeconds and is not notThis is stored under that name instead.
    void expectStoredScreen(CGameProcess& game, u64 window, const char* name, double stillSeconds,
                            const SRgbImage* notThis, SRgbImage& frame, const Masks& masks = {})
    {
        if (updatingReferences()) {
            ASSERT_TRUE(waitForStillFrame(game, window, stillSeconds, notThis, frame, masks)) << game.log();
            ASSERT_TRUE(writePngFile(referencePath(name), frame));
            return;
        }
        SRgbImage reference;
        ASSERT_NO_FATAL_FAILURE(loadReference(name, reference));
        expectScreen(game, window, reference, name, frame, masks);
    }

    // A press and a release of the left button on a point of the window,
    // each a few frames after the last, as a hand makes them.
    void clickAt(u64 window, const core::vector2di& at)
    {
        const auto frames = [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };
        ASSERT_TRUE(client->movePointerTo(window, at.X, at.Y));
        // A player looks at what appeared before pressing it.
        std::this_thread::sleep_for(std::chrono::milliseconds(ControlNode::pressSettleMs + 100));
        ASSERT_TRUE(client->pressButton(1, true));
        frames();
        ASSERT_TRUE(client->pressButton(1, false));
        frames();
    }

    // A key pressed and released, a few frames before the next.
    void typeKey(const char* keysym)
    {
        ASSERT_TRUE(client->pressKey(keysym, true)) << keysym;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ASSERT_TRUE(client->pressKey(keysym, false)) << keysym;
        std::this_thread::sleep_for(std::chrono::milliseconds(70));
    }
};

} // namespace test
} // namespace corvado
