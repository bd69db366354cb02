// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The field conversions. At the end it prints every case's time (the fastest repetition) in microseconds and
// its ratio to the target: a conversion runs only when the user leaves a field or presses an arrow, so the
// target is well under a millisecond.

#include "bench/support/fastest_run.h"
#include "fields/extended.h"
#include "fields/fields.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using fields::Extended;
using fields::SpinDirection;

// Divisor of the last summary column: a case of 250 us shows 0.25000. Going over it only adds a
// note to the row; the exit status stays 0.
constexpr double kTargetMicroseconds = 1000;

struct Text {
    // Becomes the tail of four case names, so it has to differ between entries: the summary finds
    // a time by name alone.
    std::string name;
    std::string text; // with "," as separator
};

const std::vector<Text>& Texts() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<Text> texts = {
        {"hundredth", "0,01"},
        {"fifteen digits", "0,123456789012345"},
        {"largest", "1,18973149535723E4932"},
        {"smallest subnormal", "3,64519953188247E-4951"},
        {"forty digits", "1234567890123456789,012345678901234567890E-20"},
        {"a thousand digits", "0," + std::string(1000, '3')},
    };
    return texts;
}

using bench_support::FastestRunReporter;

// Records the name for the summary and hands the conversion to the benchmark, which runs it after
// this function has returned. The conversion must therefore own what it uses; the callers capture
// by value. Each timed iteration also includes the indirect call through std::function.
void Register(std::vector<std::string>& names, const std::string& name, std::function<void()> conversion) {
    names.push_back(name);
    benchmark::RegisterBenchmark(name.c_str(),
                                 [conversion = std::move(conversion)](benchmark::State& state) {
                                     for (auto _ : state) {
                                         conversion();
                                     }
                                 })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
}

void RegisterConversions(std::vector<std::string>& names) {
    for (const Text& text : Texts()) {
        // DoNotOptimize keeps the result in use, so the compiler cannot drop the conversion as
        // dead code.
        Register(names, "TextToNumber: " + text.name,
                 [text = text.text] { benchmark::DoNotOptimize(fields::TextToNumber(text, ',')); });
        // The text is parsed once, in the capture, at registration; the timed loop only formats
        // the number.
        Register(names, "NumberToText: " + text.name, [value = fields::TextToNumber(text.text, ',')] {
            benchmark::DoNotOptimize(fields::NumberToText(value, ','));
        });
        Register(names, "SpinDelayText up: " + text.name, [text = text.text] {
            benchmark::DoNotOptimize(fields::SpinDelayText(text, SpinDirection::Up, ','));
        });
        Register(names, "SpinDelayText down: " + text.name, [text = text.text] {
            benchmark::DoNotOptimize(fields::SpinDelayText(text, SpinDirection::Down, ','));
        });
    }
    // The last delay is 4294967295 thousandths, the largest 32-bit unsigned value, which the
    // interval cases below take as well.
    const std::pair<const char*, double> delays[] = {
        {"0.01", 0.01}, {"1.5", 1.5}, {"4294967.295", 4294967.295}};
    for (const auto& [input, seconds] : delays) {
        Register(names, std::string("DelaySecondsFromNumber: ") + input,
                 [value = Extended::FromDouble(seconds)] {
                     benchmark::DoNotOptimize(fields::DelaySecondsFromNumber(value));
                 });
        // The capture with an initializer is needed because before C++20 a lambda cannot capture a
        // structured binding directly.
        Register(names, std::string("IntervalFromDelaySeconds: ") + input, [seconds = seconds] {
            benchmark::DoNotOptimize(fields::IntervalFromDelaySeconds(seconds));
        });
    }
    for (const std::uint32_t interval : {10u, 1500u, 4294967295u}) {
        Register(names, "DelaySecondsFromInterval: " + std::to_string(interval),
                 [interval] { benchmark::DoNotOptimize(fields::DelaySecondsFromInterval(interval)); });
    }
}

void PrintSummary(const FastestRunReporter& reporter, const std::vector<std::string>& names) {
    std::printf(
        "\nField conversions, fastest repetition in microseconds and as a ratio to the %.0f us target:\n",
        kTargetMicroseconds);
    std::printf("%-48s %12s %10s\n", "conversion", "time", "of target");
    for (const std::string& name : names) {
        // The factor turns seconds into microseconds. A negative result means there is no time to
        // show, and the case gets no row.
        const double time = reporter.Fastest(name, 1e6);
        if (time < 0) {
            continue;
        }
        std::printf("%-48s %12.3f %10.5f%s\n", name.c_str(), time, time / kTargetMicroseconds,
                    time > kTargetMicroseconds ? "  above the target" : "");
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> names;
    // Registration has to come before the run, and it fills the names in the order in which the
    // summary prints them.
    RegisterConversions(names);

    FastestRunReporter reporter;
    // When this returns false, the program ends with status 1 and prints no summary.
    if (!bench_support::RunRepeatedAndInterleaved(argc, argv, 3, reporter)) {
        return 1;
    }
    PrintSummary(reporter, names);
    return 0;
}
