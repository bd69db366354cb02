#include "board/raster_canvas.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace board {

RasterCanvas::RasterCanvas(std::int32_t width, std::int32_t height)
    : owned_(static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0))),
      pixels_(owned_.data()), width_(std::max(width, 0)), height_(std::max(height, 0)), stride_(width_),
      clip_{0, 0, width_, height_} {}

RasterCanvas::RasterCanvas(Pixel* pixels, std::int32_t width, std::int32_t height, std::ptrdiff_t stridePixels)
    : pixels_(pixels), width_(std::max(width, 0)), height_(std::max(height, 0)), stride_(stridePixels),
      clip_{0, 0, width_, height_} {}

void RasterCanvas::SetPenColor(Color color) { pen_ = ToPixel(color); }
void RasterCanvas::SetBrushColor(Color color) { brush_ = ToPixel(color); }

void RasterCanvas::SetClip(PixelRect clip) {
    clip_.left = std::clamp(clip.left, 0, width_);
    clip_.top = std::clamp(clip.top, 0, height_);
    clip_.right = std::clamp(clip.right, clip_.left, width_);
    clip_.bottom = std::clamp(clip.bottom, clip_.top, height_);
}

void RasterCanvas::ResetClip() { clip_ = {0, 0, width_, height_}; }

Pixel RasterCanvas::PixelAt(std::int32_t x, std::int32_t y) const { return Row(y)[x]; }
Pixel* RasterCanvas::Row(std::int32_t y) { return pixels_ + static_cast<std::ptrdiff_t>(y) * stride_; }
const Pixel* RasterCanvas::Row(std::int32_t y) const { return pixels_ + static_cast<std::ptrdiff_t>(y) * stride_; }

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

} // namespace board
