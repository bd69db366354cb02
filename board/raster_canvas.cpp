// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "board/raster_canvas.h"

#include "board/board_rows.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace board {

RasterCanvas::RasterCanvas(std::int32_t width, std::int32_t height)
    : owned_(static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0))),
      owns_(true), width_(std::max(width, 0)), height_(std::max(height, 0)),
      stride_(width_), clip_{0, 0, width_, height_} {}

RasterCanvas::RasterCanvas(Pixel* pixels, std::int32_t width, std::int32_t height,
                           std::ptrdiff_t stridePixels)
    : wrapped_(pixels), width_(std::max(width, 0)), height_(std::max(height, 0)),
      stride_(stridePixels), clip_{0, 0, width_, height_} {}

void RasterCanvas::Retarget(Pixel* pixels, std::int32_t width, std::int32_t height,
                            std::ptrdiff_t stridePixels) {
    owned_ = {};
    owns_ = false;
    wrapped_ = pixels;
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    stride_ = stridePixels;
    ResetClip();
}

void RasterCanvas::SetPenColor(Color color) {
    pen_ = ToPixel(color);
}
void RasterCanvas::SetBrushColor(Color color) {
    brush_ = ToPixel(color);
}

void RasterCanvas::SetClip(PixelRect clip) {
    clip_.left = std::clamp(clip.left, 0, width_);
    clip_.top = std::clamp(clip.top, 0, height_);
    clip_.right = std::clamp(clip.right, clip_.left, width_);
    clip_.bottom = std::clamp(clip.bottom, clip_.top, height_);
}

void RasterCanvas::ResetClip() {
    clip_ = {0, 0, width_, height_};
}

Pixel RasterCanvas::PixelAt(std::int32_t x, std::int32_t y) const {
    return Row(y)[x];
}
Pixel* RasterCanvas::Row(std::int32_t y) {
    return Base() + static_cast<std::ptrdiff_t>(y) * stride_;
}
const Pixel* RasterCanvas::Row(std::int32_t y) const {
    return Base() + static_cast<std::ptrdiff_t>(y) * stride_;
}

void RasterCanvas::FillSpan(std::int64_t y, std::int64_t left, std::int64_t right, Pixel pixel) {
    if (y < clip_.top || y >= clip_.bottom) {
        return;
    }
    left = std::max<std::int64_t>(left, clip_.left);
    right = std::min<std::int64_t>(right, clip_.right);
    if (left >= right) {
        return;
    }
    Pixel* row = Row(static_cast<std::int32_t>(y));
    std::fill(row + left, row + right, pixel);
}

void RasterCanvas::Rectangle(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
    const std::int64_t left = std::min(x1, x2);
    const std::int64_t right = std::max(x1, x2);
    const std::int64_t top = std::min(y1, y2);
    const std::int64_t bottom = std::max(y1, y2);
    if (left >= right || top >= bottom) {
        return;
    }
    // Only the rows inside the clip matter; the rest would be dropped anyway.
    const std::int64_t firstRow = std::max<std::int64_t>(top, clip_.top);
    const std::int64_t endRow = std::min<std::int64_t>(bottom, clip_.bottom);
    for (std::int64_t y = firstRow; y < endRow; ++y) {
        if (y == top || y == bottom - 1) {
            FillSpan(y, left, right, pen_);
        } else {
            FillSpan(y, left, left + 1, pen_);
            FillSpan(y, left + 1, right - 1, brush_);
            FillSpan(y, right - 1, right, pen_);
        }
    }
}

bool RasterCanvas::FillBoard(Color first, Color second, std::int32_t cellWidth, std::int32_t cellHeight) {
    const std::int64_t w = std::max(cellWidth, std::int32_t{1});
    const std::int64_t h = std::max(cellHeight, std::int32_t{1});
    const std::int64_t centreX = width_ / 2;
    const std::int64_t centreY = height_ / 2;
    const Pixel firstPixel = ToPixel(first);
    const Pixel secondPixel = ToPixel(second);

    // The passes end with the pen in the first colour and the brush in the fill of the last cell of the
    // lower-right quarter: column (W - X0) div w, row (H - Y0) div h, first colour when their sum is even.
    pen_ = firstPixel;
    const std::int64_t lastCellParity = ((width_ - centreX) / w + (height_ - centreY) / h) & 1;
    brush_ = lastCellParity == 0 ? firstPixel : secondPixel;

    if (clip_.left >= clip_.right || clip_.top >= clip_.bottom) {
        return true;
    }
    // Every row of the finished board is one of three kinds (see FillRowPatterns): build the three once for
    // the clipped columns, then copy one of them into every clipped row.
    const auto span = static_cast<std::size_t>(clip_.right - clip_.left);
    rowPatterns_.resize(kRowKinds * span);
    FillRowPatterns(rowPatterns_.data(), clip_.left, span, centreX, w, firstPixel, secondPixel);
    GridPhase row = PhaseAt(clip_.top, centreY, h);
    for (std::int32_t y = clip_.top; y < clip_.bottom; ++y) {
        const Pixel* pattern = rowPatterns_.data() + static_cast<std::size_t>(KindOf(row)) * span;
        std::memcpy(Row(y) + clip_.left, pattern, span * sizeof(Pixel));
        Advance(row, h);
    }
    return true;
}

} // namespace board
