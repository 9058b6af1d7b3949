#include "engine/platform/device/CIrrDeviceLinux.h"

#include "engine/core/CEventInput.h"
#include "engine/core/CEventSystem.h"
#include "engine/core/CProperties.h"
#include "engine/platform/content/CContentManager.h"
#include "engine/platform/device/CContentProcessorsManager.h"
#include "engine/platform/device/CVideoModeList.h"
#include "engine/platform/device/CWindowCursorControl.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/graphics/CQuadBatch.h"
#include "engine/platform/os/CMiniDumpWriter.h"
#include "engine/platform/os/CSingleInstanceGuard.h"
#include "engine/platform/sound/CSoundManager.h"
#include "engine/platform/sound/IAudioDriver.h"
#include "tests/engine/platform/device/DeviceTestSupport.h"
#include "tests/support/X11TestClient.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace corvado {
namespace test {
namespace {

SCreationParameters openGLParameters(u32 kind = EDDT_OPENGL)
{
    SCreationParameters params;
    params.driverType = kind;
    params.windowSize = core::dimension2d<s32>(1024, 768);
    params.bits = 32;
    return params;
}

// A device made as the process device is (the NULL driver, no window), on
// the real platform without sound.
CSharedRef<CIrrDeviceLinux> makeSilentNullDevice()
{
    SDevicePlatform platform;
    platform.audioDriverType = EDADT_NULL;
    return CSharedRef<CIrrDeviceLinux>(new CIrrDeviceLinux(SCreationParameters(), platform));
}

// A device on the fakes, made as the process device is (the NULL driver, no
// window), with a receiver that takes every message.
class CIrrDeviceLinuxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = CSharedRef<CIrrDeviceLinux>(new CIrrDeviceLinux(SCreationParameters(), fake.make()));
        recorder = CSharedRef<RecordingReceiver>(new RecordingReceiver);
        device->addMessageReceiver(recorder.get(), 0);
    }

    // Reset to a real driver, then a running loop whose steps count from now.
    void startRunning(u32 periodMs = 10, u32 stepMs = 10)
    {
        ASSERT_TRUE(device->resetDevice(openGLParameters()));
        device->setFramePeriodMs(periodMs);
        device->setFrameStepMs(stepMs);
        device->startFrameLoop();
        recorder->clear();
        fake.clock->sleeps.clear();
    }

    u32 carried() const { return device->getTimer()->getTime() - device->getLastStepTime(); }

    FakePlatform fake;
    CSharedRef<CIrrDeviceLinux> device;
    CSharedRef<RecordingReceiver> recorder;
};

TEST_F(CIrrDeviceLinuxTest, StartsWithTheNullDriverAndNoWindow)
{
    EXPECT_NE(nullptr, device->getVideoDriver());
    EXPECT_EQ(video::EDT_NULL, device->getVideoDriver()->getDriverType());
    EXPECT_TRUE(device->getQuadBatch());
    EXPECT_EQ(0u, fake.window->openCount);
    EXPECT_EQ(nullptr, device->getOsWindow());
    EXPECT_EQ(nullptr, device->getCursorControl());
    EXPECT_EQ(0u, device->getCreationParams().windowId);
    EXPECT_FALSE(device->isWindowActive());
    ASSERT_TRUE(device->getAudioDriver());
    core::stringc description;
    device->getAudioDriver()->getDescription(description);
    EXPECT_EQ(core::stringc("Null audio device"), description);
    ASSERT_EQ(1u, fake.requested.size());
    EXPECT_EQ(video::EDT_NULL, fake.requested[0].DriverType);
    EXPECT_EQ(nullptr, fake.requested[0].WindowId);

    // The content processors' manager came with the driver, first in line.
    ASSERT_TRUE(device->getProcessorsManager());
    ASSERT_EQ(3u, device->getReceiverCount());
    EXPECT_EQ(static_cast<IEventHandler*>(device->getProcessorsManager()), device->getReceiver(0));
    EXPECT_EQ(CIrrDeviceStub::processorsManagerPriority, device->getReceiverPriority(0));
    // The sound-cue manager heard of the audio driver while the device was made.
    ASSERT_NE(nullptr, device->getSoundManager());
    EXPECT_EQ(device->getAudioDriver(), device->getSoundManager()->getAudioDriver());
    CSharedRef<CContentManager> content(device->createContentManager());
    EXPECT_EQ(device->getProcessorsManager(), content->getProcessorsManager());
}

TEST_F(CIrrDeviceLinuxTest, ResetToARealDriverMakesTheWindowAndAnnouncesTheDriver)
{
    LogCapture log;
    ASSERT_TRUE(device->resetDevice(openGLParameters(EDDT_DIRECT3D8)));
    EXPECT_EQ((std::vector<s32>{EET_VIDEO_DRIVER_DESTROYED, EET_VIDEO_DRIVER_CREATED}), recorder->ids);
    EXPECT_TRUE(log.has("Direct3D 8 does not exist on this system: using the OpenGL driver"));

    ASSERT_EQ(1u, fake.window->openCount);
    EXPECT_TRUE(fake.window->isOpen());
    EXPECT_EQ(core::dimension2d<u32>(1024, 768), fake.window->size);
    EXPECT_EQ(std::wstring(L"Corvado2d Title"), fake.window->title);
    EXPECT_EQ(fake.window->nativeId, device->getCreationParams().windowId);
    EXPECT_EQ(1u, fake.window->activateCount);

    const irr::SIrrlichtCreationParameters& asked = fake.requested.back();
    EXPECT_EQ(video::EDT_OPENGL, asked.DriverType);
    EXPECT_EQ(reinterpret_cast<void*>(static_cast<uintptr_t>(fake.window->nativeId)), asked.WindowId);
    EXPECT_TRUE(asked.IgnoreInput);
    EXPECT_FALSE(asked.Fullscreen);
    EXPECT_EQ(32, asked.Bits);
    EXPECT_EQ(core::dimension2d<u32>(1024, 768), asked.WindowSize);

    const CEventVideoDriverCreated* created = static_cast<CEventVideoDriverCreated*>(recorder->messages[1].get());
    EXPECT_EQ(device->getVideoDriver(), created->driver);
    EXPECT_TRUE(device->isWindowActive());
    EXPECT_TRUE(device->isWindowShown());
    ASSERT_NE(nullptr, device->getCursorControl());
}

