// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench_support {

// Passes every run on to the console and keeps the fastest repetition of each benchmark.
class FastestRunReporter final : public benchmark::ConsoleReporter {
public:
    explicit FastestRunReporter(OutputOptions options = OO_Defaults) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) {
                continue;
            }
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            auto [entry, inserted] = fastestSeconds_.try_emplace(run.run_name.function_name, seconds);
            if (!inserted) {
                entry->second = std::min(entry->second, seconds);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The fastest time of the named benchmark in the given unit (1e3 for milliseconds), or a negative value
    // when it did not run.
    double Fastest(const std::string& name, double unitsPerSecond) const {
        const auto found = fastestSeconds_.find(name);
        return found == fastestSeconds_.end() ? -1.0 : found->second * unitsPerSecond;
    }

private:
    std::map<std::string, double> fastestSeconds_;
};

// Runs the registered benchmarks, repeated and interleaved by default so that load from elsewhere on the
// machine hits every case alike; flags given on the command line come later and win. False on a flag that
// Google Benchmark does not know.
inline bool RunRepeatedAndInterleaved(int argc, char** argv, int repetitions, FastestRunReporter& reporter) {
    std::vector<char*> args(argv, argv + argc);
    std::string repetitionFlag = "--benchmark_repetitions=" + std::to_string(repetitions);
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, {repetitionFlag.data(), interleaving.data()});
    int argCount = static_cast<int>(args.size());
    benchmark::Initialize(&argCount, args.data());
    if (benchmark::ReportUnrecognizedArguments(argCount, args.data())) {
        return false;
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}

} // namespace bench_support
