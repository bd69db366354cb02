// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board/color.h"

#include <cstdint>

namespace board {

// The values that say how the board looks and moves; the main window holds one set for the whole run.
struct BoardParams {
    Color Color1 = clBlue;
    Color Color2 = clYellow;
    std::int32_t Step = 2;
    std::int32_t CellSize = 32;
    std::int32_t MinCellSize = 30;
    std::int32_t MaxCellSize = 170;

    friend bool operator==(const BoardParams&, const BoardParams&) = default;
};

// Milliseconds between two animation ticks at start-up; the interval itself lives in the timer.
inline constexpr std::uint32_t kDefaultTimerInterval = 10;

// The cell size of the board drawn by the main window's show handler.
inline constexpr std::int32_t kShowCellSize = 10;

} // namespace board
