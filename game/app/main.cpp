// The game's entry point: the crash handler first, one running copy per user,
// the program's folder as the working directory (the assets and their archive
// sit beside the program), then the application's start-up and frame loop.
// Exit status 0 or 1; a crash ends with its signal and leaves a report.
#include "game/app/GGameApplication.h"

#include "engine/core/CEngineLog.h"
#include "engine/core/CSharedRef.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/os/CMiniDumpWriter.h"
#include "engine/platform/os/CSingleInstanceGuard.h"
#include "engine/platform/os/OsFiles.h"
#include "engine/platform/os/OsPaths.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// For the tests of the crash handler only: with QUORVANE_DEVELOPER_CRASH set to
// "1" the game faults on purpose once it has started. No key or menu reaches it.
bool isCrashRequested()
{
    const char* value = std::getenv("QUORVANE_DEVELOPER_CRASH");
    return value && std::strcmp(value, "1") == 0;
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
    corvado::osMakeFolder(folder.c_str(), 0700);
    for (const corvado::c8* part : {"/Wendrake", "/Quorvane"}) {
        folder += part;
        if (!corvado::osMakeFolder(folder.c_str(), 0700))
            return corvado::core::stringc();
    }
    return folder;
}

int runGame()
{
    using corvado::CEngineLog;

    // Reports go to standard error until the per-user folder is known; the
    // device points them at its own data folder again at every reset.
    const corvado::core::stringc dataFolder = makeUserDataFolder();
    if (!dataFolder.empty())
        corvado::CMiniDumpWriter::setReportFolder(dataFolder.c_str());
    corvado::CSingleInstanceGuard guard("Quorvane Game Instance", dataFolder.c_str());
    if (guard.isAnotherInstanceRunning()) {
        guard.activateRunningInstance();
        return 0;
    }

    // Before anything opens a file: "assets" and "assets.qca" are relative.
    if (!corvado::osEnterExecutableFolder())
        CEngineLog::Instance().log("Could not enter the program's folder", corvado::osGetExecutableFolder().c_str(), 1);

    corvado::CSharedRef<quorvane::GGameApplication> application(new quorvane::GGameApplication);
    if (!application->init()) {
        CEngineLog::Instance().log("Failed to initialize game", "", 2);
        return 1;
    }
    guard.setWindowHandle(corvado::IDevice::Instance().creationParams.windowId);
    if (isCrashRequested())
        crashOnPurpose();
    if (!application->run()) {
        // A screen the start-up needed did not load: the start-up failed.
        CEngineLog::Instance().log(application->hasAbandonedStartup() ? "Failed to initialize game"
                                                                       : "Failed to run game",
                                   "", 2);
        return 1;
    }
    return 0;
}

} // namespace

int main()
{
    // Before anything else, so that no crash of the game goes unreported.
    corvado::CMiniDumpWriter::install(nullptr);
    return runGame();
}
