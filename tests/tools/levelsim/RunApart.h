#pragma once
// A level run in a forked child, which starts from this process's random
// generator as it is now (seeding keeps part of its state, so two runs of one
// seed in one process differ): work's answer comes back through a pipe.
// Header only.
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace quorvane {
namespace levelsimtest {

// What work answered in the child; "no pipe" or "child failed" otherwise.
template <typename Work> std::string runApart(const Work& work)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const std::string answer = work();
        size_t at = 0;
        while (at < answer.size()) {
            const ssize_t written = write(pipeEnds[1], answer.data() + at, answer.size() - at);
            if (written <= 0)
                _exit(1);
            at += static_cast<size_t>(written);
        }
        _exit(0);
    }
    close(pipeEnds[1]);
    std::string answer;
    char buffer[65536];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        answer.append(buffer, static_cast<size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? answer : "child failed";
}

} // namespace levelsimtest
} // namespace quorvane
