/*
 * Runs a device in a test with its time, window events and drivers under the test's control.
 * FakePlatform owns one clock, window and screen, and its make() packs them into the
 * SDevicePlatform for the device, so test and device act on the same objects: the test queues
 * events or moves the clock, the device reacts, and the test then looks at the recorded calls.
 * Waiting for a window event with none queued moves the clock on instead of blocking.
 * RecordingReceiver and LogCapture sit at the other end and keep what was sent to them or logged.
 */
#pragma once
// Stand-ins for what the device takes from the system, so that its frame loop,
// receivers and window messages run without X and without sleeping: a clock
// moved by hand, a scripted window with its cursor, a screen, Irrlicht NULL
// devices in place of real drivers, and a receiver that records what it gets.
#include "engine/core/CEngineLog.h"
#include "engine/core/CEventInput.h"
#include "engine/core/CEventSystem.h"
#include "engine/core/CSharedRef.h"
#include "engine/core/IEventHandler.h"
#include "engine/platform/device/CDeviceClock.h"
#include "engine/platform/device/CIrrDeviceLinux.h"
#include "engine/platform/device/SDevicePlatform.h"
#include "engine/platform/os/IOsCursor.h"
#include "engine/platform/os/IOsScreen.h"
#include "engine/platform/os/IOsWindow.h"

#include <irrlicht/irrlicht.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace corvado {
namespace test {

// Time stands still between calls: two reads give the same value unless advance(), wait() or a
// write to nowMs came between them.
class FakeClock : public CDeviceClock {
public:
    void advance(u32 ms) { nowMs += ms; }
    u32 nowMs = 1000;
    std::vector<u32> sleeps;

protected:
    u32 readRealTime() const override { return nowMs; }
    // Jumps over the asked time at once. With nowMs at 1000, wait(16) appends 16 to sleeps and the
    // next read gives 1016. advance() moves the time without an entry in sleeps.
    void wait(u32 ms) override
    {
        sleeps.push_back(ms);
        nowMs += ms;
    }
};

class FakeOsCursor : public IOsCursor {
public:
    bool getPosition(core::vector2d<s32>& out) override
    {
        // On failure out keeps what the caller had in it.
        if (!readable)
            return false;
        out = position;
        return true;
    }
    bool setPosition(s32 x, s32 y) override
    {
        // Recorded before the check, so moves also holds the ones that failed, while position
        // changes on success alone.
        moves.push_back(core::vector2d<s32>(x, y));
        if (!readable)
            return false;
        position.set(x, y);
        return true;
    }
    void setVisible(bool flag) override
    {
        visible = flag;
        ++visibilityCalls;
    }
    bool isVisible() const override { return visible; }
    bool setImage(const video::SColor* pixels, u32 width, u32 height, s32 hotX, s32 hotY) override
    {
        // A null image is recorded as an empty vector, so the call still counts. Otherwise the
        // pixels are copied, and the caller may reuse its buffer afterwards.
        imageCalls.push_back(pixels ? std::vector<video::SColor>(pixels, pixels + width * height)
                                    : std::vector<video::SColor>());
        imageSize = core::dimension2d<u32>(width, height);
        hotSpot.set(hotX, hotY);
        return true;
    }

    bool readable = true;
    core::vector2d<s32> position{0, 0};
    std::vector<core::vector2d<s32>> moves;
    bool visible = true;
    u32 visibilityCalls = 0;
    std::vector<std::vector<video::SColor>> imageCalls;
    core::dimension2d<u32> imageSize{0, 0};
    core::vector2d<s32> hotSpot{0, 0};
};

// Behaves as the X window does towards the device: open gives an id, close
// destroys at once and queues EOET_DESTROYED, the flags follow the events that
// the test queues.
class FakeOsWindow : public IOsWindow {
public:
    FakeOsWindow() : cursor(new FakeOsCursor) {}