TEST_F(CIrrDeviceLinuxTest, EveryDriverKindAndLaterResetsKeepTheWindow)
{
    const struct {
        u32 kind;
        bool made;
        video::E_DRIVER_TYPE irrlichtType;
        const char* logLine;
    } cases[] = {
        {EDDT_OPENGL, true, video::EDT_OPENGL, nullptr},
        {EDDT_DIRECT3D9, true, video::EDT_OPENGL, "Direct3D 9 does not exist on this system: using the OpenGL driver"},
        {EDDT_NULL, true, video::EDT_NULL, nullptr},
        {7, false, video::EDT_NULL, "Unable to create video driver of unknown type."},
        {EDDT_DIRECT3D8, true, video::EDT_OPENGL, nullptr}, // the Direct3D note was said already
    };
    ASSERT_TRUE(device->resetDevice(openGLParameters()));
    const u64 id = fake.window->nativeId;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        LogCapture log;
        const size_t asked = fake.requested.size();
        EXPECT_EQ(c.made, device->resetDevice(openGLParameters(c.kind)));
        EXPECT_EQ(c.made, device->getVideoDriver() != nullptr);
        EXPECT_EQ(c.made, static_cast<bool>(device->getQuadBatch()));
        if (c.made) {
            ASSERT_EQ(asked + 1, fake.requested.size());
            EXPECT_EQ(c.irrlichtType, fake.requested.back().DriverType);
        }
        if (c.logLine) {
            EXPECT_TRUE(log.has(c.logLine));
        }
        EXPECT_EQ(1u, fake.window->openCount);
        EXPECT_EQ(id, fake.window->nativeId);
        EXPECT_EQ(id, device->getCreationParams().windowId);
    }
}

// However often the device is reset to a Direct3D kind, the log says once,
// as information, that the OpenGL driver stands in.
// The frame rate the statistics show: frames shown over each whole second of
// real time, whether the driver swapped them or the device copied them.
TEST_F(CIrrDeviceLinuxTest, CountsTheFramesShownEachSecond)
{
    EXPECT_EQ(0, device->getFramesPerSecond());
    const auto showFrames = [&](u32 count, u32 apartMs) {
        for (u32 i = 0; i < count; ++i) {
            fake.clock->advance(apartMs);
            device->presentFrame();
        }
    };
    showFrames(50, 20);
    EXPECT_EQ(0, device->getFramesPerSecond()) << "a second has not passed since the first frame";
    showFrames(1, 20);
    EXPECT_EQ(50, device->getFramesPerSecond());
    showFrames(5, 200);
    EXPECT_EQ(5, device->getFramesPerSecond());
    // Skipped frames show nothing: the last rate stands until a frame ends a second.
    fake.clock->advance(3000);
    EXPECT_EQ(5, device->getFramesPerSecond());
    showFrames(1, 0);
    EXPECT_EQ(0, device->getFramesPerSecond()) << "one frame in 3 s";
}

TEST_F(CIrrDeviceLinuxTest, TheDirect3DNoteIsSaidOnceAtInformationLevel)
{
    std::vector<s32> severities;
    CEngineLog::Instance().setSink([&](s32 severity, const c8* text, const c8*) {
        if (std::string(text).find("does not exist on this system") != std::string::npos)
            severities.push_back(severity);
    });
    for (u32 kind : {EDDT_DIRECT3D8, EDDT_DIRECT3D8, EDDT_DIRECT3D9})
        EXPECT_TRUE(device->resetDevice(openGLParameters(kind)));
    CEngineLog::Instance().setSink(nullptr);
    EXPECT_EQ(std::vector<s32>{0}, severities);
}

// Vertical sync goes to the OpenGL driver only where the screen can swap with
// it; elsewhere the driver would ask the X server about a context the server
// does not own.
TEST_F(CIrrDeviceLinuxTest, VerticalSyncIsAskedForOnlyWhereTheScreenOffersIt)
{
    const struct {
        bool offered;
        u32 kind;
        bool vsync;
        bool asked;
    } cases[] = {
        {true, EDDT_OPENGL, true, true},   {false, EDDT_OPENGL, true, false}, {false, EDDT_DIRECT3D9, true, false},
        {true, EDDT_OPENGL, false, false}, {false, EDDT_NULL, true, true},
    };
    LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "offered " << c.offered << " kind " << c.kind << " vsync " << c.vsync);
        fake.screen->swapControl = c.offered;
        SCreationParameters params = openGLParameters(c.kind);
        params.vsync = c.vsync;
        ASSERT_TRUE(device->resetDevice(params));
        EXPECT_EQ(c.asked, fake.requested.back().Vsync);
    }
    EXPECT_EQ(1, std::count(log.lines.begin(), log.lines.end(),
                            "Vertical sync is not available on this display: the frames are not synced"));
}

// The window holds the screen saver off exactly while the application is
// active, and lets it go when the window closes.
TEST_F(CIrrDeviceLinuxTest, TheScreenSaverStaysAwayWhileTheApplicationIsActive)
{
    EXPECT_FALSE(fake.window->screenSaverSuspended);
    ASSERT_TRUE(device->resetDevice(openGLParameters()));
    EXPECT_TRUE(fake.window->screenSaverSuspended);
    const struct {
        EOsEventType event;
        bool suspended;
    } steps[] = {
        {EOET_FOCUS_OUT, false}, {EOET_FOCUS_IN, true}, {EOET_MINIMIZED, false},
        {EOET_SHOWN, true},      {EOET_MOUSE_MOVE, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.event);
        device->handleOsEvent(FakeOsWindow::event(step.event));
        EXPECT_EQ(step.suspended, device->isWindowActive());
        EXPECT_EQ(step.suspended, fake.window->screenSaverSuspended);
    }
    device->closeDevice();
    EXPECT_FALSE(fake.window->screenSaverSuspended);
}

TEST_F(CIrrDeviceLinuxTest, FullScreenTakesTheWholeScreenAndTheDesktopSizeWhenAsked)
{
    SCreationParameters params = openGLParameters();
    params.fullscreen = true;
    ASSERT_TRUE(device->resetDevice(params));
    EXPECT_TRUE(fake.window->fullScreen);
    EXPECT_EQ(core::dimension2d<u32>(1280, 1024), fake.requested.back().WindowSize);
    EXPECT_EQ(core::dimension2d<s32>(1024, 768), device->getCreationParams().windowSize);
    EXPECT_TRUE(device->isFullscreen());

    params.desktopSizeInFullscreen = true;
    ASSERT_TRUE(device->resetDevice(params));
    EXPECT_EQ(core::dimension2d<s32>(1280, 1024), device->getCreationParams().windowSize);

    params.fullscreen = false;
    params.desktopSizeInFullscreen = false;
    ASSERT_TRUE(device->resetDevice(params));
    EXPECT_FALSE(fake.window->fullScreen);
    ASSERT_FALSE(fake.window->resizes.empty());
    EXPECT_EQ(core::dimension2d<u32>(1024, 768), fake.window->resizes.back());
    EXPECT_FALSE(device->isFullscreen());
}

TEST_F(CIrrDeviceLinuxTest, ResetRefusesAnEmptyWindowAndReportsAFailedDriver)
{
    LogCapture log;
    SCreationParameters params = openGLParameters();
    params.windowSize.Width = 0;
    EXPECT_FALSE(device->resetDevice(params));
    EXPECT_TRUE(recorder->ids.empty()) << "nothing changed";
    EXPECT_NE(nullptr, device->getVideoDriver());

    fake.driversFail = true;
    EXPECT_FALSE(device->resetDevice(openGLParameters()));
    EXPECT_EQ((std::vector<s32>{EET_VIDEO_DRIVER_DESTROYED}), recorder->ids);
    EXPECT_EQ(nullptr, device->getVideoDriver());
    EXPECT_FALSE(device->getQuadBatch());
    EXPECT_TRUE(log.has("Could not create OpenGL driver."));

    fake.driversFail = false;
    EXPECT_TRUE(device->resetDevice(openGLParameters()));
    EXPECT_NE(nullptr, device->getVideoDriver());
}

