// The game's entry point: the crash handler first, one running copy per user,
// the assets' folder as the working directory (beside the program, else where
// an install puts them), then the application's start-up and frame loop.
// Exit status 0 or 1; a crash ends with its signal and leaves a report.
#include "game/app/GAssetHome.h"
#include "game/app/GGameApplication.h"
#include "game/app/GGameIdentity.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CEventSystem.h"
#include "engine/core/CSharedRef.h"
#include "engine/core/IEventHandler.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneNode.h"
#include "engine/platform/device/CDeviceClock.h"
#include "engine/platform/device/CIrrDeviceLinux.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/graphics/CQuadBatch.h"
#include "engine/platform/os/CMiniDumpWriter.h"
#include "engine/platform/os/CSingleInstanceGuard.h"
#include "engine/platform/os/OsFiles.h"
#include "engine/platform/os/OsPaths.h"
#include "engine/platform/os/OsSignals.h"
#include "game/nodes/GWeatherParticlesNode.h"

#include <irrlicht/IImage.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// For the tests of the crash handler only: with QUORVANE_DEVELOPER_CRASH set to
// "1" the game faults on purpose once it has started. No key or menu reaches it.
bool isCrashRequested()
{
    const char* value = std::getenv("QUORVANE_DEVELOPER_CRASH");
    return value && std::strcmp(value, "1") == 0;
}

// For the benchmarks only: with QUORVANE_FRAME_REPORT_FD naming an open file
// descriptor, the game writes "<screen name> <monotonic ns> <pixels> <moved>
// <marks>\n" to it after each frame it has drawn and shown: pixels, the
// pixels of the regions a frame shown in regions held (0 for a whole frame);
// moved, how many entries that frame drew anew; marks "r" while the level's
// weather has particles, "s" for a frame whose pixels all equal the frame
// shown before (read back only with QUORVANE_FRAME_CHECK set to "1"), "-"
// for neither; then " <draws> <switches> <copies>": the quad batch's draw
// calls, those of them that bound another texture than the draw before, and
// the copies to the window, since the frame reported before. No key or menu
// reaches it.
class CFrameReport : public corvado::IEventHandler {
public:
    CFrameReport(quorvane::GGameApplication* game, int descriptor, bool checkPixels)
        : application(game), fd(descriptor), check(checkPixels)
    {
        setEventMask(corvado::EEC_FLOW);
    }
    bool handleMessage(corvado::CEvent* msg) override
    {
        if (msg->getType() != corvado::EET_REPAINT || static_cast<corvado::CEventRepaint*>(msg)->skipped ||
            !application->getScreenSceneManager())
            return false;
        corvado::SceneManager* screens = application->getScreenSceneManager();
        const corvado::SceneNode* scene = screens->getCurrentScene();
        const std::string name = scene ? scene->getName().getString().c_str() : "";
        timespec now;
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        std::string line = (name.empty() ? std::string("-") : name) + " " +
                           std::to_string(int64_t(now.tv_sec) * 1000000000 + now.tv_nsec);
        auto* device = dynamic_cast<corvado::CIrrDeviceLinux*>(&corvado::IDevice::Instance());
        corvado::u64 pixels = 0;
        if (device) {
            if (device->getPartialFrameCount() != partialFrames)
                pixels = device->getPartialFrameArea() - partialArea;
            partialFrames = device->getPartialFrameCount();
            partialArea = device->getPartialFrameArea();
        }
        line += " " + std::to_string(pixels) + " " + std::to_string(screens->getChangedEntryCount()) + " ";
        std::string marks;
        if (isRaining(screens, now))
            marks += "r";
        if (check && device && isSameAsShownBefore(device))
            marks += "s";
        line += marks.empty() ? std::string("-") : marks;
        const corvado::CQuadBatch* batch = corvado::IDevice::Instance().getQuadBatch();
        const corvado::CQuadBatch::SStatistics drawn =
            batch ? batch->getStatistics() : corvado::CQuadBatch::SStatistics();
        const corvado::u64 copies = device ? device->getWindowCopyCount() : 0;
        line += " " + std::to_string(drawn.drawCalls - drawnBefore.drawCalls) + " " +
                std::to_string(drawn.textureSwitches - drawnBefore.textureSwitches) + " " +
                std::to_string(copies - copiesBefore) + "\n";
        drawnBefore = drawn;
        copiesBefore = copies;
        if (fd >= 0 && ::write(fd, line.data(), line.size()) < 0)
            fd = -1;
        return false;
    }

private:
    // The weather node is looked for once a second; between looks the one
    // found answers.
    bool isRaining(corvado::SceneManager* screens, const timespec& now)
    {
        if (now.tv_sec != lastLook) {
            lastLook = now.tv_sec;
            weather = corvado::CSharedRef<corvado::BaseNode>::share(findWeather(screens));
        }
        const auto* node = weather ? corvado::nodeCast<quorvane::GWeatherParticlesNode>(weather.get()) : nullptr;
        return node && node->getScene() && node->isVisible() && node->getParticleCount() > 0;
    }
    static corvado::BaseNode* findWeather(const corvado::BaseNode* node)
    {
        for (corvado::u32 i = 0; i < node->getChildCount(); ++i) {
            corvado::BaseNode* child = node->getChild(i);
            if (corvado::nodeCast<quorvane::GWeatherParticlesNode>(child))
                return child;
            if (corvado::BaseNode* found = child ? findWeather(child) : nullptr)
                return found;
        }
        return nullptr;
    }
    bool isSameAsShownBefore(corvado::CIrrDeviceLinux* device)
    {
        corvado::video::IImage* shot = device->createFrameShot();
        if (!shot)
            return false;
        const auto* bytes = static_cast<const corvado::u8*>(shot->lock());
        const size_t size = size_t(shot->getPitch()) * shot->getDimension().Height;
        const bool same = bytes && size == lastShown.size() && std::memcmp(bytes, lastShown.data(), size) == 0;
        if (bytes)
            lastShown.assign(bytes, bytes + size);
        shot->unlock();
        shot->drop();
        return same;
    }

