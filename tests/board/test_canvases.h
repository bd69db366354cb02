// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board/canvas.h"
#include "board/color.h"
#include "board/raster_canvas.h"

#include <cstdint>
#include <vector>

namespace board::testing {

// A rectangle as the renderer asked for it, with the brush colour in force at that moment.
struct RecordedRectangle {
    std::int64_t x1 = 0;
    std::int64_t y1 = 0;
    std::int64_t x2 = 0;
    std::int64_t y2 = 0;
    Color fill = 0;
    // Whether the brush was set since the previous rectangle.
    bool brushSetBefore = false;

    friend bool operator==(const RecordedRectangle&, const RecordedRectangle&) = default;
};

// Records what the renderer does instead of drawing it; offers no fast route, so it sees the four passes.
class RecordingCanvas final : public Canvas {
public:
    RecordingCanvas(std::int32_t width, std::int32_t height) : width_(width), height_(height) {}

    void SetPenColor(Color color) override {
        penColors.push_back(color);
        penSetAfterFirstRectangle = penSetAfterFirstRectangle || !rectangles.empty();
    }
    void SetBrushColor(Color color) override {
        brush_ = color;
        brushSet_ = true;
    }
    void Rectangle(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) override {
        rectangles.push_back({x1, y1, x2, y2, brush_, brushSet_});
        brushSet_ = false;
    }
    std::int32_t Width() const override { return width_; }
    std::int32_t Height() const override { return height_; }

    std::vector<Color> penColors;
    bool penSetAfterFirstRectangle = false;
    std::vector<RecordedRectangle> rectangles;

private:
    std::int32_t width_;
    std::int32_t height_;
    Color brush_ = 0;
    bool brushSet_ = false;
};

// Passes the drawing calls on to a raster canvas but hides its fast route, so that DrawPole falls back to
// drawing rectangle by rectangle onto the same pixels.
class ForwardingCanvas final : public Canvas {
public:
    explicit ForwardingCanvas(RasterCanvas& target) : target_(target) {}

    void SetPenColor(Color color) override { target_.SetPenColor(color); }
    void SetBrushColor(Color color) override { target_.SetBrushColor(color); }
    void Rectangle(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) override {
        target_.Rectangle(x1, y1, x2, y2);
    }
    std::int32_t Width() const override { return target_.Width(); }
    std::int32_t Height() const override { return target_.Height(); }

private:
    RasterCanvas& target_;
};

// The finished board written down pixel by pixel, independently of the renderer: with dx = x - W div 2 and
// dy = y - H div 2, the first colour on a grid line (dx a multiple of w or dy a multiple of h), otherwise
// the first colour when floor(dx / w) + floor(dy / h) is even and the second when it is odd.
inline Color BoardColorAt(std::int64_t x, std::int64_t y, std::int32_t areaWidth, std::int32_t areaHeight,
                          std::int64_t w, std::int64_t h, Color first, Color second) {
    const std::int64_t dx = x - areaWidth / 2;
    const std::int64_t dy = y - areaHeight / 2;
    if (dx % w == 0 || dy % h == 0) {
        return first;
    }
    const auto floorDiv = [](std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    const std::int64_t sum = floorDiv(dx, w) + floorDiv(dy, h);
    return sum % 2 == 0 ? first : second;
}

} // namespace board::testing
