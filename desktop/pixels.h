// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>

#include <QPoint>
#include <QRect>

class QScreen;

// Between the widgets' pixels and the X server's: they differ on a screen that Qt scales. Qt keeps each
// screen's top left corner unscaled and divides the rest by the screen's device pixel ratio.
namespace desktop::pixels {

// The work area in the server's pixels, and the exact pixels of the screen it lies on.
struct NativeArea {
    QRect area;
    QRect screen;
};

// The work area of `screen` in the server's pixels: the window manager's own figure cut to the screen, or the
// whole screen where it announces none; none on another platform or a screen of no size.
std::optional<NativeArea> NativeWorkArea(const QScreen& screen);

// `native`, a part of the screen `nativeScreen` (both in the server's pixels), in the widgets' pixels of
// `screen`, to the nearest.
QRect ToLogical(const QScreen& screen, const QRect& nativeScreen, const QRect& native);

// The whole widget pixels of `screen` that lie within `native`: Qt rounds a scaled area to the nearest ones,
// which may reach past its edge.
QRect LogicalWithin(const QScreen& screen, const QRect& nativeScreen, const QRect& native);

// Where a point of the desktop lies in the server's pixels, and back.
QPoint ToNative(QPoint logical);
QPoint FromNative(QPoint native);

} // namespace desktop::pixels
