// The window pump (the device's window procedure) and the frame loop of
// CIrrDeviceLinux.
#include "engine/platform/device/CIrrDeviceLinux.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventInput.h"
#include "engine/core/CEventSystem.h"
#include "engine/platform/device/CDeviceClock.h"
#include "engine/platform/device/CWindowCursorControl.h"
#include "engine/platform/graphics/CQuadBatch.h"
#include "engine/platform/os/IOsWindow.h"

#include <irrlicht/IVideoDriver.h>

#include <cstdio>

namespace corvado {

namespace {

template <class Message, class... Args>
CSharedRef<Message> make(Args... args)
{
    return CSharedRef<Message>(new Message(args...));
}

} // namespace

void CIrrDeviceLinux::sendMouseMessage(const COsEvent& event, bool press)
{
    CSharedRef<CEventMouse> msg;
    switch (event.button) {
    case EOMB_LEFT:
        msg = press ? CSharedRef<CEventMouse>(new CEventLeftButtonDown(event.x, event.y))
                    : CSharedRef<CEventMouse>(new CEventLeftButtonUp(event.x, event.y));
        break;
    case EOMB_RIGHT:
        msg = press ? CSharedRef<CEventMouse>(new CEventRightButtonDown(event.x, event.y))
                    : CSharedRef<CEventMouse>(new CEventRightButtonUp(event.x, event.y));
        break;
    case EOMB_MIDDLE:
        msg = press ? CSharedRef<CEventMouse>(new CEventMiddleButtonDown(event.x, event.y))
                    : CSharedRef<CEventMouse>(new CEventMiddleButtonUp(event.x, event.y));
        break;
    default:
        return;
    }
    sendDeviceMessage(msg.get());
}

void CIrrDeviceLinux::handleOsEvent(const COsEvent& event)
{
    switch (event.type) {
    case EOET_KEY_DOWN:
        sendDeviceMessage(make<CEventKeyDown>(event.character, event.keyCode, event.shift, event.control, false).get());
        break;
    case EOET_KEY_UP:
        sendDeviceMessage(make<CEventKeyUp>(event.character, event.keyCode, event.shift, event.control, false).get());
        break;
    case EOET_BUTTON_DOWN:
        sendMouseMessage(event, true);
        break;
    case EOET_BUTTON_UP:
        sendMouseMessage(event, false);
        break;
    case EOET_MOUSE_MOVE:
        if (shown)
            sendDeviceMessage(make<CEventMouseMove>(event.x, event.y).get());
        break;
    case EOET_MOUSE_WHEEL:
        if (active)
            sendDeviceMessage(make<CEventMouseWheel>(event.x, event.y, event.wheel).get());
        break;
    case EOET_FOCUS_IN:
        sceneChanged = true;
        focused = true;
        active = true;
        sendDeviceMessage(make<CEventApplicationActivation>(1u).get());
        CEngineLog::Instance().log("Application activated.", "", ELS_INFORMATION);
        sendDeviceMessage(make<CEventWindowFocus>(!minimized).get());
        break;
    case EOET_FOCUS_OUT:
        sceneChanged = true;
        focused = false;
        sendDeviceMessage(make<CEventWindowFocus>(false).get());
        active = false;
        sendDeviceMessage(make<CEventApplicationActivation>(0u).get());
        CEngineLog::Instance().log("Application deactivated.", "", ELS_INFORMATION);
        break;
    case EOET_SHOWN:
        sceneChanged = true;
        shown = true;
        active = true;
        resized = true;
        minimized = false;
        break;
    case EOET_MINIMIZED:
        // No message: the frame loop stops the clock.
        shown = false;
        active = false;
        minimized = true;
        break;
    case EOET_RESIZED:
        sceneChanged = true;
        if (!minimized) {
            shown = true;
            active = true;
            resized = true;
        }
        break;
    case EOET_REPAINT:
        // While active the frame loop repaints at its next step.
        sceneChanged = true;
        if (!creationParams.fullscreen && videoDriver && !active) {
            if (quadBatch)
                quadBatch->startFrame();
            sendDeviceMessage(make<CEventRepaint>().get());
        }
        break;
    case EOET_CLOSE_REQUEST:
        CEngineLog::Instance().log("SC_CLOSE command received", "", ELS_INFORMATION);
        // Consumed: the game asks the player first.
        if (!sendDeviceMessage(make<CEventSystemFlowCloseRequest>().get()))
            destroyWindow();
        break;
    case EOET_DESTROYED:
        // Ours are reported when we close the window; an event for an older
        // window arrives while a new one is open.
        if (!destroyReported && window && !window->isOpen())
            onWindowDestroyed();
        break;
    case EOET_NONE:
        break;
    }
    updateScreenSaver();
}

void CIrrDeviceLinux::updateScreenSaver()
{
    if (window)
        window->suspendScreenSaver(active && window->isOpen());
}

void CIrrDeviceLinux::destroyWindow()
{
    if (!window || !window->isOpen())
        return;
    window->close();
    onWindowDestroyed();
}

void CIrrDeviceLinux::onWindowDestroyed()
{
    CEngineLog::Instance().log("WM_DESTROY command received", "", ELS_INFORMATION);
    destroyReported = true;
    shown = false;
    active = false;
    focused = false;
    minimized = false;
    creationParams.windowId = 0;
    sendDeviceMessage(make<CEventWindowDestroyed>().get());
    // The quit message: the frame loop ends.
    running = false;
}

void CIrrDeviceLinux::pumpWindowEvents()
{
    if (!window)
        return;
    COsEvent event;
    // Minimized, nothing is drawn or counted: the pass waits for the window.
    if (minimized && window->waitEvent(event, minimizedWaitMs))
        handleOsEvent(event);
    while (running && window->nextEvent(event))
        handleOsEvent(event);
}

void CIrrDeviceLinux::applyPendingResize()
{
    if (!resized || !videoDriver || !window)
        return;
    resized = false;
    const core::dimension2d<u32> client = window->getSize();
    c8 text[96];
    if (client.Width < 2 || client.Height < 2) {
        std::snprintf(text, sizeof text, "Ignoring resize operation to (%u %u)", client.Width, client.Height);
        CEngineLog::Instance().log(text, "", ELS_INFORMATION);
        return;
    }
    core::dimension2d<u32> size = client;
    const core::dimension2d<u32> wanted(static_cast<u32>(creationParams.windowSize.Width),
                                        static_cast<u32>(creationParams.windowSize.Height));
    // In full screen the window covers the screen (whose mode is never
    // changed), so the driver takes the screen's size.
    if (!resizable && !creationParams.fullscreen && client != wanted) {
        resizeWindow();
        size = wanted;
    }
    std::snprintf(text, sizeof text, "Resizing window (%u %u)", client.Width, client.Height);
    CEngineLog::Instance().log(text, "", ELS_INFORMATION);
    videoDriver->OnResize(size);
}

void CIrrDeviceLinux::startFrameLoop()
{
    running = true;
    timer->tick();
    lastStepTime = timer->getTime();
    // The first frame is drawn at the first step, uncapped.
    sceneChanged = true;
    repaintPending = false;
    lastRepaintTime = timer->getTime() - forcedRepaintMs;
}

bool CIrrDeviceLinux::run()
{
    finishAudioDriver();
    startFrameLoop();
    while (runOnePass()) {
    }
    return true;
}

bool CIrrDeviceLinux::stepClock()
{
    if (timer->isStopped())
        timer->start();
    const u32 now = timer->getTime();
    // Differences, not sums: they stay right when the clock wraps round.
    u32 elapsed = now - lastStepTime;
    if (elapsed > maxBacklogMs) {
        lastStepTime = now - frameStepMs;
        elapsed = frameStepMs;
    }
    if (elapsed < framePeriodMs)
        return false;
    // A step of 0 would never use the time up: the time passed goes as one message.
    if (frameStepMs > 0 && elapsed > frameStepMs) {
        do {
            sendDeviceMessage(make<CEventTimeElapsed>(frameStepMs).get());
            lastStepTime += frameStepMs;
        } while (now - lastStepTime >= frameStepMs);
    } else {
        sendDeviceMessage(make<CEventTimeElapsed>(elapsed).get());
        lastStepTime = now;
    }
    return true;
}

u32 CIrrDeviceLinux::minRepaintIntervalMs() const
{
    if (vsyncPaced || maxFramesPerSecond == 0 || !skipUnchangedFrames)
        return 0;
    return (1000 + maxFramesPerSecond - 1) / maxFramesPerSecond;
}

u32 CIrrDeviceLinux::timeToNextDue() const
{
    const u32 now = timer->getTime();
    const u32 sinceStep = now - lastStepTime;
    u32 wait = sinceStep < framePeriodMs ? framePeriodMs - sinceStep : 0;
    if (repaintPending) {
        const u32 sinceRepaint = now - lastRepaintTime;
        const u32 interval = minRepaintIntervalMs();
        const u32 toRepaint = sinceRepaint < interval ? interval - sinceRepaint : 0;
        if (toRepaint < wait)
            wait = toRepaint;
    }
    return wait;
}

void CIrrDeviceLinux::sendRepaint()
{
    const u32 now = timer->getTime();
    const auto repaint = make<CEventRepaint>();
    // The forced repaint is drawn whatever the drawer finds.
    repaint->nodesOnly = active && nodesChanged && !sceneChanged && now - lastRepaintTime < forcedRepaintMs;
    repaint->drawUnchanged = !skipUnchangedFrames;
    lastRepaintMarked = sceneChanged || nodesChanged;
    // Cleared first: a change made while drawing shows in the next frame.
    sceneChanged = false;
    nodesChanged = false;
    repaintPending = false;
    ++repaintCount;
    if (quadBatch)
        quadBatch->startFrame();
    sendDeviceMessage(repaint.get());
    if (repaint->skipped)
        ++skippedRepaintCount;
    else
        lastRepaintTime = now;
}

void CIrrDeviceLinux::waitBetweenPasses(u32 ms)
{
    if (ms == 0)
        return;
    if (waitsOnWindow && window && window->isOpen()) {
        // Wakes for a window event or when the time is up.
        COsEvent event;
        if (window->waitEvent(event, ms))
            handleOsEvent(event);
        return;
    }
    timer->sleep(ms);
}

bool CIrrDeviceLinux::runOnePass()
{
    timer->tick();
    pumpWindowEvents();
    if (!running)
        return false;
    applyPendingResize();

    const bool ownWindow = window && window->isOpen();
    if (ownWindow && minimized) {
        if (!timer->isStopped())
            timer->stop();
        return running;
    }
    if (cursorControl)
        cursorControl->updatePosition();
    if (!active) {
        // The game's time stands; the screen is still redrawn now and then.
        if (!timer->isStopped())
            timer->stop();
        sendRepaint();
        if (running)
            waitBetweenPasses(inactiveRepaintMs);
        return running;
    }
    const bool stepped = stepClock();
    if (!running)
        return false;
    const u32 now = timer->getTime();
    if (stepped && (sceneChanged || nodesChanged || !skipUnchangedFrames || now - lastRepaintTime >= forcedRepaintMs))
        repaintPending = true;
    if (repaintPending && now - lastRepaintTime >= minRepaintIntervalMs())
        sendRepaint();
    if (running && framePeriodMs > 1)
        waitBetweenPasses(timeToNextDue());
    return running;
}

} // namespace corvado
