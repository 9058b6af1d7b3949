#pragma once
// The engine's root: owns the services (clock, files, settings, dictionary,
// audio and video drivers, quad batch) and the receivers that every device
// message goes to, and hands out content and timers managers. One per process, made on the
// first Instance() and destroyed at exit; main thread only.
#include "engine/core/CSharedRef.h"
#include "engine/core/CSingleton.h"
#include "engine/core/IEventHandler.h"
#include "engine/core/ISceneServices.h"
#include "engine/platform/device/SCreationParameters.h"

#include <irrlicht/rect.h>

#include <memory>
#include <vector>

namespace irr {
namespace video {
class IImage;
class IVideoDriver;
}
} // namespace irr

namespace corvado {

class CContentManager;
class CContentProcessorsManager;
class CDeviceClock;
class CDictionary;
class CFrameUnderlay;
class CProperties;
class CQuadBatch;
class SceneManager;
class CSoundManager;
class CTimersManager;
class CVideoModeList;
class IAudioDriver;
class ICursorControl;
class IFileSystem;
class IDevice;

// The device accessor makes the device with createDeviceInstance (the NULL
// video driver, no window) and releases it at exit; a later use raises the
// "Dead Reference Detected" error. The process services that the device's
// receivers may still use while the device releases them (name tables,
// property values, random numbers, node factory, image loaders, sound readers,
// emitters, profiles) are made first, so that the exit processing destroys
// them after the device.
template <>
struct CCreateSingleton<IDevice> {
    static IDevice* Create();
    static void Destroy(IDevice* device);
};

class IDevice : public IEventHandler, public ISceneServices {
public:
    static IDevice& Instance() { return CSingleton<IDevice>::Instance(); }

    // Becomes the process-wide device from this moment (so services made by
    // the constructors may reach it through Instance) and sets the defaults.
    IDevice();
    // Stops being the process-wide device.
    ~IDevice() override;

    // The frame loop: returns when the window was destroyed or closeDevice was called.
    virtual bool run() = 0;
    // Ends the frame loop at its next check.
    virtual void closeDevice() = 0;
    // The thread waits; with pauseClock the device clock stands meanwhile.
    virtual void sleep(u32 ms, bool pauseClock) = 0;
    // A new video driver (and, the first time a real one is asked for, the
    // window). False when no driver could be made.
    virtual bool resetDevice(const SCreationParameters& params) = 0;
    // A new object on every call; the caller owns it and registers it as a
    // receiver itself. The content manager works over the current video
    // driver, the file system and the processors' manager.
    virtual CContentManager* createContentManager() = 0;
    CTimersManager* createTimersManager() override = 0;
    // A root scene manager (no content manager, no name, no parent) whose
    // scenes take their clocks from this device and whose message boxes are
    // the engine's message-box widget.
    virtual SceneManager* createSceneManager() = 0;
    // Lent; null while there is no window.
    ICursorControl* getCursorControl() override = 0;
    virtual const CVideoModeList& getVideoModeList() = 0;
    virtual void setWindowCaption(const wchar_t* text) = 0;
    virtual void setResizable(bool resizable) = 0;
    virtual bool isWindowActive() const = 0;
    virtual bool isWindowFocused() const = 0;
    virtual bool isWindowMinimized() const = 0;
    virtual bool isFullscreen() const = 0;
    virtual bool setGammaRamp(f32 red, f32 green, f32 blue, f32 brightness, f32 contrast) = 0;
    virtual bool getGammaRamp(f32& red, f32& green, f32& blue, f32& brightness, f32& contrast) = 0;
    virtual bool openUrl(const c8* address) = 0;
    // Receivers get every message of the device whose category shares a bit
    // with their mask, in ascending priority; the list holds a reference to each.
    bool addMessageReceiver(IEventHandler* receiver, s32 priority) override = 0;
    void removeMessageReceiver(IEventHandler* receiver) override = 0;
    // The quad batch when driver is the device's video driver.
    IRenderBatch* getRenderBatch(video::IVideoDriver* driver) override;

