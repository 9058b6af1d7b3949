/*
 * Runs the engine's device on an X11 window: it opens the window, has Irrlicht draw into it, opens
 * the sound and announces each new driver with an event message. The constructor goes through
 * window, video driver, audio driver and processors manager in that order; resetDevice announces
 * the video driver's end, drops it and repeats the window and driver steps with new parameters.
 * Sound may open on a thread of its own, whose result finishAudioDriver collects. On a software
 * rasteriser, frames reach the window as copies of regions, which lets a frame redraw only what
 * changed.
 */
#include "engine/platform/device/CIrrDeviceLinux.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventSystem.h"
#include "engine/core/CProperties.h"
#include "engine/core/RegionMerge.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/device/CDeviceClock.h"
#include "engine/platform/device/CVideoModeList.h"
#include "engine/platform/device/CWindowCursorControl.h"
#include "engine/platform/files/EngineSettings.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/graphics/CFrameUnderlay.h"
#include "engine/platform/graphics/CQuadBatch.h"
#include "engine/platform/graphics/GLRegions.h"
#include "engine/platform/os/CMiniDumpWriter.h"
#include "engine/platform/os/CSingleInstanceGuard.h"
#include "engine/platform/os/IOsScreen.h"
#include "engine/platform/os/IOsWindow.h"
#include "engine/platform/os/OsSystemInfo.h"
#include "engine/platform/os/OsThreads.h"
#include "engine/platform/os/OsUrl.h"
#include "engine/platform/sound/CNullAudioDriver.h"
#include "engine/platform/sound/COpenALAudioDriver.h"

#include <irrlicht/IVideoDriver.h>
#include <irrlicht/IrrlichtDevice.h>
#include <irrlicht/SIrrCreationParameters.h>
#include <irrlicht/irrlicht.h>

#include <cstdint>
#include <system_error>