TEST(CIrrDeviceLinux, CreateDeviceGivesNullWhenTheRealDriverFails)
{
    FakePlatform fake;
    fake.driversFail = true;
    IDevice* device = createDevice(openGLParameters(), fake.make());
    EXPECT_EQ(nullptr, device);
    EXPECT_EQ(1u, fake.window->closeCount);

    fake.driversFail = false;
    device = createDevice(openGLParameters(), fake.make());
    ASSERT_NE(nullptr, device);
    EXPECT_NE(nullptr, device->getVideoDriver());
    device->drop();
}

// The frame loop's steps, one pass after the given time since the last step.
TEST_F(CIrrDeviceLinuxTest, ThePassSendsFixedStepsAndCarriesTheRest)
{
    const struct {
        u32 periodMs;
        u32 stepMs;
        u32 sinceLastStepMs;
        std::vector<u32> steps;
        u32 carriedMs;
    } cases[] = {
        {10, 10, 35, {10, 10, 10}, 5},
        {10, 10, 7, {}, 7},
        {10, 10, 10, {10}, 0},
        {5, 15, 12, {12}, 0},
        {5, 15, 40, {15, 15}, 10},
        {5, 15, 4, {}, 4},
        // A stall: exactly one step is made up.
        {10, 10, 250, {10}, 0},
        {5, 15, 250, {15}, 0},
        {10, 10, 201, {10}, 0},
        {10, 10, 200, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.periodMs << "/" << c.stepMs << " after " << c.sinceLastStepMs);
        startRunning(c.periodMs, c.stepMs);
        fake.clock->advance(c.sinceLastStepMs);
        EXPECT_TRUE(device->runOnePass());
        EXPECT_EQ(c.steps, recorder->steps);
        EXPECT_EQ(c.carriedMs, carried());
        // The first stepping pass repaints; then the pass waits until the
        // next step is due (not at all when it is due already).
        EXPECT_EQ(c.steps.empty() ? 0u : 1u, recorder->count(EET_REPAINT));
        EXPECT_EQ(c.carriedMs < c.periodMs ? std::vector<u32>{c.periodMs - c.carriedMs} : std::vector<u32>{},
                  fake.clock->sleeps);
        if (!c.steps.empty()) {
            EXPECT_EQ(EET_REPAINT, recorder->ids.back());
        }
    }
}

TEST_F(CIrrDeviceLinuxTest, RunningAlongTheLoopKeepsSteadySteps)
{
    startRunning(10, 10);
    // Each pass waits for the next step: no naps in between.
    for (int pass = 0; pass < 100; ++pass)
        device->runOnePass();
    EXPECT_EQ(99u, recorder->steps.size());
    for (u32 step : recorder->steps)
        EXPECT_EQ(10u, step);
    EXPECT_LE(carried(), 10u);
    for (u32 sleep : fake.clock->sleeps)
        EXPECT_EQ(10u, sleep);

    device->setFramePeriodMs(1);
    fake.clock->sleeps.clear();
    device->runOnePass();
    EXPECT_TRUE(fake.clock->sleeps.empty()) << "a period of 1 ms or less never sleeps";
}

// Repaints over two seconds of 10 ms steps, with a change marked before every
// pass or never, skipping on or off, capped or not.
TEST_F(CIrrDeviceLinuxTest, RepaintsFollowTheChangeMarkUnderTheFrameCap)
{
    const struct {
        bool marking;
        bool skipping;
        u32 cap;
        u32 fewest;
        u32 most;
    } cases[] = {
        // Unmarked: the first frame, then one a second.
        {false, true, 60, 2, 3},
        // Marked: at most 60 a second (a 17 ms spacing), while 100 steps a second run.
        {true, true, 60, 110, 120},
        {true, true, 0, 200, 200},
        {false, false, 60, 200, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "marking " << c.marking << ", skipping " << c.skipping << ", cap "
                                        << c.cap);
        device->setSkipUnchangedFrames(c.skipping);
        device->setMaxFramesPerSecond(c.cap);
        startRunning(10, 10);
        std::vector<u32> repaintTimes;
        while (recorder->count(EET_TIME_ELAPSED) < 200) {
            if (c.marking)
                device->markSceneChanged();
            const u32 before = recorder->count(EET_REPAINT);
            ASSERT_TRUE(device->runOnePass());
            if (recorder->count(EET_REPAINT) != before)
                repaintTimes.push_back(device->getTimer()->getTime());
        }
        EXPECT_GE(repaintTimes.size(), c.fewest);
        EXPECT_LE(repaintTimes.size(), c.most);
        for (size_t i = 1; i < repaintTimes.size(); ++i) {
            EXPECT_LE(repaintTimes[i] - repaintTimes[i - 1], CIrrDeviceLinux::forcedRepaintMs);
            if (c.skipping && c.cap) {
                EXPECT_GE(repaintTimes[i] - repaintTimes[i - 1], 1000u / c.cap);
            }
        }
    }
}

// A drawer that skips every frame it may: those only nodes marked. The
// repaint forced once a second and the frames marked otherwise are drawn,
// and the frame cap and the forced repaint count from the last frame drawn.
TEST_F(CIrrDeviceLinuxTest, OnlyFramesThatNodesAloneMarkedMayBeSkipped)
{
    std::vector<u32> drawnAt;
    u32 skipped = 0;
    bool drawUnchanged = false;
    recorder->onMessage = [&](CEvent* msg) {
        if (msg->getType() == EET_REPAINT) {
            auto* repaint = static_cast<CEventRepaint*>(msg);
            repaint->skipped = repaint->nodesOnly;
            drawUnchanged = repaint->drawUnchanged;
            if (repaint->skipped)
                ++skipped;
            else
                drawnAt.push_back(device->getTimer()->getTime());
        }
        return false;
    };
    startRunning(10, 10);
    while (recorder->count(EET_TIME_ELAPSED) < 300) {
        device->markSceneNodeChanged();
        ASSERT_TRUE(device->runOnePass());
    }
    EXPECT_FALSE(drawUnchanged);
    // The first frame, then one a second; every other step tried and skipped.
    ASSERT_GE(drawnAt.size(), 3u);
    EXPECT_LE(drawnAt.size(), 4u);
    for (size_t i = 1; i < drawnAt.size(); ++i) {
        EXPECT_GE(drawnAt[i] - drawnAt[i - 1], CIrrDeviceLinux::forcedRepaintMs);
        EXPECT_LE(drawnAt[i] - drawnAt[i - 1], CIrrDeviceLinux::forcedRepaintMs + 10);
    }
    EXPECT_GE(skipped, 290u);
    EXPECT_EQ(skipped, device->getSkippedRepaintCount());

    // Any other mark beside a node's is drawn at the next step, uncapped by the skipped ones.
    const size_t before = drawnAt.size();
    device->markSceneNodeChanged();
    device->markSceneChanged();
    fake.clock->advance(10);
    ASSERT_TRUE(device->runOnePass());
    EXPECT_EQ(before + 1, drawnAt.size());
    EXPECT_TRUE(device->wasLastRepaintMarked());

    // Drawing every step, the drawer is told to draw what it finds unchanged.
    device->setSkipUnchangedFrames(false);
    device->markSceneNodeChanged();
    fake.clock->advance(10);
    ASSERT_TRUE(device->runOnePass());
    EXPECT_TRUE(drawUnchanged);
}

