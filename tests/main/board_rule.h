// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board/color.h"

#include <cstdint>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

namespace testing_board {

// The colour the board rule gives pixel (x, y) of a w x h paint area with square cells: grid lines through
// the centre (w div 2, h div 2) every `cell` pixels in the first colour, the cells between them alternating,
// the one to the lower right of the centre in the first colour.
inline board::Color ExpectedColor(int x, int y, int w, int h, int cell, board::Color first,
                                  board::Color second) {
    // Rounds toward minus infinity; the cell is positive.
    const auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    const int dx = x - w / 2;
    const int dy = y - h / 2;
    if (dx % cell == 0 || dy % cell == 0) {
        return first;
    }
    return (floorDiv(dx, cell) + floorDiv(dy, cell)) % 2 == 0 ? first : second;
}

// Where `image` (RGB32), inside `area`, departs from the board rule for that area and `cell`: an empty text
// when every pixel matches, else the first pixel that does not. `only` limits the comparison to a part of the
// area (coordinates relative to the area).
inline QString BoardMismatch(const QImage& image, const QRect& area, int cell, board::Color first,
                             board::Color second, QRect only = {}) {
    if (only.isNull()) {
        only = QRect(QPoint(0, 0), area.size());
    }
    for (int y = only.top(); y <= only.bottom(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(area.top() + y));
        for (int x = only.left(); x <= only.right(); ++x) {
            const board::Color actual = board::FromPixel(row[area.left() + x]);
            const board::Color expected =
                ExpectedColor(x, y, area.width(), area.height(), cell, first, second);
            if (actual != expected) {
                return QStringLiteral("pixel (%1, %2) of the %3x%4 area at cell %5 is %6, not %7")
                    .arg(x)
                    .arg(y)
                    .arg(area.width())
                    .arg(area.height())
                    .arg(cell)
                    .arg(actual, 6, 16, QLatin1Char('0'))
                    .arg(expected, 6, 16, QLatin1Char('0'));
            }
        }
    }
    return {};
}

// The smallest rectangle inside `within` that holds every pixel where two images of the same size differ.
inline QRect ChangedArea(const QImage& before, const QImage& after, const QRect& within) {
    QRect changed;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y)) {
                changed |= QRect(x, y, 1, 1);
            }
        }
    }
    return changed;
}

} // namespace testing_board
