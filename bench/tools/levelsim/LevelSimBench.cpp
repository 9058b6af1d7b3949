// The demo level run headless through the level runner, the way levelsim
// runs it (10 ms steps, a render message after every 20 of them on the NULL
// driver, seed 1, no script): one hour of level 1, its simulated time over
// the process's CPU time and over the wall time, beside the same hour drawn
// after every step as levelsim drew it before; one hour of level 35, the
// demo's last and fullest; then the growth: 600 s of
// level 1 with its building places (and their roads) repeated 1, 4 and 16
// times, the CPU time of each and how far the middle one lies from the line
// through the other two. The load average is printed beside the figures.
#include "bench/support/BenchSupport.h"
#include "engine/core/CEngineLog.h"
#include "tools/levelsim/GLevelRunner.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using corvado::u32;

constexpr u32 hourMs = 3600u * 1000u;
constexpr u32 growthMs = 600u * 1000u;

struct SRun {
    double cpu = 0.0;
    double wall = 0.0;
    u32 steps = 0;
    bool loaded = false;
};

SRun runLevel(const std::string& assets, const std::string& level, u32 ms, u32 renderEvery)
{
    SRun run;
    quorvane::SLevelRunOptions options;
    options.assetsFolder = assets;
    options.level = level;
    options.seed = 1;
    options.renderEvery = renderEvery;
    quorvane::GLevelRunner runner;
    if (!runner.load(options))
        return run;
    run.loaded = true;
    const double cpu = bench::clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double wall = bench::clockSeconds(CLOCK_MONOTONIC);
    runner.run(ms);
    run.cpu = bench::clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu;
    run.wall = bench::clockSeconds(CLOCK_MONOTONIC) - wall;
    run.steps = runner.getStepCount();
    return run;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every block from open up to and including its close, copied times - 1
// more times right after the last one, the value quoted after key renamed
// with a suffix per copy ("Place1" becomes "Place1_2").
std::string repeatBlocks(const std::string& text, const std::string& open, const std::string& close,
                         const std::string& key, u32 times)
{
    size_t first = text.find(open);
    if (first == std::string::npos || times < 2)
        return text;
    size_t last = first;
    std::string blocks;
    for (size_t at = first; at != std::string::npos; at = text.find(open, last)) {
        const size_t end = text.find(close, at);
        if (end == std::string::npos)
            break;
        last = end + close.size();
        blocks += text.substr(at, last - at) + "\n";
    }
    std::string copies;
    for (u32 copy = 2; copy <= times; ++copy) {
        std::string renamed = blocks;
        for (size_t at = renamed.find(key); at != std::string::npos; at = renamed.find(key, at + 1)) {
            const size_t valueEnd = renamed.find('"', at + key.size());
            renamed.insert(valueEnd, "_" + std::to_string(copy));
        }
        copies += renamed;
    }
    return text.substr(0, last) + "\n" + copies + text.substr(last);
}

// A scratch assets folder beside the demo's whose level "level1x<times>" is
// level 1 with its places and their roads repeated; "" when it fails.
std::string makeScaledLevel(const fs::path& scratch, const fs::path& demo, u32 times)
{
    std::error_code error;
    const std::string name = "level1x" + std::to_string(times);
    const fs::path level = scratch / "levels" / name;
    fs::create_directories(level, error);
    for (const char* file : {"Background.png", "Tutorial.xml", "LevelConfiguration.xml"})
        fs::create_symlink(demo / "levels" / "level1" / file, level / file, error);
    std::ofstream(level / "Level.qscn")
        << repeatBlocks(readFile(demo / "levels" / "level1" / "Level.qscn"),
                        "<SceneNode Type=\"ControlNode\" ClassOverride=\"GBuildingNode\">", "</SceneNode>",
                        "<string Name=\"Name\" Value=\"Place", times);
    std::ofstream(level / "LevelPaths.xml")
        << repeatBlocks(readFile(demo / "levels" / "level1" / "LevelPaths.xml"), "<Path ID=\"Place", "</Path>",
                        "<Path ID=\"Place", times);
    return error ? "" : name;
}

} // namespace

