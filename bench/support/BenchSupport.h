#pragma once
// What the benchmarks that run the device share: a log sink that keeps the
// figures readable, the clocks they read, and the device's OpenGL window on
// the benchmark's private Xvfb.
#include "engine/core/CEngineLog.h"
#include "engine/core/CNodeFactory.h"
#include "engine/platform/device/IDevice.h"
#include "engine/platform/device/SCreationParameters.h"
#include "engine/widgets/WidgetClasses.h"
#include "tests/support/XvfbServer.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>

namespace bench {

// Error lines logged so far by the engine.
inline corvado::u32 errorLines = 0;

// Warnings and errors reach standard error, each distinct line once; the
// information lines of every load would drown the figures.
inline void logOnce(corvado::ELogSeverity severity, const corvado::c8* text, const corvado::c8* hint)
{
    static std::set<std::string> loggedLines;
    if (severity >= corvado::ELS_ERROR)
        ++errorLines;
    if (severity < corvado::ELS_WARNING)
        return;
    const std::string line = std::string(text) + " [" + (hint ? hint : "") + "]";
    if (loggedLines.insert(line).second)
        std::fprintf(stderr, "log %d: %s\n", severity, line.c_str());
}

inline double clockSeconds(clockid_t clock)
{
    timespec now;
    ::clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The load average of the last minute; -1 when it cannot be read.
inline double loadAverage()
{
    double load = -1.0;
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = -1.0;
        std::fclose(file);
    }
    return load;
}

// Starts the server; false, with the reason printed after what, when the
// machine has none or it does not start.
inline bool startServer(corvado::test::XvfbServer& server, const char* what)
{
    if (!corvado::test::XvfbServer::isInstalled()) {
        std::printf("%s skipped: Xvfb is not installed\n", what);
        return false;
    }
    if (!server.start()) {
        std::printf("%s skipped: %s\n", what, server.error().c_str());
        return false;
    }
    return true;
}

// Starts the server, routes the engine log through logOnce and gives the
// process device an OpenGL window of 1024x768. False, with the reason printed
// after what ("Content cache benchmark"), when the machine cannot: the
// benchmark is then skipped.
inline bool startOpenGLDevice(corvado::test::XvfbServer& server, const char* what)
{
    if (!startServer(server, what))
        return false;
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    corvado::CEngineLog::Instance().setSink(logOnce);

    corvado::registerWidgetClasses(corvado::CNodeFactory::Instance());
    corvado::SCreationParameters parameters;
    parameters.driverType = corvado::EDDT_OPENGL;
    parameters.windowSize = corvado::core::dimension2d<corvado::s32>(1024, 768);
    parameters.bits = 32;
    if (!corvado::IDevice::Instance().resetDevice(parameters)) {
        std::printf("%s skipped: no OpenGL driver on %s\n", what, server.displayName().c_str());
        return false;
    }
    return true;
}

} // namespace bench
