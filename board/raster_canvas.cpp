// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "board/raster_canvas.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace board {

namespace {

// Where a coordinate lies on a grid of lines every `side` pixels through `origin`: `offset` is the distance
// past the last line (0 on a line) and `odd` the parity of that line's number, counted from `origin`.
struct GridPhase {
    std::int64_t offset;
    bool odd;
};

GridPhase PhaseAt(std::int64_t coordinate, std::int64_t origin, std::int64_t side) {
    const std::int64_t d = coordinate - origin;
    std::int64_t index = d / side;
    std::int64_t offset = d % side;
    if (offset < 0) {
        offset += side;
        --index;
    }
    return {offset, (index & 1) != 0};
}

void Advance(GridPhase& phase, std::int64_t side) {
    if (++phase.offset == side) {
        phase.offset = 0;
        phase.odd = !phase.odd;
    }
}

// The three kinds of row of a board, each as wide as the clip.
struct RowPatterns {
    const Pixel* gridLine;
    const Pixel* evenBand;
    const Pixel* oddBand;

    const Pixel* For(GridPhase row) const {
        return row.offset == 0 ? gridLine : (row.odd ? oddBand : evenBand);
    }
};

// Copies of about this size come close to the speed of memset; one copy per row of a 1920-pixel screen
// was about a quarter slower, and single copies of a quarter megabyte and more were slower again.
constexpr std::size_t kCopyChunkBytes = std::size_t{64} * 1024;

// Writes rowCount rows of rowPixels pixels that follow each other without a gap, the first at `phase` of
// the horizontal grid lines. Instead of one copy per row it copies chunks of rows already written: the
// rows repeat every 2h rows, and all rows of one band are the same.
void FillPackedRows(Pixel* rows, std::size_t rowCount, std::size_t rowPixels, const RowPatterns& patterns,
                    GridPhase phase, std::int64_t h) {
    const std::size_t rowBytes = rowPixels * sizeof(Pixel);
    const std::size_t chunkRows = std::max<std::size_t>(1, kCopyChunkBytes / rowBytes);
    const auto writeRow = [&](std::size_t row, GridPhase rowPhase) {
        std::memcpy(rows + row * rowPixels, patterns.For(rowPhase), rowBytes);
    };
    // Copies count rows from `from` on to `to` on; the two ranges never overlap.
    const auto copyRows = [&](std::size_t to, std::size_t from, std::size_t count) {
        std::memcpy(rows + to * rowPixels, rows + from * rowPixels, count * rowBytes);
    };

    // Small cells: write one period of 2h rows, then copy whole periods from the start.
    if (2 * h <= static_cast<std::int64_t>(chunkRows)) {
        const auto period = static_cast<std::size_t>(2 * h);
        const std::size_t firstRows = std::min(rowCount, period);
        for (std::size_t row = 0; row < firstRows; ++row) {
            writeRow(row, phase);
            Advance(phase, h);
        }
        const std::size_t blockRows = chunkRows / period * period;
        for (std::size_t done = firstRows; done < rowCount;) {
            const std::size_t count = std::min({rowCount - done, done, blockRows});
            copyRows(done, 0, count);
            done += count;
        }
        return;
    }
    // Larger cells: write the first row of each run of equal rows (a grid line, or the rest of a band) and
    // copy it on, doubling the chunk up to its limit.
    for (std::size_t row = 0; row < rowCount;) {
        const std::size_t runRows =
            phase.offset == 0 ? 1 : std::min(rowCount - row, static_cast<std::size_t>(h - phase.offset));
        writeRow(row, phase);
        for (std::size_t done = 1; done < runRows;) {
            const std::size_t count = std::min({runRows - done, done, chunkRows});
            copyRows(row + done, row, count);
            done += count;
        }
        row += runRows;
        phase.offset += static_cast<std::int64_t>(runRows);
        if (phase.offset == h) {
            phase.offset = 0;
            phase.odd = !phase.odd;
        }
    }
}

} // namespace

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
    // Each pixel of the finished board is the first colour on a grid line (dx a multiple of w or dy a
    // multiple of h) and otherwise the first colour exactly when floor(dx / w) + floor(dy / h) is even, so a
    // row is either all grid line or one of two band rows that differ in the parity of floor(dy / h).
    const auto span = static_cast<std::size_t>(clip_.right - clip_.left);
    rowPatterns_.resize(3 * span);
    Pixel* const gridRow = rowPatterns_.data();
    Pixel* const evenBand = gridRow + span;
    Pixel* const oddBand = evenBand + span;
    GridPhase column = PhaseAt(clip_.left, centreX, w);
    for (std::size_t i = 0; i < span; ++i) {
        gridRow[i] = firstPixel;
        if (column.offset == 0) {
            evenBand[i] = firstPixel;
            oddBand[i] = firstPixel;
        } else {
            evenBand[i] = column.odd ? secondPixel : firstPixel;
            oddBand[i] = column.odd ? firstPixel : secondPixel;
        }
        Advance(column, w);
    }

    const RowPatterns patterns{gridRow, evenBand, oddBand};
    const GridPhase firstRow = PhaseAt(clip_.top, centreY, h);
    const auto rowCount = static_cast<std::size_t>(clip_.bottom - clip_.top);
    if (clip_.left == 0 && clip_.right == width_ && stride_ == width_) {
        FillPackedRows(Row(clip_.top), rowCount, span, patterns, firstRow, h);
        return true;
    }
    GridPhase row = firstRow;
    for (std::int32_t y = clip_.top; y < clip_.bottom; ++y) {
        std::memcpy(Row(y) + clip_.left, patterns.For(row), span * sizeof(Pixel));
        Advance(row, h);
    }
    return true;
}

} // namespace board