int main()
{
    corvado::CEngineLog::Instance().setSink(&bench::logOnce);
    const fs::path demo = QUORVANE_BENCH_ASSETS_DIR;
    const double loadBefore = bench::loadAverage();

    const SRun hour = runLevel(demo.string(), "level1", hourMs, 20);
    const SRun everyStep = runLevel(demo.string(), "level1", hourMs, 1);
    const SRun lastHour = runLevel(demo.string(), "level35", hourMs, 20);
    if (!hour.loaded || !everyStep.loaded || !lastHour.loaded) {
        std::printf("level simulation benchmark failed: a demo level did not load\n");
        return 1;
    }
    const double hourSeconds = hourMs / 1000.0;
    std::printf("level simulation, one hour of demo level 1 (seed 1, %u steps): %.0f times real time per CPU second "
                "(goal 7000), %.0f by the wall clock (%.2f s CPU, %.2f s wall); drawn after every step as before: "
                "%.0f per CPU second, %.0f by the wall clock; %.2f times faster per CPU second\n",
                hour.steps, hourSeconds / hour.cpu, hourSeconds / hour.wall, hour.cpu, hour.wall,
                hourSeconds / everyStep.cpu, hourSeconds / everyStep.wall, everyStep.cpu / hour.cpu);
    std::printf("level simulation, one hour of demo level 35 (seed 1, %u steps): %.0f times real time per CPU second "
                "(goal 5000), %.0f by the wall clock (%.2f s CPU, %.2f s wall)\n",
                lastHour.steps, hourSeconds / lastHour.cpu, hourSeconds / lastHour.wall, lastHour.cpu, lastHour.wall);

    char pattern[] = "/tmp/levelsim-bench-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) {
        std::printf("level simulation benchmark: no scratch folder for the growth\n");
        return 1;
    }
    const fs::path scratch = made;
    std::error_code error;
    fs::create_directories(scratch / "levels", error);
    for (const char* shared : {"scenes", "strings", "atlases", "sounds", "particles"})
        fs::create_directory_symlink(demo / shared, scratch / shared, error);
    fs::create_directory_symlink(demo / "levels" / "common", scratch / "levels" / "common", error);
    double cpu[3] = {0.0, 0.0, 0.0};
    const u32 times[3] = {1, 4, 16};
    bool grown = true;
    for (u32 i = 0; i < 3; ++i) {
        const std::string name = makeScaledLevel(scratch, demo, times[i]);
        const SRun run = name.empty() ? SRun() : runLevel(scratch.string(), name, growthMs, 20);
        grown = grown && run.loaded;
        cpu[i] = run.cpu;
    }
    fs::remove_all(scratch, error);
    if (!grown) {
        std::printf("level simulation benchmark: a scaled level did not load\n");
        return 1;
    }
    // The line through 1 and 16 times: its value at 4 times against the measured one.
    const double perTimes = (cpu[2] - cpu[0]) / 15.0;
    const double base = cpu[0] - perTimes;
    const double expected4 = base + 4.0 * perTimes;
    std::printf("level simulation growth, 600 s of level 1 with its places 1, 4 and 16 times: %.3f s, %.3f s, "
                "%.3f s of CPU (%.0f, %.0f and %.0f times real time per CPU second); the line through the ends: "
                "%.3f s + %.3f s per times, at 4 times %.3f s (measured %.2f times that)\n",
                cpu[0], cpu[1], cpu[2], growthMs / 1000.0 / cpu[0], growthMs / 1000.0 / cpu[1],
                growthMs / 1000.0 / cpu[2], base, perTimes, expected4, cpu[1] / expected4);
    std::printf("load average %.1f before, %.1f after; %u error lines logged\n", loadBefore, bench::loadAverage(),
                bench::errorLines);
    corvado::CEngineLog::Instance().setSink(nullptr);
    return bench::errorLines == 0 ? 0 : 1;
}