    quorvane::GGameApplication* application; // outlives the report, which goes first
    int fd;
    bool check;
    corvado::u32 partialFrames = 0;
    corvado::u64 partialArea = 0;
    corvado::CQuadBatch::SStatistics drawnBefore;
    corvado::u64 copiesBefore = 0;
    time_t lastLook = 0;
    corvado::CSharedRef<corvado::BaseNode> weather;
    std::vector<corvado::u8> lastShown;
};

int frameReportDescriptor()
{
    const char* value = std::getenv("QUORVANE_FRAME_REPORT_FD");
    if (!value || !*value)
        return -1;
    char* end = nullptr;
    const long fd = std::strtol(value, &end, 10);
    return *end == '\0' && fd > 2 && fd < 1024 && ::fcntl(int(fd), F_GETFD) != -1 ? int(fd) : -1;
}

void crashOnPurpose()
{
    // Not null: the null sanitizer would stop the program before the fault.
    volatile uintptr_t address = 16;
    *reinterpret_cast<volatile int*>(address) = 1;
}

// The per-user data folder the application's file system uses (its publisher
// and title settings), made here already because the instance lock lives in
// it. Empty when the data home is unknown.
corvado::core::stringc makeUserDataFolder()
{
    corvado::core::stringc folder = corvado::osGetUserDataHome();
    if (folder.empty())
        return folder;
    // A fresh account may have no ~/.local yet.
    corvado::osMakeFolders(folder.c_str(), 0700);
    for (const corvado::c8* part : {quorvane::gameIdentity::publisher, quorvane::gameIdentity::title}) {
        folder += "/";
        folder += part;
        if (!corvado::osMakeFolder(folder.c_str(), 0700))
            return corvado::core::stringc();
    }
    return folder;
}

int runGame()
{
    using corvado::CEngineLog;
    using corvado::ELS_ERROR;
    using corvado::ELS_WARNING;

    // Reports go to standard error until the per-user folder is known; the
    // device points them at its own data folder again at every reset.
    const corvado::core::stringc dataFolder = makeUserDataFolder();
    if (!dataFolder.empty())
        corvado::CMiniDumpWriter::setReportFolder(dataFolder.c_str());
    corvado::CSingleInstanceGuard guard(quorvane::gameIdentity::instanceLockName, dataFolder.c_str());
    if (guard.isAnotherInstanceRunning()) {
        guard.activateRunningInstance();
        return 0;
    }

    // Before anything opens a file: "assets" and "assets.qca" are relative.
    const corvado::core::stringc assetHome =
        quorvane::findAssetHome(corvado::osGetExecutableFolder(), QUORVANE_INSTALLED_ASSETS_FROM_PROGRAM);
    if (assetHome.empty() || !corvado::osSetWorkingFolder(assetHome.c_str()))
        CEngineLog::Instance().log("Could not enter the program's folder", assetHome.c_str(), ELS_WARNING);

    // The audio device opens while the video driver starts; the reset waits for it.
    corvado::setProcessDeviceOpensAudioInBackground(true);
    corvado::CSharedRef<quorvane::GGameApplication> application(new quorvane::GGameApplication);
    if (!application->init()) {
        CEngineLog::Instance().log("Failed to initialize game", "", ELS_ERROR);
        return 1;
    }
    guard.setWindowHandle(corvado::IDevice::Instance().getCreationParams().windowId);
    corvado::CSharedRef<CFrameReport> report;
    if (const int fd = frameReportDescriptor(); fd >= 0) {
        const char* check = std::getenv("QUORVANE_FRAME_CHECK");
        report = corvado::CSharedRef<CFrameReport>(
            new CFrameReport(application.get(), fd, check && std::strcmp(check, "1") == 0));
        corvado::IDevice::Instance().addMessageReceiver(report.get(), 100);
    }
    if (isCrashRequested())
        crashOnPurpose();
    if (!application->run()) {
        // A screen the start-up needed did not load: the start-up failed.
        CEngineLog::Instance().log(application->hasAbandonedStartup() ? "Failed to initialize game"
                                                                       : "Failed to run game",
                                   "", ELS_ERROR);
        return 1;
    }
    return 0;
}

} // namespace

int main()
{
    // Before anything else, so that no crash of the game goes unreported.
    corvado::CMiniDumpWriter::install(nullptr);
    // A launcher that stopped reading the log, or a file-size limit, fails
    // the write; the game goes on.
    corvado::osIgnoreWriteSignals();
    return runGame();
}