TEST_F(CIrrDeviceLinuxTest, WindowEventsThatChangeThePictureMarkTheNextFrame)
{
    const EOsEventType events[] = {EOET_REPAINT, EOET_RESIZED, EOET_SHOWN, EOET_FOCUS_IN};
    for (EOsEventType type : events) {
        SCOPED_TRACE(::testing::Message() << "event " << type);
        startRunning(10, 10);
        for (int pass = 0; pass < 10; ++pass)
            device->runOnePass();
        recorder->clear();
        for (int pass = 0; pass < 10; ++pass)
            device->runOnePass();
        EXPECT_EQ(0u, recorder->count(EET_REPAINT)) << "nothing changed";
        fake.window->events.push_back(FakeOsWindow::event(type));
        device->runOnePass();
        device->runOnePass();
        EXPECT_EQ(1u, recorder->count(EET_REPAINT));
        EXPECT_TRUE(device->wasLastRepaintMarked());
    }
}

TEST_F(CIrrDeviceLinuxTest, AStepOfZeroSendsTheTimePassedAsOneMessage)
{
    startRunning(5, 0);
    fake.clock->advance(12);
    device->runOnePass();
    EXPECT_EQ((std::vector<u32>{12}), recorder->steps);
}

TEST_F(CIrrDeviceLinuxTest, DeactivationStopsTheClockAndReactivationResumesIt)
{
    startRunning(10, 10);
    fake.clock->advance(10);
    device->runOnePass();
    ASSERT_EQ((std::vector<u32>{10}), recorder->steps);
    // The pass then waited 10 ms for the next step, which is due now.
    ASSERT_EQ((std::vector<u32>{10}), fake.clock->sleeps);

    fake.window->push(EOET_FOCUS_OUT);
    recorder->clear();
    fake.clock->sleeps.clear();
    device->runOnePass();
    EXPECT_FALSE(device->isWindowActive());
    EXPECT_TRUE(device->getTimer()->isStopped());
    EXPECT_EQ((std::vector<s32>{EET_WINDOW_FOCUS, EET_APPLICATION_ACTIVATION, EET_REPAINT}), recorder->ids);
    EXPECT_EQ(0u, static_cast<CEventApplicationActivation*>(recorder->messages[1].get())->active);
    EXPECT_EQ((std::vector<u32>{200}), fake.clock->sleeps);
    const u32 stoodAt = device->getTimer()->getTime();

    // Inactive: no time passes for the game, the screen is redrawn each pass.
    recorder->clear();
    for (int pass = 0; pass < 5; ++pass) {
        fake.clock->advance(1000);
        device->runOnePass();
    }
    EXPECT_EQ(stoodAt, device->getTimer()->getTime());
    EXPECT_EQ(0u, recorder->count(EET_TIME_ELAPSED));
    EXPECT_EQ(5u, recorder->count(EET_REPAINT));

    fake.window->push(EOET_FOCUS_IN);
    recorder->clear();
    device->runOnePass();
    EXPECT_TRUE(device->isWindowActive());
    EXPECT_TRUE(device->isWindowFocused());
    EXPECT_FALSE(device->getTimer()->isStopped());
    // The step due before the deactivation comes now: the inactive time
    // counted for nothing.
    EXPECT_EQ((std::vector<s32>{EET_APPLICATION_ACTIVATION, EET_WINDOW_FOCUS, EET_TIME_ELAPSED}), recorder->ids);
    EXPECT_EQ((std::vector<u32>{10}), recorder->steps);
    EXPECT_EQ(stoodAt, device->getLastStepTime());
}

TEST_F(CIrrDeviceLinuxTest, MinimizedTheLoopWaitsForTheWindowAndTheClockStands)
{
    startRunning(10, 10);
    fake.window->push(EOET_MINIMIZED);
    device->runOnePass();
    EXPECT_TRUE(device->isWindowMinimized());
    EXPECT_FALSE(device->isWindowShown());
    EXPECT_FALSE(device->isWindowActive());
    EXPECT_TRUE(device->getTimer()->isStopped());
    const u32 stoodAt = device->getTimer()->getTime();

    fake.window->waits.clear();
    for (int pass = 0; pass < 3; ++pass)
        device->runOnePass();
    EXPECT_EQ((std::vector<u32>{100, 100, 100}), fake.window->waits);
    EXPECT_TRUE(recorder->ids.empty());
    EXPECT_EQ(stoodAt, device->getTimer()->getTime());

    // A mouse move while minimized is dropped.
    COsEvent move = FakeOsWindow::event(EOET_MOUSE_MOVE);
    fake.window->push(move);
    device->runOnePass();
    EXPECT_TRUE(recorder->ids.empty());

    LogCapture log;
    fake.window->push(EOET_SHOWN);
    device->runOnePass();
    EXPECT_FALSE(device->isWindowMinimized());
    EXPECT_TRUE(device->isWindowShown());
    EXPECT_TRUE(device->isWindowActive());
    EXPECT_FALSE(device->isResizePending()) << "restoring marks a resize, applied by the same pass";
    EXPECT_TRUE(log.has("Resizing window (1024 768)"));
    EXPECT_FALSE(device->getTimer()->isStopped());
}

TEST_F(CIrrDeviceLinuxTest, AMaximizedWindowIsNotMinimized)
{
    startRunning(10, 10);
    COsEvent bigger = FakeOsWindow::event(EOET_RESIZED);
    bigger.width = 1280;
    bigger.height = 1000;
    fake.window->size.set(1280, 1000);
    device->setResizable(true);
    fake.window->push(bigger);
    fake.clock->advance(10);
    device->runOnePass();
    EXPECT_FALSE(device->isWindowMinimized());
    EXPECT_TRUE(device->isWindowActive());
    EXPECT_EQ((std::vector<u32>{10}), recorder->steps);
    EXPECT_EQ(core::dimension2d<u32>(1280, 1000), device->getVideoDriver()->getScreenSize());
}

