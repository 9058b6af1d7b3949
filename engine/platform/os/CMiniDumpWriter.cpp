#include "engine/platform/os/CMiniDumpWriter.h"

#include "engine/core/CEngineLog.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace corvado {

namespace {

const int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
const int maxFrames = 64;
const size_t alternateStackSize = 64 * 1024;

// A signal handler has no way to reach an object but through file-scope
// state: this is the writer's, zero-initialised before any code runs. The
// folder has two slots so that a new one is written beside the one a crashing
// thread may be reading.
struct SCrashState {
    char folders[2][PATH_MAX];
    std::atomic<int> folderSlot;
    char programName[256];
    // 0 idle, 1 a thread writes a report, 2 written.
    std::atomic<int> writing;
    std::atomic<bool> installed;
    // Held here too, so that the leak checker sees it as in use.
    char* alternateStack;
};

SCrashState crashState;

// Only async-signal-safe calls from here on: no allocation, no stdio.
class CSafeText {
public:
    CSafeText() : length(0) { text[0] = 0; }
    CSafeText& add(const char* part)
    {
        while (part && *part && length + 1 < sizeof text)
            text[length++] = *part++;
        text[length] = 0;
        return *this;
    }
    CSafeText& addNumber(unsigned long long value, unsigned base = 10)
    {
        char digits[32];
        int count = 0;
        do {
            const unsigned digit = static_cast<unsigned>(value % base);
            digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
            value /= base;
        } while (value && count < 32);
        while (count > 0 && length + 1 < sizeof text)
            text[length++] = digits[--count];
        text[length] = 0;
        return *this;
    }
    const char* get() const { return text; }
    size_t size() const { return length; }

private:
    char text[PATH_MAX + 512];
    size_t length;
};

void writeAll(int fd, const char* data, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        length -= static_cast<size_t>(written);
    }
}

const char* signalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (aborted)";
    default: return "unknown";
    }
}

void writeReport(int fd, int signal, const siginfo_t* info, void* const* frames, int frameCount)
{
    CSafeText header;
    header.add("Crash report\nProgram: ").add(crashState.programName);
    header.add("\nProcess: ").addNumber(static_cast<unsigned long long>(getpid()));
    header.add("\nTime: ").addNumber(static_cast<unsigned long long>(time(nullptr)));
    if (signal) {
        header.add("\nSignal: ").addNumber(static_cast<unsigned long long>(signal)).add(" ").add(signalName(signal));
        if (info && (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL)) {
            header.add("\nAddress: 0x").addNumber(reinterpret_cast<unsigned long long>(info->si_addr), 16);
            header.add("\nCode: ").addNumber(static_cast<unsigned long long>(static_cast<unsigned>(info->si_code)));
        }
    } else {
        header.add("\nReason: std::terminate was called (an exception nobody caught, or a broken noexcept)");
    }
    header.add("\nBacktrace:\n");
    writeAll(fd, header.get(), header.size());
    backtrace_symbols_fd(frames, frameCount, fd);
    writeAll(fd, "End of report\n", 14);
}

void writeReports(int signal, const siginfo_t* info)
{
    void* frames[maxFrames];
    const int frameCount = backtrace(frames, maxFrames);

    const char* folder = crashState.folders[crashState.folderSlot.load() & 1];
    bool written = false;
    CSafeText path;
    if (folder[0]) {
        path.add(folder).add("/").add(crashState.programName).add(".");
        path.addNumber(static_cast<unsigned long long>(time(nullptr))).add(".");
        path.addNumber(static_cast<unsigned long long>(getpid())).add(".crash.txt");
        const int fd = ::open(path.get(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            writeReport(fd, signal, info, frames, frameCount);
            written = ::fsync(fd) == 0;
            written = ::close(fd) == 0 && written;
        }
    }
    writeReport(STDERR_FILENO, signal, info, frames, frameCount);
    CSafeText where;
    if (written)
        where.add("Crash report written to ").add(path.get()).add("\n");
    else if (folder[0])
        where.add("Could not write the crash report to ").add(path.get()).add("\n");
    writeAll(STDERR_FILENO, where.get(), where.size());
}

// Lets one thread write; a second crashing thread waits a little for it, so
// that its own signal does not end the process halfway through the report.
bool claimReport()
{
    int idle = 0;
    if (crashState.writing.compare_exchange_strong(idle, 1))
        return true;
    for (int i = 0; i < 300 && crashState.writing.load() == 1; ++i) {
        timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

void restoreDefault(int signal)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

void onFatalSignal(int signal, siginfo_t* info, void*)
{
    if (claimReport()) {
        writeReports(signal, info);
        crashState.writing.store(2);
    }
    // The signal is blocked while this handler runs: raised again it waits,
    // and on return the default action ends the process with it (a fault
    // that returns would also simply fault again).
    restoreDefault(signal);
    raise(signal);
}

void onTerminate()
{
    if (claimReport()) {
        writeReports(0, nullptr);
        crashState.writing.store(2);
    }
    // abort must end the process without a second report.
    restoreDefault(SIGABRT);
    abort();
}

void copyFolder(const c8* folder)
{
    const int next = (crashState.folderSlot.load() + 1) & 1;
    char* slot = crashState.folders[next];
    size_t length = 0;
    if (folder) {
        length = std::strlen(folder);
        if (length >= PATH_MAX)
            length = 0;
        // A trailing slash would double in the report's path.
        while (length > 1 && folder[length - 1] == '/')
            --length;
        std::memcpy(slot, folder, length);
    }
    slot[length] = 0;
    crashState.folderSlot.store(next);
}

void readProgramName()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    const char* name = "program";
    if (length > 0) {
        path[length] = 0;
        const char* slash = std::strrchr(path, '/');
        name = slash ? slash + 1 : path;
    }
    std::strncpy(crashState.programName, name, sizeof crashState.programName - 1);
    crashState.programName[sizeof crashState.programName - 1] = 0;
}

} // namespace

bool CMiniDumpWriter::install(const c8* reportFolder)
{
    copyFolder(reportFolder);
    if (crashState.installed.load())
        return true;

    readProgramName();
    // The first backtrace loads the unwinder, which allocates: not inside a
    // handler.
    void* warmUp[4];
    backtrace(warmUp, 4);

    // A stack overflow leaves no room for the handler on the thread's stack.
    // Never freed: it serves until the process ends.
    stack_t alternate;
    std::memset(&alternate, 0, sizeof alternate);
    alternate.ss_size = alternateStackSize + SIGSTKSZ;
    crashState.alternateStack = new char[alternate.ss_size];
    alternate.ss_sp = crashState.alternateStack;
    if (sigaltstack(&alternate, nullptr) != 0)
        CEngineLog::Instance().log("Could not set the crash handler's stack", "", ELS_WARNING);

    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = &onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // A second fault while reporting ends the process at once.
    sigemptyset(&action.sa_mask);
    for (int signal : fatalSignals)
        sigaddset(&action.sa_mask, signal);
    bool all = true;
    for (int signal : fatalSignals) {
        if (sigaction(signal, &action, nullptr) != 0) {
            CEngineLog::Instance().log("Could not install the crash handler", signalName(signal), ELS_ERROR);
            all = false;
        }
    }
    std::set_terminate(&onTerminate);
    crashState.installed.store(true);
    return all;
}

void CMiniDumpWriter::setReportFolder(const c8* reportFolder)
{
    copyFolder(reportFolder);
}

bool CMiniDumpWriter::isInstalled()
{
    return crashState.installed.load();
}

} // namespace corvado
