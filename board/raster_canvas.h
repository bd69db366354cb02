// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board/canvas.h"
#include "board/color.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace board {

// A rectangle of pixels: left <= x < right, top <= y < bottom.
struct PixelRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A canvas over a buffer of 32-bit pixels (see Pixel). It either owns its buffer or wraps memory that someone
// else owns, such as a window's back buffer, which it then writes in place without a copy. Copying an owning
// canvas copies its pixels; copying a wrapping one wraps the same memory.
class RasterCanvas final : public Canvas {
public:
    // Owns a zero-filled buffer of width x height pixels.
    RasterCanvas(std::int32_t width, std::int32_t height);
    // Wraps `pixels`; rows are `stridePixels` apart. The memory must outlive the canvas.
    RasterCanvas(Pixel* pixels, std::int32_t width, std::int32_t height, std::ptrdiff_t stridePixels);

    void SetPenColor(Color color) override;
    void SetBrushColor(Color color) override;
    void Rectangle(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) override;
    std::int32_t Width() const override { return width_; }
    std::int32_t Height() const override { return height_; }

    // Paints the board row by row: builds the grid-line row and the two band rows once for the clipped
    // columns, then copies one of them into every clipped row. Leaves exactly the pixels, pen and brush that
    // the rectangle passes leave; always returns true.
    bool FillBoard(Color first, Color second, std::int32_t cellWidth, std::int32_t cellHeight) override;

    // Points the canvas at other memory that it does not own, `width` x `height` pixels with rows
    // `stridePixels` apart, and clips it to the whole new area. Pen, brush and the working storage of
    // FillBoard stay, so that a canvas moved from frame to frame keeps its state and does not allocate. With
    // `pixels` null the canvas keeps only its size and state: clip it to nothing before drawing.
    void Retarget(Pixel* pixels, std::int32_t width, std::int32_t height, std::ptrdiff_t stridePixels);

    Color PenColor() const { return FromPixel(pen_); }
    Color BrushColor() const { return FromPixel(brush_); }

    // Limits all drawing to `clip` (intersected with the paint area) until the next SetClip or ResetClip.
    void SetClip(PixelRect clip);
    void ResetClip();
    PixelRect Clip() const { return clip_; }

    Pixel PixelAt(std::int32_t x, std::int32_t y) const;
    Color ColorAt(std::int32_t x, std::int32_t y) const { return FromPixel(PixelAt(x, y)); }
    Pixel* Row(std::int32_t y);
    const Pixel* Row(std::int32_t y) const;

private:
    Pixel* Base() { return owns_ ? owned_.data() : wrapped_; }
    const Pixel* Base() const { return owns_ ? owned_.data() : wrapped_; }
    void FillSpan(std::int64_t y, std::int64_t left, std::int64_t right, Pixel pixel);

    std::vector<Pixel> owned_;
    Pixel* wrapped_ = nullptr;
    bool owns_ = false;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::ptrdiff_t stride_ = 0;
    PixelRect clip_;
    Pixel pen_ = ToPixel(clBlack);
    Pixel brush_ = ToPixel(clBlack);
    // The three row patterns of FillBoard, kept so that a frame does not allocate.
    std::vector<Pixel> rowPatterns_;
};

} // namespace board