TEST_F(CIrrDeviceLinuxTest, ResizesReachTheDriverUnlessTheWindowIsFixedOrTooSmall)
{
    startRunning(10, 10);
    const struct {
        bool resizable;
        core::dimension2d<u32> client;
        const char* logLine;
        core::dimension2d<u32> driverSize;
        bool forcedBack;
    } cases[] = {
        {true, {640, 480}, "Resizing window (640 480)", {640, 480}, false},
        {false, {700, 500}, "Resizing window (700 500)", {1024, 768}, true},
        {true, {1, 300}, "Ignoring resize operation to (1 300)", {1024, 768}, false},
        {false, {1024, 768}, "Resizing window (1024 768)", {1024, 768}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logLine);
        LogCapture log;
        device->setResizable(c.resizable);
        fake.window->resizes.clear();
        fake.window->size = c.client;
        COsEvent resized = FakeOsWindow::event(EOET_RESIZED);
        resized.width = c.client.Width;
        resized.height = c.client.Height;
        fake.window->push(resized);
        device->runOnePass();
        EXPECT_TRUE(log.has(c.logLine));
        EXPECT_FALSE(device->isResizePending());
        EXPECT_EQ(c.driverSize, device->getVideoDriver()->getScreenSize());
        EXPECT_EQ(c.forcedBack, !fake.window->resizes.empty());
        if (c.resizable) {
            EXPECT_TRUE(fake.window->resizable);
        }
    }
}

