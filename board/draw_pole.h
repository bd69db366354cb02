#pragma once

#include "board/canvas.h"
#include "board/color.h"

#include <cstdint>

namespace board {

// Paints the whole checkerboard onto the canvas: 1-pixel grid lines in the first colour every cellWidth
// pixels across and every cellHeight pixels down through the centre of the paint area, cells filled
// alternately in the first and second colour, the cell to the lower right of the centre in the first.
//
// A cell width or height below 1 is drawn as 1: the board then is the first colour everywhere, which is
// what cells shrinking to 1 pixel already look like.
void DrawPole(Canvas& canvas, Color first, Color second, std::int32_t cellWidth, std::int32_t cellHeight);

// The four rectangle passes alone, always rectangle by rectangle (cells of at least 1 pixel). DrawPole uses
// them when the canvas offers no faster route; tests use them as the reference for that route.
void DrawPoleByRectangles(Canvas& canvas, Color first, Color second, std::int32_t cellWidth,
                          std::int32_t cellHeight);

} // namespace board
