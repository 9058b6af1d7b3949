/*
 * Checks that CSingleInstanceGuard lets one holder at a time own a lock file in the data folder,
 * and that later starts can read the holder's window id from that file. Most tests play both
 * starts in one process, which works because a flock lock belongs to the open file and not to the
 * process; one test forks a real second process and kills it. The fixture gives each test fresh
 * folders, points XDG_RUNTIME_DIR at one of them and collects the engine's log lines, then puts
 * the environment and the log back. Guards must go out of scope before a test can expect the lock
 * to be free.
 */
#include "engine/core/CEngineLog.h"
#include "engine/platform/os/CSingleInstanceGuard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace corvado {
namespace {

// The spaces matter: the lock file's name has underscores in their place, as lockIn spells out.
const c8* const instanceName = "Quorvane Game Instance";

// A private data folder (the lock's) and a runtime folder for each test, with
// XDG_RUNTIME_DIR pointing at the second, which the guard must not use.
class CSingleInstanceGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char runtimeTemplate[] = "/tmp/guard-runtime-XXXXXX";
        char folderTemplate[] = "/tmp/guard-data-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(runtimeTemplate));
        ASSERT_NE(nullptr, mkdtemp(folderTemplate));
        runtime = runtimeTemplate;
        folder = folderTemplate;
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        // Unset and empty are different states, so a flag is kept beside the value. The value is
        // copied because the setenv below may invalidate the pointer from getenv.
        hadRuntime = old != nullptr;
        oldRuntime = old ? old : "";
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        // Stores each message as "severity text | hint", the form in which the tests compare whole
        // lines.
        CEngineLog::Instance().setSink([this](s32 severity, const c8* text, const c8* hint) {
            lines.push_back(std::to_string(severity) + " " + text + " | " + hint);
        });
    }

    void TearDown() override
    {
        // The sink captures this fixture, so it must be removed before the fixture is destroyed.
        CEngineLog::Instance().setSink(nullptr);
        if (hadRuntime)
            setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        std::system(("rm -rf '" + runtime + "' '" + folder + "'").c_str());
    }

    // The parameter hides the member of the same name, so that a test can also ask for the lock's
    // path in the runtime folder.
    std::string lockIn(const std::string& folder) const { return folder + "/Quorvane_Game_Instance.lock"; }

    // Another process holding the lock, as a running first instance would.
    void holdLockElsewhere(const std::string& contents)
    {
        // A separate open of the file conflicts with a guard's lock even within one process, so no
        // child process is needed. The contents are written directly, which lets a test store text
        // that setWindowHandle would not produce.
        const int fd = ::open(lockIn(folder).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(0, flock(fd, LOCK_EX | LOCK_NB));
        ASSERT_EQ(static_cast<ssize_t>(contents.size()), pwrite(fd, contents.data(), contents.size(), 0));
        heldFd = fd;
    }

    void releaseLock()
    {
        // Closing the only descriptor releases the lock; with -1 stored afterwards, a repeated
        // call does nothing.
        if (heldFd >= 0)
            ::close(heldFd);
        heldFd = -1;
    }

    std::string runtime;
    std::string folder;
    bool hadRuntime = false;
    std::string oldRuntime;
    std::vector<std::string> lines;
    int heldFd = -1;
};

