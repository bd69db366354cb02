// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "board/oscillation.h"
#include "board/params.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace board {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// from, from + step, ... up to and including `to`.
std::vector<std::int32_t> Range(std::int32_t from, std::int32_t to, std::int32_t step) {
    std::vector<std::int32_t> values;
    for (std::int32_t v = from; step > 0 ? v <= to : v >= to; v += step) {
        values.push_back(v);
    }
    return values;
}

std::vector<std::int32_t> Concat(std::initializer_list<std::vector<std::int32_t>> parts) {
    std::vector<std::int32_t> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

BoardParams Params(std::int32_t step, std::int32_t cellSize, std::int32_t minCellSize,
                   std::int32_t maxCellSize) {
    BoardParams params;
    params.Step = step;
    params.CellSize = cellSize;
    params.MinCellSize = minCellSize;
    params.MaxCellSize = maxCellSize;
    return params;
}

// The board parameters as the program starts with them: the ticks grow the cells from 32 by 2, turn below 170
// and come back down to 32, and tick 138 begins the next cycle.
TEST(AdvanceCellSize, startsFromTheDefaults) {
    BoardParams params;
    std::vector<std::int32_t> drawn;
    for (int tick = 1; tick <= 138; ++tick) {
        drawn.push_back(AdvanceCellSize(params));
    }
    EXPECT_EQ(drawn, Concat({Range(34, 168, 2), {168}, Range(166, 32, -2), {34}}));
    EXPECT_EQ(params, (BoardParams{clBlue, clYellow, 2, 34, 30, 170}));
}

TEST(AdvanceCellSize, drawsTheSizeSequencesOfConsecutiveTicks) {
    struct Row {
        std::string name;
        BoardParams start;
        std::vector<std::int32_t> drawn;
    };
    // The default cycle from 32 growing: 34 .. 168, 168 again at the top, 166 .. 32, then 34 (137 ticks).
    const std::vector<std::int32_t> defaultCycle =
        Concat({Range(34, 168, 2), {168}, Range(166, 32, -2), {34}});
    const std::vector<Row> rows = {
        {"defaults: cycle of 137 ticks", Params(2, 32, 30, 170), defaultCycle},
        {"after confirming the defaults", Params(2, 30, 30, 170), Concat({{32}, defaultCycle})},
        {"shrinking at the minimum turns at once", Params(-2, 30, 30, 170), Concat({{32}, defaultCycle})},
        {"shrinking from 100", Params(-2, 100, 30, 170),
         Concat({Range(98, 32, -2), Range(34, 168, 2), {168, 166}})},
        // 33 + 45 * 3 = 168; 168 + 3 >= 170 turns at 170 and draws 167; 167 - 45 * 3 = 32.
        {"step 3", Params(3, 30, 30, 170), Concat({Range(33, 168, 3), Range(167, 32, -3), {35, 38}})},
        {"step 0 inside the limits", Params(0, 32, 30, 170), std::vector<std::int32_t>(5, 32)},
        {"step 0 above the maximum", Params(0, 200, 30, 170), std::vector<std::int32_t>(5, 170)},
        // 200 - 2 >= 170 sets 170 and turns the step positive, so 172 is drawn before the descent.
        {"shrinking from above the maximum", Params(-2, 200, 30, 170),
         Concat({{172}, Range(168, 32, -2), {34, 36}})},
        {"step 70 against a span of 140", Params(70, 30, 30, 170), {100, 100, 170, 100, 170, 100, 170}},
        {"step larger than the span", Params(200, 32, 30, 170), std::vector<std::int32_t>(5, 370)},
        {"minimum above the maximum", Params(2, 100, 100, 50), std::vector<std::int32_t>(5, 52)},
        {"minimum equal to the maximum", Params(2, 100, 100, 100), std::vector<std::int32_t>(5, 102)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BoardParams params = row.start;
        std::vector<std::int32_t> drawn;
        for (std::size_t tick = 0; tick < row.drawn.size(); ++tick) {
            const std::int32_t size = AdvanceCellSize(params);
            EXPECT_EQ(size, params.CellSize);
            drawn.push_back(size);
        }
        EXPECT_EQ(drawn, row.drawn);
        // Only CellSize and Step move.
        EXPECT_EQ(params.MinCellSize, row.start.MinCellSize);
        EXPECT_EQ(params.MaxCellSize, row.start.MaxCellSize);
        EXPECT_EQ(params.Color1, row.start.Color1);
        EXPECT_EQ(params.Color2, row.start.Color2);
    }
}

// Sums past the 32-bit range are compared exactly and stored saturated; everything that fits stays exact.
TEST(AdvanceCellSize, handlesValuesAtTheEndsOfTheIntegerRange) {
    struct Row {
        std::string name;
        BoardParams start;
        std::int32_t cellSize;
        std::int32_t step;
    };
    const std::vector<Row> rows = {
        // 32 + kMax >= 170: 170 and Step -kMax; kMax + 30 >= 170 turns it back; 170 + kMax saturates.
        {"largest step saturates the size", Params(kMax, 32, 30, 170), kMax, kMax},
        // kMin + 32 < 170; 2147483648 + 30 >= 32 turns it, -kMin saturates to kMax, 32 + kMax saturates.
        {"smallest step cannot be negated exactly", Params(kMin, 32, 30, 170), kMax, kMax},
        // kMax + 1 >= kMax must not wrap: turns at kMax and draws kMax - 1.
        {"growing past the largest size", Params(1, kMax, 30, kMax), kMax - 1, -1},
        // 1 + kMax >= 0 must not wrap to a negative sum: turns and draws 1.
        {"largest minimum turns any shrinking step", Params(-1, 0, kMax, 170), 1, 1},
        // kMax + kMin = -1 < kMax, so no turn at the bottom: kMax - kMax = 0, exact.
        {"turning at the largest maximum stays exact", Params(kMax, 0, kMin, kMax), 0, -kMax},
        // 0 + 2 >= kMin turns at kMin; 2 + 30 >= kMin turns back: kMin + 2, exact.
        {"smallest maximum", Params(2, 0, 30, kMin), kMin + 2, 2},
        // kMin - 1 < 170; 1 + kMin >= kMin turns the step: kMin + 1.
        {"shrinking below the smallest size", Params(-1, kMin, kMin, 170), kMin + 1, 1},
        // 0 + kMin >= kMin turns at kMin, negating kMin saturates to kMax: kMin + kMax = -1.
        {"smallest step at the smallest maximum", Params(kMin, 0, 30, kMin), -1, kMax},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BoardParams params = row.start;
        EXPECT_EQ(AdvanceCellSize(params), row.cellSize);
        EXPECT_EQ(params.CellSize, row.cellSize);
        EXPECT_EQ(params.Step, row.step);
    }
}

} // namespace
} // namespace board
