#pragma once
// The game program (or any program that reports as it does) started as a child
// process for the benchmarks that measure what a player pays: its standard
// output and error go nowhere, and QUORVANE_FRAME_REPORT_FD names the writing
// end of a pipe on which the game writes "<screen name> <monotonic ns>" after
// each frame it shows, optionally followed by " <pixels> <moved> <marks>"
// and " <draws> <switches> <copies>" (game/app/main.cpp has their meaning). The clock of a child starts just
// before the exec.
#include "bench/support/BenchSupport.h"
#include "tests/support/PreparedPlayer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace bench {

inline double monotonicSeconds()
{
    return clockSeconds(CLOCK_MONOTONIC);
}

// User and system CPU seconds from a stat file of /proc; -1 when it cannot be
// read.
inline double statCpuSeconds(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return -1;
    char buffer[1024];
    const size_t got = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    buffer[got] = '\0';
    // The fields after the command's closing parenthesis; utime and stime are
    // the 14th and 15th of the line.
    const char* at = std::strrchr(buffer, ')');
    if (!at)
        return -1;
    unsigned long long utime = 0, stime = 0;
    if (std::sscanf(at + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
        return -1;
    return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

// CPU seconds of a process, all its threads.
inline double processCpuSeconds(pid_t pid)
{
    return statCpuSeconds("/proc/" + std::to_string(pid) + "/stat");
}

// CPU seconds of a process's threads by kind: the main thread, the OpenGL
// driver's drawing threads (Mesa names them "llvmpipe-<n>"), and the others
// (the sound library's mixer, the sound streaming thread, the driver's
// helpers). A thread that ended since is missing from every sum.
struct SThreadCpu {
    double main = 0;
    double drawing = 0;
    double other = 0;
};

inline SThreadCpu threadCpuSeconds(pid_t pid)
{
    SThreadCpu cpu;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
    DIR* folder = ::opendir(tasks.c_str());
    if (!folder)
        return cpu;
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string task = tasks + entry->d_name;
        const double used = statCpuSeconds(task + "/stat");
        if (used < 0)
            continue;
        char name[32] = {};
        if (FILE* comm = std::fopen((task + "/comm").c_str(), "r")) {
            if (!std::fgets(name, sizeof name, comm))
                name[0] = '\0';
            std::fclose(comm);
        }
        if (std::to_string(pid) == entry->d_name)
            cpu.main += used;
        else if (std::strncmp(name, "llvmpipe-", 9) == 0)
            cpu.drawing += used;
        else
            cpu.other += used;
    }
    ::closedir(folder);
    return cpu;
}

// Sets up a start as a player's: the game program of the build's run folder,
// a fresh per-user data and runtime folder (so no earlier profile or running
// instance changes it) holding one player, so that the start goes on to the
// main menu, the server started with DISPLAY pointing at it, and the null sound
// backend. False, with the reason printed after what, when the machine cannot.
inline bool prepareGameRun(corvado::test::XvfbServer& server, const std::string& game, const char* what)
{
    if (::access(game.c_str(), X_OK) != 0) {
        std::printf("%s skipped: no game program at %s (make run builds it)\n", what, game.c_str());
        return false;
    }
    char data[] = "/tmp/quorvane-bench-XXXXXX";
    const std::string runtime = std::string(::mkdtemp(data) ? data : "") + "/runtime";
    const std::string share = std::string(data) + "/share";
    if (::mkdir(runtime.c_str(), 0700) != 0 || ::mkdir(share.c_str(), 0700) != 0) {
        std::printf("%s failed: no user folders\n", what);
        return false;
    }
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("XDG_DATA_HOME", share.c_str(), 1);
    if (!startServer(server, what))
        return false;
    ::setenv("DISPLAY", server.displayName().c_str(), 1);
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    corvado::CEngineLog::Instance().setSink(logOnce);
    if (!quorvane::testing::writePreparedPlayer(corvado::IDevice::Instance())) {
        std::printf("%s failed: the player could not be written\n", what);
        return false;
    }
    return true;
}

class CGameChild {
public:
    ~CGameChild() { stop(); }

    bool start(const std::string& program, const std::vector<std::string>& args = {})
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "QUORVANE_FRAME_REPORT_FD=", 25) != 0)
                env.push_back(*e);
        env.push_back("QUORVANE_FRAME_REPORT_FD=" + std::to_string(fds[1]));
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argStrings = {program};
        argStrings.insert(argStrings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : argStrings)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        startSeconds = monotonicSeconds();
        const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            ::close(fds[0]);
            child = -1;
            return false;
        }
        reading = fds[0];
        return true;
    }

    // Reads report lines, calling onFrame(screen, seconds since the start)
    // for each, until it returns true (true), the child closes its end or
    // limitSeconds after the start pass (false).
    bool readUntil(const std::function<bool(const std::string&, double)>& onFrame, double limitSeconds)
    {
        while (reading >= 0 && monotonicSeconds() - startSeconds < limitSeconds) {
            for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                const size_t space = line.find(' ');
                if (space == std::string::npos)
                    continue;
                char* rest = nullptr;
                const double at = std::strtod(line.c_str() + space + 1, &rest) / 1e9 - startSeconds;
                lastFramePixels = std::strtoull(rest, &rest, 10);
                lastFrameMoved = std::strtoull(rest, &rest, 10);
                while (*rest == ' ')
                    ++rest;
                char* marksEnd = std::strchr(rest, ' ');
                lastFrameMarks = marksEnd ? std::string(rest, marksEnd) : std::string(rest);
                rest += lastFrameMarks.size();
                // A build that reports no drawing counts reads as zeros.
                lastFrameDraws = std::strtoull(rest, &rest, 10);
                lastFrameSwitches = std::strtoull(rest, &rest, 10);
                lastFrameCopies = std::strtoull(rest, &rest, 10);
                if (onFrame(line.substr(0, space), at))
                    return true;
            }
            pollfd watched = {reading, POLLIN, 0};
            if (::poll(&watched, 1, 50) <= 0)
                continue;
            char buffer[512];
            const ssize_t got = ::read(reading, buffer, sizeof buffer);
            if (got <= 0) {
                ::close(reading);
                reading = -1;
                break;
            }
            pending.append(buffer, size_t(got));
        }
        return false;
    }

    pid_t pid() const { return child; }
    // The pixels of the last frame reported when it was shown in regions; 0 for a whole frame.
    unsigned long long getLastFramePixels() const { return lastFramePixels; }
    // How many entries it drew anew, and whether it was marked as raining
    // ('r') or as the same picture as the frame before ('s').
    unsigned long long getLastFrameMoved() const { return lastFrameMoved; }
    bool lastFrameHas(char mark) const { return lastFrameMarks.find(mark) != std::string::npos; }
    // The quad batch's draw calls of the last frame, those that bound another
    // texture, and its copies to the window.
    unsigned long long getLastFrameDraws() const { return lastFrameDraws; }
    unsigned long long getLastFrameSwitches() const { return lastFrameSwitches; }
    unsigned long long getLastFrameCopies() const { return lastFrameCopies; }

    // Asks the child to end, then ends it after two seconds.
    void stop()
    {
        if (reading >= 0)
            ::close(reading);
        reading = -1;
        if (child <= 0)
            return;
        ::kill(child, SIGTERM);
        for (int i = 0; i < 100 && ::waitpid(child, nullptr, WNOHANG) == 0; ++i)
            ::usleep(20000);
        if (::waitpid(child, nullptr, WNOHANG) == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        child = -1;
    }

    double startSeconds = 0;

private:
    pid_t child = -1;
    int reading = -1;
    std::string pending;
    unsigned long long lastFramePixels = 0;
    unsigned long long lastFrameMoved = 0;
    std::string lastFrameMarks;
    unsigned long long lastFrameDraws = 0;
    unsigned long long lastFrameSwitches = 0;
    unsigned long long lastFrameCopies = 0;
};

} // namespace bench
