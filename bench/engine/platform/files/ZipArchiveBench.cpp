// Reads every entry of a 50 MB ZIP file of a few hundred files through the
// engine's ZIP archive and through `unzip -p`, in one run, and prints both
// throughputs and their ratio (the goal is at least 0.8). Python's zipfile
// makes the ZIP file, so the reader meets a file it did not write.
#include "engine/core/CSharedRef.h"
#include "engine/platform/files/CFileSystem.h"
#include "engine/platform/files/IFileArchive.h"
#include "engine/platform/files/IReadFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace corvado;

namespace {

// Text-like entries (words from a small vocabulary, so deflate has work)
// with an incompressible tail; sizes vary from 60 KB to 290 KB.
const char* const makerScript = R"(
import random, sys, zipfile
words = [w.encode() for w in "hotel guest money level build repair clean order worker supply attraction offer weather letter score ranking".split()]
rng = random.Random(7)
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as zf:
    for i in range(int(sys.argv[2])):
        size = rng.randrange(60000, 290000)
        parts = []
        total = 0
        while total < size * 0.8:
            line = b" ".join(rng.choice(words) for _ in range(12)) + b" %d\n" % rng.randrange(100000)
            parts.append(line)
            total += len(line)
        body = b"".join(parts) + rng.randbytes(size - total if size > total else 0)
        zf.writestr("assets/folder%02d/file%04d.dat" % (i % 17, i), body)
)";

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Each round runs both sides, so the library's own time covers the two together; the separate
// speeds come from the clocks kept here and go out as counters.
void BM_ZipArchiveVersusUnzip(benchmark::State& state)
{
    // A random folder name keeps runs at the same time from sharing files.
    std::random_device seed;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("corvado-zipbench-" + std::to_string(seed()));
    std::filesystem::create_directories(folder);
    const std::string zipPath = (folder / "bench.zip").string();
    const std::string scriptPath = (folder / "make.py").string();
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before python3 starts.
    std::ofstream(scriptPath) << makerScript;
    const u32 entryCount = 300;
    // The quotes keep a temporary path with spaces in one shell argument. A missing python3 also
    // gives a nonzero result.
    if (std::system(("python3 '" + scriptPath + "' '" + zipPath + "' " + std::to_string(entryCount)).c_str()) != 0) {
        state.SkipWithError("python3 could not make the ZIP file");
        std::filesystem::remove_all(folder);
        return;
    }

    double oursSeconds = 0, unzipSeconds = 0;
    u64 bytesPerRound = 0;
    // Entries are larger than one chunk in most cases: 289,999 bytes take at least five reads.
    std::vector<u8> chunk(1 << 16);
    for (auto _ : state) {
        // Started before the file system exists, so opening the archive counts, as it does for
        // unzip.
        auto start = std::chrono::steady_clock::now();
        CSharedRef<CFileSystem> fileSystem(new CFileSystem);
        IFileArchive* archive = fileSystem->addFileArchive(zipPath.c_str(), false, false);
        u64 bytes = 0;
        for (u32 i = 0; archive && i < archive->getFileCount(); ++i) {
            CSharedRef<IReadFile> file(archive->openFile(static_cast<s32>(i)));
            if (!file)
                break;
            s32 got;
            while ((got = file->read(chunk.data(), static_cast<u32>(chunk.size()))) > 0)
                bytes += static_cast<u64>(got);
        }
        // Read while fileSystem is still alive: its release at the end of the round falls in
        // neither total.
        oursSeconds += seconds(start);
        if (!archive || archive->getFileCount() != entryCount) {
            state.SkipWithError("the archive did not read every entry");
            break;
        }
        bytesPerRound = bytes;

        start = std::chrono::steady_clock::now();
        // This time includes starting the shell and unzip; the output is discarded, so no disk
        // writes are added.
        const int unzipResult = std::system(("unzip -p '" + zipPath + "' > /dev/null").c_str());
        unzipSeconds += seconds(start);
        if (unzipResult != 0) {
            state.SkipWithError("unzip -p failed");
            break;
        }
    }
    std::filesystem::remove_all(folder);
    // Guards the divisions below. If the archive fails in the first round, unzipSeconds is still 0
    // and no figures are reported.
    if (oursSeconds <= 0 || unzipSeconds <= 0)
        return;

    // Both speeds share this total, so the ratio equals unzipSeconds / oursSeconds. Five rounds of
    // 50 MB in 1 s would give 250 MB/s.
    const double megabytes = static_cast<double>(bytesPerRound) * static_cast<double>(state.iterations()) / 1e6;
    const double ours = megabytes / oursSeconds;
    const double unzip = megabytes / unzipSeconds;
    state.counters["ours_MBps"] = ours;
    state.counters["unzip_MBps"] = unzip;
    state.counters["ratio"] = ours / unzip;
    std::printf("ZipArchiveBench: %u entries, %.1f MB each round: CZipArchive %.0f MB/s, unzip -p %.0f MB/s, ratio %.2f "
                "(goal >= 0.8)\n",
                entryCount, static_cast<double>(bytesPerRound) / 1e6, ours, unzip, ours / unzip);
}

} // namespace

// A fixed count makes the library call the function once instead of trying growing counts, each of
// which would build the ZIP file again.
BENCHMARK(BM_ZipArchiveVersusUnzip)->Iterations(5)->Unit(benchmark::kMillisecond);
