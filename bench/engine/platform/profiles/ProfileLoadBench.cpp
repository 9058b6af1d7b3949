// Loads a store of 200,000 players (about 20 MB) with the profile manager, the
// game's player defaults set, and prints the time of the first load (fresh
// memory, as at the game's start), the fastest and the mean (the goal: well
// within a second), with the page faults of the first load (fresh memory
// touched: the part a loaded machine slows most). The store is written into a fresh per-user data folder,
// as plain XML.
#include "engine/core/CEngineLog.h"
#include "engine/core/CSharedRef.h"
#include "engine/platform/files/IFileSystem.h"
#include "engine/platform/profiles/CProfileManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <sys/resource.h>

using namespace corvado;

namespace {

const u32 playerCount = 200000;

std::string store()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Profiles>\n<CommonProfile>\n<Parameters>\n"
                       "<bool Name=\"FullScreen\" Value=\"false\" />\n</Parameters>\n</CommonProfile>\n";
    for (u32 i = 0; i < playerCount; ++i) {
        text += "<Profile Name=\"Player " + std::to_string(i) + "\">\n<Parameters>\n<int Name=\"LevelIndex\" Value=\"" +
                std::to_string(i % 40) + "\" />\n</Parameters>\n</Profile>\n";
    }
    return text + "</Profiles>\n";
}

// The game's eighteen player defaults, which every loaded player is filled from.
void fillPlayerDefaults(CProfileProperties& player)
{
    for (const char* name : {"SoundOn", "MusicOn", "ShowTutorialOn", "ShowTutorialMap1", "ShowTutorialMap2",
                             "ShowTutorialShop1", "ShowTutorialShop2", "ShowFinalCredits"})
        player.setBool(name, true);
    player.setFloat("SoundVolume", 50.f);
    player.setFloat("MusicVolume", 50.f);
    for (const char* name : {"MaxUnlockedLevelIndex", "LevelIndex", "ShowTutorialLevel"})
        player.setInt(name, -1);
    for (const char* name : {"LevelProgressFilename", "Scores", "Times", "BoughtUpgrades", "AchievementsProgress"})
        player.setString(name, "");
}

long pageFaults()
{
    rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

double threadSeconds()
{
    timespec now;
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void BM_ProfileLoad(benchmark::State& state)
{
    CEngineLog::Instance().setSink([](s32, const c8*, const c8*) {});
    std::random_device seed;
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("corvado-profilebench-" + std::to_string(seed()));
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    CSharedRef<IFileSystem> files(createFileSystem());
    const std::string text = store();
    std::ofstream(std::string(files->getUserDataFolder().c_str()) + "/profile.dat", std::ios::binary) << text;

    double loadSeconds = 0;
    double cpuSeconds = 0;
    double firstSeconds = -1;
    double fastestSeconds = 1e9;
    long firstFaults = -1;
    u32 loaded = 0;
    for (auto _ : state) {
        CSharedRef<CProfileManager> manager(new CProfileManager);
        manager->setFileSystem(files.get());
        fillPlayerDefaults(*manager->playerDefaults);
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadSeconds();
        const long faultsStart = pageFaults();
        manager->load();
        cpuSeconds += threadSeconds() - cpuStart;
        if (firstFaults < 0)
            firstFaults = pageFaults() - faultsStart;
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        loadSeconds += took;
        // The first load meets fresh memory, as the game's start does.
        if (firstSeconds < 0)
            firstSeconds = took;
        fastestSeconds = took < fastestSeconds ? took : fastestSeconds;
        loaded = manager->getProfileCount();
    }
    std::filesystem::remove_all(home);
    if (loaded != playerCount) {
        state.SkipWithError("the store did not load whole");
        return;
    }
    const double ms = loadSeconds * 1000.0 / static_cast<double>(state.iterations());
    const double cpuMs = cpuSeconds * 1000.0 / static_cast<double>(state.iterations());
    state.counters["load_ms"] = ms;
    state.counters["load_cpu_ms"] = cpuMs;
    std::printf("ProfileLoadBench: %u players (%.1f MB): first load %.0f ms (%ld page faults), fastest %.0f ms, mean "
                "%.0f ms (%.0f ms of CPU) (goal: well within a second)\n",
                playerCount, static_cast<double>(text.size()) / 1e6, firstSeconds * 1000.0, firstFaults,
                fastestSeconds * 1000.0, ms, cpuMs);
}

} // namespace

BENCHMARK(BM_ProfileLoad)->Iterations(5)->Unit(benchmark::kMillisecond);
