// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "board/board_diff.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace board {

namespace {

// What starting one more copy costs, in pixels copied: changed runs closer than this are written as one, and
// a row whose spans would cost more than its whole width in this reckoning is written as one span. Measured
// with bench/board: short copies at 3840 pixels a row, a hundred of them, were slower than the whole row.
constexpr std::int32_t kCopyCost = 24;

// How many rows ahead Write asks the cache for the pixels it will write: the window's image is far larger
// than the cache and the X server reads it between frames, so nearly every line written would otherwise stall
// on its read from memory. Measured under Xvfb at 3840x2160: a fifth to a third less CPU per frame.
constexpr std::int32_t kPrefetchRows = 4;
// Pixels in one cache line of 64 bytes.
constexpr std::int32_t kLinePixels = 16;

std::int64_t DrawnSide(std::int32_t side) {
    return std::max(side, std::int32_t{1});
}

std::size_t Index(RowKind kind) {
    return static_cast<std::size_t>(kind);
}

} // namespace

void BoardDifference::Compute(std::int32_t width, std::int32_t height, const BoardPattern& from,
                              const BoardPattern& to) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    spans_.clear();
    bands_.clear();
    writtenPixels_ = 0;
    for (auto& row : pairFound_) {
        std::fill(std::begin(row), std::end(row), false);
    }
    if (width_ == 0 || height_ == 0) {
        return;
    }
    const auto columns = static_cast<std::size_t>(width_);
    rows_.resize(2 * kRowKinds * columns);
    FillRowPatterns(rows_.data(), 0, columns, width_ / 2, DrawnSide(from.cellWidth), ToPixel(from.first),
                    ToPixel(from.second));
    FillRowPatterns(rows_.data() + kRowKinds * columns, 0, columns, width_ / 2, DrawnSide(to.cellWidth),
                    ToPixel(to.first), ToPixel(to.second));

    // Walk the rows in runs over which neither board changes its kind of row.
    const std::int64_t oldSide = DrawnSide(from.cellHeight);
    oldSide_ = oldSide;
    const std::int64_t newSide = DrawnSide(to.cellHeight);
    GridPhase oldRow = PhaseAt(0, height_ / 2, oldSide);
    GridPhase newRow = PhaseAt(0, height_ / 2, newSide);
    for (std::int64_t y = 0; y < height_;) {
        const std::int64_t oldRun = oldRow.offset == 0 ? 1 : oldSide - oldRow.offset;
        const std::int64_t newRun = newRow.offset == 0 ? 1 : newSide - newRow.offset;
        const std::int64_t run = std::min({oldRun, newRun, height_ - y});
        const RowKind oldKind = KindOf(oldRow);
        const RowKind newKind = KindOf(newRow);
        const std::uint32_t first = SpansFor(oldKind, newKind);
        const std::uint32_t end = pairEnd_[Index(oldKind)][Index(newKind)];
        if (first != end) {
            const auto top = static_cast<std::int32_t>(y);
            const auto bottom = static_cast<std::int32_t>(y + run);
            if (!bands_.empty() && bands_.back().bottom == top && bands_.back().firstSpan == first &&
                bands_.back().kind == newKind) {
                bands_.back().bottom = bottom;
            } else {
                bands_.push_back({top, bottom, newKind, first, end});
            }
            std::int64_t bandPixels = 0;
            for (std::uint32_t i = first; i < end; ++i) {
                bandPixels += spans_[i].right - spans_[i].left;
            }
            writtenPixels_ += bandPixels * run;
        }
        Advance(oldRow, oldSide, run);
        Advance(newRow, newSide, run);
        y += run;
    }
}

