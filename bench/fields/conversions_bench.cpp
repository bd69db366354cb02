// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The field conversions, each on the integer route of Extended and, where the processor has x87, on the
// hardware route. Reading and writing texts is integer code on both routes and is measured once. At the end
// it prints every case's time (the fastest repetition) in microseconds and the ratio of the integer route to
// the hardware route; a conversion runs only when the user leaves a field or presses an arrow, so the target
// is well under a millisecond.

#include "bench/support/fastest_run.h"
#include "fields/delay_arithmetic.h"
#include "fields/extended.h"
#include "fields/fields.h"

#include <algorithm>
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
namespace detail = fields::detail;

constexpr double kTargetMicroseconds = 1000;

struct Text {
    std::string name;
    std::string text; // with "," as separator
};

const std::vector<Text>& Texts() {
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

// One conversion with one input, as run on each route.
struct Case {
    std::string name;
    bool routeFree; // integer code on both routes
};

std::string RouteName(const std::string& name, const char* route) {
    return name + " [" + route + "]";
}

void Register(const std::string& name, std::function<void()> conversion) {
    benchmark::RegisterBenchmark(name.c_str(),
                                 [conversion](benchmark::State& state) {
                                     for (auto _ : state) {
                                         conversion();
                                     }
                                 })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
}

// The conversions whose arithmetic runs on the given route.
template <class Route>
void RegisterRoute(const char* route, std::vector<Case>& cases, bool first) {
    const auto add = [&](const std::string& name, std::function<void()> conversion) {
        if (first) {
            cases.push_back({name, false});
        }
        Register(RouteName(name, route), std::move(conversion));
    };
    for (const Text& text : Texts()) {
        add("SpinDelayText up: " + text.name, [text = text.text] {
            benchmark::DoNotOptimize(detail::SpinDelayTextOn<Route>(text, SpinDirection::Up, ','));
        });
        add("SpinDelayText down: " + text.name, [text = text.text] {
            benchmark::DoNotOptimize(detail::SpinDelayTextOn<Route>(text, SpinDirection::Down, ','));
        });
    }
    const std::pair<const char*, double> delays[] = {
        {"0.01", 0.01}, {"1.5", 1.5}, {"4294967.295", 4294967.295}};
    for (const auto& [input, seconds] : delays) {
        const Extended value = Extended::FromDouble(seconds);
        add(std::string("DelaySecondsFromNumber: ") + input,
            [value] { benchmark::DoNotOptimize(detail::DelaySecondsFromNumberOn<Route>(value)); });
        add(std::string("IntervalFromDelaySeconds: ") + input, [seconds = seconds] {
            benchmark::DoNotOptimize(detail::IntervalFromDelaySecondsOn<Route>(seconds));
        });
    }
    for (const std::uint32_t interval : {10u, 1500u, 4294967295u}) {
        add("DelaySecondsFromInterval: " + std::to_string(interval),
            [interval] { benchmark::DoNotOptimize(detail::DelaySecondsFromIntervalOn<Route>(interval)); });
    }
}

void PrintSummary(const FastestRunReporter& reporter, const std::vector<Case>& cases) {
    std::printf("\nField conversions, fastest repetition in microseconds; target well under %.0f us:\n",
                kTargetMicroseconds);
    std::printf("%-48s %12s %12s %8s\n", "conversion", "hardware", "integer", "ratio");
    for (const Case& c : cases) {
        const double integer = reporter.Fastest(c.routeFree ? c.name : RouteName(c.name, "integer"), 1e6);
        const double hardware = c.routeFree ? integer : reporter.Fastest(RouteName(c.name, "hardware"), 1e6);
        if (integer < 0) {
            continue;
        }
        const char* over = std::max(integer, hardware) > kTargetMicroseconds ? "  above the target" : "";
        if (hardware < 0) {
            std::printf("%-48s %12s %12.3f %8s%s\n", c.name.c_str(), "-", integer, "-", over);
        } else {
            std::printf("%-48s %12.3f %12.3f %8.2f%s%s\n", c.name.c_str(), hardware, integer,
                        integer / hardware, c.routeFree ? "  (same code on both routes)" : "", over);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<Case> cases;
    for (const Text& text : Texts()) {
        const std::string read = "TextToNumber: " + text.name;
        cases.push_back({read, true});
        Register(read, [text = text.text] { benchmark::DoNotOptimize(fields::TextToNumber(text, ',')); });
        const std::string write = "NumberToText: " + text.name;
        cases.push_back({write, true});
        Register(write, [value = fields::TextToNumber(text.text, ',')] {
            benchmark::DoNotOptimize(fields::NumberToText(value, ','));
        });
    }
    RegisterRoute<detail::PortableArithmetic>("integer", cases, true);
#if KL_X87_EXTENDED
    RegisterRoute<detail::HardwareArithmetic>("hardware", cases, false);
#endif

    FastestRunReporter reporter;
    if (!bench_support::RunRepeatedAndInterleaved(argc, argv, 3, reporter)) {
        return 1;
    }
    PrintSummary(reporter, cases);
    return 0;
}