    bool open(u32 width, u32 height, bool full) override
    {
        ++openCount;
        // A second open of an open window fails just as openFails does. Both attempts are already
        // in openCount, and neither touches the id, size or flags.
        if (openFails || isOpen())
            return false;
        // A reopened window gets another id, 0x400001 first and 0x400002 after a close, so a test
        // can tell the two apart.
        nativeId = nextId++;
        size.set(width, height);
        fullScreen = full;
        return true;
    }
    void close() override
    {
        // Closing a closed window does nothing, so one open leads to at most one EOET_DESTROYED
        // and one step of closeCount.
        if (!isOpen())
            return;
        screenSaverSuspended = false;
        nativeId = 0;
        ++closeCount;
        // Goes behind the events already queued. The queue outlives the close, so those are still
        // handed out first.
        events.push_back(event(EOET_DESTROYED));
    }
    bool isOpen() const override { return nativeId != 0; }
    bool nextEvent(COsEvent& out) override
    {
        if (events.empty())
            return false;
        out = events.front();
        events.pop_front();
        return true;
    }
    bool waitEvent(COsEvent& out, u32 timeoutMs) override
    {
        waits.push_back(timeoutMs);
        // Only an empty queue costs time: the clock then moves by the whole timeoutMs and the call
        // returns false. With an event queued, time stands still. The clock's sleeps get no entry,
        // as this uses advance() and not wait().
        if (clock && events.empty())
            clock->advance(timeoutMs);
        return nextEvent(out);
    }
    bool hasCloseRequest() override
    {
        // Looks without taking: the request stays queued and still comes out of nextEvent() in its
        // turn.
        for (const COsEvent& e : events)
            if (e.type == EOET_CLOSE_REQUEST)
                return true;
        return false;
    }
    // Null becomes an empty title, since a std::wstring cannot be assigned from a null pointer.
    void setTitle(const wchar_t* text) override { title = text ? text : L""; }
    bool setFullScreen(bool full) override
    {
        fullScreen = full;
        return true;
    }
    bool isFullScreen() const override { return fullScreen; }
    bool resize(u32 width, u32 height) override
    {
        // Records the request and reports success, but leaves size alone. A test that wants the
        // new size to show has to set size itself.
        resizes.push_back(core::dimension2d<u32>(width, height));
        return true;
    }
    void setResizable(bool flag) override { resizable = flag; }
    core::dimension2d<u32> getSize() const override { return size; }
    bool isActive() const override { return isOpen(); }
    bool isShown() const override { return isOpen(); }
    bool isMinimized() const override { return false; }
    void activate() override { ++activateCount; }
    // Holds only while the window is open, and close() resets it, so a request made on a closed
    // window leaves the flag false.
    void suspendScreenSaver(bool suspend) override { screenSaverSuspended = suspend && isOpen(); }
    u64 getNativeId() const override { return nativeId; }
    IOsCursor* getCursor() override { return cursor.get(); }

    static COsEvent event(EOsEventType type)
    {
        COsEvent e;
        e.type = type;
        return e;
    }
    void push(const COsEvent& e) { events.push_back(e); }
    void push(EOsEventType type) { events.push_back(event(type)); }

    CSharedRef<FakeOsCursor> cursor;
    FakeClock* clock = nullptr; // waiting moves it on, when set
    std::deque<COsEvent> events;
    std::vector<u32> waits;
    std::vector<core::dimension2d<u32>> resizes;
    std::wstring title;
    core::dimension2d<u32> size{0, 0};
    bool fullScreen = false;
    bool resizable = false;
    bool openFails = false;
    bool screenSaverSuspended = false;
    u32 openCount = 0;
    u32 closeCount = 0;
    u32 activateCount = 0;
    u64 nativeId = 0;
    u64 nextId = 0x400001;
};

class FakeOsScreen : public IOsScreen {
public:
    bool getVideoModes(core::array<SOsVideoMode>& out, SOsVideoMode& desktopMode) override
    {
        ++modeQueries;
        out = modes;
        desktopMode = desktop;
        return true;
    }
    // Keeps the three colour values and drops brightness and contrast, which getGammaRamp()
    // reports as 0.
    bool setGammaRamp(f32 red, f32 green, f32 blue, f32 brightness, f32 contrast) override
    {
        gamma[0] = red;
        gamma[1] = green;
        gamma[2] = blue;
        return true;
    }
    bool getGammaRamp(f32& red, f32& green, f32& blue, f32& brightness, f32& contrast) override
    {
        red = gamma[0];
        green = gamma[1];
        blue = gamma[2];
        brightness = contrast = 0.f;
        return true;
    }

    bool offersSwapControl() override
    {
        // Counted so that a test can see whether the device asks once or again and again.
        ++swapControlQueries;
        return swapControl;
    }
    // No context of its own to copy from.
    bool offersCopySubBuffer() override { return false; }
    bool copySubBuffer(s32, s32, s32, s32) override { return false; }

    core::array<SOsVideoMode> modes;
    SOsVideoMode desktop;
    u32 modeQueries = 0;
    bool swapControl = true;
    u32 swapControlQueries = 0;
    f32 gamma[3] = {1.f, 1.f, 1.f};
};

// Records each message: its id and, for time and mouse messages, its numbers.
class RecordingReceiver : public IEventHandler {
public:
    explicit RecordingReceiver(u32 eventMask = 0xFFFFFFFF) { setEventMask(eventMask); }