TEST_F(CSingleInstanceGuardTest, FirstStartHoldsAPrivateLockInTheDataFolder)
{
    CSingleInstanceGuard guard(instanceName, folder.c_str());
    EXPECT_TRUE(guard.isGuarded());
    EXPECT_FALSE(guard.isAnotherInstanceRunning());
    // The first start has no other instance to speak of, so it reads window 0 and has nothing to
    // activate.
    EXPECT_EQ(0u, guard.getRunningInstanceWindow());
    EXPECT_FALSE(guard.activateRunningInstance());
    EXPECT_EQ(lockIn(folder), guard.getLockPath().c_str());
    struct stat info;
    ASSERT_EQ(0, stat(lockIn(folder).c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
    // A normal first start logs nothing.
    EXPECT_TRUE(lines.empty());
}

TEST_F(CSingleInstanceGuardTest, SecondStartSeesTheFirstAndItsWindow)
{
    CSingleInstanceGuard first(instanceName, folder.c_str());
    ASSERT_TRUE(first.isGuarded());
    {
        // Made while the first guard holds the lock but has stored no window: another instance is
        // seen, yet its window reads as 0 and cannot be activated.
        CSingleInstanceGuard beforeTheWindow(instanceName, folder.c_str());
        EXPECT_TRUE(beforeTheWindow.isAnotherInstanceRunning());
        EXPECT_EQ(0u, beforeTheWindow.getRunningInstanceWindow());
        EXPECT_FALSE(beforeTheWindow.activateRunningInstance());
    }
    // The second guard is created only after the id is stored, and the first stays alive so that
    // its lock is still held.
    ASSERT_TRUE(first.setWindowHandle(0x2a00007));
    CSingleInstanceGuard second(instanceName, folder.c_str());
    EXPECT_TRUE(second.isAnotherInstanceRunning());
    EXPECT_FALSE(second.isGuarded());
    EXPECT_EQ(0x2a00007u, second.getRunningInstanceWindow());
    EXPECT_FALSE(second.setWindowHandle(5)) << "only the first instance writes";
}

// Two real processes: the lock dies with its holder, however it dies.
TEST_F(CSingleInstanceGuardTest, AfterTheFirstIsKilledANewStartIsFirst)
{
    // The pipe lets the child say when it holds the lock and has stored its window, so the parent
    // never checks too early.
    int ready[2];
    ASSERT_EQ(0, pipe(ready));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        CSingleInstanceGuard first(instanceName, folder.c_str());
        const char state = first.isGuarded() && first.setWindowHandle(0x1c00003) ? 'y' : 'n';
        if (write(ready[1], &state, 1) != 1)
            _exit(2);
        // Keeps the lock held until the parent kills the process; the guard's destructor never
        // runs here.
        for (;;)
            pause();
    }
    // With the parent's own write end closed, the read below returns 0 if the child dies early,
    // instead of waiting for ever.
    close(ready[1]);
    char state = 0;
    ASSERT_EQ(1, read(ready[0], &state, 1));
    close(ready[0]);
    ASSERT_EQ('y', state);

    {
        CSingleInstanceGuard second(instanceName, folder.c_str());
        EXPECT_TRUE(second.isAnotherInstanceRunning());
        EXPECT_EQ(0x1c00003u, second.getRunningInstanceWindow());
    }

    // SIGKILL cannot be caught, so the child cleans up nothing itself and the kernel releases the
    // lock by closing its files.
    ASSERT_EQ(0, kill(child, SIGKILL));
    int status = 0;
    // Waiting makes sure that the child is gone, and its lock with it, before the third guard
    // tries.
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status));

    CSingleInstanceGuard third(instanceName, folder.c_str());
    EXPECT_FALSE(third.isAnotherInstanceRunning());
    EXPECT_TRUE(third.isGuarded());
    // The dead instance's window id was cleared, so a fourth start learns
    // nothing stale.
    CSingleInstanceGuard fourth(instanceName, folder.c_str());
    EXPECT_TRUE(fourth.isAnotherInstanceRunning());
    // The file still existed with 0x1c00003 in it when the third guard took the lock; 0 shows that
    // taking the lock also clears the old id.
    EXPECT_EQ(0u, fourth.getRunningInstanceWindow());
}

