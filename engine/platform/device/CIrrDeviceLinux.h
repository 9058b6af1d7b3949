#pragma once
// The device on Linux: its own window (through the OS layer) with the Irrlicht
// video drivers attached to it, the audio driver, the cursor control, the pump
// that turns window events into device messages and the frame loop. The
// process-wide device is one of these; main thread only.
#include "engine/platform/device/CIrrDeviceStub.h"
#include "engine/platform/device/SDevicePlatform.h"
#include "engine/platform/os/COsEvent.h"

#include "engine/platform/graphics/CIrrlichtLogForwarder.h"
#include "engine/platform/sound/COpenALAudioDriver.h"

#include <future>

namespace irr {
class IrrlichtDevice;
}

namespace corvado {

class CSingleInstanceGuard;
class CWindowCursorControl;
class IOsScreen;
class IOsWindow;

class CIrrDeviceLinux : public CIrrDeviceStub {
public:
    // A backlog of more device time than this since the last step is dropped:
    // only one step is made up.
    static constexpr u32 maxBacklogMs = 200;
    // How often the screen is redrawn while the application is inactive.
    static constexpr u32 inactiveRepaintMs = 200;
    // How long one pass waits for a window event while the window is minimized.
    static constexpr u32 minimizedWaitMs = 100;
    // The longest time between two repaints while the application is active,
    // whether or not anything was marked as changed.
    static constexpr u32 forcedRepaintMs = 1000;

    // Off: every stepping pass repaints, marked or not (the frame-identity
    // check draws every step this way). On when made.
    bool isSkippingUnchangedFrames() const { return skipUnchangedFrames; }
    void setSkipUnchangedFrames(bool skip) { skipUnchangedFrames = skip; }
    // The most repaints a second where vertical sync does not pace them (60,
    // a display's usual refresh); 0 for no cap.
    u32 getMaxFramesPerSecond() const { return maxFramesPerSecond; }
    void setMaxFramesPerSecond(u32 cap) { maxFramesPerSecond = cap; }

    // What a frame shows may have changed: the next stepping pass repaints.
    void markSceneChanged() override { sceneChanged = true; }
    // As markSceneChanged, but when nothing else asks for the repaint, its
    // message lets the drawer skip a frame that looks like the last one.
    void markSceneNodeChanged() override { nodesChanged = true; }
    // Whether the last repaint was asked for by a change (not by the
    // forced repaint nor by skipUnchangedFrames being off).
    bool wasLastRepaintMarked() const { return lastRepaintMarked; }
    // Repaint messages sent, and those of them whose drawer skipped the frame.
    u32 getRepaintCount() const { return repaintCount; }
    u32 getSkippedRepaintCount() const { return skippedRepaintCount; }

    // A software rasteriser that can copy parts of its back buffer to the
    // window: every frame is copied, never swapped, and a frame may be drawn
    // and shown in regions; the frame cap applies. Decided with each driver.
    bool presentsRegions() const override { return regionPresenting; }
    // With frames copied to the window, the back buffer holds the frame
    // shown (the window itself reads as black under Mesa): that is read.
    video::IImage* createFrameShot() override;
    void setDrawRegion(const core::recti* region) override;
    void presentFrame(const std::vector<core::recti>* regions = nullptr) override;
    // Frames shown in regions, and the pixels those regions held together.
    u32 getPartialFrameCount() const { return partialFrameCount; }
    u64 getPartialFrameArea() const { return partialFrameArea; }
    // Copies of the back buffer to the window, every frame's.
    u64 getWindowCopyCount() const { return windowCopyCount; }

    // Makes the window (unless params ask for the NULL driver), the video
    // driver of params.driverType and the audio driver. See createDevice for
    // the result when the video driver fails.
    explicit CIrrDeviceLinux(const SCreationParameters& params, const SDevicePlatform& platform = SDevicePlatform());
    ~CIrrDeviceLinux() override;

