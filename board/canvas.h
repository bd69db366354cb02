// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board/color.h"

#include <cstdint>

namespace board {

// What the renderer needs of a drawing surface. Coordinates are pixels from the top-left corner of the paint
// area, x to the right and y downward; 64-bit so that corners one cell past a huge cell never overflow.
class Canvas {
public:
    virtual ~Canvas() = default;

    // Sets the outline colour of the rectangles that follow; the pen is solid and 1 pixel wide.
    virtual void SetPenColor(Color color) = 0;

    // Sets the solid fill colour of the rectangles that follow.
    virtual void SetBrushColor(Color color) = 0;

    // Paints the rectangle with corners (x1, y1) and (x2, y2) given in any order: it covers left <= x < right
    // and top <= y < bottom (the right column and bottom row are left out), its outermost 1-pixel ring takes
    // the pen colour and everything inside the ring the brush colour. Only pixels inside the paint area and
    // inside the canvas' current clip are touched; a later rectangle paints over an earlier one.
    virtual void Rectangle(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) = 0;

    // Width and height of the paint area in pixels, never negative.
    virtual std::int32_t Width() const = 0;
    virtual std::int32_t Height() const = 0;

    // May paint the whole board that the rectangle passes would produce (cells of at least 1 pixel) in one
    // go, touching exactly the pixels the passes would touch with the colours they would leave there.
    // Returns false when the canvas has no such route; the renderer then draws rectangle by rectangle.
    virtual bool FillBoard(Color first, Color second, std::int32_t cellWidth, std::int32_t cellHeight) {
        static_cast<void>(first);
        static_cast<void>(second);
        static_cast<void>(cellWidth);
        static_cast<void>(cellHeight);
        return false;
    }
};

} // namespace board
