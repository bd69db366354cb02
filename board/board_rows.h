// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board/color.h"

#include <cstddef>
#include <cstdint>

namespace board {

// Where a coordinate lies on a grid of lines every `side` pixels through `origin`: `offset` is the distance
// past the last line (0 on a line) and `odd` the parity of that line's number, counted from `origin`.
struct GridPhase {
    std::int64_t offset;
    bool odd;
};

inline GridPhase PhaseAt(std::int64_t coordinate, std::int64_t origin, std::int64_t side) {
    const std::int64_t d = coordinate - origin;
    std::int64_t index = d / side;
    std::int64_t offset = d % side;
    if (offset < 0) {
        offset += side;
        --index;
    }
    return {offset, (index & 1) != 0};
}

// Moves the phase on by `steps` pixels, at most to the next line (steps <= side - offset).
inline void Advance(GridPhase& phase, std::int64_t side, std::int64_t steps = 1) {
    phase.offset += steps;
    if (phase.offset == side) {
        phase.offset = 0;
        phase.odd = !phase.odd;
    }
}

// Every row of a finished board is one of three: all grid line, or one of two band rows that differ in the
// parity of floor(dy / h).
enum class RowKind : std::uint8_t { GridLine, EvenBand, OddBand };
inline constexpr std::size_t kRowKinds = 3;

inline RowKind KindOf(GridPhase row) {
    if (row.offset == 0) {
        return RowKind::GridLine;
    }
    return row.odd ? RowKind::OddBand : RowKind::EvenBand;
}

// Writes `count` pixels, from column `left` on, of each kind of row of a board whose vertical grid lines are
// `w` apart through column `centreX`: a pixel is the first colour on a grid line and otherwise the first
// colour exactly when floor(dx / w) + floor(dy / h) is even. `rows` holds the three rows one after the
// other, in the order of RowKind, each `count` pixels long.
inline void FillRowPatterns(Pixel* rows, std::int64_t left, std::size_t count, std::int64_t centreX,
                            std::int64_t w, Pixel first, Pixel second) {
    Pixel* const gridLine = rows;
    Pixel* const evenBand = rows + count;
    Pixel* const oddBand = evenBand + count;
    GridPhase column = PhaseAt(left, centreX, w);
    for (std::size_t i = 0; i < count; ++i) {
        gridLine[i] = first;
        if (column.offset == 0) {
            evenBand[i] = first;
            oddBand[i] = first;
        } else {
            evenBand[i] = column.odd ? second : first;
            oddBand[i] = column.odd ? first : second;
        }
        Advance(column, w);
    }
}

} // namespace board