TEST_F(CIrrDeviceLinuxTest, WindowEventsBecomeDeviceMessagesWithTheirPayloads)
{
    startRunning(10, 10);
    auto key = [](EOsEventType type, u32 code, u32 character, bool shift, bool control) {
        COsEvent e = FakeOsWindow::event(type);
        e.keyCode = code;
        e.character = character;
        e.shift = shift;
        e.control = control;
        return e;
    };
    auto mouse = [](EOsEventType type, EOsMouseButton button, s32 x, s32 y, f32 wheel = 0.f) {
        COsEvent e = FakeOsWindow::event(type);
        e.button = button;
        e.x = x;
        e.y = y;
        e.wheel = wheel;
        return e;
    };
    const struct {
        COsEvent event;
        s32 id;
    } cases[] = {
        {key(EOET_KEY_DOWN, irr::KEY_KEY_A, 'A', true, false), EET_KEY_DOWN},
        {key(EOET_KEY_UP, irr::KEY_KEY_A, 'A', true, false), EET_KEY_UP},
        {key(EOET_KEY_DOWN, irr::KEY_KEY_C, 3, false, true), EET_KEY_DOWN},
        {key(EOET_KEY_DOWN, 0, 0x20AC, false, false), EET_KEY_DOWN},
        {mouse(EOET_MOUSE_MOVE, EOMB_NONE, 12, 34), EET_MOUSE_MOVE},
        // Dragged past the top-left corner: signed client coordinates.
        {mouse(EOET_MOUSE_MOVE, EOMB_NONE, -15, -25), EET_MOUSE_MOVE},
        {mouse(EOET_BUTTON_DOWN, EOMB_LEFT, 1, 2), EET_LEFT_BUTTON_DOWN},
        {mouse(EOET_BUTTON_DOWN, EOMB_RIGHT, 3, 4), EET_RIGHT_BUTTON_DOWN},
        {mouse(EOET_BUTTON_DOWN, EOMB_MIDDLE, 5, 6), EET_MIDDLE_BUTTON_DOWN},
        {mouse(EOET_BUTTON_UP, EOMB_LEFT, -7, 8), EET_LEFT_BUTTON_UP},
        {mouse(EOET_BUTTON_UP, EOMB_RIGHT, 9, -10), EET_RIGHT_BUTTON_UP},
        {mouse(EOET_BUTTON_UP, EOMB_MIDDLE, 11, 12), EET_MIDDLE_BUTTON_UP},
        {mouse(EOET_MOUSE_WHEEL, EOMB_NONE, 13, 14, -1.f), EET_MOUSE_WHEEL},
        {mouse(EOET_MOUSE_WHEEL, EOMB_NONE, 15, 16, 1.f), EET_MOUSE_WHEEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        recorder->clear();
        device->handleOsEvent(c.event);
        ASSERT_EQ(1u, recorder->ids.size());
        EXPECT_EQ(c.id, recorder->ids[0]);
        CEvent* msg = recorder->messages[0].get();
        if (msg->isKindOf(EET_KEYBOARD)) {
            const CEventKeyboard* k = static_cast<CEventKeyboard*>(msg);
            EXPECT_EQ(EEC_KEYBOARD, k->category);
            EXPECT_EQ(c.event.keyCode, k->key);
            EXPECT_EQ(c.event.character, k->character);
            EXPECT_EQ(c.event.shift, k->shift);
            EXPECT_EQ(c.event.control, k->control);
            EXPECT_FALSE(k->extraFlag);
        } else {
            ASSERT_TRUE(msg->isKindOf(EET_MOUSE));
            const CEventMouse* m = static_cast<CEventMouse*>(msg);
            EXPECT_EQ(EEC_MOUSE, m->category);
            EXPECT_EQ(c.event.x, m->x);
            EXPECT_EQ(c.event.y, m->y);
            if (c.id == EET_MOUSE_WHEEL) {
                EXPECT_FLOAT_EQ(c.event.wheel, static_cast<CEventMouseWheel*>(msg)->wheel);
            }
        }
    }

    // The wheel only while active; a button without a name gives nothing.
    fake.window->push(EOET_FOCUS_OUT);
    device->runOnePass();
    recorder->clear();
    device->handleOsEvent(mouse(EOET_MOUSE_WHEEL, EOMB_NONE, 1, 1, 1.f));
    device->handleOsEvent(mouse(EOET_BUTTON_DOWN, EOMB_NONE, 1, 1));
    EXPECT_TRUE(recorder->ids.empty());
    device->handleOsEvent(mouse(EOET_MOUSE_MOVE, EOMB_NONE, 1, 1));
    EXPECT_EQ((std::vector<s32>{EET_MOUSE_MOVE}), recorder->ids) << "moves count while shown, active or not";
}

TEST_F(CIrrDeviceLinuxTest, AnExposedWindowIsRepaintedByTheEventOnlyWhileInactive)
{
    startRunning(10, 10);
    device->handleOsEvent(FakeOsWindow::event(EOET_REPAINT));
    EXPECT_TRUE(recorder->ids.empty()) << "the frame loop repaints an active window";
    device->handleOsEvent(FakeOsWindow::event(EOET_FOCUS_OUT));
    recorder->clear();
    device->handleOsEvent(FakeOsWindow::event(EOET_REPAINT));
    EXPECT_EQ((std::vector<s32>{EET_REPAINT}), recorder->ids);
}

TEST_F(CIrrDeviceLinuxTest, AConsumedCloseRequestKeepsTheWindowAndAnUnconsumedOneEndsTheLoop)
{
    startRunning(10, 10);
    LogCapture log;
    recorder->onMessage = [](CEvent* msg) { return msg->getType() == EET_CLOSE_REQUEST; };
    fake.window->push(EOET_CLOSE_REQUEST);
    EXPECT_TRUE(device->runOnePass());
    EXPECT_EQ(1u, recorder->count(EET_CLOSE_REQUEST));
    EXPECT_TRUE(fake.window->isOpen());
    EXPECT_TRUE(log.has("SC_CLOSE command received"));
    EXPECT_FALSE(log.has("WM_DESTROY command received"));

    recorder->onMessage = nullptr;
    recorder->clear();
    fake.window->push(EOET_CLOSE_REQUEST);
    fake.window->push(EOET_KEY_DOWN);
    EXPECT_FALSE(device->runOnePass());
    EXPECT_FALSE(device->isRunning());
    EXPECT_EQ((std::vector<s32>{EET_CLOSE_REQUEST, EET_WINDOW_DESTROYED}), recorder->ids)
        << "nothing after the quit";
    EXPECT_FALSE(fake.window->isOpen());
    EXPECT_EQ(0u, device->getCreationParams().windowId);
    EXPECT_TRUE(log.has("WM_DESTROY command received"));

    // The system's own report of the destruction comes later and changes nothing.
    device->startFrameLoop();
    recorder->clear();
    device->runOnePass();
    EXPECT_EQ(0u, recorder->count(EET_WINDOW_DESTROYED));

    // A real driver afterwards needs a window: a new one is made.
    ASSERT_TRUE(device->resetDevice(openGLParameters()));
    EXPECT_EQ(2u, fake.window->openCount);
    EXPECT_TRUE(fake.window->isOpen());
}

TEST_F(CIrrDeviceLinuxTest, AWaitingCloseRequestInterruptsLongFileWorkAndIsStillAnswered)
{
    startRunning(10, 10);
    EXPECT_FALSE(device->getFileSystem()->isInterrupted());
    fake.window->push(EOET_CLOSE_REQUEST);
    EXPECT_TRUE(device->getFileSystem()->isInterrupted());
    EXPECT_FALSE(device->runOnePass());
    EXPECT_EQ(1u, recorder->count(EET_CLOSE_REQUEST));
    EXPECT_FALSE(device->getFileSystem()->isInterrupted());
}

TEST_F(CIrrDeviceLinuxTest, RunEndsWhenTheWindowIsDestroyedFromOutside)
{
    ASSERT_TRUE(device->resetDevice(openGLParameters()));
    recorder->clear();
    // Let some passes go by, then the window disappears.
    u32 passes = 0;
    recorder->onMessage = [&](CEvent* msg) {
        if (msg->getType() == EET_REPAINT && ++passes == 3) {
            fake.window->nativeId = 0;
            fake.window->push(EOET_DESTROYED);
        }
        return false;
    };
    EXPECT_TRUE(device->run());
    EXPECT_EQ(1u, recorder->count(EET_WINDOW_DESTROYED));
    EXPECT_EQ(3u, recorder->count(EET_REPAINT));
    EXPECT_FALSE(device->isRunning());
}

TEST_F(CIrrDeviceLinuxTest, CloseDeviceDestroysTheWindowOnce)
{
    startRunning(10, 10);
    LogCapture log;
    device->closeDevice();
    EXPECT_FALSE(device->isRunning());
    EXPECT_FALSE(fake.window->isOpen());
    EXPECT_EQ((std::vector<s32>{EET_WINDOW_DESTROYED}), recorder->ids);
    EXPECT_TRUE(log.has("closeDevice() was called"));
    EXPECT_FALSE(device->runOnePass());
    device->closeDevice();
    EXPECT_EQ(1u, recorder->count(EET_WINDOW_DESTROYED));
}

TEST_F(CIrrDeviceLinuxTest, SleepCanPauseTheClock)
{
    startRunning(10, 10);
    const u32 before = device->getTimer()->getTime();
    device->sleep(50, true);
    device->getTimer()->tick();
    EXPECT_EQ(before, device->getTimer()->getTime());
    EXPECT_FALSE(device->getTimer()->isStopped());
    device->sleep(50, false);
    device->getTimer()->tick();
    EXPECT_EQ(before + 50, device->getTimer()->getTime());
}

TEST_F(CIrrDeviceLinuxTest, ScreenServicesComeFromTheScreen)
{
    const CVideoModeList& modes = device->getVideoModeList();
    ASSERT_EQ(1, modes.getVideoModeCount());
    EXPECT_EQ(core::dimension2d<u32>(1280, 1024), modes.getVideoModeResolution(0));
    EXPECT_EQ(24, modes.getVideoModeDepth(0));
    EXPECT_EQ(core::dimension2d<u32>(1280, 1024), modes.getDesktopResolution());
    device->getVideoModeList();
    EXPECT_EQ(1u, fake.screen->modeQueries) << "read once";

    EXPECT_TRUE(device->setGammaRamp(1.5f, 1.f, 0.5f, 0.f, 0.f));
    f32 red = 0, green = 0, blue = 0, brightness = 1, contrast = 1;
    EXPECT_TRUE(device->getGammaRamp(red, green, blue, brightness, contrast));
    EXPECT_FLOAT_EQ(1.5f, red);
    EXPECT_FLOAT_EQ(0.5f, blue);

    ASSERT_TRUE(device->resetDevice(openGLParameters()));
    device->setWindowCaption(L"Quorvane");
    EXPECT_EQ(std::wstring(L"Quorvane"), fake.window->title);
}

TEST_F(CIrrDeviceLinuxTest, OpenUrlRefusesWhatIsNotAWebAddress)
{
    LogCapture log;
    EXPECT_FALSE(device->openUrl("file:///etc/passwd"));
    EXPECT_TRUE(log.has("Unable to open URL"));
}

TEST_F(CIrrDeviceLinuxTest, TheCursorFollowsThePointerOnEveryPass)
{
    startRunning(10, 10);
    CWindowCursorControl* cursor = static_cast<CWindowCursorControl*>(device->getCursorControl());
    ASSERT_NE(nullptr, cursor);
    EXPECT_FALSE(cursor->isFullscreen());
    fake.window->cursor->position.set(-3, 40);
    device->runOnePass();
    EXPECT_EQ(core::vector2d<s32>(-3, 40), cursor->getPosition());

    SCreationParameters params = openGLParameters();
    params.fullscreen = true;
    ASSERT_TRUE(device->resetDevice(params));
    EXPECT_TRUE(cursor->isFullscreen());
    EXPECT_EQ(cursor, device->getCursorControl());
}

// On Mesa's software rasteriser the device copies frames to the window: a
// frame shown in regions changes only those on screen (counted from the top
// left, though OpenGL counts from the bottom), and the back buffer keeps the
// rest of the frame before for the frames after.
TEST(CIrrDeviceLinux, ShowsFramesInRegionsOnTheSoftwareRasteriserUnderXvfb)
{
    if (!XvfbServer::isInstalled())
        GTEST_SKIP() << "Xvfb is not installed";
    XvfbServer xvfb;
    ASSERT_TRUE(xvfb.start()) << xvfb.error();
    X11TestClient client;
    ASSERT_TRUE(client.connect());
    CSharedRef<CIrrDeviceLinux> device = makeSilentNullDevice();
    EXPECT_FALSE(device->presentsRegions()) << "the NULL driver swaps nothing";
    SCreationParameters params = openGLParameters();
    params.windowSize = core::dimension2d<s32>(320, 240);
    params.vsync = true;
    ASSERT_TRUE(device->resetDevice(params));
    ASSERT_TRUE(device->presentsRegions());
    const u64 id = device->getCreationParams().windowId;
    device->startFrameLoop();
    for (int pass = 0; pass < 1000 && !(client.sync(), client.isMapped(id)); ++pass)
        device->runOnePass();
    ASSERT_TRUE(client.isMapped(id));

    video::IVideoDriver* driver = device->getVideoDriver();
    const video::SColor red(255, 200, 0, 0), blue(255, 0, 0, 200), green(255, 0, 200, 0);
    auto showRegion = [&](const core::recti& region, video::SColor colour) {
        device->setDrawRegion(&region);
        driver->beginScene(true, true, colour);
        device->setDrawRegion(nullptr);
        const std::vector<core::recti> regions{region};
        device->presentFrame(&regions);
    };
    driver->beginScene(true, true, red);
    device->presentFrame();
    showRegion(core::recti(100, 20, 200, 60), blue);
    showRegion(core::recti(10, 180, 50, 220), green);
    // Two regions of one frame go in one copy: between them the copy shows
    // the back buffer's frame before, drawn there in no region.
    const std::vector<core::recti> pair{core::recti(260, 100, 280, 120), core::recti(290, 200, 300, 210)};
    for (const core::recti& region : pair) {
        device->setDrawRegion(&region);
        driver->beginScene(true, true, green);
    }
    device->setDrawRegion(nullptr);
    device->presentFrame(&pair);
    client.sync();

    const struct {
        s32 x, y;
        video::SColor colour;
    } pixels[] = {
        {3, 3, red},      {150, 200, red},   {99, 30, red},   {100, 20, blue}, {199, 59, blue},
        {200, 30, red},   {150, 60, red},    {10, 180, green}, {49, 219, green}, {50, 219, red},
        {316, 236, red},  {260, 100, green}, {279, 119, green}, {285, 150, red},  {299, 209, green},
        {280, 120, red},  {289, 205, red},
    };
    for (const auto& p : pixels) {
        u32 shown = 0;
        ASSERT_TRUE(client.readPixel(id, p.x, p.y, shown));
        EXPECT_EQ(p.colour.color & 0xFFFFFF, shown) << p.x << "," << p.y;
    }
    EXPECT_EQ(3u, device->getPartialFrameCount());
    EXPECT_EQ(u64(100 * 40 + 40 * 40 + 20 * 20 + 10 * 10), device->getPartialFrameArea());
    EXPECT_EQ(4u, device->getWindowCopyCount()) << "the whole frame's and one a region frame";
}

// The whole way on a real X server: the process's NULL device is reset to
// OpenGL on a window of its own, the loop clears frames that the server shows,
// close requests reach the receivers, and the window outlives a second reset.
TEST(CIrrDeviceLinux, ResetsToOpenGLRunsAndClosesUnderXvfb)
{
    if (!XvfbServer::isInstalled())
        GTEST_SKIP() << "Xvfb is not installed";
    XvfbServer xvfb;
    ASSERT_TRUE(xvfb.start()) << xvfb.error();
    X11TestClient client;
    ASSERT_TRUE(client.connect());
    CSharedRef<CIrrDeviceLinux> device = makeSilentNullDevice();
    ASSERT_NE(nullptr, device->getVideoDriver());
    EXPECT_EQ(video::EDT_NULL, device->getVideoDriver()->getDriverType());
    EXPECT_EQ(0u, device->getCreationParams().windowId);

    // Clears every frame it is asked to paint in the colour of the moment.
    video::SColor colour(255, 200, 30, 60);
    CSharedRef<RecordingReceiver> receiver(new RecordingReceiver);
    bool consumeClose = true;
    receiver->onMessage = [&](CEvent* msg) {
        if (msg->getType() == EET_REPAINT && device->getVideoDriver()) {
            device->getVideoDriver()->beginScene(true, true, colour);
            device->getVideoDriver()->endScene();
        }
        return msg->getType() == EET_CLOSE_REQUEST && consumeClose;
    };
    device->addMessageReceiver(receiver.get(), 0);

    LogCapture log;
    SCreationParameters params = openGLParameters(EDDT_DIRECT3D8);
    params.windowSize = core::dimension2d<s32>(320, 240);
    // Asked for as the game asks: Mesa's software driver has no swap interval.
    params.vsync = true;
    ASSERT_TRUE(device->resetDevice(params));
    EXPECT_TRUE(log.has("Direct3D 8 does not exist on this system: using the OpenGL driver"));
    ASSERT_NE(nullptr, device->getVideoDriver());
    EXPECT_EQ(video::EDT_OPENGL, device->getVideoDriver()->getDriverType());
    const u64 id = device->getCreationParams().windowId;
    ASSERT_NE(0u, id);

    // Passes until the condition holds, at most 10 s.
    auto passUntil = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            if (!device->runOnePass())
                break;
        }
        return done();
    };
    device->setFramePeriodMs(10);
    device->setFrameStepMs(10);
    device->startFrameLoop();
    receiver->clear();
    ASSERT_TRUE(passUntil([&] { return receiver->count(EET_TIME_ELAPSED) >= 5 && receiver->count(EET_REPAINT) >= 5; }));
    for (u32 step : receiver->steps)
        EXPECT_EQ(10u, step);
    client.sync();
    EXPECT_TRUE(client.isMapped(id));
    // Without a window manager the device gives itself the focus once mapped.
    EXPECT_TRUE(passUntil([&] { return device->isWindowFocused(); }));
    EXPECT_GE(receiver->count(EET_APPLICATION_ACTIVATION), 1u);

    auto expectColour = [&](const video::SColor& expected) {
        // The server shows what the last swap put there.
        ASSERT_TRUE(passUntil([&] { return receiver->count(EET_REPAINT) >= 3; }));
        client.sync();
        u32 centre = 0, corner = 0;
        ASSERT_TRUE(client.readPixel(id, 160, 120, centre));
        ASSERT_TRUE(client.readPixel(id, 3, 3, corner));
        EXPECT_EQ(expected.color & 0xFFFFFF, centre);
        EXPECT_EQ(expected.color & 0xFFFFFF, corner);
    };
    receiver->clear();
    expectColour(colour);

    // A consumed close request changes nothing.
    ASSERT_TRUE(client.sendCloseRequest(id));
    receiver->clear();
    ASSERT_TRUE(passUntil([&] { return receiver->count(EET_CLOSE_REQUEST) == 1; }));
    EXPECT_TRUE(device->isRunning());
    client.sync();
    EXPECT_TRUE(client.isMapped(id));
    EXPECT_EQ(0u, receiver->count(EET_WINDOW_DESTROYED));

    // A second reset keeps the window and draws on it.
    SCreationParameters again = openGLParameters(EDDT_OPENGL);
    again.windowSize = params.windowSize;
    ASSERT_TRUE(device->resetDevice(again));
    EXPECT_EQ(id, device->getCreationParams().windowId);
    colour = video::SColor(255, 20, 160, 90);
    receiver->clear();
    expectColour(colour);

    // Up to here neither our connection nor the driver's met an error of the
    // server (the test client's look at the destroyed window below makes one).
    EXPECT_FALSE(log.has("X error"));

    // Unconsumed, the request destroys the window and ends the loop.
    consumeClose = false;
    ASSERT_TRUE(client.sendCloseRequest(id));
    receiver->clear();
    EXPECT_TRUE(passUntil([&] { return !device->isRunning(); }));
    EXPECT_EQ((std::vector<s32>{EET_CLOSE_REQUEST, EET_WINDOW_DESTROYED}),
              std::vector<s32>(receiver->ids.end() - std::min<size_t>(2, receiver->ids.size()), receiver->ids.end()));
    EXPECT_TRUE(log.has("WM_DESTROY command received"));
    client.sync();
    EXPECT_FALSE(client.isMapped(id));
}

