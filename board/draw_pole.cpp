// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "board/draw_pole.h"

#include <algorithm>
#include <cstdint>

namespace board {

namespace {

// One quarter of the board. Columns step by dirX * w from the centre, rows by dirY * h; the corners are the
// cell's grid position plus the offsets below, and evenIsFirst picks the colour by the parity of i + j.
struct Pass {
    int dirX;
    int dirY;
    std::int64_t x1Offset;
    std::int64_t y1Offset;
    // The far corner is (x + dirX * w + x2Extra, y + dirY * h + y2Extra).
    std::int64_t x2Extra;
    std::int64_t y2Extra;
    bool evenIsFirst;
};

// Upper left, lower left, upper right, lower right, in this order.
constexpr Pass kPasses[] = {
    {-1, -1, 1, 1, -1, -1, true},
    {-1, +1, 1, 0, 0, 1, false},
    {+1, -1, 0, 1, 1, 0, false},
    {+1, +1, 0, 0, 1, 1, true},
};

// The size of the area is read at every loop test, as the passes are defined to do.
bool ColumnContinues(const Canvas& canvas, int dir, std::int64_t x) {
    return dir < 0 ? x >= 0 : x <= canvas.Width();
}
bool RowContinues(const Canvas& canvas, int dir, std::int64_t y) {
    return dir < 0 ? y >= 0 : y <= canvas.Height();
}

// A cell side below 1 would never let the passes reach the edge of the area; it is drawn as 1 (see DrawPole).
std::int32_t DrawnCellSide(std::int32_t side) {
    return std::max(side, std::int32_t{1});
}

} // namespace

void DrawPoleByRectangles(Canvas& canvas, Color first, Color second, std::int32_t cellWidth,
                          std::int32_t cellHeight) {
    // 64-bit positions: one cell past the edge with a cell of 2147483647 pixels still fits.
    const std::int64_t w = DrawnCellSide(cellWidth);
    const std::int64_t h = DrawnCellSide(cellHeight);
    // The only pen change of the call: every outline is in the first colour.
    canvas.SetPenColor(first);
    for (const Pass& pass : kPasses) {
        const Color evenFill = pass.evenIsFirst ? first : second;
        const Color oddFill = pass.evenIsFirst ? second : first;
        // The alternation restarts in every pass: column i and row j give parity i + j.
        bool columnOdd = false;
        for (std::int64_t x = canvas.Width() / 2; ColumnContinues(canvas, pass.dirX, x); x += pass.dirX * w) {
            bool cellOdd = columnOdd;
            for (std::int64_t y = canvas.Height() / 2; RowContinues(canvas, pass.dirY, y);
                 y += pass.dirY * h) {
                canvas.SetBrushColor(cellOdd ? oddFill : evenFill);
                canvas.Rectangle(x + pass.x1Offset, y + pass.y1Offset, x + pass.dirX * w + pass.x2Extra,
                                 y + pass.dirY * h + pass.y2Extra);
                cellOdd = !cellOdd;
            }
            columnOdd = !columnOdd;
        }
    }
}

void DrawPole(Canvas& canvas, Color first, Color second, std::int32_t cellWidth, std::int32_t cellHeight) {
    const std::int32_t w = DrawnCellSide(cellWidth);
    const std::int32_t h = DrawnCellSide(cellHeight);
    if (canvas.FillBoard(first, second, w, h)) {
        return;
    }
    DrawPoleByRectangles(canvas, first, second, w, h);
}

} // namespace board
