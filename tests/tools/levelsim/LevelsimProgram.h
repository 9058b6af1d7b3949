#pragma once
// The levelsim program run by a test: its standard output and exit code,
// standard error into a file. Header only.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace quorvane {
namespace levelsimtest {

struct SRun {
    int exitCode = -1;
    std::string out;
};

inline std::string quoted(const std::string& text)
{
    std::string result = "'";
    for (char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

// The program with args; standard error goes to errFile.
inline SRun levelsim(const std::string& args, const std::string& errFile)
{
    SRun run;
    const std::string command = quoted(QUORVANE_LEVELSIM_PATH) + " " + args + " 2>" + quoted(errFile);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.out.append(buffer, got);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline std::string readFile(const std::string& path)
{
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, got);
        std::fclose(file);
    }
    return text;
}

} // namespace levelsimtest
} // namespace quorvane
