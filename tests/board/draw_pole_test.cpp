// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "board/color.h"
#include "board/draw_pole.h"
#include "board/params.h"
#include "board/raster_canvas.h"
#include "test_canvases.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace board {
namespace {

using testing::BoardColorAt;
using testing::ForwardingCanvas;
using testing::RecordedRectangle;
using testing::RecordingCanvas;

// As a cell size this pushes the far corner of a cell past 32 bits: 394 + 2147483647 + 1 =
// 2147484042. Coordinates worked out in plain std::int32_t would overflow there.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
// The lowest cell size, which has no positive counterpart in 32 bits, so code that negates it
// before limiting it to 1 would overflow.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
// This is also the colour of the grid lines, which is why the line searches below look for columns
// and rows wholly in kFirst.
constexpr Color kFirst = clBlue;
constexpr Color kSecond = clYellow;
// The board that was on screen before: other cells, other colours.
constexpr Color kEarlierFirst = 0x000000FF;
// Neither earlier colour belongs to the new board, so a pixel that the repaint misses is reported
// whatever cell it lies in.
constexpr Color kEarlierSecond = 0x0000FF00;
constexpr std::int32_t kEarlierCell = 7;

// Names are plain literals: GCC 12 at -O3 warns falsely about tables of structs that hold strings.
struct Geometry {
    const char* name;
    std::int32_t width;
    std::int32_t height;
    // Cell sizes go to DrawPole unchanged and may be zero or negative; DrawPole itself raises them
    // to 1.
    std::int32_t cellWidth;
    std::int32_t cellHeight;
};

// Compares every pixel of `region` with the board rule and names the first one that differs.
::testing::AssertionResult ShowsBoard(const RasterCanvas& canvas, PixelRect region, std::int32_t cellWidth,
                                      std::int32_t cellHeight, Color first, Color second) {
    // Counts on after the first difference, so the failure message tells a single stray pixel from
    // a board that is wrong throughout.
    std::size_t wrong = 0;
    std::string firstWrong;
    // The region is half open: its right column and bottom row are left out. A region without
    // pixels, such as rows 0 to 0, therefore succeeds, which the partial repaint test relies on.
    for (std::int32_t y = region.top; y < region.bottom; ++y) {
        for (std::int32_t x = region.left; x < region.right; ++x) {
            // The rule gets the size of the whole canvas, not of the region, because the grid is
            // laid out from the canvas' centre. Measured from the region, a partial check would
            // expect shifted cells.
            const Color expected =
                BoardColorAt(x, y, canvas.Width(), canvas.Height(), cellWidth, cellHeight, first, second);
            // The order of the two conditions matters: wrong grows only when the colours differ,
            // and the value before the increment is 0 just once, so the text describes the first
            // bad pixel in reading order.
            if (canvas.ColorAt(x, y) != expected && wrong++ == 0) {
                // Appended piece by piece: GCC 12 at -O3 warns falsely about a literal plus a string.
                firstWrong.append("(").append(std::to_string(x)).append(", ").append(std::to_string(y));
                firstWrong.append(") is ").append(std::to_string(canvas.ColorAt(x, y)));
                firstWrong.append(", expected ").append(std::to_string(expected));
            }
        }
    }
    if (wrong == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << wrong << " pixels differ from the board, first " << firstWrong;
}

// A canvas of the given size that already shows a different board, repainted by DrawPole through the
// raster canvas' fast route or, with `byRectangles`, through the four passes.
RasterCanvas DrawOverEarlierBoard(const Geometry& g, bool byRectangles, std::optional<PixelRect> clip = {}) {
    RasterCanvas canvas(g.width, g.height);
    // This must come before the clip is set: the earlier board has to fill the whole area, so that
    // pixels outside the clip have a known content to be compared with.
    DrawPole(canvas, kEarlierFirst, kEarlierSecond, kEarlierCell, kEarlierCell);
    if (clip) {
        canvas.SetClip(*clip);
    }
    if (byRectangles) {
        // The wrapper keeps DrawPole from seeing that it has a raster canvas, so it falls back to
        // single rectangles. They still end up in the same canvas, under the clip set above.
        ForwardingCanvas rectanglesOnly(canvas);
        DrawPole(rectanglesOnly, kFirst, kSecond, g.cellWidth, g.cellHeight);
    } else {
        DrawPole(canvas, kFirst, kSecond, g.cellWidth, g.cellHeight);
    }
    // The clip belongs to this one repaint, so the canvas goes back to the caller without it.
    canvas.ResetClip();
    return canvas;
}

constexpr std::array<bool, 2> kBothRoutes = {false, true};
const char* RouteName(bool byRectangles) {
    return byRectangles ? "rectangle by rectangle" : "fast route";
}

// A recording canvas logs the calls instead of painting, so this test fixes the order of drawing
// as well as its result. The passes run from the centre to the upper left, lower left, upper right
// and lower right. For 789x432 and cell 30 the first rectangle ends at x = 394 - 30 - 1 = 363, the
// third at 394 + 30 + 1 = 425.
TEST(DrawPole, drawsThePassesWithTheirCountsCornersAndFills) {
    struct Row {
        const char* name;
        Geometry geometry;
        // Rectangles per pass in drawing order, columns times rows. Their running sum gives the
        // index at which a pass starts: with 112 in each, that is 0, 112, 224 and 336.
        std::array<std::size_t, 4> counts;
        // The first rectangle of a pass is the one at the centre. Its second corner may lie left
        // of or above the first, as in 395 to 363, and the corners are compared as passed, not put
        // in order.
        std::array<RecordedRectangle, 4> firstOfPass;
    };
    const std::vector<Row> rows = {
        // Centre (394, 216); (394 div 30 + 1) x (216 div 30 + 1) = 14 x 8 and (395 div 30 + 1) = 14 columns.
        {"789x432 cell 30",
         {"", 789, 432, 30, 30},
         {112, 112, 112, 112},
         {{{395, 217, 363, 185, kFirst, true},
           {395, 216, 364, 247, kSecond, true},
           {394, 217, 425, 186, kSecond, true},
           {394, 216, 425, 247, kFirst, true}}}},
        // 40 x 22 per pass.
        {"789x432 cell 10 as the show handler draws",
         {"", 789, 432, kShowCellSize, kShowCellSize},
         {880, 880, 880, 880},
         {{{395, 217, 383, 205, kFirst, true},
           {395, 216, 384, 227, kSecond, true},
           {394, 217, 405, 206, kSecond, true},
           {394, 216, 405, 227, kFirst, true}}}},
        {"789x432 cells larger than the area",
         {"", 789, 432, 1000, 1000},
         {1, 1, 1, 1},
         {{{395, 217, -607, -785, kFirst, true},
           {395, 216, -606, 1217, kSecond, true},
           {394, 217, 1395, -784, kSecond, true},
           {394, 216, 1395, 1217, kFirst, true}}}},
        // 14 columns of 216 div 20 + 1 = 11 rows in every pass.
        {"789x432 cells 30 across and 20 down",
         {"", 789, 432, 30, 20},
         {154, 154, 154, 154},
         {{{395, 217, 363, 195, kFirst, true},
           {395, 216, 364, 237, kSecond, true},
           {394, 217, 425, 196, kSecond, true},
           {394, 216, 425, 237, kFirst, true}}}},
        // Columns at x = 30 and 0, 30 and 60, rows at y = 20 and 0, 20 and 40: the edge values are drawn.
        {"60x40 with grid lines on every edge",
         {"", 60, 40, 30, 20},
         {4, 4, 4, 4},
         {{{31, 21, -1, -1, kFirst, true},
           {31, 20, 0, 41, kSecond, true},
           {30, 21, 61, 0, kSecond, true},
           {30, 20, 61, 41, kFirst, true}}}},
        {"0x0 draws one rectangle per pass",
         {"", 0, 0, 30, 30},
         {1, 1, 1, 1},
         {{{1, 1, -31, -31, kFirst, true},
           {1, 0, -30, 31, kSecond, true},
           {0, 1, 31, -30, kSecond, true},
           {0, 0, 31, 31, kFirst, true}}}},
        // The far corners lie one cell past the centre, beyond the 32-bit range: 394 + 2147483647 + 1.
        {"789x432 cell 2147483647",
         {"", 789, 432, kMax, kMax},
         {1, 1, 1, 1},
         {{{395, 217, -2147483254, -2147483432, kFirst, true},
           {395, 216, -2147483253, 2147483864, kSecond, true},
           {394, 217, 2147484042, -2147483431, kSecond, true},
           {394, 216, 2147484042, 2147483864, kFirst, true}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Geometry& g = row.geometry;
        RecordingCanvas canvas(g.width, g.height);
        DrawPole(canvas, kFirst, kSecond, g.cellWidth, g.cellHeight);

        // Comparing the whole list also proves that the pen is set exactly once, not again for
        // each pass.
        EXPECT_EQ(canvas.penColors, std::vector<Color>{kFirst});
        EXPECT_FALSE(canvas.penSetAfterFirstRectangle);
        std::size_t total = 0;
        for (const std::size_t count : row.counts) {
            total += count;
        }
        // Has to be an ASSERT: the loop below indexes the list by the expected counts and would
        // read past its end if rectangles were missing.
        ASSERT_EQ(canvas.rectangles.size(), total);
        std::size_t passStart = 0;
        for (std::size_t pass = 0; pass < 4; ++pass) {
            SCOPED_TRACE("pass " + std::to_string(pass + 1));
            EXPECT_EQ(canvas.rectangles[passStart], row.firstOfPass[pass]);
            passStart += row.counts[pass];
        }
        for (const RecordedRectangle& rectangle : canvas.rectangles) {
            // ASSERT stops at the first bad rectangle; cell 10 alone records 4 x 880 = 3520 of
            // them.
            ASSERT_TRUE(rectangle.brushSetBefore);
        }
    }
}

TEST(DrawPole, paintsEveryPixelByTheBoardRule) {
    // Odd and even sizes are both here because the centre comes from a whole-number division: 789
    // gives 394, with 394 columns on either side, while 790 gives 395, with 395 on the left and
    // 394 on the right.
    const std::vector<Geometry> rows = {
        {"odd width, even height, cell 30", 789, 432, 30, 30},
        {"even width, odd height, cell 30", 790, 433, 30, 30},
        {"cell 10", 789, 432, 10, 10},
        {"cell 1", 789, 432, 1, 1},
        {"cell 2", 789, 432, 2, 2},
        {"cell 3", 790, 433, 3, 3},
        {"30 across and 20 down", 789, 432, 30, 20},
        {"3 across and 17 down", 100, 71, 3, 17},
        {"cell as wide as the area", 64, 48, 64, 64},
        {"cell as high as the area", 64, 48, 48, 48},
        {"cells larger than the area", 789, 432, 1000, 1000},
        {"cell 2147483647", 789, 432, kMax, kMax},
        {"cell 2147483647 across and 7 down", 101, 53, kMax, 7},
        {"one column", 1, 40, 3, 3},
        {"one row", 40, 1, 3, 3},
        {"one pixel", 1, 1, 1, 1},
        {"two by two, cell 1", 2, 2, 1, 1},
    };
    for (const Geometry& g : rows) {
        for (const bool byRectangles : kBothRoutes) {
            SCOPED_TRACE(std::string(g.name) + ", " + RouteName(byRectangles));
            const RasterCanvas canvas = DrawOverEarlierBoard(g, byRectangles);
            EXPECT_TRUE(
                ShowsBoard(canvas, {0, 0, g.width, g.height}, g.cellWidth, g.cellHeight, kFirst, kSecond));
        }
    }
}

// The expected values here are written out by hand and do not come from BoardColorAt, so an error
// shared by DrawPole and that helper would still show.
TEST(DrawPole, showsTheGridLinesAndPixelsOfTheWorkedCases) {
    struct Probe {
        std::int32_t x;
        std::int32_t y;
        Color color;
    };
    struct Row {
        Geometry geometry;
        std::vector<std::int32_t> verticalLines;
        std::vector<std::int32_t> horizontalLines;
        std::vector<Probe> probes;
    };
    // The end value is included when a step lands on it: 4 to 784 by 30 gives 780 / 30 + 1 = 27
    // values. The step must be positive, or the loop would not end.
    const auto every = [](std::int32_t from, std::int32_t to, std::int32_t step) {
        std::vector<std::int32_t> values;
        for (std::int32_t v = from; v <= to; v += step) {
            values.push_back(v);
        }
        return values;
    };
    // Lines lie at whole cells from the centre: 394 - 13 x 30 = 4 is the first, 394 + 13 x 30 =
    // 784 the last. Probes follow the parity of the cell numbers: (0, 0) lies in column -14 and
    // row -8, an even sum, so the first colour; (788, 0) lies in column 13 and row -8, an odd sum,
    // so the second.
    const std::vector<Row> rows = {
        // 27 vertical lines at 4, 34, ..., 784 and 15 horizontal ones at 6, 36, ..., 426.
        {{"789x432 cell 30", 789, 432, 30, 30},
         every(4, 784, 30),
         every(6, 426, 30),
         {{395, 217, kFirst},
          {393, 217, kSecond},
          {395, 215, kSecond},
          {393, 215, kFirst},
          {0, 0, kFirst},
          {788, 431, kFirst},
          {788, 0, kSecond},
          {0, 431, kSecond}}},
        // 79 vertical and 43 horizontal lines.
        {{"789x432 cell 10", 789, 432, 10, 10}, every(4, 784, 10), every(6, 426, 10), {}},
        // One cross through the centre; upper-left and lower-right quarters in the first colour.
        {{"789x432 cells larger than the area", 789, 432, 1000, 1000},
         {394},
         {216},
         {{0, 0, kFirst}, {788, 431, kFirst}, {788, 0, kSecond}, {0, 431, kSecond}}},
        {{"789x432 cell 1", 789, 432, 1, 1}, every(0, 788, 1), every(0, 431, 1), {}},
        // Lines on every second pixel with 1-pixel cells between them.
        {{"789x432 cell 2", 789, 432, 2, 2},
         every(0, 788, 2),
         every(0, 430, 2),
         {{395, 217, kFirst}, {397, 217, kSecond}, {397, 219, kFirst}}},
        {{"789x432 cells 30 across and 20 down", 789, 432, 30, 20},
         every(4, 784, 30),
         every(16, 416, 20),
         {}},
    };
    for (const Row& row : rows) {
        for (const bool byRectangles : kBothRoutes) {
            SCOPED_TRACE(std::string(row.geometry.name) + ", " + RouteName(byRectangles));
            const RasterCanvas canvas = DrawOverEarlierBoard(row.geometry, byRectangles);
            std::vector<std::int32_t> vertical;
            for (std::int32_t x = 0; x < canvas.Width(); ++x) {
                bool line = true;
                // A column counts as a line only if it is kFirst from top to bottom; one other
                // pixel ends the search. Between lines a column meets both colours: with cells of
                // 1000, column 0 is kFirst above row 216 and kSecond below it.
                for (std::int32_t y = 0; y < canvas.Height() && line; ++y) {
                    line = canvas.ColorAt(x, y) == kFirst;
                }
                if (line) {
                    vertical.push_back(x);
                }
            }
            std::vector<std::int32_t> horizontal;
            for (std::int32_t y = 0; y < canvas.Height(); ++y) {
                bool line = true;
                for (std::int32_t x = 0; x < canvas.Width() && line; ++x) {
                    line = canvas.ColorAt(x, y) == kFirst;
                }
                if (line) {
                    horizontal.push_back(y);
                }
            }
            // Both lists are in ascending order, so a plain comparison finds missing, extra and
            // shifted lines alike.
            EXPECT_EQ(vertical, row.verticalLines);
            EXPECT_EQ(horizontal, row.horizontalLines);
            for (const Probe& probe : row.probes) {
                EXPECT_EQ(canvas.ColorAt(probe.x, probe.y), probe.color)
                    << "at " << probe.x << ", " << probe.y;
            }
        }
    }
}

// A repaint of part of the area (a dialog closed over it) draws the new board there and nothing elsewhere.
TEST(DrawPole, partialRepaintChangesOnlyTheRepaintedRegion) {
    const Geometry g{"789x432 cell 30", 789, 432, 30, 30};
    // A region inside the area, a single corner pixel, the one-pixel column of the centre line
    // over the full height, and a block that touches the right and bottom edges.
    const std::vector<PixelRect> regions = {
        {200, 100, 520, 300},
        {0, 0, 1, 1},
        {394, 0, 395, 432},
        {700, 400, 789, 432},
    };
    for (const PixelRect& region : regions) {
        for (const bool byRectangles : kBothRoutes) {
            SCOPED_TRACE("region (" + std::to_string(region.left) + ", " + std::to_string(region.top) +
                         ")-(" + std::to_string(region.right) + ", " + std::to_string(region.bottom) + "), " +
                         RouteName(byRectangles));
            const RasterCanvas canvas = DrawOverEarlierBoard(g, byRectangles, region);
            EXPECT_TRUE(ShowsBoard(canvas, region, g.cellWidth, g.cellHeight, kFirst, kSecond));
            // Four parts that cover the rest of the area without overlap: full-width strips above
            // and below, then the pieces left and right within the region's own rows. Where the
            // region touches an edge, a part is empty and passes.
            const std::array<PixelRect, 4> outside = {{
                {0, 0, g.width, region.top},
                {0, region.bottom, g.width, g.height},
                {0, region.top, region.left, region.bottom},
                {region.right, region.top, g.width, region.bottom},
            }};
            for (const PixelRect& part : outside) {
                EXPECT_TRUE(
                    ShowsBoard(canvas, part, kEarlierCell, kEarlierCell, kEarlierFirst, kEarlierSecond));
            }
        }
    }
}

// Sizes below 1 are drawn as 1: the same rectangles, so the whole area turns the first colour.
TEST(DrawPole, drawsCellSizesBelowOneAsOne) {
    // Width and height are limited separately, so a size of 0 across and 30 down is drawn as 1
    // across and 30 down.
    struct Row {
        const char* name;
        std::int32_t cellWidth;
        std::int32_t cellHeight;
        std::int32_t drawnWidth;
        std::int32_t drawnHeight;
    };
    const std::vector<Row> rows = {
        {"0", 0, 0, 1, 1},
        {"-1", -1, -1, 1, 1},
        {"-2147483648", kMin, kMin, 1, 1},
        {"width 0, height 30", 0, 30, 1, 30},
        {"width 30, height -5", 30, -5, 30, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingCanvas tiny(97, 61);
        DrawPole(tiny, kFirst, kSecond, row.cellWidth, row.cellHeight);
        RecordingCanvas asDrawn(97, 61);
        DrawPole(asDrawn, kFirst, kSecond, row.drawnWidth, row.drawnHeight);
        // Comparing two recordings shows that the drawing calls are the same, which equal pixels
        // alone would not prove.
        EXPECT_EQ(tiny.rectangles, asDrawn.rectangles);

        for (const bool byRectangles : kBothRoutes) {
            SCOPED_TRACE(RouteName(byRectangles));
            const RasterCanvas canvas =
                DrawOverEarlierBoard({row.name, 97, 61, row.cellWidth, row.cellHeight}, byRectangles);
            // Cells of 1 x 1 are the right expectation even for the rows with a side of 30: one
            // side of 1 already puts a grid line on each column or each row, which covers the area
            // in the first colour.
            EXPECT_TRUE(ShowsBoard(canvas, {0, 0, 97, 61}, 1, 1, kFirst, kSecond));
        }
    }
}

TEST(DrawPole, emptyAreaReturnsWithoutTouchingMemory) {
    constexpr Pixel kSentinel = 0x12345678;
    for (const std::int32_t cell : {1, 30, kMax, 0, kMin}) {
        SCOPED_TRACE("cell " + std::to_string(cell));
        // The canvas gets the address of this one pixel but a size of 0 x 0, so the pixel is not
        // part of its area, and a write to the start of the buffer would change the sentinel.
        Pixel memory = kSentinel;
        RasterCanvas canvas(&memory, 0, 0, 0);
        DrawPole(canvas, kFirst, kSecond, cell, cell);
        // The passes still issue rectangles for an empty area, for example (0, 0) to (31, 31) with
        // cell 30, so on this route the raster canvas has to cut them away entirely.
        ForwardingCanvas rectanglesOnly(canvas);
        DrawPole(rectanglesOnly, kFirst, kSecond, cell, cell);
        EXPECT_EQ(memory, kSentinel);
    }
}

} // namespace
} // namespace board
