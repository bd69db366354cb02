// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "board/board_diff.h"
#include "board/color.h"
#include "board/draw_pole.h"
#include "board/raster_canvas.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace board {
namespace {

// A window-sized buffer that holds the paint area `margin` pixels in from every side, as the window's image
// holds the paint box, so that a write outside the area shows in the margin.
struct FramedArea {
    FramedArea(std::int32_t width, std::int32_t height, std::int32_t margin)
        : stride(width + 2 * margin),
          pixels(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height + 2 * margin), kFrame),
          canvas(pixels.data() + margin * stride + margin, width, height, stride) {}

    static constexpr Pixel kFrame = 0x12345678;
    std::int32_t stride;
    std::vector<Pixel> pixels;
    RasterCanvas canvas;
};

std::string Describe(std::int32_t width, std::int32_t height, const BoardPattern& from,
                     const BoardPattern& to, const PixelRect& clip) {
    const auto board = [](const BoardPattern& b) {
        return std::to_string(b.cellWidth) + "x" + std::to_string(b.cellHeight) + " " +
               std::to_string(b.first) + "/" + std::to_string(b.second);
    };
    return std::to_string(width) + "x" + std::to_string(height) + " from " + board(from) + " to " +
           board(to) + " clip " + std::to_string(clip.left) + "," + std::to_string(clip.top) + "-" +
           std::to_string(clip.right) + "," + std::to_string(clip.bottom);
}

// Where `canvas` departs from the old board with the new one inside `clip`, and the frame around the area
// from its fill: an empty text when every pixel is right.
std::string Mismatch(const FramedArea& area, const RasterCanvas& oldBoard, const RasterCanvas& newBoard,
                     const PixelRect& clip, std::int32_t margin) {
    const std::int32_t width = oldBoard.Width();
    const std::int32_t height = oldBoard.Height();
    for (std::int32_t y = -margin; y < height + margin; ++y) {
        for (std::int32_t x = -margin; x < width + margin; ++x) {
            const Pixel shown =
                area.pixels[static_cast<std::size_t>((y + margin) * area.stride + x + margin)];
            const bool inArea = x >= 0 && y >= 0 && x < width && y < height;
            const bool inClip = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
            const Pixel want =
                !inArea ? FramedArea::kFrame : (inClip ? newBoard.PixelAt(x, y) : oldBoard.PixelAt(x, y));
            if (shown != want) {
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                       std::to_string(shown) + ", not " + std::to_string(want);
            }
        }
    }
    return {};
}

