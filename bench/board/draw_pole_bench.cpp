// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Times DrawPole into the raster canvas at two screen sizes, over a whole buffer and as the main window
// draws it into its window's image, and compares each case with the floor: the fastest way the C library and
// the standard library know to fill the same buffer with one value. At the
// end it prints every case's time (the minimum over the repetitions) and its ratio to the floor.
//
// Then a whole default animation cycle (137 ticks, cells 34, 36 ... 168, 168, 166 ... 32) as the main window
// draws it: every board whole, against only the spans where each board differs from the one before. It
// prints the time per tick of both, their ratio and the share of the pixels that the spans write; then both
// once more with the image put out of the cache before every tick, as the X server leaves it in the program,
// where every line written waits for memory.

#include "bench/support/fastest_run.h"
#include "board/board_diff.h"
#include "board/color.h"
#include "board/draw_pole.h"
#include "board/oscillation.h"
#include "board/params.h"
#include "board/raster_canvas.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using board::Pixel;

static_assert(sizeof(wchar_t) == sizeof(Pixel), "wmemset must fill whole pixels");

struct ScreenSize {
    std::int32_t width;
    std::int32_t height;
};

constexpr ScreenSize kSizes[] = {{1920, 1050}, {3840, 2130}};
constexpr std::int32_t kCellSizes[] = {1, 2, 3, 10, 30, 100, 170};
// Largest ratio to the floor that a case may take.
constexpr double kTargetRatio = 1.5;

struct FreeDeleter {
    void operator()(void* memory) const { std::free(memory); }
};

// Raw storage shared by the floor and the board of one size, so that both write the same pages. It comes
// from malloc, so it can be written as pixels and as wide characters alike.
class ScreenBuffer {
public:
    explicit ScreenBuffer(ScreenSize size)
        : size_(size), count_(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height)),
          memory_(std::aligned_alloc(64, count_ * sizeof(Pixel))) {
        if (!memory_) {
            std::fprintf(stderr, "cannot allocate %zu pixels\n", count_);
            std::abort();
        }
        // Touch every page once so that no case pays for the first faults.
        std::memset(memory_.get(), 0, count_ * sizeof(Pixel));
    }

    ScreenSize Size() const { return size_; }
    std::size_t Count() const { return count_; }
    std::size_t Bytes() const { return count_ * sizeof(Pixel); }
    void* Memory() const { return memory_.get(); }
    Pixel* Pixels() const { return static_cast<Pixel*>(memory_.get()); }

private:
    ScreenSize size_;
    std::size_t count_;
    std::unique_ptr<void, FreeDeleter> memory_;
};

// Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on a literal + std::string.
std::string CaseName(const char* kind, ScreenSize size, std::int32_t cell = 0) {
    std::string name = kind;
    name += '/';
    name += std::to_string(size.width);
    name += 'x';
    name += std::to_string(size.height);
    if (cell > 0) {
        name += "/cell:";
        name += std::to_string(cell);
    }
    return name;
}

void CountBytes(benchmark::State& state, const ScreenBuffer& buffer) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(buffer.Bytes()));
}

void FloorMemset(benchmark::State& state, const ScreenBuffer* buffer) {
    for (auto _ : state) {
        std::memset(buffer->Memory(), 0x5A, buffer->Bytes());
        benchmark::DoNotOptimize(buffer->Memory());
        benchmark::ClobberMemory();
    }
    CountBytes(state, *buffer);
}

void FloorWmemset(benchmark::State& state, const ScreenBuffer* buffer) {
    const auto value = static_cast<wchar_t>(board::ToPixel(board::clBlue));
    for (auto _ : state) {
        std::wmemset(static_cast<wchar_t*>(buffer->Memory()), value, buffer->Count());
        benchmark::DoNotOptimize(buffer->Memory());
        benchmark::ClobberMemory();
    }
    CountBytes(state, *buffer);
}

void FloorFillN(benchmark::State& state, const ScreenBuffer* buffer) {
    const Pixel value = board::ToPixel(board::clBlue);
    for (auto _ : state) {
        std::fill_n(buffer->Pixels(), buffer->Count(), value);
        benchmark::DoNotOptimize(buffer->Memory());
        benchmark::ClobberMemory();
    }
    CountBytes(state, *buffer);
}

void DrawBoard(benchmark::State& state, const ScreenBuffer* buffer, std::int32_t cell) {
    const ScreenSize size = buffer->Size();
    board::RasterCanvas canvas(buffer->Pixels(), size.width, size.height, size.width);
    for (auto _ : state) {
        board::DrawPole(canvas, board::clBlue, board::clYellow, cell, cell);
        benchmark::DoNotOptimize(buffer->Memory());
        benchmark::ClobberMemory();
    }
    CountBytes(state, *buffer);
}

using bench_support::FastestRunReporter;

