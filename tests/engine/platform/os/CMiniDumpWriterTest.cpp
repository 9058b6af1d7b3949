/*
 * Crashes child processes on purpose and checks the report that CMiniDumpWriter leaves. The writer
 * is installed inside the EXPECT_EXIT statement, so its handlers exist in the child alone, while
 * the parent checks the signal that ended the child and its standard error. Where the report
 * itself matters, the parent then reads it from the fixture's temporary folder, which is made anew
 * for each test and removed afterwards.
 */
#include "engine/platform/os/CMiniDumpWriter.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace corvado {
namespace {

// The name of this test program, which the reports carry.
std::string programName()
{
    // On Linux this link points to the running executable; the reports carry its file name without
    // the folder.
    return std::filesystem::read_symlink("/proc/self/exe").filename().string();
}

// Each crash happens in a forked child process (a death test in the "fast"
// style, so that the child shares the fixture's folder); the parent reads the
// report the child left behind.
class CMiniDumpWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the X characters in place.
        char folderTemplate[] = "/tmp/crash-reports-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folderTemplate));
        folder = folderTemplate;
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }

    std::vector<std::string> reports() const
    {
        std::vector<std::string> names;
        DIR* dir = opendir(folder.c_str());
        if (!dir)
            return names;
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            // The suffix is 10 characters long. Asking for more than 10 keeps the subtraction from
            // wrapping on short entries such as "." and rejects a file named by the suffix alone.
            if (name.size() > 10 && name.compare(name.size() - 10, 10, ".crash.txt") == 0)
                names.push_back(name);
        }
        closedir(dir);
        return names;
    }

    std::string read(const std::string& name) const
    {
        // A file that cannot be opened reads as an empty string, which then fails the checks on
        // its text.
        std::ifstream in(folder + "/" + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string folder;
};

// The address 16 is what TheFaultAddressIsReported expects to read back as 0x10.
void writeToABadAddress()
{
    // Not null: the null sanitizer would stop the program before the fault.
    // Volatile, so that the compiler neither sees nor removes the bad store.
    volatile uintptr_t address = 16;
    *reinterpret_cast<volatile int*>(address) = 1;
}

void raiseSignal(int signal)
{
    raise(signal);
}

TEST_F(CMiniDumpWriterTest, EachFatalSignalLeavesAReportAndEndsTheProcessWithIt)
{
    const struct {
        const char* what;
        int signal;
        // A plain function pointer, so the lambdas below cannot capture anything.
        void (*crash)();
        // The numbers are Linux's on common processors. The last two cases both end with SIGABRT,
        // so the terminate case looks for its reason line instead.
        const char* reportLine;
    } cases[] = {
        {"invalid write", SIGSEGV, &writeToABadAddress, "Signal: 11 SIGSEGV"},
        {"bus error", SIGBUS, [] { raiseSignal(SIGBUS); }, "Signal: 7 SIGBUS"},
        {"arithmetic error", SIGFPE, [] { raiseSignal(SIGFPE); }, "Signal: 8 SIGFPE"},
        {"illegal instruction", SIGILL, [] { raiseSignal(SIGILL); }, "Signal: 4 SIGILL"},
        {"abort", SIGABRT, [] { std::abort(); }, "Signal: 6 SIGABRT"},
        {"terminate", SIGABRT, [] { std::terminate(); }, "Reason: std::terminate was called"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string where = folder;
        EXPECT_EXIT(
            {
                CMiniDumpWriter::install(where.c_str());
                c.crash();
            },
            ::testing::KilledBySignal(c.signal), "Crash report written to");

        const std::vector<std::string> names = reports();
        // Exactly one report holds only because each round deletes its own at the end.
        ASSERT_EQ(1u, names.size());
        const std::string report = read(names[0]);
        EXPECT_EQ(0u, report.find("Crash report\nProgram: " + programName() + "\n")) << report;
        EXPECT_NE(std::string::npos, report.find(c.reportLine)) << report;
        const size_t trace = report.find("Backtrace:\n");
        ASSERT_NE(std::string::npos, trace) << report;
        // The heading with its line break is 11 characters, so with no frames the end mark would
        // stand at trace + 11.
        EXPECT_GT(report.find("End of report\n"), trace + 12) << "no frames in " << report;
        EXPECT_EQ(0u, names[0].find(programName() + ".")) << names[0];
        struct stat info;
        ASSERT_EQ(0, stat((folder + "/" + names[0]).c_str(), &info));
        // Only the owner may read or write a report.
        EXPECT_EQ(0600u, info.st_mode & 0777);
        unlink((folder + "/" + names[0]).c_str());
    }
}

TEST_F(CMiniDumpWriterTest, TheFaultAddressIsReported)
{
    const std::string where = folder;
    EXPECT_EXIT(
        {
            CMiniDumpWriter::install(where.c_str());
            writeToABadAddress();
        },
        ::testing::KilledBySignal(SIGSEGV), "Address: 0x10\n");
}

TEST_F(CMiniDumpWriterTest, ALaterFolderTakesTheReport)
{
    // Both folders exist, so the path in the message shows which one was used. The second is
    // passed with a closing slash, while the expected path has a single slash before the file
    // name.
    const std::string first = folder + "/first";
    const std::string second = folder + "/second";
    ASSERT_EQ(0, mkdir(first.c_str(), 0700));
    ASSERT_EQ(0, mkdir(second.c_str(), 0700));
    EXPECT_EXIT(
        {
            CMiniDumpWriter::install(first.c_str());
            CMiniDumpWriter::setReportFolder((second + "/").c_str());
            writeToABadAddress();
        },
        ::testing::KilledBySignal(SIGSEGV), "Crash report written to " + second + "/" + programName() + "\\.");
}

// Without a usable folder the report still reaches standard error and the
// process still ends with the signal, never with status 0.
TEST_F(CMiniDumpWriterTest, WithoutAUsableFolderTheReportGoesToStandardError)
{
    // Named but never created: the writer has to report the failure and still let the signal end
    // the process.
    const std::string missing = folder + "/missing";
    EXPECT_EXIT(
        {
            CMiniDumpWriter::install(missing.c_str());
            writeToABadAddress();
        },
        ::testing::KilledBySignal(SIGSEGV), "Could not write the crash report to " + missing);
    // With a null folder there is no path to name, so the report text itself is looked for on
    // standard error.
    EXPECT_EXIT(
        {
            CMiniDumpWriter::install(nullptr);
            writeToABadAddress();
        },
        ::testing::KilledBySignal(SIGSEGV), "Signal: 11 SIGSEGV");
    EXPECT_TRUE(reports().empty());
}

} // namespace
} // namespace corvado
