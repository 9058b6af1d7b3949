// One hour of the demo level run headless through the level runner, the way
// levelsim runs it (10 ms steps, each an elapsed-time and a render message on
// the NULL driver, seed 1, no script), set against the wall time it takes:
// the figure is simulated time over wall time. The load is not counted.
#include "bench/support/BenchSupport.h"
#include "engine/core/CEngineLog.h"
#include "tools/levelsim/GLevelRunner.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr corvado::u32 simulatedMs = 3600u * 1000u;

double lastRatio = 0.0;
corvado::u32 lastSteps = 0;

void BM_DemoLevelHour(benchmark::State& state)
{
    for (auto _ : state) {
        quorvane::SLevelRunOptions options;
        options.assetsFolder = QUORVANE_BENCH_ASSETS_DIR;
        options.level = "level1";
        options.seed = 1;
        quorvane::GLevelRunner runner;
        if (!runner.load(options)) {
            state.SkipWithError("the demo level did not load");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        runner.run(simulatedMs);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        lastSteps = runner.getStepCount();
        lastRatio = seconds > 0.0 ? (simulatedMs / 1000.0) / seconds : 0.0;
    }
    state.counters["simulated_over_wall"] = lastRatio;
}

BENCHMARK(BM_DemoLevelHour)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    corvado::CEngineLog::Instance().setSink(&bench::logOnce);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    corvado::CEngineLog::Instance().setSink(nullptr);
    std::printf("level simulation: one hour of the demo level in %u steps, %.0f times real time (goal 1000; "
                "%u error lines logged)\n",
                lastSteps, lastRatio, bench::errorLines);
    return bench::errorLines == 0 && lastRatio > 0.0 ? 0 : 1;
}
