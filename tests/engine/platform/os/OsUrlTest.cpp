#include "engine/core/CEngineLog.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/os/OsUrl.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace corvado {
namespace {

// A fake xdg-open first on PATH writes its argument count and arguments into
// a FIFO, which the test reads without sleeping.
class OpenUrl : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An array and not a literal, because mkdtemp() writes the final name into it.
        char folderTemplate[] = "/tmp/open-url-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folderTemplate));
        folder = folderTemplate;
        fifo = folder + "/arguments";
        ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
        // Read and write: the FIFO never reports an end while we hold it.
        fifoFd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fifoFd, 0);
        const std::string script = folder + "/xdg-open";
        // Writes the argument count, then each argument on its own line. The temporary stream
        // closes at the end of this statement, so the script is complete before it can be run.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << fifo << "'\n";
        ASSERT_EQ(0, chmod(script.c_str(), 0700));

        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
        // Put in front of the old PATH, so this xdg-open wins over an installed one.
        setenv("PATH", (folder + ":" + oldPath).c_str(), 1);
        CEngineLog::Instance().setSink([this](s32 severity, const c8* text, const c8* hint) {
            lines.push_back(std::to_string(severity) + " " + text + " | " + hint);
        });
    }

    void TearDown() override
    {
        // The sink holds this fixture's address and must go before the fixture does.
        CEngineLog::Instance().setSink(nullptr);
        setenv("PATH", oldPath.c_str(), 1);
        if (fifoFd >= 0)
            ::close(fifoFd);
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    // What the fake opener wrote: its lines, once the expected count arrived.
    std::vector<std::string> openerLines(size_t expected)
    {
        std::string text;
        std::vector<std::string> out;
        while (out.size() < expected) {
            pollfd watched = {fifoFd, POLLIN, 0};
            // Gives up after 10 seconds without data, so an opener that never ran leaves too few
            // lines instead of a hanging test.
            if (poll(&watched, 1, 10000) <= 0)
                break;
            char buffer[512];
            const ssize_t got = ::read(fifoFd, buffer, sizeof buffer);
            if (got < 0 && errno == EAGAIN)
                continue;
            if (got <= 0)
                break;
            // A read may stop in the middle of a line. The text is therefore kept across reads and
            // split afresh each time, and a last piece without its newline is not counted yet.
            text.append(buffer, static_cast<size_t>(got));
            out.clear();
            size_t start = 0;
            for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
                out.push_back(text.substr(start, end - start));
        }
        return out;
    }

    std::string folder;
    std::string fifo;
    int fifoFd = -1;
    std::string oldPath;
    std::vector<std::string> lines;
};

TEST_F(OpenUrl, TheAddressReachesXdgOpenAsOneUntouchedArgument)
{
    // The second address is full of shell syntax. If a shell expanded it, /tmp/pwned would appear,
    // which the last check rules out.
    const char* addresses[] = {
        "https://example.com/",
        "HTTP://Example.com/path?q=1&r=$(touch${IFS}/tmp/pwned);x='\"`id`\"",
        "https://example.com/caf\xc3\xa9#part",
    };
    for (const char* address : addresses) {
        SCOPED_TRACE(address);
        ASSERT_TRUE(openUrl(address));
        // Two lines for one argument: the count and the address.
        const std::vector<std::string> got = openerLines(2);
        ASSERT_EQ(2u, got.size());
        EXPECT_EQ("1", got[0]);
        EXPECT_EQ(address, got[1]);
    }
    EXPECT_TRUE(lines.empty());
    EXPECT_NE(0, access("/tmp/pwned", F_OK));
}

TEST_F(OpenUrl, OtherSchemesAndMalformedAddressesAreRefused)
{
    const char* refused[] = {
        "", "example.com", "ftp://example.com/", "file:///etc/passwd", "javascript:alert(1)",
        "mailto:someone@example.com", "-https://example.com", " https://example.com", "http://",
        "https:///path", "http://?q", "https://exa mple.com", "https://example.com/\n--new-window",
        "https://example.com/\t", "https://example.com/\x7f", "httpx://example.com",
    };
    for (const char* address : refused) {
        SCOPED_TRACE(address);
        // Each refusal must log exactly one line of its own.
        lines.clear();
        EXPECT_FALSE(openUrl(address));
        ASSERT_EQ(1u, lines.size());
        // The log shows the address with its control bytes escaped.
        EXPECT_EQ(std::string("1 Unable to open URL | ") + escapeControlBytes(address).c_str(), lines[0]);
    }
    EXPECT_FALSE(openUrl(nullptr));
    // 5020 characters in all: well formed, but refused for its length.
    EXPECT_FALSE(openUrl(std::string("https://example.com/" + std::string(5000, 'a')).c_str()));

    // Nothing was started: the one accepted address comes through alone.
    ASSERT_TRUE(openUrl("https://example.com/after"));
    // Output of an opener started for a refused address would come first in the FIFO and show up
    // here instead.
    const std::vector<std::string> got = openerLines(2);
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ("https://example.com/after", got[1]);
}

TEST_F(OpenUrl, AMissingOpenerIsAWarningAndFalse)
{
    // This folder is never created and replaces the whole PATH, so an installed xdg-open can't be
    // found either.
    setenv("PATH", (folder + "/empty").c_str(), 1);
    EXPECT_FALSE(openUrl("https://example.com/"));
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("1 Unable to open URL | https://example.com/", lines[0]);
}

} // namespace
} // namespace corvado