TEST_F(CSingleInstanceGuardTest, MalformedWindowIdsReadAsNone)
{
    // An id counts only as plain decimal digits closed by a line break, so "123" without one reads
    // as 0, like a number only partly written. The largest 64-bit value is accepted; one more
    // would overflow and reads as 0 instead of wrapping.
    const struct {
        const char* contents;
        u64 window;
    } cases[] = {
        {"123\n", 123},
        {"123", 0},
        {"", 0},
        {"\n", 0},
        {"12x\n", 0},
        {"-5\n", 0},
        {"99999999999999999999999\n", 0},
        {"18446744073709551615\n", 18446744073709551615ull},
        {"18446744073709551616\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contents);
        // Each case needs a new file, because holdLockElsewhere does not truncate: "123" written
        // over "123\n" would keep the old line break and read as 123.
        unlink(lockIn(folder).c_str());
        holdLockElsewhere(c.contents);
        CSingleInstanceGuard guard(instanceName, folder.c_str());
        EXPECT_TRUE(guard.isAnotherInstanceRunning());
        EXPECT_EQ(c.window, guard.getRunningInstanceWindow());
        // Closes this case's descriptor before the next case overwrites heldFd.
        releaseLock();
    }
}

// A second start that finds the lock held ends with one line, whatever the
// lock holds: no window yet, or a window it cannot raise (no display here).
TEST_F(CSingleInstanceGuardTest, ASecondStartSaysWhyItEnds)
{
    // Without DISPLAY the attempt to raise window 4242 fails on every machine alike. The old value
    // is copied first, so that it can be restored at the end.
    const char* display = std::getenv("DISPLAY");
    const std::string oldDisplay = display ? display : "";
    unsetenv("DISPLAY");
    const struct {
        const char* contents;
        // The hint tells the cases apart: the lock's path when no valid id could be read, the
        // window id when raising it failed. "half" is not a number, so it counts as no window yet.
        std::string line;
    } cases[] = {
        {"", "1 Another instance holds the lock and has stored no window yet; this start ends | " + lockIn(folder)},
        {"half", "1 Another instance holds the lock and has stored no window yet; this start ends | " + lockIn(folder)},
        {"4242\n", "1 Could not raise the window of the running instance; this start ends | 4242"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contents);
        unlink(lockIn(folder).c_str());
        holdLockElsewhere(c.contents);
        CSingleInstanceGuard guard(instanceName, folder.c_str());
        // Drops what the constructor may have logged, so that only lines from the activation are
        // compared.
        lines.clear();
        EXPECT_FALSE(guard.activateRunningInstance());
        // The display's own failure may come first; the start's line ends it.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(c.line, lines.back());
        releaseLock();
    }
    if (display)
        setenv("DISPLAY", oldDisplay.c_str(), 1);
}

// Two starts of one user, one with a runtime folder and one without (or with
// another), lock the same file: the second sees the first.
TEST_F(CSingleInstanceGuardTest, TheLockIsInTheDataFolderWhateverTheRuntimeFolder)
{
    CSingleInstanceGuard first(instanceName, folder.c_str());
    ASSERT_TRUE(first.isGuarded());
    // Unset, empty, relative, missing and existing folders: none of them may change the lock's
    // path.
    for (const char* runtimeValue : {static_cast<const char*>(nullptr), "", "relative/run", "/no/such/folder", "/tmp"}) {
        SCOPED_TRACE(runtimeValue ? runtimeValue : "(unset)");
        if (runtimeValue)
            setenv("XDG_RUNTIME_DIR", runtimeValue, 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        CSingleInstanceGuard second(instanceName, folder.c_str());
        EXPECT_TRUE(second.isAnotherInstanceRunning());
        EXPECT_FALSE(second.isGuarded());
        EXPECT_EQ(lockIn(folder), second.getLockPath().c_str());
    }
    // The first guard was made while XDG_RUNTIME_DIR named this folder, and still left no lock in
    // it.
    EXPECT_NE(0, access(lockIn(runtime).c_str(), F_OK));
}

// A file in the lock's way gives the lock beside it, which every start takes
// alike; only when both are blocked does the game run unguarded (refusing to
// start would lock the player out), and says so.
TEST_F(CSingleInstanceGuardTest, AFileInTheLocksWayGivesTheLockBesideIt)
{
    // The link's target is never created by the test. Opening the link with creation allowed would
    // make it, so its absence later shows that the link was not followed.
    const std::string elsewhere = folder + "/target";
    const std::string fallback = folder + "/Quorvane_Game_Instance.fallback.lock";
    const struct {
        const char* what;
        // Returns 0 on success, like the system calls it wraps. It is a std::function because the
        // link case captures the target's path.
        std::function<int(const std::string&)> block;
    } cases[] = {
        {"a folder", [](const std::string& path) { return mkdir(path.c_str(), 0700); }},
        {"a dangling link", [&](const std::string& path) { return symlink(elsewhere.c_str(), path.c_str()); }},
        {"a FIFO", [](const std::string& path) { return mkfifo(path.c_str(), 0600); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        // The previous case may have left a folder in either place, which unlink would not remove.
        std::system(("rm -rf '" + lockIn(folder) + "' '" + fallback + "'").c_str());
        ASSERT_EQ(0, c.block(lockIn(folder)));
        {
            CSingleInstanceGuard first(instanceName, folder.c_str());
            EXPECT_TRUE(first.isGuarded());
            EXPECT_FALSE(first.isAnotherInstanceRunning());
            EXPECT_EQ(fallback, first.getLockPath().c_str());
            EXPECT_TRUE(first.setWindowHandle(77));
            ASSERT_EQ(1u, lines.size());
            EXPECT_EQ("1 Could not use the instance lock | " + lockIn(folder), lines[0]);

            // Meets the same obstacle and goes to the same fallback, so it still finds the first
            // guard and its window.
            CSingleInstanceGuard second(instanceName, folder.c_str());
            EXPECT_TRUE(second.isAnotherInstanceRunning());
            EXPECT_EQ(77u, second.getRunningInstanceWindow());
        }
        EXPECT_NE(0, access(elsewhere.c_str(), F_OK)) << "the link was followed";

        lines.clear();
        // Both guards are gone by now, but the fallback file remains after its lock is released.
        // It must be removed to make room for the second obstacle.
        ASSERT_EQ(0, unlink(fallback.c_str()));
        ASSERT_EQ(0, c.block(fallback));
        CSingleInstanceGuard unguarded(instanceName, folder.c_str());
        EXPECT_FALSE(unguarded.isAnotherInstanceRunning());
        EXPECT_FALSE(unguarded.isGuarded());
        EXPECT_FALSE(unguarded.setWindowHandle(1));
        ASSERT_EQ(3u, lines.size());
        // The closing line has the higher severity, 2, and names the main lock, not the fallback.
        EXPECT_EQ("2 Could not create the instance lock; running unguarded | " + lockIn(folder), lines[2]);
    }

    unsetenv("XDG_RUNTIME_DIR");
    lines.clear();
    // With a null data folder and no runtime folder there is nowhere to put a lock; the guard runs
    // unguarded and logs a single line.
    CSingleInstanceGuard noFolder(instanceName, nullptr);
    EXPECT_FALSE(noFolder.isAnotherInstanceRunning());
    EXPECT_FALSE(noFolder.isGuarded());
    EXPECT_EQ(1u, lines.size());
}

TEST_F(CSingleInstanceGuardTest, NamesBecomePlainFileNames)
{
    // Spaces and slashes become underscores while dots stay, so "../../etc/passwd" turns into one
    // file name inside the data folder. An empty name and ".." give the fixed name "instance".
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"Quorvane Game Instance", "Quorvane_Game_Instance.lock"},
        {"../../etc/passwd", ".._.._etc_passwd.lock"},
        {"a/b", "a_b.lock"},
        {"", "instance.lock"},
        {"..", "instance.lock"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last two cases share a file name and are both guarded only because each guard
        // releases its lock at the end of its round.
        CSingleInstanceGuard guard(c.name, folder.c_str());
        EXPECT_EQ(folder + "/" + c.file, guard.getLockPath().c_str());
        EXPECT_TRUE(guard.isGuarded());
    }
}

} // namespace
} // namespace corvado
