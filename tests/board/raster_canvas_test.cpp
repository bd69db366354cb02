// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "board/color.h"
#include "board/draw_pole.h"
#include "board/raster_canvas.h"
#include "test_canvases.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace board {
namespace {

using testing::ForwardingCanvas;

// Tests the pixel canvas from its primitives upwards. Pictures written out by hand pin down
// Rectangle and the clip, and the long comparison then uses rectangle drawing as the reference for
// FillBoard. There, one canvas gets FillBoard directly while its twin is drawn through a
// ForwardingCanvas, and the two raw buffers are compared. The last tests cover which memory a
// copied or retargeted canvas writes to. Results are read back through ColorAt or straight from
// the wrapped memory.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// The rectangle primitive, drawn on an 8x6 canvas and read back as a picture: '.' untouched, 'P' pen, 'B'
// brush.
TEST(RasterCanvas, rectangleCoversItsCornersWithoutRightColumnAndBottomRow) {
    // Pen and brush differ from each other and from clBlack, which an untouched pixel reads as, so
    // a picture can tell the three apart.
    constexpr Color kPen = 0x00000001;
    constexpr Color kBrush = 0x00000002;
    struct Row {
        std::string name;
        std::optional<PixelRect> clip;
        // The corners are 64-bit so that a row can hold values such as 5'000'000'000, which do not
        // fit the canvas's 32-bit sizes.
        std::int64_t x1, y1, x2, y2;
        std::vector<std::string> picture;
    };
    // In the first row the corners (6, 5) and (1, 1) paint columns 1 to 5 and rows 1 to 4: the
    // outer ring in pen, columns 2 to 4 of rows 2 and 3 in brush. A cut does not move the frame:
    // under the clip the top row and right column are simply missing, and no new pen line appears
    // at the clip's edge.
    const std::vector<Row> rows = {
        {"corners in any order",
         {},
         6,
         5,
         1,
         1,
         {"........", ".PPPPP..", ".PBBBP..", ".PBBBP..", ".PPPPP..", "........"}},
        {"two pixels wide has no interior",
         {},
         2,
         0,
         4,
         3,
         {"..PP....", "..PP....", "..PP....", "........", "........", "........"}},
        {"corners on one column paint nothing",
         {},
         3,
         1,
         3,
         5,
         {"........", "........", "........", "........", "........", "........"}},
        {"cut by the area",
         {},
         -2,
         -2,
         3,
         3,
         {"BBP.....", "BBP.....", "PPP.....", "........", "........", "........"}},
        {"cut by the clip",
         PixelRect{1, 2, 4, 6},
         1,
         1,
         6,
         5,
         {"........", "........", ".PBB....", ".PBB....", ".PPP....", "........"}},
        {"corners far outside the 32-bit range",
         {},
         -5'000'000'000,
         3,
         5'000'000'000,
         4,
         {"........", "........", "........", "PPPPPPPP", "........", "........"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RasterCanvas canvas(8, 6);
        // Without a clip in the row, the canvas keeps the one it was built with, which covers the
        // whole area.
        if (row.clip) {
            canvas.SetClip(*row.clip);
        }
        canvas.SetPenColor(kPen);
        canvas.SetBrushColor(kBrush);
        canvas.Rectangle(row.x1, row.y1, row.x2, row.y2);
        std::vector<std::string> picture;
        for (std::int32_t y = 0; y < canvas.Height(); ++y) {
            std::string line;
            for (std::int32_t x = 0; x < canvas.Width(); ++x) {
                const Color c = canvas.ColorAt(x, y);
                // Any other colour becomes '?', so a wrong pixel fails the comparison instead of
                // passing for an untouched one.
                line += c == kPen ? 'P' : c == kBrush ? 'B' : c == clBlack ? '.' : '?';
            }
            picture.push_back(line);
        }
        EXPECT_EQ(picture, row.picture);
    }
}

TEST(RasterCanvas, clipStaysInsideTheArea) {
    RasterCanvas canvas(20, 10);
    // Left and right are pulled in to 0 and 20. The bottom, 2, lies above the top, 3, and is
    // raised to it, so an inverted clip ends up empty rather than negative in height.
    canvas.SetClip({-5, 3, 50, 2});
    EXPECT_EQ(canvas.Clip(), (PixelRect{0, 3, 20, 3}));
    canvas.ResetClip();
    EXPECT_EQ(canvas.Clip(), (PixelRect{0, 0, 20, 10}));
}

// The row-by-row route against the four passes drawn rectangle by rectangle onto the same kind of canvas:
// both start from the same earlier board, and every pixel of the buffer must come out the same, including
// what lies outside the clip and the padding at the end of each row of a wrapped buffer.
TEST(RasterCanvas, fillBoardLeavesThePixelsOfTheRectanglePasses) {
    struct Row {
        std::string name;
        std::int32_t width;
        std::int32_t height;
        std::int32_t cellWidth;
        std::int32_t cellHeight;
        std::optional<PixelRect> clip;
        std::int32_t rowPadding = 0;
    };
    // Odd and even sizes are paired because the board is laid out from the centre, found by
    // integer division. For 789x432 that is (394, 216), the only pixel inside the clip {394, 216,
    // 395, 217}.
    const std::vector<Row> rows = {
        {"789x432 cell 30", 789, 432, 30, 30, {}},
        {"790x433 cell 30", 790, 433, 30, 30, {}},
        {"789x432 cell 1", 789, 432, 1, 1, {}},
        {"789x432 cell 2", 789, 432, 2, 2, {}},
        {"789x432 cell 3", 789, 432, 3, 3, {}},
        {"790x433 cell 1", 790, 433, 1, 1, {}},
        {"790x433 cell 2", 790, 433, 2, 2, {}},
        {"790x433 cell 3", 790, 433, 3, 3, {}},
        {"30 across and 20 down", 789, 432, 30, 20, {}},
        {"2 across and 3 down", 101, 64, 2, 3, {}},
        {"cell as wide as the area", 64, 48, 64, 64, {}},
        {"cell as high as the area", 64, 48, 48, 48, {}},
        {"cells larger than the area", 64, 48, 1000, 1000, {}},
        {"cell 2147483647", 64, 48, kMax, kMax, {}},
        {"2147483647 across and 3 down", 64, 48, kMax, 3, {}},
        {"3 across and 2147483647 down", 64, 48, 3, kMax, {}},
        {"cell 0", 64, 48, 0, 0, {}},
        {"0x0", 0, 0, 30, 30, {}},
        {"1x37 cell 3", 1, 37, 3, 3, {}},
        {"37x1 cell 3", 37, 1, 3, 3, {}},
        {"1x1 cell 1", 1, 1, 1, 1, {}},
        {"1x1 cell 30", 1, 1, 30, 30, {}},
        {"2x2 cell 1", 2, 2, 1, 1, {}},
        {"clip off the centre", 789, 432, 30, 30, PixelRect{100, 50, 333, 211}},
        {"clip across the centre", 789, 432, 30, 30, PixelRect{380, 200, 410, 230}},
        {"clip of the centre pixel", 789, 432, 30, 30, PixelRect{394, 216, 395, 217}},
        {"clip at the right and bottom edges", 789, 432, 30, 30, PixelRect{700, 400, 789, 432}},
        {"empty clip", 789, 432, 30, 30, PixelRect{10, 10, 10, 50}},
        {"clip larger than the area", 789, 432, 30, 30, PixelRect{-50, -50, 2000, 2000}},
        {"clip with cell 1", 790, 433, 1, 1, PixelRect{3, 5, 117, 301}},
        {"clip with cell 2", 790, 433, 2, 2, PixelRect{3, 5, 117, 301}},
        {"clip with cell 3", 789, 432, 3, 3, PixelRect{391, 1, 789, 217}},
        {"clip with cell 2147483647", 789, 432, kMax, kMax, PixelRect{0, 200, 400, 432}},
        {"full-width clip with cell 3", 789, 432, 3, 3, PixelRect{0, 101, 789, 300}},
        {"full-width clip with cell 30", 790, 433, 30, 30, PixelRect{0, 7, 790, 431}},
        {"rows wider than one copy chunk, cell 1", 20000, 5, 1, 1, {}},
        {"rows wider than one copy chunk, cell 2", 20000, 5, 2, 2, {}},
        {"wrapped rows with padding", 789, 432, 30, 30, {}, 5},
        {"wrapped rows with padding and a clip", 790, 433, 3, 3, PixelRect{17, 19, 790, 400}, 1},
    };
    // Both buffers are filled with this before any drawing, so a write beyond the width of a row
    // shows up as a changed value.
    constexpr Pixel kPadding = 0xDEADBEEF;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Distance between row starts, counted in pixels: 789 wide with 5 of padding gives 794.
        const std::ptrdiff_t stride = row.width + row.rowPadding;
        const auto size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(row.height);
        std::vector<Pixel> fastPixels(size, kPadding);
        std::vector<Pixel> passPixels(size, kPadding);
        // Both canvases draw into the vectors without owning them, so the vectors must not be
        // resized while the canvases are in use.
        RasterCanvas fast(fastPixels.data(), row.width, row.height, stride);
        RasterCanvas passes(passPixels.data(), row.width, row.height, stride);
        // The earlier board is drawn before the clip is set, so it covers the whole area. Pixels
        // outside the clip then hold a pattern that a stray write would disturb.
        for (RasterCanvas* canvas : {&fast, &passes}) {
            DrawPoleByRectangles(*canvas, 0x00336699, 0x00CC9966, 7, 5);
            if (row.clip) {
                canvas->SetClip(*row.clip);
            }
        }
        ASSERT_EQ(fastPixels, passPixels);

        // FillBoard gets cell sizes of at least 1, while DrawPole below gets them unchanged. The
        // "cell 0" row therefore passes only if DrawPole draws a cell size of 0 as it would 1.
        ASSERT_TRUE(
            fast.FillBoard(clBlue, clYellow, std::max(row.cellWidth, 1), std::max(row.cellHeight, 1)));
        // The wrapper only refers to the canvas, so the clip set on it above still limits each
        // forwarded rectangle.
        ForwardingCanvas rectanglesOnly(passes);
        DrawPole(rectanglesOnly, clBlue, clYellow, row.cellWidth, row.cellHeight);
        // Both leave the pen and brush where the passes do: one more rectangle comes out the same.
        for (RasterCanvas* canvas : {&fast, &passes}) {
            // For 789x432 this is (263, 144) to (396, 218). Adding 2 keeps the corners apart even
            // in a 1x1 area, where they are (0, 0) and (2, 2).
            canvas->Rectangle(row.width / 3, row.height / 3, row.width / 2 + 2, row.height / 2 + 2);
        }

        std::size_t differing = 0;
        std::size_t firstDifference = 0;
        // Counting down leaves the lowest differing index in firstDifference, and the test before
        // the decrement keeps the unsigned index from wrapping when the buffer is empty.
        for (std::size_t i = size; i-- > 0;) {
            if (fastPixels[i] != passPixels[i]) {
                ++differing;
                firstDifference = i;
            }
        }
        // The message is only built on failure, so the 0x0 row, whose stride is 0, never reaches
        // these divisions.
        EXPECT_EQ(differing, 0u) << "first at x = " << firstDifference % static_cast<std::size_t>(stride)
                                 << ", y = " << firstDifference / static_cast<std::size_t>(stride);
        // Equal buffers are not enough here: both routes could have overwritten the padding in the
        // same way, so it is checked against its initial value.
        for (std::int32_t y = 0; y < row.height && row.rowPadding > 0; ++y) {
            for (std::int32_t x = row.width; x < stride; ++x) {
                ASSERT_EQ(fastPixels[static_cast<std::size_t>(y * stride + x)], kPadding) << x << ", " << y;
            }
        }
    }
}

TEST(RasterCanvas, copyOwnsItsPixelsUnlessTheOriginalWrapsMemory) {
    RasterCanvas owning(4, 3);
    RasterCanvas owningCopy = owning;
    DrawPole(owningCopy, clBlue, clYellow, 1, 1);
    // With cells of 1 every pixel lies on a grid line, so the whole board takes the first colour,
    // including this last pixel.
    EXPECT_EQ(owningCopy.ColorAt(3, 2), clBlue);
    EXPECT_EQ(owning.ColorAt(3, 2), clBlack);

    std::vector<Pixel> memory(12, 0);
    RasterCanvas wrapping(memory.data(), 4, 3, 4);
    RasterCanvas wrappingCopy = wrapping;
    DrawPole(wrappingCopy, clBlue, clYellow, 1, 1);
    EXPECT_EQ(wrapping.ColorAt(3, 2), clBlue);
    // Index 11 is row 2 times the stride of 4, plus column 3: the copy drew into the vector that
    // the original wraps.
    EXPECT_EQ(memory[11], ToPixel(clBlue));
}

// A canvas moved to other memory writes only there, over the new area, with the pen and brush it had.
TEST(RasterCanvas, retargetKeepsPenAndBrushAndClipsToTheNewArea) {
    constexpr Color kPen = 0x00000001;
    constexpr Color kBrush = 0x00000002;
    std::vector<Pixel> first(12, 0);
    RasterCanvas canvas(first.data(), 4, 3, 4);
    canvas.SetPenColor(kPen);
    canvas.SetBrushColor(kBrush);
    // A clip of one pixel: if it outlived the retarget, the picture below would show a single 'B'
    // at most.
    canvas.SetClip({0, 0, 1, 1});

    // Rows 5 pixels apart, the area 3 x 4 starting one pixel into the memory.
    std::vector<Pixel> second(21, 0);
    // Rows start at indices 1, 6, 11 and 16, so the last pixel of the area is index 18 of the 21.
    canvas.Retarget(second.data() + 1, 3, 4, 5);
    EXPECT_EQ(canvas.Width(), 3);
    EXPECT_EQ(canvas.Height(), 4);
    EXPECT_EQ(canvas.Clip(), (PixelRect{0, 0, 3, 4}));
    EXPECT_EQ(canvas.PenColor(), kPen);
    EXPECT_EQ(canvas.BrushColor(), kBrush);
    // The frame falls wholly outside the 3x4 area, so only brush pixels can appear.
    canvas.Rectangle(-1, -1, 10, 10);

    EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](Pixel p) { return p == 0; }));
    std::string picture;
    for (std::size_t i = 0; i < second.size(); ++i) {
        picture += second[i] == 0 ? '.' : (second[i] == ToPixel(kBrush) ? 'B' : '?');
        // A slash closes each stride of 5 pixels. Index 20 is left over and gives the final dot.
        if (i % 5 == 4) {
            picture += '/';
        }
    }
    EXPECT_EQ(picture, ".BBB./.BBB./.BBB./.BBB./.");
}

} // namespace
} // namespace board
