/*
 * Runs a private Xvfb for tests and points DISPLAY at it. start picks a display number that looks
 * free and hands it to startOn, which spawns the server, waits until it reports its display
 * through a pipe, saves the old DISPLAY and probes the new one with a connection. A number that
 * turns out to be taken sends start on to the next, while another failure ends the search with its
 * text in reason. stop ends and reaps the process and restores DISPLAY; the destructor calls it
 * too.
 */
#include "tests/support/XvfbServer.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace corvado {
namespace test {

namespace {

// Server start-up under a loaded machine (sanitizer builds, parallel tests).
const int startTimeoutMs = 30000;
// Numbers run from 100 to 499 and wrap round. Process id 12345 gives offset 345, so the tries go
// from 445 to 499 and then from 100 to 108, 64 in all.
const int firstDisplay = 100;
const int displayTries = 64;

bool exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

bool displayLooksFree(int number)
{
    return !exists("/tmp/.X11-unix/X" + std::to_string(number))
        && !exists("/tmp/.X" + std::to_string(number) + "-lock");
}

// Returns at most the last 2047 bytes: a log of 5000 bytes is read from offset 2953. An empty log
// or a failed read gives an empty string.
std::string readTail(int fd)
{
    char buffer[2048];
    const off_t end = lseek(fd, 0, SEEK_END);
    const off_t from = end > static_cast<off_t>(sizeof buffer - 1) ? end - static_cast<off_t>(sizeof buffer - 1) : 0;
    const ssize_t got = pread(fd, buffer, sizeof buffer - 1, from);
    return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
}

} // namespace

XvfbServer::~XvfbServer()
{
    stop();
}

bool XvfbServer::isInstalled()
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        // Empty PATH entries are skipped, so a server in the current folder is not found through
        // them.
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty() && access((folder + "/Xvfb").c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

void XvfbServer::setScreenSize(unsigned width, unsigned height)
{
    // 1280 and 720 give "1280x720x24", the last number being the colour depth. It is used at the
    // next start.
    screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
}

bool XvfbServer::start()
{
    if (isRunning())
        return true;
    if (!isInstalled()) {
        reason = "Xvfb is not installed";
        return false;
    }
    // Tests running side by side start from different numbers; a number taken
    // between the check and the start makes the server fail, and the next is tried.
    const int offset = static_cast<int>(getpid() % 400);
    for (int attempt = 0; attempt < displayTries; ++attempt) {
        const int number = firstDisplay + (offset + attempt) % 400;
        if (!displayLooksFree(number))
            continue;
        bool taken = false;
        if (startOn(number, taken))
            return true;
        // A failure not caused by the number would most likely repeat on the others, so the search
        // ends and keeps startOn's reason.
        if (!taken)
            return false;
    }
    if (reason.empty())
        reason = "no free X display number";
    return false;
}

bool XvfbServer::startOn(int number, bool& numberTaken)
{
    numberTaken = false;
    int ready[2];
    if (pipe(ready) != 0) {
        reason = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // Only the write end goes to the server, which names its display there
    // once it accepts connections (-displayfd).
    fcntl(ready[0], F_SETFD, FD_CLOEXEC);
    // The log loses its name at once and lives on through its descriptor, so no file stays behind.
    // The server's copies on 1 and 2 are made by dup2, which drops the close-on-exec flag.
    char logName[] = "/tmp/xvfb-log-XXXXXX";
    const int log = mkostemp(logName, O_CLOEXEC);
    if (log >= 0)
        unlink(logName);

    const std::string name = ":" + std::to_string(number);
    const std::string fd = std::to_string(ready[1]);
    // No auto-repeat: on a busy machine a synthetic key held past the repeat
    // delay would arrive twice.
    const char* argv[] = {"Xvfb", name.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
        "+extension", "GLX", "-noreset", "-r", "-displayfd", fd.c_str(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (log >= 0) {
        posix_spawn_file_actions_adddup2(&actions, log, 1);
        posix_spawn_file_actions_adddup2(&actions, log, 2);
    }
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy of the write end open, the read below would never see the end of the pipe
    // when the server dies.
    close(ready[1]);
    if (spawned != 0) {
        reason = std::string("could not start Xvfb: ") + std::strerror(spawned);
        close(ready[0]);
        if (log >= 0)
            close(log);
        return false;
    }

    std::string answer;
    pollfd watched = {ready[0], POLLIN, 0};
    // The number can arrive in pieces, so reading goes on to the newline. A server that exits
    // closes the pipe and ends the loop at once; a silent one ends it after the timeout.
    while (answer.find('\n') == std::string::npos) {
        const int got = poll(&watched, 1, startTimeoutMs);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        char buffer[32];
        const ssize_t length = read(ready[0], buffer, sizeof buffer);
        if (length <= 0)
            break;
        answer.append(buffer, static_cast<size_t>(length));
    }
    close(ready[0]);

    if (answer.find('\n') == std::string::npos) {
        // Died (the number was taken) or hung.
        kill(child, SIGKILL);
        // The server is gone after this, so the log read next is complete.
        waitpid(child, nullptr, 0);
        const std::string output = log >= 0 ? readTail(log) : std::string();
        if (log >= 0)
            close(log);
        numberTaken = output.find("already active") != std::string::npos
            || output.find("Cannot establish any listening sockets") != std::string::npos;
        reason = "Xvfb " + name + " did not start: " + output;
        return false;
    }
    if (log >= 0)
        close(log);

    // Set before the probe, so that stop can end the server and restore DISPLAY if the probe
    // fails.
    pid = child;
    display = name;
    const char* previous = std::getenv("DISPLAY");
    hadDisplay = previous != nullptr;
    oldDisplay = previous ? previous : "";
    setenv("DISPLAY", display.c_str(), 1);

    Display* probe = XOpenDisplay(display.c_str());
    if (!probe) {
        reason = "Xvfb " + display + " accepts no connection";
        stop();
        return false;
    }
    XCloseDisplay(probe);
    reason.clear();
    return true;
}

void XvfbServer::stop()
{
    // Also keeps kill from getting 0 or -1, which would signal a whole group of processes.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    // Xvfb can miss a SIGTERM that arrives as it goes to sleep, and then
    // sleeps for minutes: after a few seconds it is killed outright.
    int status = 0;
    for (int tries = 0; tries < 100; ++tries) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid || (ended < 0 && errno != EINTR))
            break;
        // Reached after 99 sleeps of 50 ms, about five seconds. SIGKILL cannot be ignored, so the
        // blocking wait then ends.
        if (tries == 99) {
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Makes a second stop, such as the destructor's, return early and leave DISPLAY alone.
    pid = -1;
    if (hadDisplay)
        setenv("DISPLAY", oldDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

} // namespace test
} // namespace corvado