    // startFrameLoop, then runOnePass until the loop ends. True.
    bool run() override;
    // Sets running and starts the steps from the current device time.
    void startFrameLoop();
    // One pass of the frame loop:
    // 1. the device time is brought up to date and every pending window event
    //    is handled (while minimized, the pass first waits for one);
    // 2. a pending resize is applied;
    // 3. minimized: the clock stops, nothing else;
    // 4. active: the clock runs; when at least framePeriodMs passed since the
    //    last step, elapsed-time messages follow: fixed steps of frameStepMs
    //    while a whole step is due (the remainder carries over), else one
    //    message of the time passed; a backlog over maxBacklogMs makes up
    //    one step only. Inactive: the clock stands;
    // 5. after a stepping pass a repaint is due when something shown may have
    //    changed (markSceneChanged, markSceneNodeChanged, the window's own
    //    events), when skipUnchangedFrames is off, or when the last frame
    //    drawn is forcedRepaintMs old; while inactive every pass repaints. A
    //    due repaint waits for the frame cap (maxFramesPerSecond, where
    //    vertical sync does not pace the frames). When only
    //    markSceneNodeChanged asked for it, its message says so (nodesOnly),
    //    and a drawer that finds the frame unchanged may skip it (skipped):
    //    the cap and the forced repaint count from the last frame drawn;
    // 6. the pass then waits until the next step or capped repaint is due
    //    (no wait for a framePeriodMs of 1 or less), or inactiveRepaintMs
    //    while inactive; on the system's clock a window event ends the wait.
    // False once the loop has ended (window destroyed, closeDevice).
    bool runOnePass();

    // Also destroys the window (which sends the window-destroyed message).
    void closeDevice() override;
    void sleep(u32 ms, bool pauseClock) override;
    // 1. the window-size and driver checks (false, nothing changed, for a
    //    window size below 1);
    // 2. the video-driver-destroyed message, then the old driver goes;
    // 3. a window is made when none is open and a real driver is asked for;
    //    an open window is kept (restyled for the new full-screen flag);
    // 4. the driver of params.driverType: 0 Irrlicht's NULL driver, 1 and 2
    //    (Direct3D, which says once that OpenGL stands in) and 3 the OpenGL
    //    driver on the window; the video-driver-created message follows.
    // False without a driver. The audio driver and the receivers are kept.
    bool resetDevice(const SCreationParameters& params) override;
    ICursorControl* getCursorControl() override;
    // Filled from the screen on the first call.
    const CVideoModeList& getVideoModeList() override;
    void setWindowCaption(const wchar_t* text) override;
    void setResizable(bool resizable) override;
    bool isWindowActive() const override { return active; }
    bool isWindowFocused() const override { return focused; }
    // Our own flag: only an unmapped (iconified) window is minimized, never a
    // maximized one.
    bool isWindowMinimized() const override { return minimized; }
    bool setGammaRamp(f32 red, f32 green, f32 blue, f32 brightness, f32 contrast) override;
    bool getGammaRamp(f32& red, f32& green, f32& blue, f32& brightness, f32& contrast) override;
    // http and https only, through xdg-open. False (logged) otherwise.
    bool openUrl(const c8* address) override;

    bool isWindowShown() const { return shown; }
    bool isResizePending() const { return resized; }
    // The window object (open or not), lent; null before the first window.
    IOsWindow* getOsWindow() const { return window.get(); }
    // The guard learns the id of every window the device makes, so that a
    // second start can raise it. Lent: it must outlive the device, or be
    // replaced by null first.
    void setInstanceGuard(CSingleInstanceGuard* guard);

    // What the window pump does with one event (the window procedure): keys
    // EET_KEY_DOWN/EET_KEY_UP, buttons EET_LEFT_BUTTON_DOWN to
    // EET_MIDDLE_BUTTON_UP, moves EET_MOUSE_MOVE (while shown), the wheel
    // EET_MOUSE_WHEEL (while active), focus EET_WINDOW_FOCUS and activation
    // EET_APPLICATION_ACTIVATION, the repaint EET_REPAINT (while inactive), the
    // close request EET_CLOSE_REQUEST (unless consumed, the window is
    // destroyed: EET_WINDOW_DESTROYED and the end of the loop), minimize and
    // restore flags, and resizes.
    void handleOsEvent(const COsEvent& event);

private:
    bool createWindow();
    bool createDriver(u32 kind);
    // Whether the OpenGL driver may be asked for vertical sync. Irrlicht's
    // driver then sets its context's swap interval without asking whether
    // the display has one; where it has none (a software driver) the request
    // goes to the X server, which does not own the context and answers with
    // an error. False is logged once.
    bool screenOffersSwapControl();
    // Before an OpenGL device: whether the threads a software rasteriser
    // starts (one a usable processor, or LP_NUM_THREADS) can run. When they
    // cannot and the variable is unset, it is set to 0 (the rasteriser then
    // draws on the calling thread); when it is set, false: the driver would
    // wait for ever on threads that never started.
    bool rasteriserThreadsCanRun();
    bool createAudioDriver(u32 kind);
    // Takes the audio driver being opened in the background, once it is open
    // (logged and announced as createAudioDriver does); nothing when none is.
    void finishAudioDriver();
    void adoptAudioDriver(IAudioDriver* made);
    void dropVideoDriver();
    // Windowed: the client area goes back to windowSize.
    void resizeWindow();
    void applyPendingResize();
    void pumpWindowEvents();
    // Sends the due elapsed-time messages; true when it sent any.
    bool stepClock();
    // The time until the next step or capped repaint is due.
    u32 timeToNextDue() const;
    u32 minRepaintIntervalMs() const;
    void waitBetweenPasses(u32 ms);
    void sendRepaint();
    void destroyWindow();
    void onWindowDestroyed();
    // The window holds the screen saver off exactly while the application is
    // active (the Win32 device refuses SC_SCREENSAVE and SC_MONITORPOWER then).
    void updateScreenSaver();
    void sendMouseMessage(const COsEvent& event, bool press);
    IOsScreen* getScreen();

