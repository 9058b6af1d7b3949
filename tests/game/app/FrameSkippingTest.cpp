// The frames the loop skips are the frames nothing changed: the game runs its
// real screens drawing every step, and each frame that no change mark asked
// for must equal, pixel for pixel, the frame before it (which is what the
// screen would have kept showing had the frame been skipped).
#include "engine/core/CEventSystem.h"
#include "engine/core/IEventHandler.h"
#include "engine/platform/device/CIrrDeviceLinux.h"
#include "game/app/GGameApplication.h"
#include "tests/support/InProcessGame.h"

#include <GL/gl.h>
#include <irrlicht/IVideoDriver.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace corvado;

namespace quorvane {
namespace {

// Takes each frame as the screen shows it, after the application has drawn it.
class CFrameWatcher : public IEventHandler {
public:
    CFrameWatcher(CIrrDeviceLinux* watched, std::function<std::string()> screenName)
        : device(watched), screen(std::move(screenName))
    {
        setEventMask(EEC_FLOW);
    }

    bool handleMessage(CEvent* msg) override
    {
        if (msg->getType() != EET_REPAINT || !device->getVideoDriver())
            return false;
        const core::dimension2d<u32> size = device->getVideoDriver()->getScreenSize();
        current.resize(size_t(size.Width) * size.Height * 4);
        glReadBuffer(GL_FRONT);
        glReadPixels(0, 0, GLsizei(size.Width), GLsizei(size.Height), GL_RGBA, GL_UNSIGNED_BYTE, current.data());
        ++frames;
        if (device->wasLastRepaintMarked()) {
            ++marked;
        } else if (previous.size() == current.size()
                   && std::memcmp(previous.data(), current.data(), current.size()) != 0) {
            faults.push_back(screen() + " at " + std::to_string(device->getTimer()->getTime()) + " ms");
        }
        previous.swap(current);
        return false;
    }

    CIrrDeviceLinux* device;
    std::function<std::string()> screen;
    std::vector<unsigned char> previous, current;
    u32 frames = 0;
    u32 marked = 0;
    std::vector<std::string> faults;
};

class FrameSkippingTest : public testing::InProcessGame {};

TEST_F(FrameSkippingTest, UnmarkedFramesEqualTheFrameBeforeThroughTransitionsHoverAndClicks)
{
    ASSERT_TRUE(startGame());
    device->setSkipUnchangedFrames(false);
    CSharedRef<CFrameWatcher> watcher(new CFrameWatcher(device.get(), [this] { return currentScreen(); }));
    device->addMessageReceiver(watcher.get(), 100);

    // The logos, the intro's loading bar and the fades between them.
    ASSERT_TRUE(runUntil([&] { return currentScreen() == "MainMenu"; }, 20000)) << currentScreen();
    ASSERT_TRUE(runFor(1500));
    // A hover on a button and off it again, then a click on it and the time its press state takes.
    const s32 x = 384 + 128, y = 372 + 28;
    ASSERT_TRUE(client.movePointerTo(window(), x, y));
    ASSERT_TRUE(runFor(600));
    ASSERT_TRUE(client.movePointerTo(window(), 40, 40));
    ASSERT_TRUE(runFor(600));
    ASSERT_TRUE(client.movePointerTo(window(), x, y));
    ASSERT_TRUE(runFor(100));
    ASSERT_TRUE(client.pressButton(1, true));
    ASSERT_TRUE(runFor(50));
    ASSERT_TRUE(client.pressButton(1, false));
    ASSERT_TRUE(runFor(2500));

    device->removeMessageReceiver(watcher.get());
    EXPECT_TRUE(watcher->faults.empty()) << watcher->faults.size() << " unmarked frames changed, the first on "
                                         << (watcher->faults.empty() ? "" : watcher->faults.front());
    EXPECT_GT(watcher->frames, 500u);
    // The idle stretches must leave most frames unmarked, or the check proves nothing.
    EXPECT_LT(watcher->marked, watcher->frames / 2) << watcher->marked << " of " << watcher->frames;
}

} // namespace
} // namespace quorvane