namespace corvado {

namespace {

// Sizes are signed here but are cast to u32 later, where a width of -1 would become 4294967295;
// zero is refused as well.
bool isValidWindowSize(const core::dimension2d<s32>& size)
{
    return size.Width >= 1 && size.Height >= 1;
}

// A missing title setting gives an empty title.
core::stringw titleOf(const CProperties& settings)
{
    const CPropertyRef value = settings.get(engineSettings::titleName.key);
    return value ? value->toStringW() : core::stringw();
}

} // namespace


// A constructor cannot answer with a failure, so a driver that could not be made shows only as a
// null video driver, which createDevice checks.
CIrrDeviceLinux::CIrrDeviceLinux(const SCreationParameters& params, const SDevicePlatform& devicePlatform)
    : CIrrDeviceStub(params.sdkVersion, devicePlatform.clock.get()), platform(devicePlatform), irrDevice(nullptr),
      instanceGuard(nullptr), shown(false), active(false), focused(false), minimized(false), resizable(false),
      resized(false), destroyReported(false), vsyncRefusalLogged(false), direct3DNoteLogged(false),
      waitsOnWindow(!devicePlatform.clock), vsyncPaced(false), regionPresenting(false), sceneChanged(true),
      nodesChanged(false), repaintPending(false), lastRepaintMarked(false), lastRepaintTime(0), repaintCount(0),
      skippedRepaintCount(0), partialFrameCount(0), partialFrameArea(0)
{
    skipUnchangedFrames = true;
    maxFramesPerSecond = 60;
    // Only the factories left empty are filled in, so a caller may replace one and keep the
    // others. This has to come before createWindow, getScreen and createDriver, which call them
    // without a test.
    if (!platform.createWindow)
        platform.createWindow = [] { return createOsWindow(); };
    if (!platform.createScreen)
        platform.createScreen = [] { return createOsScreen(); };
    if (!platform.createIrrlichtDevice)
        platform.createIrrlichtDevice = [](const irr::SIrrlichtCreationParameters& p) { return irr::createDeviceEx(p); };

    creationParams.copyFrom(params);
    if (!isValidWindowSize(creationParams.windowSize)) {
        CEngineLog::Instance().log("The window size must be at least 1 by 1: using 800 by 600", "", ELS_WARNING);
        creationParams.windowSize = core::dimension2d<s32>(800, 600);
    }
    // An id passed in the parameters is not that of a window opened here; createWindow stores the
    // real one.
    creationParams.windowId = 0;
    CEngineLog::Instance().log(osGetSystemDescription().c_str(), "", ELS_INFORMATION);
    // Long work on a file stops once the window is asked to close: the pump
    // then answers the request without waiting for the work.
    if (fileSystem)
        fileSystem->setInterruptCheck([this] { return window && window->isOpen() && window->hasCloseRequest(); });

    // The null driver draws nothing and needs no window. Any other kind needs the window first,
    // because createDriver passes its native id to Irrlicht.
    if (creationParams.driverType != EDDT_NULL)
        createWindow();
    createDriver(creationParams.driverType);
    // Follows the video driver, so on this first pass the rasteriser's thread probe has no sound
    // opening to wait for.
    createAudioDriver(platform.audioDriverType);
    if (videoDriver)
        createProcessorsManager();
    if (window && window->isOpen())
        window->activate();
}

// The opening thread uses this object: it works on the driver held by openingAudio and is given
// the audioFailure member. No member may go before it has ended.
CIrrDeviceLinux::~CIrrDeviceLinux()
{
    // An opening still under way ends first; its driver goes with the device.
    if (audioOpening.valid())
        audioOpening.wait();
    // Others may hold the file system longer than this device lives.
    if (fileSystem)
        fileSystem->setInterruptCheck(nullptr);
    // The receivers' content may hold textures of the driver: they go first.
    releaseReceivers();
    // The game may hold the control longer than the device lives.
    if (cursorControl)
        cursorControl->setChangeListener(nullptr);
    cursorControl.reset();
    // Irrlicht draws into the window, so its device is dropped while the window is still there.
    dropVideoDriver();
    if (window)
        window->close();
    window.reset();
    screen.reset();
}

// Made on first use and lent. When the factory gives null, the next call tries again, so callers
// have to test the result.
IOsScreen* CIrrDeviceLinux::getScreen()
{
    if (!screen)
        screen = CSharedRef<IOsScreen>(platform.createScreen());
    return screen.get();
}

// A window object that exists but is closed is opened again, and one that is already open counts
// as success and keeps its size and title. False means that no window object could be made or that
// it did not open.
bool CIrrDeviceLinux::createWindow()
{
    if (!window)
        window = CSharedRef<IOsWindow>(platform.createWindow());
    if (!window)
        return false;
    if (window->isOpen())
        return true;
    // Each opening takes the title from the settings, so a caption given through setWindowCaption
    // does not outlast a reopening.
    window->setTitle(titleOf(*settings).c_str());
    window->setResizable(resizable);
    const core::dimension2d<s32>& size = creationParams.windowSize;
    if (!window->open(static_cast<u32>(size.Width), static_cast<u32>(size.Height), creationParams.fullscreen))
        return false;
    // These flags may still describe an earlier window that was closed, so they are set afresh for
    // the new one.
    shown = true;
    active = true;
    minimized = false;
    destroyReported = false;
    creationParams.windowId = window->getNativeId();
    if (!cursorControl) {
        cursorControl = CSharedRef<CWindowCursorControl>(new CWindowCursorControl(window.get(), size));
        // Marks the scene as changed when the cursor changes, so that the frame is not taken for
        // an unchanged one.
        cursorControl->setChangeListener([this] { sceneChanged = true; });
    }
    cursorControl->updateBorderSize(creationParams.fullscreen);
    // A reopened window has a new native id, so the guard is told again. A guard that is set after
    // the window opened gets the id in setInstanceGuard.
    if (instanceGuard)
        instanceGuard->setWindowHandle(creationParams.windowId);
    return true;
}

// The driver members are assigned only once a driver exists, so every failing path leaves
// irrDevice and videoDriver as they were. A previous driver has to be dropped first, as
// resetDevice does, because the members are simply overwritten.
bool CIrrDeviceLinux::createDriver(u32 kind)
{
    const bool haveWindow = window && window->isOpen();
    if (haveWindow)
        window->setFullScreen(creationParams.fullscreen);

    irr::SIrrlichtCreationParameters p;
    switch (kind) {
    case EDDT_NULL:
        p.DriverType = video::EDT_NULL;
        break;
    case EDDT_DIRECT3D8:
    case EDDT_DIRECT3D9: {
        // Said once: a later reset with the same stored choice says nothing new.
        if (!direct3DNoteLogged) {
            direct3DNoteLogged = true;
            const c8* text = kind == EDDT_DIRECT3D8
                                 ? "Direct3D 8 does not exist on this system: using the OpenGL driver"
                                 : "Direct3D 9 does not exist on this system: using the OpenGL driver";
            CEngineLog::Instance().log(text, "", ELS_INFORMATION);
        }
        p.DriverType = video::EDT_OPENGL;
        break;
    }
    case EDDT_OPENGL:
        p.DriverType = video::EDT_OPENGL;
        break;
    default:
        CEngineLog::Instance().log("Unable to create video driver of unknown type.", "", ELS_ERROR);
        return false;
    }

    // A copy, because the desktop size taken below is meant for Irrlicht alone. With 800 by 600
    // asked for in full screen on a 1920 by 1080 desktop, the driver gets 1920 by 1080 and
    // creationParams keeps 800 by 600. An unknown desktop size leaves the size asked for.
    core::dimension2d<s32> size = creationParams.windowSize;
    if (p.DriverType == video::EDT_OPENGL) {
        if (!haveWindow) {
            CEngineLog::Instance().log("Could not create OpenGL driver.", "no window", ELS_ERROR);
            return false;
        }
        // Full screen is the window covering the screen; the display mode
        // stays as it is, so Irrlicht never switches it.
        if (creationParams.fullscreen) {
            const core::dimension2d<u32>& desktop = getVideoModeList().getDesktopResolution();
            if (desktop.Width > 0 && desktop.Height > 0)
                size.set(static_cast<s32>(desktop.Width), static_cast<s32>(desktop.Height));
        }
        p.DeviceType = irr::EIDT_X11;
        // Irrlicht takes the window as a pointer-sized value, so the X id is widened through
        // uintptr_t before the cast.
        p.WindowId = reinterpret_cast<void*>(static_cast<uintptr_t>(window->getNativeId()));
    }
    p.WindowSize = core::dimension2d<u32>(static_cast<u32>(size.Width), static_cast<u32>(size.Height));
    p.Bits = static_cast<u8>(creationParams.bits);
    p.ZBufferBits = creationParams.zBufferBits;
    p.Fullscreen = false;
    p.Stencilbuffer = creationParams.stencilBuffer;
    // The screen is asked only when vertical sync is wanted and the driver is OpenGL, so a player
    // who turned it off gets no note about it being unavailable.
    p.Vsync = creationParams.vsync && (p.DriverType != video::EDT_OPENGL || screenOffersSwapControl());
    p.AntiAlias = creationParams.antiAlias;
    p.WithAlphaChannel = creationParams.withAlphaChannel;
    p.Doublebuffer = creationParams.doublebuffer;
    // Our pump reads every event of the window; a driver reading input too
    // would put a window of its own over ours.
    p.IgnoreInput = true;
    p.Stereobuffer = creationParams.stereobuffer;
    p.HighPrecisionFPU = creationParams.highPrecisionFPU;
    p.EventReceiver = &logForwarder;

    // Has to run before the Irrlicht device is made: the check may change the thread setting in
    // the environment, which the rasteriser reads when it starts.
    if (p.DriverType == video::EDT_OPENGL && !rasteriserThreadsCanRun()) {
        CEngineLog::Instance().log("Could not create OpenGL driver.", "the threads it needs cannot be started",
                                   ELS_ERROR);
        return false;
    }
    irr::IrrlichtDevice* made = platform.createIrrlichtDevice(p);
    video::IVideoDriver* driver = made ? made->getVideoDriver() : nullptr;
    // A device without a driver is of no use, and this function holds its only reference, so it is
    // dropped before the failure is reported.
    if (!driver) {
        if (made)
            made->drop();
        CEngineLog::Instance().log(p.DriverType == video::EDT_OPENGL ? "Could not create OpenGL driver."
                                                                     : "Could not create the NULL driver.",
                                   "", ELS_ERROR);
        return false;
    }
    irrDevice = made;
    // Not grabbed: the driver belongs to irrDevice, which is why dropVideoDriver only clears this
    // pointer.
    videoDriver = driver;
    vsyncPaced = p.Vsync;
    // Drawing costs the processor on a software rasteriser: there frames are
    // copied to the window, so that the back buffer keeps the frame shown
    // and a frame may redraw only what changed. Copies are not paced.
    regionPresenting = p.DriverType == video::EDT_OPENGL && isSoftwareRasteriser() && getScreen() &&
                       getScreen()->offersCopySubBuffer();
    if (regionPresenting) {
        vsyncPaced = false;
        CEngineLog::Instance().log("Frames are copied to the window: changed regions are drawn alone", "",
                                   ELS_INFORMATION);
    }
    // The new driver has not drawn anything yet, so the next frame must not be skipped as
    // unchanged.
    sceneChanged = true;
    quadBatch = CSharedRef<CQuadBatch>(new CQuadBatch(videoDriver));
    // backdropCopy is made only when frameUnderlay is supported. Both can therefore be null while
    // regionPresenting is true, and users have to test them.
    if (regionPresenting) {
        frameUnderlay.reset(new CFrameUnderlay(videoDriver));
        if (!frameUnderlay->isSupported())
            frameUnderlay.reset();
        else
            backdropCopy.reset(new CFrameUnderlay(videoDriver));
    }

    if (haveWindow) {
        // Gives the window its windowed size again after full screen; in full screen the call
        // returns at once.
        resizeWindow();
        shown = true;
        active = true;
        updateScreenSaver();
    }
    // Sent last, when the batch and the window are ready, as a receiver may use the device from
    // its handler. During construction the processors manager does not exist yet and gets its
    // driver through its own constructor instead.
    CSharedRef<CEventVideoDriverCreated> created(new CEventVideoDriverCreated(videoDriver));
    sendDeviceMessage(created.get());
    return true;
}

// Answers whether the software rasteriser can get its threads, before any driver is made. If it
// cannot, and no count was set from outside, it is told to use none, and the answer is still true.
bool CIrrDeviceLinux::rasteriserThreadsCanRun()
{
    static const c8* const variable = "LP_NUM_THREADS";
    const c8* given = osGetEnvironment(variable);
    u32 wanted = osUsableProcessorCount();
    if (given) {
        const c8* end = given;
        const s32 number = strtol10(given, &end);
        // Only a value that is a number to its last character counts: "4" asks for 4 threads, "0"
        // and "-2" for none, while "4x" or an empty value leaves the processor count in force.
        if (end != given && !*end)
            wanted = number > 0 ? static_cast<u32>(number) : 0;
    }
    if (wanted == 0)
        return true;
    // The sound opening starts threads of its own: they count before the
    // probe, not while the driver starts.
    if (audioOpening.valid())
        audioOpening.wait();
    if (osCanStartThreads(wanted))
        return true;
    // A count set from outside is not overridden; the driver is refused instead, and the log names
    // the variable and its value.
    if (given) {
        CEngineLog::Instance().log("The threads the software rasteriser is told to start cannot be started",
                                   (core::stringc(variable) + "=" + given).c_str(), ELS_ERROR);
        return false;
    }
    // With no worker threads the rasteriser draws on the calling thread. A later reset reads this
    // 0 back as the given count and needs no probe.
    if (!osSetEnvironment(variable, "0"))
        return false;
    CEngineLog::Instance().log("Not every thread of the software rasteriser can be started: it draws on the game's "
                               "own thread",
                               "", ELS_WARNING);
    return true;
}

bool CIrrDeviceLinux::screenOffersSwapControl()
{
    IOsScreen* display = getScreen();
    if (display && display->offersSwapControl())
        return true;
    // The note is logged once per device, while the answer is worked out again on each call.
    if (!vsyncRefusalLogged) {
        vsyncRefusalLogged = true;
        CEngineLog::Instance().log("Vertical sync is not available on this display: the frames are not synced", "", ELS_INFORMATION);
    }
    return false;
}

// In the background case true means only that the opening has begun. Whether there is sound is
// known after finishAudioDriver, and until then audioDriver is not set by this opening.
bool CIrrDeviceLinux::createAudioDriver(u32 kind)
{
    if (kind == EDADT_OPENAL) {
        openingAudio = CSharedRef<COpenALAudioDriver>(COpenALAudioDriver::make(fileSystem.get()));
        // The thread works with borrowed pointers: openingAudio keeps the driver alive for it, and
        // the text behind name has to last until the opening ends.
        COpenALAudioDriver* opening = openingAudio.get();
        const c8* name = platform.audioDeviceName;
        if (platform.openAudioInBackground) {
            // Without a thread to start (a process limit) the game runs
            // without sound: OpenAL would need threads of its own as well.
            try {
                audioOpening = std::async(std::launch::async,
                                          [this, opening, name] { return opening->open(name, audioFailure); });
            } catch (const std::system_error&) {
                openingAudio.reset();
                CEngineLog::Instance().log("Could not start a thread; the game runs without sound", "", ELS_ERROR);
                return false;
            }
            return true;
        }
        // The opening runs here and its result goes into a future that is already filled, so
        // finishAudioDriver serves both ways of opening.
        std::promise<bool> opened;
        opened.set_value(opening->open(name, audioFailure));
        audioOpening = opened.get_future();
        finishAudioDriver();
        return audioDriver.get() != nullptr;
    }
    if (kind == EDADT_NULL) {
        CSharedRef<IAudioDriver> made(new CNullAudioDriver(fileSystem.get()));
        adoptAudioDriver(made.get());
        return true;
    }
    CEngineLog::Instance().log("Unable to create audio driver of unknown type.", "", ELS_ERROR);
    return false;
}

void CIrrDeviceLinux::finishAudioDriver()
{
    if (!audioOpening.valid())
        return;
    // Blocks until the opening thread is done, and only then may audioFailure be read, since the
    // thread can write it. get also empties the future, so a second call returns at the test
    // above.
    const bool opened = audioOpening.get();
    CSharedRef<COpenALAudioDriver> made = openingAudio;
    // The local reference keeps the driver alive from here on. After a failed opening it is the
    // last one, and the driver goes when this function returns.
    openingAudio.reset();
    if (!opened) {
        CEngineLog::Instance().log(audioFailure.c_str(), platform.audioDeviceName ? platform.audioDeviceName : "", ELS_ERROR);
        CEngineLog::Instance().log("Could not create OpenAL Audio Driver.", "", ELS_ERROR);
        return;
    }
    adoptAudioDriver(made.get());
}

// Stores the driver before sending the message, so a receiver that asks the device for it finds
// the new one. The reference is shared, so the caller keeps and releases its own.
void CIrrDeviceLinux::adoptAudioDriver(IAudioDriver* made)
{
    audioDriver = CSharedRef<IAudioDriver>::share(made);
    core::stringc description;
    audioDriver->getDescription(description);
    CEngineLog::Instance().log((core::stringc("Using audio: ") + description).c_str(), "", ELS_INFORMATION);
    CSharedRef<CEventAudioDriverCreated> created(new CEventAudioDriverCreated(audioDriver.get()));
    sendDeviceMessage(created.get());
}

// The batch and the underlays were made with the video driver, so they go while it still exists.
// Clearing regionPresenting keeps setDrawRegion and presentFrame from making OpenGL calls without
// a driver. A second call does nothing, as irrDevice is null by then.
void CIrrDeviceLinux::dropVideoDriver()
{
    backdropCopy.reset();
    frameUnderlay.reset();
    quadBatch.reset();
    videoDriver = nullptr;
    regionPresenting = false;
    if (irrDevice) {
        irrDevice->closeDevice();
        irrDevice->drop();
        irrDevice = nullptr;
    }
}

void CIrrDeviceLinux::setDrawRegion(const core::recti* region)
{
    // OpenGL counts rows from the bottom, so the scissor needs the target's height. It is that of
    // the current render target, which may differ from the screen's while drawing into a texture.
    if (regionPresenting && videoDriver)
        setGLScissor(region, videoDriver->getCurrentRenderTargetSize().Height);
}

void CIrrDeviceLinux::presentFrame(const std::vector<core::recti>* regions)
{
    IOsScreen* display = getScreen();
    if (!regionPresenting || !videoDriver || !display) {
        CIrrDeviceStub::presentFrame(regions);
        return;
    }
    // Lifts the limit that setDrawRegion may have left, so that it does not carry over into the
    // next frame.
    setGLScissor(nullptr, 0);
    const core::dimension2du size = videoDriver->getScreenSize();
    const s32 height = static_cast<s32>(size.Height);
    if (regions && !regions->empty()) {
        ++partialFrameCount;
        for (const core::recti& region : *regions)
            partialFrameArea += u64(region.getArea());
        // Each copy is a round trip to the X server: regions a few pixels
        // apart go in one, the back buffer between them being the frame shown.
        core::recti box = regions->front();
        s64 covered = 0;
        for (const core::recti& region : *regions) {
            // An empty region would stretch the box without adding anything to show. If the first
            // region is the empty one, the next real region replaces it as the box.
            if (isEmptyRect(region))
                continue;
            box = isEmptyRect(box) ? region : unionOf(box, region);
            covered += areaOf(region);
        }
        // The difference is the area copied without need. Two regions of 10 by 10 with a gap of 2
        // between them have a box of 22 by 10: 220 less 200 leaves 20 pixels to weigh against the
        // allowance. Overlaps count twice in covered, which only favours the single copy.
        if (areaOf(box) - covered <= boxGrowthAllowance) {
            copyRegions.assign(1, box);
        } else {
            copyRegions.assign(regions->begin(), regions->end());
            mergeRegions(copyRegions, maxCopiesPerFrame, 0, copyGrowthAllowance);
        }
        // Regions count rows from the top, the copy from the bottom. In a window 600 high, rows
        // 100 to 150 give a start of 600 - 150 = 450 and a height of 50.
        for (const core::recti& region : copyRegions)
            display->copySubBuffer(region.UpperLeftCorner.X, height - region.LowerRightCorner.Y, region.getWidth(),
                                   region.getHeight());
        windowCopyCount += copyRegions.size();
    } else {
        // Without a list of regions, or with an empty one, the whole back buffer is copied.
        display->copySubBuffer(0, 0, static_cast<s32>(size.Width), height);
        ++windowCopyCount;
    }
    countFrameShown();
}

// Returns an image that the caller has to drop, or null when the size is zero or the pixels cannot
// be read. While frames are copied, the picture comes from the back buffer, which keeps the frame
// shown.
video::IImage* CIrrDeviceLinux::createFrameShot()
{
    if (!regionPresenting || !videoDriver)
        return CIrrDeviceStub::createFrameShot();
    const core::dimension2du size = videoDriver->getScreenSize();
    if (size.Width == 0 || size.Height == 0)
        return nullptr;
    video::IImage* shot = videoDriver->createImage(video::ECF_R8G8B8, size);
    if (!shot)
        return nullptr;
    u8* pixels = static_cast<u8*>(shot->lock());
    // The rows are read tightly packed at 3 bytes a pixel, so an 800 wide image must have a pitch
    // of exactly 2400; with padded rows the picture would come out skewed.
    const bool read = pixels && shot->getPitch() == size.Width * 3 && readGLBackBuffer(size.Width, size.Height, pixels);
    // A lock that succeeded is undone even when the reading failed, and before the image is
    // dropped.
    if (pixels)
        shot->unlock();
    if (!read) {
        shot->drop();
        return nullptr;
    }
    return shot;
}

void CIrrDeviceLinux::resizeWindow()
{
    if (!window || !window->isOpen() || creationParams.fullscreen)
        return;
    const core::dimension2d<s32>& size = creationParams.windowSize;
    window->resize(static_cast<u32>(size.Width), static_cast<u32>(size.Height));
}

// The size is checked before anything is touched, so a refused call leaves the running driver in
// place. Past the destroyed message there is no way back: if the new driver fails, the device
// stays without one.
bool CIrrDeviceLinux::resetDevice(const SCreationParameters& params)
{
    if (!isValidWindowSize(params.windowSize)) {
        CEngineLog::Instance().log("The window size must be at least 1 by 1", "", ELS_ERROR);
        return false;
    }
    // The settings are final by now: crash reports go to the player's data folder.
    if (CMiniDumpWriter::isInstalled()) {
        const core::stringc folder = fileSystem->getUserDataFolder();
        // With no known data folder the reports keep going where they went before.
        if (!folder.empty())
            CMiniDumpWriter::setReportFolder(folder.c_str());
    }

    if (cursorControl)
        cursorControl->updateBorderSize(params.fullscreen);
    // Receivers such as the processors manager give up their driver references on this message, so
    // it must be sent before dropVideoDriver.
    CSharedRef<CEventVideoDriverDestroyed> destroyed(new CEventVideoDriverDestroyed);
    sendDeviceMessage(destroyed.get());
    dropVideoDriver();

    // A window that was destroyed (closed by the user, or by closeDevice) is
    // made anew as well: a real driver needs one.
    const bool makeWindow = !(window && window->isOpen()) && params.driverType != EDDT_NULL;
    creationParams.copyFrom(params);
    // copyFrom has just brought in the caller's window id, so the id of the open window is put
    // back, or 0 until createWindow stores a new one.
    creationParams.windowId = window && window->isOpen() ? window->getNativeId() : 0;
    // Unlike in createDriver, the stored size itself changes here, so the window, the cursor
    // control and the driver all work with the desktop size. It has to happen before createWindow
    // reads it.
    if (creationParams.fullscreen && creationParams.desktopSizeInFullscreen) {
        const core::dimension2d<u32>& desktop = getVideoModeList().getDesktopResolution();
        if (desktop.Width > 0 && desktop.Height > 0)
            creationParams.windowSize.set(static_cast<s32>(desktop.Width), static_cast<s32>(desktop.Height));
    }
    if (makeWindow)
        createWindow();
    // The audio device may have been opening meanwhile: both are there after a reset.
    const bool made = createDriver(creationParams.driverType);
    // Called before the result is tested, so the sound is taken over even when the video driver
    // failed. It waits if the opening is still under way.
    finishAudioDriver();
    if (!made)
        return false;
    if (window && window->isOpen())
        window->activate();
    return true;
}

void CIrrDeviceLinux::closeDevice()
{
    CIrrDeviceStub::closeDevice();
    destroyWindow();
}

void CIrrDeviceLinux::sleep(u32 ms, bool pauseClock)
{
    // With the clock paused the sleep leaves no trace in the device time: at 500 before a sleep of
    // 100 it is still 500 afterwards. A clock that somebody else stopped takes the other branch
    // and is not started here.
    if (pauseClock && !timer->isStopped()) {
        timer->stop();
        timer->sleep(ms);
        timer->start();
    } else {
        timer->sleep(ms);
    }
}

ICursorControl* CIrrDeviceLinux::getCursorControl()
{
    return cursorControl.get();
}

const CVideoModeList& CIrrDeviceLinux::getVideoModeList()
{
    // Read from the screen on first use and kept. If the screen is missing or gives no modes the
    // list stays empty, so the next call asks again, and callers have to expect a desktop size of
    // zero.
    if (videoModeList->isEmpty()) {
        core::array<SOsVideoMode> modes;
        SOsVideoMode desktop;
        IOsScreen* display = getScreen();
        if (display && display->getVideoModes(modes, desktop)) {
            for (u32 i = 0; i < modes.size(); ++i)
                videoModeList->addMode(core::dimension2d<u32>(modes[i].width, modes[i].height),
                                       static_cast<s32>(modes[i].depth));
            videoModeList->setDesktop(core::dimension2d<u32>(desktop.width, desktop.height),
                                      static_cast<s32>(desktop.depth));
        }
    }
    return *videoModeList;
}

void CIrrDeviceLinux::setWindowCaption(const wchar_t* text)
{
    if (window)
        window->setTitle(text);
}

void CIrrDeviceLinux::setResizable(bool flag)
{
    if (!videoDriver || creationParams.fullscreen)
        return;
    // Kept as well as applied, because createWindow uses it for a window opened later.
    resizable = flag;
    if (window)
        window->setResizable(flag);
}

bool CIrrDeviceLinux::setGammaRamp(f32 red, f32 green, f32 blue, f32 brightness, f32 contrast)
{
    IOsScreen* display = getScreen();
    return display && display->setGammaRamp(red, green, blue, brightness, contrast);
}

bool CIrrDeviceLinux::getGammaRamp(f32& red, f32& green, f32& blue, f32& brightness, f32& contrast)
{
    IOsScreen* display = getScreen();
    return display && display->getGammaRamp(red, green, blue, brightness, contrast);
}

bool CIrrDeviceLinux::openUrl(const c8* address)
{
    // The qualified name is needed: a plain openUrl would find this member and call itself without
    // end.
    return corvado::openUrl(address);
}

void CIrrDeviceLinux::setInstanceGuard(CSingleInstanceGuard* guard)
{
    // The guard is only lent, so it must be cleared with null before it goes. A window that is
    // already open is reported at once; one opened later is reported by createWindow.
    instanceGuard = guard;
    if (instanceGuard && window && window->isOpen())
        instanceGuard->setWindowHandle(window->getNativeId());
}

IDevice* createDevice(const SCreationParameters& params, const SDevicePlatform& platform)
{
    CIrrDeviceLinux* device = new CIrrDeviceLinux(params, platform);
    // A missing driver is an error only when a real one was asked for. The device is closed before
    // its creation reference is dropped, and the caller gets null.
    if (!device->getVideoDriver() && params.driverType != EDDT_NULL) {
        device->closeDevice();
        device->drop();
        return nullptr;
    }
    return device;
}

namespace {
// Read once for each device, in createDeviceInstance, so it has to be set before that call and
// does not affect a device that already exists.
bool processDeviceOpensAudioInBackground = false;
} // namespace

void setProcessDeviceOpensAudioInBackground(bool background)
{
    processDeviceOpensAudioInBackground = background;
}

IDevice* createDeviceInstance()
{
    SCreationParameters params;
    // The null driver lets the device start without a window. A later resetDevice with a real
    // driver type opens the window and replaces the size and depths given here.
    params.driverType = EDDT_NULL;
    params.windowSize = core::dimension2d<s32>(800, 600);
    params.bits = 16;
    params.zBufferBits = 16;
    params.windowId = 0;
    params.sdkVersion = CIrrDeviceStub::engineVersion;
    SDevicePlatform platform;
    platform.openAudioInBackground = processDeviceOpensAudioInBackground;
    return createDevice(params, platform);
}

} // namespace corvado