// A second start finds the first through the guard's lock, with the id of the
// window the device made.
TEST_F(CIrrDeviceLinuxTest, TheInstanceGuardLearnsTheWindowId)
{
    char folder[] = "/tmp/device-guard-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    setenv("XDG_RUNTIME_DIR", folder, 1);
    {
        CSingleInstanceGuard first("Device Test Instance", folder);
        ASSERT_TRUE(first.isGuarded());
        device->setInstanceGuard(&first);
        ASSERT_TRUE(device->resetDevice(openGLParameters()));
        CSingleInstanceGuard second("Device Test Instance", folder);
        EXPECT_TRUE(second.isAnotherInstanceRunning());
        EXPECT_EQ(fake.window->nativeId, second.getRunningInstanceWindow());
        device->setInstanceGuard(nullptr);
    }
    if (old)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(folder);
}

std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    return names;
}

// Once the device is reset (the game's settings are in place by then), a
// crash leaves its report in the player's data folder and a failure status.
TEST(CIrrDeviceLinuxDeathTest, ACrashAfterTheResetLeavesAReportInTheDataFolder)
{
    char home[] = "/tmp/device-crash-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(home));
    EXPECT_EXIT(
        {
            setenv("XDG_DATA_HOME", home, 1);
            CMiniDumpWriter::install(nullptr);
            FakePlatform fake;
            CSharedRef<CIrrDeviceLinux> device(new CIrrDeviceLinux(SCreationParameters(), fake.make()));
            device->getSettings()->setString("PublisherName", "Crash House");
            device->resetDevice(SCreationParameters());
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "Crash report written to");
    const std::string folder = std::string(home) + "/Crash House/Corvado2d Title";
    const std::vector<std::string> files = filesIn(folder);
    ASSERT_EQ(1u, files.size()) << folder;
    EXPECT_NE(std::string::npos, files[0].find(".crash.txt"));
    std::filesystem::remove_all(home);
}

// The OpenAL device opens as before whether it opens in the constructor or on
// a worker thread during the first reset: after the reset the driver is there,
// logged, and known to the sound-cue manager and the content processors; a
// device that does not open leaves the device without audio, with the same
// two error lines, and the video driver is made all the same.
TEST(CIrrDeviceLinuxAudio, OpensInTheBackgroundAsInTheForeground)
{
    setenv("ALSOFT_DRIVERS", "null", 1);
    struct SCase {
        bool background;
        const c8* deviceName;
    };
    const SCase cases[] = {{false, nullptr}, {true, nullptr}, {false, "No such device"}, {true, "No such device"}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.background ? "background " : "foreground ") +
                     (c.deviceName ? c.deviceName : "default device"));
        FakePlatform fake;
        SDevicePlatform platform = fake.make();
        platform.audioDriverType = EDADT_OPENAL;
        platform.audioDeviceName = c.deviceName;
        platform.openAudioInBackground = c.background;
        LogCapture log;
        CSharedRef<CIrrDeviceLinux> device(new CIrrDeviceLinux(SCreationParameters(), platform));
        ASSERT_TRUE(device->resetDevice(openGLParameters()));
        EXPECT_TRUE(device->getVideoDriver());
        if (c.deviceName) {
            EXPECT_FALSE(device->getAudioDriver());
            EXPECT_TRUE(log.has("Failed to open the OpenAL audio device"));
            EXPECT_TRUE(log.has("Could not create OpenAL Audio Driver."));
            EXPECT_EQ(nullptr, device->getSoundManager()->getAudioDriver());
            continue;
        }
        ASSERT_TRUE(device->getAudioDriver());
        core::stringc description;
        device->getAudioDriver()->getDescription(description);
        EXPECT_EQ(0, description.find("OpenAL"));
        EXPECT_EQ(1, std::count_if(log.lines.begin(), log.lines.end(),
                                   [](const std::string& line) { return line.rfind("Using audio: OpenAL", 0) == 0; }));
        EXPECT_EQ(device->getAudioDriver(), device->getSoundManager()->getAudioDriver());
        ASSERT_TRUE(device->getProcessorsManager());
        EXPECT_EQ(device->getAudioDriver(), device->getProcessorsManager()->getAudioDriver());
        // A second reset opens nothing again.
        IAudioDriver* first = device->getAudioDriver();
        ASSERT_TRUE(device->resetDevice(openGLParameters()));
        EXPECT_EQ(first, device->getAudioDriver());
    }
}