    // Records first and answers last, so a consumed message is in the lists too. onMessage, when
    // set, replaces consumeAll: with consumeAll true and a callback that returns false, the result
    // is false.
    bool handleMessage(CEvent* msg) override
    {
        ids.push_back(msg->getType());
        // The list holds the message object itself, not a copy, so a change made to it after this
        // call shows here as well.
        messages.push_back(CSharedRef<CEvent>::share(msg));
        if (msg->getType() == EET_TIME_ELAPSED)
            steps.push_back(static_cast<CEventTimeElapsed*>(msg)->elapsedMs);
        // steps and points get entries for their own kinds of message alone, so their indexes do
        // not match those of ids and messages.
        if (msg->isKindOf(EET_MOUSE)) {
            const CEventMouse* mouse = static_cast<CEventMouse*>(msg);
            points.push_back(core::vector2d<s32>(mouse->x, mouse->y));
        }
        return onMessage ? onMessage(msg) : consumeAll;
    }

    u32 count(s32 id) const
    {
        u32 n = 0;
        for (s32 seen : ids)
            n += seen == id ? 1 : 0;
        return n;
    }
    // Empties the records but keeps consumeAll, onMessage and the event mask, so the receiver goes
    // on answering as before.
    void clear()
    {
        ids.clear();
        messages.clear();
        steps.clear();
        points.clear();
    }

    std::vector<s32> ids;
    std::vector<CSharedRef<CEvent>> messages;
    std::vector<u32> steps;
    std::vector<core::vector2d<s32>> points;
    bool consumeAll = false;
    std::function<bool(CEvent*)> onMessage;
};

// The platform of a device under test: the fakes above and Irrlicht NULL
// devices for every driver kind (recording the parameters asked for).
struct FakePlatform {
    FakePlatform()
        : clock(new FakeClock), window(new FakeOsWindow), screen(new FakeOsScreen)
    {
        // A bare pointer that adds no reference, so the clock must live as long as anything waits
        // on the window.
        window->clock = clock.get();
        SOsVideoMode mode;
        mode.width = 1280;
        mode.height = 1024;
        mode.depth = 24;
        screen->modes.push_back(mode);
        screen->desktop = mode;
    }

    // The result shares the members below instead of getting new objects. Its Irrlicht callback
    // captures this, so the FakePlatform must stay alive and in place for as long as the device
    // may create drivers.
    SDevicePlatform make()
    {
        SDevicePlatform platform;
        platform.clock = clock;
        CSharedRef<FakeOsWindow> w = window;
        platform.createWindow = [w]() -> IOsWindow* {
            // The lambda keeps one reference for itself, and grab() adds one for the caller to
            // drop. Without it that drop would take away a reference held here. Calling twice
            // gives the same window twice.
            w->grab();
            return w.get();
        };
        CSharedRef<FakeOsScreen> s = screen;
        platform.createScreen = [s]() -> IOsScreen* {
            s->grab();
            return s.get();
        };
        platform.createIrrlichtDevice = [this](const irr::SIrrlichtCreationParameters& asked) -> irr::IrrlichtDevice* {
            // Stored before the failure check, so refused requests can be examined too.
            requested.push_back(asked);
            if (driversFail)
                return nullptr;
            // Only the window size and the event receiver are carried over. The driver type is
            // forced to EDT_NULL, so the type asked for has to be read from requested.
            irr::SIrrlichtCreationParameters p;
            p.DriverType = video::EDT_NULL;
            p.WindowSize = asked.WindowSize;
            p.EventReceiver = asked.EventReceiver;
            return irr::createDeviceEx(p);
        };
        platform.audioDriverType = EDADT_NULL;
        return platform;
    }

    CSharedRef<FakeClock> clock;
    CSharedRef<FakeOsWindow> window;
    CSharedRef<FakeOsScreen> screen;
    std::vector<irr::SIrrlichtCreationParameters> requested;
    bool driversFail = false;
};

// Captures the engine log's lines while it lives.
class LogCapture {
public:
    LogCapture()
    {
        // The sink captures this, so the capture must not be moved while it is registered.
        // Severity is dropped, and a null text becomes an empty line.
        CEngineLog::Instance().setSink(
            [this](s32 severity, const c8* text, const c8*) { lines.push_back(text ? text : ""); });
    }
    // Sets no sink instead of an earlier one, so captures are to be used one after another and not
    // nested.
    ~LogCapture() { CEngineLog::Instance().setSink(nullptr); }
    bool has(const std::string& line) const
    {
        for (const std::string& l : lines) {
            // Compares whole lines, so a part of a line does not match.
            if (l == line)
                return true;
        }
        return false;
    }

    std::vector<std::string> lines;
};

} // namespace test
} // namespace corvado
