#pragma once
// A Google Benchmark reporter that keeps the console output and remembers
// each benchmark's adjusted real time per round, for the one-line summary a
// benchmark program prints at its end. Header only.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class CSummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0)
                microseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    // By the benchmark's function name, in the benchmark's unit.
    std::map<std::string, double> microseconds;
};

} // namespace bench
