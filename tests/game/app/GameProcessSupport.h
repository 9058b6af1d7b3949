#pragma once
// The game program started as a player starts it, for the program tests: a
// fixture with its own Xvfb and, for every test, a fresh per-user data folder
// (and a runtime folder in XDG_RUNTIME_DIR) and the null sound backend, the
// run folder or folders holding copies of parts of it, and each start's
// process with its log.
#include "engine/platform/device/IDevice.h"
#include "tests/support/PreparedPlayer.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/X11TestClient.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace corvado {
namespace test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const programName = "quorvane";
// Where the single-instance guard keeps the running game's window id, in the
// per-user data folder.
const char* const lockFileName = "Quorvane_Game_Instance.lock";

// Generous: the logos, the intro and the menu take a few seconds, many more
// under the sanitizers on a busy machine.
const double menuSeconds = 60.0;
const double windowSeconds = 30.0;
const double exitSeconds = 30.0;
// A second start only looks at the lock.
const double secondStartSeconds = 10.0;

// Between two looks at the screen or the process.
inline void pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

inline double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The tasks (threads) whose real user is uid, from /proc: a process limit
// counts them all.
inline unsigned tasksOfUser(uid_t uid)
{
    unsigned tasks = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        std::ifstream status(entry.path() / "status");
        std::string line;
        bool mine = false;
        while (std::getline(status, line)) {
            if (line.rfind("Uid:", 0) == 0)
                mine = std::stoul(line.substr(4)) == uid;
            else if (mine && line.rfind("Threads:", 0) == 0)
                tasks += std::stoul(line.substr(8));
        }
    }
    return tasks;
}

// How a start differs from a player's plain start.
struct SGameStart {
    // Words run before the program, which they then run ("prlimit",
    // "--fsize=256"); found on the PATH.
    std::vector<std::string> prefix;
    // Standard error is a pipe whose reader has gone (standard output stays
    // the log).
    bool stderrReaderGone = false;
    // The log reaches its file through a pipe that this process copies, so
    // that a file-size limit of the game does not cut it.
    bool logThroughPipe = false;
};

// One start of the game: its process, its log (standard output and error)
// and its exit status once it ended.
class CGameProcess {
public:
    CGameProcess() = default;
    ~CGameProcess() { kill(); }
    CGameProcess(const CGameProcess&) = delete;
    CGameProcess& operator=(const CGameProcess&) = delete;

    // Started from the root folder, so that only the program's own folder can
    // lead it to its assets.
    bool start(const std::string& program, const std::string& log, const SGameStart& how = SGameStart())
    {
        logPath = log;
        int logPipe[2] = {-1, -1};
        int gonePipe[2] = {-1, -1};
        if ((how.logThroughPipe && ::pipe(logPipe) != 0) || (how.stderrReaderGone && ::pipe(gonePipe) != 0))
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (how.logThroughPipe)
            posix_spawn_file_actions_adddup2(&actions, logPipe[1], 1);
        else
            posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, how.stderrReaderGone ? gonePipe[1] : 1, 2);
        for (int fd : {logPipe[0], logPipe[1], gonePipe[0], gonePipe[1]})
            if (fd >= 0)
                posix_spawn_file_actions_addclose(&actions, fd);
        posix_spawn_file_actions_addchdir_np(&actions, "/");
        std::vector<std::string> words = how.prefix;
        words.push_back(program);
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(&word[0]);
        argv.push_back(nullptr);
        const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        for (int fd : {logPipe[1], gonePipe[0], gonePipe[1]})
            if (fd >= 0)
                ::close(fd);
        if (failed)
            pid = -1;
        if (logPipe[0] >= 0)
            copier = std::thread([source = logPipe[0], log] {
                std::ofstream out(log, std::ios::binary | std::ios::app);
                char buffer[4096];
                for (ssize_t got; (got = ::read(source, buffer, sizeof buffer)) > 0;)
                    out.write(buffer, got).flush();
                ::close(source);
            });
        return !failed;
    }

    bool isRunning()
    {
        poll();
        return pid > 0;
    }

    // True once the process ended within the time; exitStatus then holds its
    // status (-1 when a signal ended it).
    bool waitForExit(double seconds)
    {
        const Clock::time_point start = Clock::now();
        while (isRunning()) {
            if (secondsSince(start) > seconds)
                return false;
            pause();
        }
        if (copier.joinable())
            copier.join();
        return ended;
    }

    int exitStatus() const { return status; }

    std::string log() const
    {
        std::ifstream in(logPath, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void kill()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            int ignored = 0;
            waitpid(pid, &ignored, 0);
            pid = -1;
        }
        // The copy ends when the last writer of the pipe has gone.
        if (copier.joinable())
            copier.join();
    }

private:
    void poll()
    {
        if (pid <= 0)
            return;
        int raw = 0;
        if (waitpid(pid, &raw, WNOHANG) == pid) {
            ended = true;
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            pid = -1;
        }
    }

    pid_t pid = -1;
    bool ended = false;
    int status = -1;
    std::string logPath;
    std::thread copier;
};

class CGameStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::XvfbServer::isInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(home.make());
        root = home.path();
        ASSERT_FALSE(home.folder("logs").empty());
    }

    void TearDown() override
    {
        for (CGameProcess& game : games)
            game.kill();
        client.reset();
        xvfb.stop();
        for (auto it = savedVariables.rbegin(); it != savedVariables.rend(); ++it) {
            if (it->set)
                setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                unsetenv(it->name.c_str());
        }
        home.keep = HasFailure();
    }

    // profile.dat with one active player in the fresh data folder, written as
    // the game itself would write it, through this process's device; values
    // sets the player's own (progress, scores, upgrades) first.
    static void preparePlayer(const quorvane::testing::PlayerValues& values = {})
    {
        ASSERT_TRUE(quorvane::testing::writePreparedPlayer(IDevice::Instance(), quorvane::testing::preparedPlayerName,
                                                           values));
    }

    void startScreen(unsigned width, unsigned height)
    {
        xvfb.setScreenSize(width, height);
        ASSERT_TRUE(xvfb.start()) << xvfb.error();
        client.reset(new test::X11TestClient);
        ASSERT_TRUE(client->connect());
    }

    static std::string runFolder() { return QUORVANE_RUN_FOLDER; }
    // The game's per-user data folder of this test's starts.
    std::string dataFolder() const { return root + "/data/Wendrake/Quorvane"; }

    // A folder of its own holding copies of the named files (or folders) of
    // the run folder.
    std::string folderWith(const std::vector<std::string>& names)
    {
        const std::string folder = root + "/game" + std::to_string(folders++);
        fs::create_directories(folder);
        for (const std::string& name : names) {
            std::error_code error;
            fs::copy(runFolder() + "/" + name, folder + "/" + name, fs::copy_options::recursive, error);
            EXPECT_FALSE(error) << name << ": " << error.message();
        }
        return folder;
    }

    CGameProcess& startGame(const std::string& folder, const SGameStart& how = SGameStart())
    {
        games.emplace_back();
        CGameProcess& game = games.back();
        const std::string log = root + "/logs/game" + std::to_string(games.size()) + ".log";
        EXPECT_TRUE(game.start(folder + "/" + programName, log, how));
        return game;
    }

    // The window id the running game stored in its instance lock (the one in
    // the data folder unless named), once its window is on screen; 0 when it
    // did not come in time (or the game ended).
    u64 waitForWindow(CGameProcess& game, const std::string& lockPath = std::string())
    {
        const std::string lock = lockPath.empty() ? dataFolder() + "/" + lockFileName : lockPath;
        const Clock::time_point start = Clock::now();
        while (secondsSince(start) < windowSeconds && game.isRunning()) {
            std::ifstream in(lock);
            std::string line;
            if (std::getline(in, line) && !in.eof() && !line.empty()
                && line.find_first_not_of("0123456789") == std::string::npos) {
                const u64 window = std::stoull(line);
                if (window && client->isMapped(window))
                    return window;
            }
            pause();
        }
        return 0;
    }

    // True once the game's log holds text, within the time.
    static bool waitForLog(CGameProcess& game, const std::string& text, double seconds)
    {
        const Clock::time_point start = Clock::now();
        while (secondsSince(start) < seconds && game.isRunning()) {
            if (game.log().find(text) != std::string::npos)
                return true;
            pause();
        }
        return game.log().find(text) != std::string::npos;
    }

    // The game ended by a close request, as a window manager sends it.
    void closeAndExpectCleanEnd(CGameProcess& game, u64 window)
    {
        ASSERT_TRUE(client->sendCloseRequest(window));
        ASSERT_TRUE(game.waitForExit(exitSeconds)) << "the game did not end after the close request";
        EXPECT_EQ(0, game.exitStatus()) << game.log();
        expectCleanLog(game);
    }

    // Nothing the sanitizers or the singletons report at exit, and no error
    // of the X server.
    static void expectCleanLog(const CGameProcess& game)
    {
        const std::string log = game.log();
        for (const char* fault : {"Dead Reference Detected", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                                  "runtime error:", "X error"}) {
            EXPECT_EQ(std::string::npos, log.find(fault)) << log;
        }
    }

    // Set for the games started after it, and put back at the end.
    void setVariable(const char* name, const std::string& value)
    {
        save(name);
        setenv(name, value.c_str(), 1);
    }
    void unsetVariable(const char* name)
    {
        save(name);
        unsetenv(name);
    }

    // Kept, with the logs and frames, when a test fails.
    test::CScratchHome home;
    std::string root;
    test::XvfbServer xvfb;
    std::unique_ptr<test::X11TestClient> client;
    // A deque: the references startGame hands out stay valid.
    std::deque<CGameProcess> games;

private:
    struct SSavedVariable {
        std::string name;
        bool set;
        std::string value;
    };

    void save(const char* name)
    {
        const char* old = std::getenv(name);
        savedVariables.push_back({name, old != nullptr, old ? old : ""});
    }

    std::vector<SSavedVariable> savedVariables;
    int folders = 0;
};

} // namespace test
} // namespace corvado
