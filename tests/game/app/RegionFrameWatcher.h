#pragma once
// Checks frames drawn in regions in a game running under Xvfb: after each
// one, the picture the X server shows must equal the same frame drawn whole.
// The whole frame is drawn again into the back buffer (nothing shown, the
// back buffer then holds what it held) and read back. Every tenth whole frame
// is compared with the back buffer too. Add it as a receiver after whatever
// draws. Main thread only.
#include "engine/core/CEventSystem.h"
#include "engine/core/IEventHandler.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/device/CIrrDeviceLinux.h"
#include "engine/platform/graphics/CQuadBatch.h"
#include "game/app/GGameApplication.h"
#include "tests/support/RgbImage.h"
#include "tests/support/X11TestClient.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <irrlicht/IVideoDriver.h>

#include <string>
#include <vector>

namespace quorvane {
namespace testing {

using namespace corvado;

class CRegionFrameWatcher : public corvado::IEventHandler {
public:
    CRegionFrameWatcher(CIrrDeviceLinux* watched, GGameApplication* game, test::X11TestClient* client)
        : device(watched), app(game), reader(*client)
    {
        setEventMask(EEC_FLOW);
    }

    bool handleMessage(CEvent* msg) override
    {
        video::IVideoDriver* driver = device->getVideoDriver();
        if (msg->getType() != EET_REPAINT || static_cast<CEventRepaint*>(msg)->skipped || !driver)
            return false;
        const bool partial = device->getPartialFrameCount() != partialSeen;
        partialSeen = device->getPartialFrameCount();
        if (!partial && wholeFrames++ % 10 != 0)
            return false;
        test::SRgbImage shown;
        if (!reader.read(device->getCreationParams().windowId) || !reader.getNewest(shown)) {
            ++unread;
            return false;
        }
        if (partial) {
            ++partialChecked;
            redrawWhole(driver);
        } else {
            ++wholeChecked;
        }
        const core::dimension2du size = driver->getScreenSize();
        std::vector<u8> rgba(size_t(size.Width) * size.Height * 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, GLsizei(size.Width), GLsizei(size.Height), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        if (shown.width != size.Width || shown.height != size.Height) {
            faults.push_back("a window of another size");
            return false;
        }
        for (u32 y = 0; y < size.Height; ++y) {
            // OpenGL's rows run from the bottom.
            const u8* row = rgba.data() + size_t(size.Height - 1 - y) * size.Width * 4;
            for (u32 x = 0; x < size.Width; ++x) {
                const u32 drawn = (u32(row[x * 4]) << 16) | (u32(row[x * 4 + 1]) << 8) | row[x * 4 + 2];
                if (drawn != shown.at(x, y)) {
                    faults.push_back(std::string(partial ? "a partial" : "a whole") + " frame at " +
                                     std::to_string(device->getTimer()->getTime()) + " ms differs at " +
                                     std::to_string(x) + "," + std::to_string(y));
                    return false;
                }
            }
        }
        return false;
    }

    // Every frame watched was read and equalled the same frame drawn whole.
    ::testing::AssertionResult allEqualWhole() const
    {
        if (unread != 0)
            return ::testing::AssertionFailure() << unread << " frames could not be read";
        if (!faults.empty())
            return ::testing::AssertionFailure() << faults.size() << " frames differ, the first: " << faults.front();
        return ::testing::AssertionSuccess();
    }

    void redrawWhole(video::IVideoDriver* driver)
    {
        driver->beginScene(true, true, video::SColor(0));
        app->getScreenSceneManager()->render(driver);
        if (CQuadBatch* batch = device->getQuadBatch())
            batch->flush();
        for (const core::recti& bar : app->getLetterboxBars())
            driver->draw2DRectangle(video::SColor(0xff000000), bar);
    }

    CIrrDeviceLinux* device;
    GGameApplication* app;
    test::X11FrameReader reader;
    u32 partialSeen = 0;
    u32 wholeFrames = 0;
    u32 partialChecked = 0;
    u32 wholeChecked = 0;
    u32 unread = 0;
    std::vector<std::string> faults;
};

} // namespace testing
} // namespace quorvane