// The board as the main window draws it while the animation runs: its paint area lies 2 pixels inside the
// window on every side, so the canvas writes rows of the window's image that are 4 pixels longer than the
// area, in place.
void DrawBoardInWindow(benchmark::State& state, const ScreenBuffer* buffer, std::int32_t cell) {
    constexpr std::int32_t kInset = 2;
    const ScreenSize size = buffer->Size();
    board::RasterCanvas canvas(buffer->Pixels() + kInset * size.width + kInset, size.width - 2 * kInset,
                               size.height - 2 * kInset, size.width);
    for (auto _ : state) {
        board::DrawPole(canvas, board::clBlue, board::clYellow, cell, cell);
        benchmark::DoNotOptimize(buffer->Memory());
        benchmark::ClobberMemory();
    }
    CountBytes(state, *buffer);
}

// The cell sizes of one default cycle, in the order the ticks draw them; the last is the board before the
// first.
std::vector<std::int32_t> DefaultCycle() {
    board::BoardParams params;
    std::vector<std::int32_t> sizes;
    for (int tick = 0; tick < 137; ++tick) {
        sizes.push_back(board::AdvanceCellSize(params));
    }
    return sizes;
}

// The paint area inside the window's image, as in DrawBoardInWindow.
board::RasterCanvas PaintAreaOf(const ScreenBuffer& buffer) {
    constexpr std::int32_t kInset = 2;
    const ScreenSize size = buffer.Size();
    return {buffer.Pixels() + kInset * size.width + kInset, size.width - 2 * kInset, size.height - 2 * kInset,
            size.width};
}

// Writes every line of the buffer back to memory and drops it from the caches, outside the timed part of a
// case. Where the instruction is missing the buffer stays cached and the cold cases equal the others.
void PutOutOfCache(benchmark::State& state, const ScreenBuffer& buffer) {
#if defined(__SSE2__)
    state.PauseTiming();
    const auto* bytes = static_cast<const char*>(buffer.Memory());
    for (std::size_t offset = 0; offset < buffer.Bytes(); offset += 64) {
        _mm_clflush(bytes + offset);
    }
    _mm_mfence();
    state.ResumeTiming();
#else
    static_cast<void>(state);
    static_cast<void>(buffer);
#endif
}

enum class Cache { Warm, Cold };

void CycleWhole(benchmark::State& state, const ScreenBuffer* buffer, Cache cache) {
    const std::vector<std::int32_t> sizes = DefaultCycle();
    board::RasterCanvas canvas = PaintAreaOf(*buffer);
    for (auto _ : state) {
        for (const std::int32_t cell : sizes) {
            if (cache == Cache::Cold) {
                PutOutOfCache(state, *buffer);
            }
            board::DrawPole(canvas, board::clBlue, board::clYellow, cell, cell);
            benchmark::ClobberMemory();
        }
    }
}

void CycleChanged(benchmark::State& state, const ScreenBuffer* buffer, Cache cache) {
    const std::vector<std::int32_t> sizes = DefaultCycle();
    board::RasterCanvas canvas = PaintAreaOf(*buffer);
    const auto pattern = [](std::int32_t cell) {
        return board::BoardPattern{board::clBlue, board::clYellow, cell, cell};
    };
    board::BoardDifference difference;
    board::DrawPole(canvas, board::clBlue, board::clYellow, sizes.back(), sizes.back());
    for (auto _ : state) {
        std::int32_t shown = sizes.back();
        for (const std::int32_t cell : sizes) {
            if (cache == Cache::Cold) {
                PutOutOfCache(state, *buffer);
            }
            difference.Compute(canvas.Width(), canvas.Height(), pattern(shown), pattern(cell));
            difference.Write(canvas);
            benchmark::ClobberMemory();
            shown = cell;
        }
    }
}

// The share of the paint area's pixels that the changed spans write, and of its rows that hold any, averaged
// over the cycle.
struct ChangedShares {
    double pixels;
    double rows;
    // Blocks of 16 pixels (64 bytes, one cache line where rows start on one) that hold a changed pixel: what
    // the memory pays for, whatever part of the block is written.
    double lines;
};
ChangedShares ChangedShare(const ScreenBuffer& buffer) {
    const std::vector<std::int32_t> sizes = DefaultCycle();
    const board::RasterCanvas canvas = PaintAreaOf(buffer);
    board::BoardDifference difference;
    std::int64_t written = 0;
    std::int64_t rows = 0;
    std::int64_t lines = 0;
    std::int32_t shown = sizes.back();
    for (const std::int32_t cell : sizes) {
        difference.Compute(canvas.Width(), canvas.Height(), {board::clBlue, board::clYellow, shown, shown},
                           {board::clBlue, board::clYellow, cell, cell});
        written += difference.WrittenPixels();
        for (const board::BoardDifference::Band& band : difference.Bands()) {
            rows += band.bottom - band.top;
            std::int64_t lastBlock = -1;
            for (const board::BoardDifference::Span& span : difference.SpansOf(band)) {
                const std::int64_t firstBlock = std::max<std::int64_t>(span.left / 16, lastBlock + 1);
                lastBlock = (span.right - 1) / 16;
                lines += std::max<std::int64_t>(0, lastBlock - firstBlock + 1) * (band.bottom - band.top);
            }
        }
        shown = cell;
    }
    const auto ticks = static_cast<double>(sizes.size());
    return {static_cast<double>(written) / (ticks * canvas.Width() * static_cast<double>(canvas.Height())),
            static_cast<double>(rows) / (ticks * canvas.Height()),
            static_cast<double>(lines) /
                (ticks * ((canvas.Width() + 15) / 16) * static_cast<double>(canvas.Height()))};
}

