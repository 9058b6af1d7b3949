#include "engine/platform/os/CSingleInstanceGuard.h"

#include "engine/core/CEngineLog.h"
#include "engine/platform/os/IOsWindow.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvado {

namespace {

// The lock's file name without its ending.
core::stringc lockBaseName(const c8* name)
{
    core::stringc out;
    for (const c8* c = name ? name : ""; *c; ++c) {
        const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9')
            || *c == '-' || *c == '_' || *c == '.';
        out += plain ? *c : '_';
    }
    if (out.empty() || out == "." || out == "..")
        out = "instance";
    return out;
}

// A descriptor of the regular file at path, made when missing, or -1.
int openLockFile(const core::stringc& path)
{
    // Close-on-exec: a program we start (the browser) must not keep the
    // lock after we end. Without waiting: a FIFO in its place must not
    // hold the start up; only a regular file will do.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    struct stat info;
    if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// An absolute path to an existing folder, or empty.
core::stringc usableFolder(const c8* folder)
{
    if (!folder || folder[0] != '/')
        return core::stringc();
    struct stat info;
    if (stat(folder, &info) != 0 || !S_ISDIR(info.st_mode))
        return core::stringc();
    core::stringc out(folder);
    while (out.size() > 1 && out[out.size() - 1] == '/')
        out = out.subString(0, out.size() - 1);
    return out;
}

// The id as the first instance wrote it: decimal digits ended by a newline. A
// half-written or foreign content gives 0.
u64 parseWindowId(const c8* text, ssize_t length)
{
    u64 value = 0;
    ssize_t i = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
        const u64 digit = static_cast<u64>(text[i] - '0');
        if (value > (~0ull - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    if (i == 0 || i >= length || text[i] != '\n')
        return 0;
    return value;
}

} // namespace

CSingleInstanceGuard::CSingleInstanceGuard(const c8* name, const c8* folder)
    : lockFd(-1), anotherRunning(false), runningWindow(0)
{
    const core::stringc lockFolder = usableFolder(folder);
    if (lockFolder.empty()) {
        CEngineLog::Instance().log("Could not create the instance lock; running unguarded", folder ? folder : "",
                                   ELS_ERROR);
        return;
    }
    const core::stringc base = (lockFolder == "/" ? lockFolder : lockFolder + "/") + lockBaseName(name);
    // Every start tries the same two files in the same order, so that a file
    // in the first one's way (a folder, a link, a FIFO) still leaves one lock.
    const core::stringc paths[2] = {base + ".lock", base + ".fallback.lock"};
    for (const core::stringc& path : paths) {
        const int fd = openLockFile(path);
        if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // First instance: a window id left by a dead one means nothing now.
            if (ftruncate(fd, 0) != 0)
                CEngineLog::Instance().log("Could not clear the instance lock", path.c_str(), ELS_WARNING);
            lockFd = fd;
            lockPath = path;
            return;
        }
        if (fd >= 0 && errno == EWOULDBLOCK) {
            anotherRunning = true;
            lockPath = path;
            c8 text[32];
            const ssize_t length = pread(fd, text, sizeof text, 0);
            runningWindow = length > 0 ? parseWindowId(text, length) : 0;
            ::close(fd);
            return;
        }
        if (fd >= 0)
            ::close(fd);
        CEngineLog::Instance().log("Could not use the instance lock", path.c_str(), ELS_WARNING);
    }
    CEngineLog::Instance().log("Could not create the instance lock; running unguarded", paths[0].c_str(), ELS_ERROR);
}

CSingleInstanceGuard::~CSingleInstanceGuard()
{
    // The file stays: removing it could let a third start lock a new file
    // while a second still holds the old one.
    if (lockFd >= 0)
        ::close(lockFd);
}

bool CSingleInstanceGuard::activateRunningInstance() const
{
    if (!anotherRunning)
        return false;
    // The start that calls this ends: it says why, whatever becomes of the window.
    if (runningWindow == 0) {
        CEngineLog::Instance().log("Another instance holds the lock and has stored no window yet; this start ends",
                                   lockPath.c_str(), ELS_WARNING);
        return false;
    }
    c8 window[24];
    std::snprintf(window, sizeof window, "%llu", static_cast<unsigned long long>(runningWindow));
    const bool raised = activateOsWindow(runningWindow);
    CEngineLog::Instance().log(raised ? "Raised the window of the running instance; this start ends"
                                      : "Could not raise the window of the running instance; this start ends",
                               window, raised ? ELS_INFORMATION : ELS_WARNING);
    return raised;
}

bool CSingleInstanceGuard::setWindowHandle(u64 windowId)
{
    if (lockFd < 0)
        return false;
    c8 text[32];
    const int length = std::snprintf(text, sizeof text, "%llu\n", static_cast<unsigned long long>(windowId));
    if (ftruncate(lockFd, 0) != 0 || pwrite(lockFd, text, static_cast<size_t>(length), 0) != length) {
        CEngineLog::Instance().log("Could not store the window in the instance lock", lockPath.c_str(), ELS_WARNING);
        return false;
    }
    return true;
}

} // namespace corvado