    bool skipUnchangedFrames;
    u32 maxFramesPerSecond;
    SDevicePlatform platform;
    // The OpenAL driver while its device opens on a worker thread, and the
    // opening (its failure text is written by the worker, read after get).
    CSharedRef<COpenALAudioDriver> openingAudio;
    std::future<bool> audioOpening;
    core::stringc audioFailure;
    // Outlives every Irrlicht device, which calls it.
    CIrrlichtLogForwarder logForwarder;
    CSharedRef<IOsWindow> window;
    CSharedRef<IOsScreen> screen;
    CSharedRef<CWindowCursorControl> cursorControl;
    irr::IrrlichtDevice* irrDevice; // one Irrlicht reference
    CSingleInstanceGuard* instanceGuard;
    bool shown;
    bool active;
    bool focused;
    bool minimized;
    bool resizable;
    bool resized;
    // The window-destroyed message went out for the window that is closed now.
    bool destroyReported;
    bool vsyncRefusalLogged;
    bool direct3DNoteLogged;
    // The device runs on the system's clock: waits end at window events.
    bool waitsOnWindow;
    // The driver's swaps are paced by vertical sync: no frame cap.
    bool vsyncPaced;
    bool regionPresenting;
    bool sceneChanged;
    bool nodesChanged;
    bool repaintPending;
    bool lastRepaintMarked;
    // Of the last frame drawn (not skipped).
    u32 lastRepaintTime;
    u32 repaintCount;
    u32 skippedRepaintCount;
    u32 partialFrameCount;
    u64 partialFrameArea;
    u64 windowCopyCount = 0;
    // The copies a frame drawn in regions is shown with: the regions merged
    // while a merge copies at most copyGrowthAllowance pixels more, at most
    // maxCopiesPerFrame of them. Under Xvfb and Mesa's software driver a copy
    // costs about 60 us of the game's and the server's time together, as
    // much as the server takes for some 200,000 more pixels of one copy.
    // Storage kept across frames.
    static constexpr u32 maxCopiesPerFrame = 4;
    static constexpr s64 copyGrowthAllowance = 192 * 1024;
    // One copy of the regions' box where it adds at most this many pixels to
    // theirs: each copy also flushes the driver, wakes its threads and waits
    // for the server (about 140 us), as much as some 400,000 pixels more of
    // one copy. Outside the regions the back buffer holds the frame shown.
    static constexpr s64 boxGrowthAllowance = 384 * 1024;
    std::vector<core::recti> copyRegions;
};

// The name the game knows the platform device by.
using CIrrDeviceWin32 = CIrrDeviceLinux;

// A new device; null (the device dropped) when params ask for a real video
// driver and none could be made. The caller drops it.
IDevice* createDevice(const SCreationParameters& params, const SDevicePlatform& platform = SDevicePlatform());

// The process-wide device's creation: the NULL driver, an 800x600 window size,
// 16 bits, no window.
IDevice* createDeviceInstance();
// Whether the process-wide device, once made, opens its OpenAL device in the
// background (SDevicePlatform::openAudioInBackground); off unless the game's
// start-up asks before the first IDevice::Instance().
void setProcessDeviceOpensAudioInBackground(bool background);

} // namespace corvado
