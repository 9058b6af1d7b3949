#pragma once
// The process's last word on a crash: handlers for SIGSEGV, SIGBUS, SIGFPE,
// SIGILL and SIGABRT (on an alternate stack) and for std::terminate write a
// text report (signal, fault address, backtrace) into the report folder and to
// standard error, then let the signal end the process, so that it exits with a
// failure status. Installed once per process, early, from the main thread; the
// handlers run on whichever thread crashed, one report at a time.
#include "engine/core/Types.h"

namespace corvado {

class CMiniDumpWriter {
public:
    // Installs the handlers (the first call) and sets the report folder. An
    // empty or null folder writes to standard error only. False when a handler
    // could not be installed (logged).
    static bool install(const c8* reportFolder);
    // The folder for a later report, such as the per-user data folder once it
    // is known. It must exist; the report is "<program>.<seconds>.<pid>.crash.txt".
    static void setReportFolder(const c8* reportFolder);
    static bool isInstalled();

    CMiniDumpWriter() = delete;
};

} // namespace corvado
