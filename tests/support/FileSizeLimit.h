#pragma once
// The process's file-size limit lowered for a scope, for tests of writes that
// fail: past the limit a write fails with EFBIG (SIGXFSZ is ignored meanwhile).
// Running as root, the kernel refuses a write only at a limit, and this is the
// one a test can set and undo. Header only; main thread only.
#include <csignal>

#include <sys/resource.h>

namespace corvado {
namespace test {

class CFileSizeLimit {
public:
    explicit CFileSizeLimit(rlim_t bytes)
    {
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit lowered = previous;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~CFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

private:
    rlimit previous;
    void (*previousHandler)(int);
};

} // namespace test
} // namespace corvado