// Old board, then the changed spans of the new one, equals the new board drawn whole by the rectangle passes,
// pixel for pixel; outside the canvas' clip and outside the area nothing moves.
TEST(BoardDifference, oldBoardPlusChangedSpansIsTheNewBoard) {
    std::mt19937 random(20);
    const auto between = [&random](std::int32_t low, std::int32_t high) {
        return std::uniform_int_distribution<std::int32_t>(low, high)(random);
    };
    const auto cellSide = [&] {
        // Mostly the range the settings allow, sometimes 1 and 2, sometimes below 1 (drawn as 1).
        switch (between(0, 9)) {
        case 0:
            return between(1, 2);
        case 1:
            return between(-3, 0);
        default:
            return between(1, 200);
        }
    };
    const auto color = [&] { return std::uniform_int_distribution<Color>(0, 0xFFFFFF)(random); };
    BoardDifference difference;
    for (int pair = 0; pair < 3000; ++pair) {
        // Sizes of 1 pixel, odd and even sizes, sizes smaller and larger than the cells.
        const std::int32_t width = between(0, 3) == 0 ? between(1, 3) : between(1, 260);
        const std::int32_t height = between(0, 3) == 0 ? between(1, 3) : between(1, 180);
        BoardPattern from{color(), color(), cellSide(), cellSide()};
        BoardPattern to{from.first, from.second, cellSide(), cellSide()};
        switch (between(0, 5)) {
        case 0:
            std::swap(to.first, to.second);
            break;
        case 1:
            to.first = color();
            to.second = color();
            break;
        case 2:
            // One step of the animation: the same square cells grown or shrunk a little.
            from.cellHeight = from.cellWidth;
            to.cellWidth = from.cellWidth + between(-4, 4);
            to.cellHeight = to.cellWidth;
            break;
        default:
            break;
        }
        PixelRect clip{0, 0, width, height};
        if (between(0, 3) == 0) {
            clip = {between(-2, width), between(-2, height), between(0, width + 2), between(0, height + 2)};
        }
        const std::int32_t margin = between(0, 2);
        SCOPED_TRACE(Describe(width, height, from, to, clip));

        RasterCanvas oldBoard(width, height);
        DrawPoleByRectangles(oldBoard, from.first, from.second, from.cellWidth, from.cellHeight);
        RasterCanvas newBoard(width, height);
        DrawPoleByRectangles(newBoard, to.first, to.second, to.cellWidth, to.cellHeight);

        FramedArea area(width, height, margin);
        DrawPoleByRectangles(area.canvas, from.first, from.second, from.cellWidth, from.cellHeight);
        area.canvas.SetClip(clip);
        const PixelRect clipped = area.canvas.Clip();
        difference.Compute(width, height, from, to);
        const std::int32_t someRow = between(0, height - 1);
        ASSERT_TRUE(difference.HoldsOldRow(area.canvas, someRow)) << "row " << someRow;
        difference.Write(area.canvas);
        ASSERT_EQ(Mismatch(area, oldBoard, newBoard, clipped, margin), "");
        if (clipped == PixelRect{0, 0, width, height} && !difference.Bands().empty()) {
            ASSERT_FALSE(difference.HoldsOldRow(area.canvas, difference.Bands().front().top));
        }

        // No span is wider than it must be at either end, and the bands follow each other down the area.
        std::int64_t written = 0;
        std::int32_t lastBottom = 0;
        for (const BoardDifference::Band& band : difference.Bands()) {
            ASSERT_LT(band.top, band.bottom);
            ASSERT_GE(band.top, lastBottom);
            lastBottom = band.bottom;
            for (const BoardDifference::Span& span : difference.SpansOf(band)) {
                ASSERT_LT(span.left, span.right);
                for (const std::int32_t x : {span.left, span.right - 1}) {
                    ASSERT_NE(oldBoard.PixelAt(x, band.top), newBoard.PixelAt(x, band.top))
                        << "span " << span.left << "-" << span.right << " of rows " << band.top << "-"
                        << band.bottom << " ends on an unchanged pixel";
                }
                written += std::int64_t{span.right - span.left} * (band.bottom - band.top);
            }
        }
        ASSERT_EQ(difference.WrittenPixels(), written);
    }
}

TEST(BoardDifference, writesNothingBetweenEqualBoards) {
    BoardDifference difference;
    for (const std::int32_t cell : {1, 2, 30, 500}) {
        difference.Compute(789, 432, {clBlue, clYellow, cell, cell}, {clBlue, clYellow, cell, cell});
        EXPECT_TRUE(difference.Bands().empty()) << cell;
        EXPECT_EQ(difference.WrittenPixels(), 0) << cell;
    }
}

// 789 x 432, centre (394, 216), cells of 30 pixels growing to 32: the grid lines through the centre stay, so
// the cells beside the centre keep their pixels up to their moved edges, while far out the parity of whole
// cells has moved with the lines.
TEST(BoardDifference, oneStepOfTheAnimationLeavesTheCentralCellsAlone) {
    BoardDifference difference;
    difference.Compute(789, 432, {clBlue, clYellow, 30, 30}, {clBlue, clYellow, 32, 32});
    std::vector<BoardDifference::Span> centreSpans;
    for (const BoardDifference::Band& band : difference.Bands()) {
        if (band.top <= 217 && 217 < band.bottom) {
            const auto spans = difference.SpansOf(band);
            centreSpans.assign(spans.begin(), spans.end());
        }
    }
    // Row 217 (dy = 1) is a band row of both boards with the same parity. Column 0 (dx = -394) lies in cell
    // -14 of the old board and -13 of the new one, so it changes; columns 374 to 413 (dx -20 to 19) lie in
    // the cells -1 and 0 of both and keep their colour.
    ASSERT_FALSE(centreSpans.empty());
    EXPECT_EQ(centreSpans.front().left, 0);
    bool centreUnchanged = true;
    for (const BoardDifference::Span& span : centreSpans) {
        centreUnchanged = centreUnchanged && !(span.left <= 394 + 20 && 394 - 20 < span.right);
    }
    EXPECT_TRUE(centreUnchanged);
}

} // namespace
} // namespace board
