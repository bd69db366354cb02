// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board/board_rows.h"
#include "board/color.h"
#include "board/raster_canvas.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace board {

// One board as DrawPole paints it over a whole paint area: its two colours and its cell sides. Sides below 1
// are drawn as 1.
struct BoardPattern {
    Color first = 0;
    Color second = 0;
    std::int32_t cellWidth = 1;
    std::int32_t cellHeight = 1;

    friend bool operator==(const BoardPattern&, const BoardPattern&) = default;
};

// Where two boards on the same paint area differ, so that a surface that shows the old one can be turned into
// the new one by writing only those pixels.
//
// Between two horizontal grid lines of either board every row of the old board is the same and so is every
// row of the new one, so all rows of such a band differ in the same columns: the band keeps one list of
// spans. Spans a few pixels apart are joined, and so are all spans of a row that has too many of them:
// writing a pixel that already has its new colour is harmless and cheaper than starting another copy. A span
// always starts and ends on a pixel that changes.
class BoardDifference {
public:
    // Columns left <= x < right.
    struct Span {
        std::int32_t left;
        std::int32_t right;
    };
    // Rows top <= y < bottom, which all take the row of the new board of the given kind in `spans`.
    struct Band {
        std::int32_t top;
        std::int32_t bottom;
        RowKind kind;
        std::uint32_t firstSpan;
        std::uint32_t endSpan;
    };

    // Finds where board `to` differs from board `from` on a width x height paint area (both centred on it as
    // DrawPole centres them).
    void Compute(std::int32_t width, std::int32_t height, const BoardPattern& from, const BoardPattern& to);

    // Writes the new board into the changed spans of `canvas`, a canvas of the size given to Compute, inside
    // its clip; every other pixel keeps what it holds. Pen and brush are left alone.
    void Write(RasterCanvas& canvas) const;

    // Whether row `y` of `canvas` (a canvas of the size given to Compute) holds the old board's row there:
    // a cheap check that a surface really shows the old board before only its changes are written.
    bool HoldsOldRow(const RasterCanvas& canvas, std::int32_t y) const;

    const std::vector<Band>& Bands() const { return bands_; }
    std::span<const Span> SpansOf(const Band& band) const {
        return std::span<const Span>(spans_).subspan(band.firstSpan, band.endSpan - band.firstSpan);
    }
    // The row of the new board of `kind`, as wide as the area: what Write writes into a band of that kind.
    const Pixel* NewRow(RowKind kind) const {
        return rows_.data() + (kRowKinds + static_cast<std::size_t>(kind)) * static_cast<std::size_t>(width_);
    }
    // How many pixels Write writes over the whole area.
    std::int64_t WrittenPixels() const { return writtenPixels_; }

private:
    std::uint32_t SpansFor(RowKind oldKind, RowKind newKind);

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int64_t oldSide_ = 1;
    // The three rows of the old board, then the three of the new one, each as wide as the area.
    std::vector<Pixel> rows_;
    std::vector<Span> spans_;
    std::vector<Band> bands_;
    // Where the spans of each pair of old and new row kinds start in spans_, once found.
    std::uint32_t pairFirst_[kRowKinds][kRowKinds] = {};
    std::uint32_t pairEnd_[kRowKinds][kRowKinds] = {};
    bool pairFound_[kRowKinds][kRowKinds] = {};
    std::int64_t writtenPixels_ = 0;
};

} // namespace board