void PrintCycleSummary(const FastestRunReporter& reporter,
                       const std::vector<std::unique_ptr<ScreenBuffer>>& buffers) {
    std::printf(
        "\nA default cycle in the window's image, per tick: every board whole against the changed spans "
        "only, with the image cached and put out of the cache before each tick:\n");
    std::printf("%-12s %-6s %12s %12s %8s %16s %14s %14s\n", "area", "cache", "whole ms", "spans ms", "ratio",
                "pixels written", "rows touched", "lines touched");
    for (const auto& buffer : buffers) {
        const ScreenSize size = buffer->Size();
        const ChangedShares share = ChangedShare(*buffer);
        for (const auto& [cache, suffix] : {std::pair{"warm", ""}, std::pair{"cold", "Cold"}}) {
            const double whole =
                reporter.Fastest(CaseName((std::string("CycleWhole") + suffix).c_str(), size), 1e3) / 137;
            const double changed =
                reporter.Fastest(CaseName((std::string("CycleChanged") + suffix).c_str(), size), 1e3) / 137;
            if (whole <= 0 || changed <= 0) {
                continue;
            }
            std::printf("%5dx%-6d %-6s %12.3f %12.3f %8.2f %15.0f%% %13.0f%% %13.0f%%\n", size.width - 4,
                        size.height - 4, cache, whole, changed, changed / whole, 100 * share.pixels,
                        100 * share.rows, 100 * share.lines);
        }
    }
}

struct Case {
    std::string name;
    ScreenSize size;
    bool isFloor;
};

void PrintSummary(const FastestRunReporter& reporter, const std::vector<Case>& cases) {
    std::printf(
        "\nDrawPole against the floor (fastest of memset, wmemset, std::fill_n; fastest repetition):\n");
    std::printf("%-40s %10s %8s\n", "case", "ms", "ratio");
    for (const ScreenSize size : kSizes) {
        double floorMs = std::numeric_limits<double>::infinity();
        for (const Case& c : cases) {
            const double ms = reporter.Fastest(c.name, 1e3);
            if (c.isFloor && c.size.width == size.width && c.size.height == size.height && ms >= 0) {
                floorMs = std::min(floorMs, ms);
            }
        }
        for (const Case& c : cases) {
            const double ms = reporter.Fastest(c.name, 1e3);
            if (c.size.width != size.width || c.size.height != size.height || ms < 0) {
                continue;
            }
            const double ratio = ms / floorMs;
            std::printf("%-40s %10.3f %8.2f%s\n", c.name.c_str(), ms, ratio,
                        !c.isFloor && ratio > kTargetRatio ? "  above the 1.5 target" : "");
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::unique_ptr<ScreenBuffer>> buffers;
    std::vector<Case> cases;
    for (const ScreenSize size : kSizes) {
        const ScreenBuffer* buffer = buffers.emplace_back(std::make_unique<ScreenBuffer>(size)).get();
        const auto add = [&](const std::string& name, bool isFloor, auto&& function) {
            cases.push_back({name, size, isFloor});
            benchmark::RegisterBenchmark(name.c_str(), function)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        };
        add(CaseName("floor_memset", size), true, [buffer](benchmark::State& s) { FloorMemset(s, buffer); });
        add(CaseName("floor_wmemset", size), true,
            [buffer](benchmark::State& s) { FloorWmemset(s, buffer); });
        add(CaseName("floor_fill_n", size), true, [buffer](benchmark::State& s) { FloorFillN(s, buffer); });
        for (const std::int32_t cell : kCellSizes) {
            add(CaseName("DrawPole", size, cell), false,
                [buffer, cell](benchmark::State& s) { DrawBoard(s, buffer, cell); });
            add(CaseName("DrawPoleInWindow", size, cell), false,
                [buffer, cell](benchmark::State& s) { DrawBoardInWindow(s, buffer, cell); });
        }
        // Not compared with the floor: they have a summary of their own.
        for (const auto& [kind, function, cache] :
             {std::tuple{"CycleWhole", &CycleWhole, Cache::Warm},
              std::tuple{"CycleChanged", &CycleChanged, Cache::Warm},
              std::tuple{"CycleWholeCold", &CycleWhole, Cache::Cold},
              std::tuple{"CycleChangedCold", &CycleChanged, Cache::Cold}}) {
            benchmark::RegisterBenchmark(CaseName(kind, size).c_str(),
                                         [buffer, function = function, cache = cache](benchmark::State& s) {
                                             function(s, buffer, cache);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }

    FastestRunReporter reporter(FastestRunReporter::OO_Tabular);
    if (!bench_support::RunRepeatedAndInterleaved(argc, argv, 5, reporter)) {
        return 1;
    }
    PrintSummary(reporter, cases);
    PrintCycleSummary(reporter, buffers);
    return 0;
}
