#pragma once
// The device's life-cycle (category EEC_SYSTEM) and flow (EEC_FLOW) messages:
// drivers made and gone, elapsed time, repaint, focus, activation and closing.
// Made by the device, sent at once to its receivers and released. Main thread.
// Driver pointers are lent: no reference is taken.
#include "engine/core/CEvent.h"

namespace irr {
namespace video {
class IVideoDriver;
}
} // namespace irr

namespace corvado {

class IAudioDriver;

// Family bases: never created alone.
class CEventSystem : public TEventClass<CEventSystem, CEvent, EET_SYSTEM> {
public:
    static const wchar_t* staticClassName() { return L"CEventSystem"; }

protected:
    CEventSystem() { category = EEC_SYSTEM; }
};

class CEventSystemFlow : public TEventClass<CEventSystemFlow, CEvent, EET_SYSTEM_FLOW> {
public:
    static const wchar_t* staticClassName() { return L"CEventSystemFlow"; }

protected:
    CEventSystemFlow() { category = EEC_FLOW; }
};

// Sent before the video driver is dropped.
class CEventVideoDriverDestroyed
    : public TEventClass<CEventVideoDriverDestroyed, CEventSystem, EET_VIDEO_DRIVER_DESTROYED> {
public:
    static const wchar_t* staticClassName() { return L"CEventVideoDriverDestroyed"; }
    CEventVideoDriverDestroyed() = default;
};

class CEventVideoDriverCreated
    : public TEventClass<CEventVideoDriverCreated, CEventSystem, EET_VIDEO_DRIVER_CREATED> {
public:
    static const wchar_t* staticClassName() { return L"CEventVideoDriverCreated"; }
    explicit CEventVideoDriverCreated(video::IVideoDriver* videoDriver) : driver(videoDriver) {}

    video::IVideoDriver* driver;
};

class CEventAudioDriverCreated
    : public TEventClass<CEventAudioDriverCreated, CEventSystem, EET_AUDIO_DRIVER_CREATED> {
public:
    static const wchar_t* staticClassName() { return L"CEventAudioDriverCreated"; }
    explicit CEventAudioDriverCreated(IAudioDriver* audioDriver) : driver(audioDriver) {}

    IAudioDriver* driver;
};

// The frame loop's clock step; drives every timers manager.
class CEventTimeElapsed : public TEventClass<CEventTimeElapsed, CEventSystemFlow, EET_TIME_ELAPSED> {
public:
    static const wchar_t* staticClassName() { return L"CEventTimeElapsed"; }
    explicit CEventTimeElapsed(u32 elapsed) : elapsedMs(elapsed) {}

    u32 elapsedMs;
};

class CEventRepaint : public TEventClass<CEventRepaint, CEventSystemFlow, EET_REPAINT> {
public:
    static const wchar_t* staticClassName() { return L"CEventRepaint"; }
    CEventRepaint() = default;

    // From the frame loop: only nodes' own drawn values were marked changed
    // since the last frame drawn, so the drawer may compare the frame with
    // that one (SceneManager::prepareFrame).
    bool nodesOnly = false;
    // From the frame loop: a frame found unchanged is drawn all the same.
    bool drawUnchanged = false;
    // From the drawer: the frame was found to look like the last one drawn.
    bool unchanged = false;
    // From the drawer: nothing was drawn nor shown.
    bool skipped = false;
};

class CEventWindowFocus : public TEventClass<CEventWindowFocus, CEventSystemFlow, EET_WINDOW_FOCUS> {
public:
    static const wchar_t* staticClassName() { return L"CEventWindowFocus"; }
    explicit CEventWindowFocus(bool focused) : active(focused) {}

    bool active;
};

class CEventApplicationActivation
    : public TEventClass<CEventApplicationActivation, CEventSystemFlow, EET_APPLICATION_ACTIVATION> {
public:
    static const wchar_t* staticClassName() { return L"CEventApplicationActivation"; }
    // 1 when the application became active, 0 when it lost activation.
    explicit CEventApplicationActivation(u32 activated) : active(activated) {}

    u32 active;
};

// Cancellable: a receiver that consumes it keeps the window open.
class CEventSystemFlowCloseRequest
    : public TEventClass<CEventSystemFlowCloseRequest, CEventSystemFlow, EET_CLOSE_REQUEST> {
public:
    static const wchar_t* staticClassName() { return L"CEventSystemFlowCloseRequest"; }
    CEventSystemFlowCloseRequest() = default;
};

class CEventWindowDestroyed
    : public TEventClass<CEventWindowDestroyed, CEventSystemFlow, EET_WINDOW_DESTROYED> {
public:
    static const wchar_t* staticClassName() { return L"CEventWindowDestroyed"; }
    CEventWindowDestroyed() = default;
};

} // namespace corvado
