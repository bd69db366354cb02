// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "board/oscillation.h"

#include <cstdint>
#include <limits>

namespace board {

namespace {

// Moves a cell size one step per call and reverses the step near either bound, keeping both in the
// caller's params; sums are taken in 64 bits and clamped to 32.
std::int32_t Saturate(std::int64_t value) {
    constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kHighest = std::numeric_limits<std::int32_t>::max();
    if (value < kLowest) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (value > kHighest) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

// Widened before negating, since -2147483648 has no 32-bit opposite; it becomes 2147483647.
std::int32_t Negated(std::int32_t value) {
    return Saturate(-static_cast<std::int64_t>(value));
}

} // namespace

std::int32_t AdvanceCellSize(BoardParams& params) {
    const std::int64_t step = params.Step;
    // Size 95, step 10, maximum 100, minimum 10: the size becomes 100, the step -10, and this call
    // returns 90.
    if (std::int64_t{params.CellSize} + step >= params.MaxCellSize) {
        params.CellSize = params.MaxCellSize;
        params.Step = Negated(params.Step);
    }
    // Sees a step just reversed above. Landing exactly on the minimum also turns: size 20, step
    // -10, minimum 10 gives 30.
    if (params.Step < 0 && -std::int64_t{params.Step} + params.MinCellSize >= params.CellSize) {
        params.Step = Negated(params.Step);
    }
    params.CellSize = Saturate(std::int64_t{params.CellSize} + params.Step);
    return params.CellSize;
}

} // namespace board
