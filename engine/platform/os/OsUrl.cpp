#include "engine/platform/os/OsUrl.h"

#include "engine/core/CEngineLog.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>

extern char** environ;

namespace corvado {

namespace {

const size_t maxUrlLength = 4096;

bool startsWithNoCase(const c8* text, const c8* prefix)
{
    for (; *prefix; ++text, ++prefix) {
        c8 c = *text;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<c8>(c - 'A' + 'a');
        if (c != *prefix)
            return false;
    }
    return true;
}

bool isAcceptableUrl(const c8* address)
{
    if (!address)
        return false;
    const size_t length = std::strlen(address);
    if (length > maxUrlLength)
        return false;
    size_t hostStart = 0;
    if (startsWithNoCase(address, "https://"))
        hostStart = 8;
    else if (startsWithNoCase(address, "http://"))
        hostStart = 7;
    else
        return false;
    // A host must follow the scheme.
    if (hostStart >= length || address[hostStart] == '/' || address[hostStart] == '?' || address[hostStart] == '#')
        return false;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(address[i]);
        if (c <= 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

} // namespace

bool openUrl(const c8* address)
{
    if (!isAcceptableUrl(address)) {
        CEngineLog::Instance().log("Unable to open URL", address ? address : "", ELS_WARNING);
        return false;
    }

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The opener starts clean: no blocked signals, default handlers, and a
    // process group of its own so that a terminal's Ctrl+C for the game does
    // not reach the browser.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGXFSZ, SIGCHLD, SIGINT, SIGQUIT, SIGTERM, SIGHUP})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(address), nullptr};
    pid_t child = -1;
    const int error = posix_spawnp(&child, "xdg-open", nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        CEngineLog::Instance().log("Unable to open URL", address, ELS_WARNING);
        return false;
    }
    // xdg-open may run as long as the browser does; a small thread collects
    // its status so that no zombie is left, and the game does not wait.
    // Without a thread to start the child is collected when the game ends.
    try {
        std::thread([child]() {
            int status = 0;
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        CEngineLog::Instance().log("Could not start a thread to wait for the URL opener", address, ELS_WARNING);
    }
    return true;
}

} // namespace corvado
