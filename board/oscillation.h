// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board/params.h"

#include <cstdint>

namespace board {

// One animation tick: moves CellSize by Step, turning Step at MaxCellSize and MinCellSize, and returns the
// size to draw (the new CellSize).
//
// The comparisons are exact (done in 64 bits). Where a result leaves the signed 32-bit range, as with a Step
// near either end of it, the value saturates at that end instead of wrapping: negating -2147483648 gives
// 2147483647, and a sum past either end stops there.
std::int32_t AdvanceCellSize(BoardParams& params);

} // namespace board