// A device dropped while its audio device still opens waits for the opening.
TEST(CIrrDeviceLinuxAudio, ADeviceDroppedBeforeItsResetWaitsForTheOpening)
{
    setenv("ALSOFT_DRIVERS", "null", 1);
    FakePlatform fake;
    SDevicePlatform platform = fake.make();
    platform.audioDriverType = EDADT_OPENAL;
    platform.openAudioInBackground = true;
    CSharedRef<CIrrDeviceLinux> device(new CIrrDeviceLinux(SCreationParameters(), platform));
    EXPECT_FALSE(device->getAudioDriver());
    device.reset();
}

// The process device: made on first use with the NULL driver and no window,
// released at exit, after which the accessor raises the dead-reference error.
TEST(CIrrDeviceLinuxDeathTest, TheProcessDeviceIsMadeOnFirstUseAndDeadAfterExit)
{
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "null", 1);
            // Runs after the device's own exit handler, registered later.
            std::atexit([] {
                try {
                    IDevice::Instance();
                } catch (const std::logic_error& error) {
                    _exit(std::string(error.what()) == "Dead Reference Detected" ? 7 : 8);
                }
                _exit(9);
            });
            IDevice& device = IDevice::Instance();
            const bool nullDevice = device.getVideoDriver() && device.getVideoDriver()->getDriverType() == video::EDT_NULL &&
                                    device.getCreationParams().driverType == EDDT_NULL &&
                                    device.getCreationParams().windowId == 0 && !device.getCursorControl() &&
                                    &IDevice::Instance() == &device;
            std::exit(nullDevice ? 0 : 1);
        },
        ::testing::ExitedWithCode(7), "");
}

} // namespace
} // namespace test
} // namespace corvado
