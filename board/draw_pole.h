// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board/canvas.h"
#include "board/color.h"

#include <cstdint>

namespace board {

// Paints the whole checkerboard onto the canvas: 1-pixel grid lines in the first colour every cellWidth
// pixels across and every cellHeight pixels down through the centre of the paint area, cells filled
// alternately in the first and second colour, the cell to the lower right of the centre in the first.
//
// The canvas may paint the board in one go (Canvas::FillBoard); otherwise it gets the four rectangle passes.
//
// A cell width or height below 1 (0, negative, down to -2147483648) is drawn as 1, so the whole area turns
// the first colour. Such sizes can come from the settings and the tick; the passes would never reach the
// edge with them, and drawing nothing would leave the previous board on screen although every call must
// repaint the whole area. Cells of 1 pixel already look like that, so shrinking through 1 to 0 shows no jump.
void DrawPole(Canvas& canvas, Color first, Color second, std::int32_t cellWidth, std::int32_t cellHeight);

// The four rectangle passes alone, always rectangle by rectangle, with the same treatment of sizes below 1.
// DrawPole uses them when the canvas offers no faster route; tests use them as the reference for that route.
void DrawPoleByRectangles(Canvas& canvas, Color first, Color second, std::int32_t cellWidth,
                          std::int32_t cellHeight);

} // namespace board
