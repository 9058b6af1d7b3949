#pragma once
// Checks frame skipping while a device repaints every step (its
// skipUnchangedFrames off): after each repaint it takes the frame as the X
// server shows it, and every frame no change mark asked for (or that the
// drawer found unchanged, which it would have skipped) must equal,
// pixel for pixel, the frame before it, which is what the screen would have
// kept showing had the frame been skipped. The frame is read through a second
// X client: Mesa's software driver under Xvfb answers glReadPixels on the
// front buffer with a picture that never changes. Add it as a receiver after
// whatever draws. Main thread only.
#include "engine/core/CEventSystem.h"
#include "engine/core/IEventHandler.h"
#include "engine/platform/device/CIrrDeviceLinux.h"
#include "tests/support/X11TestClient.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace corvado {
namespace test {

class CFrameIdentityWatcher : public IEventHandler {
public:
    // where names the moment of a fault, as "<screen> at <ms>".
    CFrameIdentityWatcher(CIrrDeviceLinux* watched, X11TestClient* client, std::function<std::string()> where)
        : device(watched), reader(*client), describe(std::move(where))
    {
        setEventMask(EEC_FLOW);
    }

    bool handleMessage(CEvent* msg) override
    {
        if (msg->getType() != EET_REPAINT || !device->getVideoDriver())
            return false;
        if (!reader.read(device->getCreationParams().windowId)) {
            ++unread;
            return false;
        }
        ++frames;
        const bool differs = reader.hasPrevious() && !reader.sameAsPrevious();
        // A frame found to look like the one before would have been skipped.
        const bool unchanged = static_cast<CEventRepaint*>(msg)->unchanged;
        if (unchanged)
            ++foundUnchanged;
        if (device->wasLastRepaintMarked() && !unchanged)
            ++marked;
        else if (differs)
            faults.push_back(describe());
        if (differs)
            ++changed;
        return false;
    }

    // The first fault, for a failure message.
    std::string firstFault() const { return faults.empty() ? std::string() : faults.front(); }

    CIrrDeviceLinux* device;
    X11FrameReader reader;
    std::function<std::string()> describe;
    u32 frames = 0;
    // Marked frames whose drawer found them unchanged count as unmarked.
    u32 marked = 0;
    u32 foundUnchanged = 0;
    // Frames that differ from the one before: none would mean the check sees nothing.
    u32 changed = 0;
    u32 unread = 0;
    std::vector<std::string> faults;
};

} // namespace test
} // namespace corvado