    // The parameters the device was created or last reset with.
    const SCreationParameters& getCreationParams() const { return creationParams; }

    // The services, owned by the device and lent. No audio driver without a
    // sound device; no video driver (nor quad batch, which is made with each
    // video driver) between a failed reset and the next; the processors'
    // manager is made with the first video driver.
    IAudioDriver* getAudioDriver() const { return audioDriver.get(); }
    video::IVideoDriver* getVideoDriver() const { return videoDriver; }
    CQuadBatch* getQuadBatch() const { return quadBatch.get(); }
    // The copy of a frame's lower layers (presentsRegions only), made and
    // dropped with the video driver: null otherwise.
    CFrameUnderlay* getFrameUnderlay() const { return frameUnderlay.get(); }
    // A second such copy, of a frame's backdrop alone (its first entry
    // drawn, when that may cover half the window), put back where regions
    // of the frame are drawn.
    CFrameUnderlay* getBackdropCopy() const { return backdropCopy.get(); }
    CSoundManager* getSoundManager() const { return soundManager; }
    CDictionary* getDictionary() const { return dictionary.get(); }
    CContentProcessorsManager* getProcessorsManager() const { return processorsManager.get(); }
    CDeviceClock* getTimer() const { return timer.get(); }
    IFileSystem* getFileSystem() const { return fileSystem.get(); }
    CProperties* getSettings() const { return settings.get(); }

    // The frame loop: the shortest time between two passes that advance the
    // clock, the fixed step of the elapsed-time messages (both set by the
    // game), and the device time of the last step.
    u32 getFramePeriodMs() const { return framePeriodMs; }
    void setFramePeriodMs(u32 ms) { framePeriodMs = ms; }
    u32 getFrameStepMs() const { return frameStepMs; }
    void setFrameStepMs(u32 ms) { frameStepMs = ms; }
    u32 getLastStepTime() const { return lastStepTime; }

    bool isRunning() const { return running; }

    // ---- Showing frames ----------------------------------------------------

    // Whether frames are shown by copying from a back buffer that keeps the
    // frame shown, so that a frame may be drawn and shown in regions only (a
    // software rasteriser that can copy parts of its back buffer). False
    // here: every frame is drawn whole and swapped.
    virtual bool presentsRegions() const { return false; }
    // Limits what the video driver draws and clears to region (target pixels
    // from the top left); null: the whole target. Nothing here.
    virtual void setDrawRegion(const core::recti* region) {}
    // Ends the frame begun with the video driver's beginScene and shows it:
    // whole, or with regions (when presentsRegions) only those. Here the
    // driver's endScene.
    virtual void presentFrame(const std::vector<core::recti>* regions = nullptr);
    // The last frame drawn as it is shown, read from the video driver: an
    // image the caller drops, or null when it cannot be read. Here the
    // driver's screenshot.
    virtual video::IImage* createFrameShot();
    // The frames shown a second, over the last whole second of real time
    // that ended with a frame shown; 0 before.
    s32 getFramesPerSecond() const { return framesPerSecond; }

protected:
    // Counts a frame shown for getFramesPerSecond.
    void countFrameShown();

    SCreationParameters creationParams;
    CSharedRef<IAudioDriver> audioDriver;
    video::IVideoDriver* videoDriver;
    CSharedRef<CQuadBatch> quadBatch;
    std::unique_ptr<CFrameUnderlay> frameUnderlay;
    std::unique_ptr<CFrameUnderlay> backdropCopy;
    CSoundManager* soundManager;
    CSharedRef<CDictionary> dictionary;
    CSharedRef<CContentProcessorsManager> processorsManager;
    CSharedRef<CDeviceClock> timer;
    CSharedRef<CVideoModeList> videoModeList;
    CSharedRef<IFileSystem> fileSystem;
    CSharedRef<CProperties> settings;
    u32 framePeriodMs;
    u32 frameStepMs;
    u32 lastStepTime;
    bool running;
    s32 framesPerSecond;
    u32 framesCounted;
    u32 frameCountStart;
    bool frameCounting;
};

} // namespace corvado