// The spans in which a row of the old board of one kind differs from a row of the new board of another,
// found the first time the pair of kinds comes up.
std::uint32_t BoardDifference::SpansFor(RowKind oldKind, RowKind newKind) {
    const std::size_t o = Index(oldKind);
    const std::size_t n = Index(newKind);
    if (pairFound_[o][n]) {
        return pairFirst_[o][n];
    }
    const auto columns = static_cast<std::size_t>(width_);
    const Pixel* oldPixels = rows_.data() + o * columns;
    const Pixel* newPixels = rows_.data() + (kRowKinds + n) * columns;
    const auto first = static_cast<std::uint32_t>(spans_.size());
    for (std::int32_t x = 0; x < width_;) {
        if (oldPixels[x] == newPixels[x]) {
            ++x;
            continue;
        }
        const std::int32_t left = x;
        while (x < width_ && oldPixels[x] != newPixels[x]) {
            ++x;
        }
        if (spans_.size() > first && left - spans_.back().right <= kCopyCost) {
            spans_.back().right = x;
        } else {
            spans_.push_back({left, x});
        }
    }
    std::int64_t cost = 0;
    for (std::size_t i = first; i < spans_.size(); ++i) {
        cost += kCopyCost + spans_[i].right - spans_[i].left;
    }
    if (spans_.size() > first + 1 && cost >= width_) {
        spans_[first].right = spans_.back().right;
        spans_.resize(first + 1);
    }
    pairFound_[o][n] = true;
    pairFirst_[o][n] = first;
    pairEnd_[o][n] = static_cast<std::uint32_t>(spans_.size());
    return first;
}

bool BoardDifference::HoldsOldRow(const RasterCanvas& canvas, std::int32_t y) const {
    if (y < 0 || y >= height_ || canvas.Width() != width_ || canvas.Height() != height_) {
        return false;
    }
    const auto columns = static_cast<std::size_t>(width_);
    const Pixel* oldRow = rows_.data() + Index(KindOf(PhaseAt(y, height_ / 2, oldSide_))) * columns;
    return std::memcmp(canvas.Row(y), oldRow, columns * sizeof(Pixel)) == 0;
}

namespace {

// The rows that Write writes, band by band in order, each band cut to the clip.
class RowWalk {
public:
    RowWalk(const std::vector<BoardDifference::Band>& bands, const PixelRect& clip)
        : bands_(bands), clip_(clip) {
        Enter(0);
    }
    bool Valid() const { return band_ < bands_.size(); }
    const BoardDifference::Band& Band() const { return bands_[band_]; }
    std::int32_t Y() const { return y_; }
    void Next() {
        if (++y_ >= std::min(bands_[band_].bottom, clip_.bottom)) {
            Enter(band_ + 1);
        }
    }

private:
    // Moves to the first row of the first band from `band` on that has rows inside the clip.
    void Enter(std::size_t band) {
        for (band_ = band; band_ < bands_.size(); ++band_) {
            y_ = std::max(bands_[band_].top, clip_.top);
            if (y_ < std::min(bands_[band_].bottom, clip_.bottom)) {
                return;
            }
        }
    }

    const std::vector<BoardDifference::Band>& bands_;
    PixelRect clip_;
    std::size_t band_ = 0;
    std::int32_t y_ = 0;
};

} // namespace

void BoardDifference::Write(RasterCanvas& canvas) const {
    const PixelRect clip = canvas.Clip();
    const auto columns = static_cast<std::size_t>(width_);
    // The clip keeps every write inside the canvas, whatever size it has.
    const auto clipped = [&clip](const Span& span) {
        return Span{std::max(span.left, clip.left), std::min(span.right, clip.right)};
    };
    // Asks the cache for the lines of a row that a later step writes, while earlier rows are written.
    const auto prefetch = [&](const RowWalk& row) {
        const Pixel* pixels = canvas.Row(row.Y());
        for (const Span& whole : SpansOf(row.Band())) {
            const Span span = clipped(whole);
            if (span.left >= span.right) {
                continue;
            }
            for (std::int32_t x = span.left; x < span.right; x += kLinePixels) {
                __builtin_prefetch(pixels + x, 1);
            }
            __builtin_prefetch(pixels + span.right - 1, 1);
        }
    };
    RowWalk ahead(bands_, clip);
    for (std::int32_t i = 0; i < kPrefetchRows && ahead.Valid(); ++i, ahead.Next()) {
        prefetch(ahead);
    }
    for (RowWalk row(bands_, clip); row.Valid(); row.Next()) {
        if (ahead.Valid()) {
            prefetch(ahead);
            ahead.Next();
        }
        Pixel* pixels = canvas.Row(row.Y());
        const Pixel* pattern = rows_.data() + (kRowKinds + Index(row.Band().kind)) * columns;
        for (const Span& whole : SpansOf(row.Band())) {
            const Span span = clipped(whole);
            if (span.left < span.right) {
                std::memcpy(pixels + span.left, pattern + span.left,
                            static_cast<std::size_t>(span.right - span.left) * sizeof(Pixel));
            }
        }
    }
}

} // namespace board
