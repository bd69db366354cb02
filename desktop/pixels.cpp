// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/pixels.h"

#include "desktop/x11.h"

#include <cmath>

#include <QGuiApplication>
#include <QPointF>
#include <QScreen>
#include <QSizeF>

namespace desktop::pixels {

std::optional<NativeArea> NativeWorkArea(const QScreen& screen) {
    // Qt keeps its own copy of the work area, which goes stale when a screen comes while another is still
    // there (it then counts the screen as one of several and ignores the work area), and which counts for
    // nothing on a desktop of several monitors. The window manager's own figure, cut to the primary screen,
    // is the work area every time.
    const QRect native = x11::NativeGeometry(screen);
    const std::optional<QRect> announced = x11::AnnouncedWorkArea();
    const QRect area = announced ? *announced & native : native;
    if (area.isEmpty()) {
        return std::nullopt;
    }
    return NativeArea{area, native};
}

QRect ToLogical(const QScreen& screen, const QRect& nativeScreen, const QRect& native) {
    const qreal ratio = screen.devicePixelRatio();
    const QPointF offset = QPointF(native.topLeft() - nativeScreen.topLeft()) / ratio;
    return QRect(screen.geometry().topLeft() + offset.toPoint(), (QSizeF(native.size()) / ratio).toSize());
}

QRect LogicalWithin(const QScreen& screen, const QRect& nativeScreen, const QRect& native) {
    const qreal ratio = screen.devicePixelRatio();
    const QPoint corner = nativeScreen.topLeft();
    const auto inward = [&](int from, int origin) {
        return origin + static_cast<int>(std::ceil((from - origin) / ratio));
    };
    const auto outward = [&](int to, int origin) {
        return origin + static_cast<int>(std::floor((to - origin) / ratio));
    };
    return QRect(
        QPoint(inward(native.left(), corner.x()), inward(native.top(), corner.y())),
        QPoint(outward(native.right() + 1, corner.x()) - 1, outward(native.bottom() + 1, corner.y()) - 1));
}

QPoint ToNative(QPoint logical) {
    const QScreen* screen = QGuiApplication::screenAt(logical);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    const QPoint corner = screen->geometry().topLeft();
    return corner + (QPointF(logical - corner) * screen->devicePixelRatio()).toPoint();
}

QPoint FromNative(QPoint native) {
    const QScreen* found = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        const QRect scaled(geometry.topLeft(),
                           (QSizeF(geometry.size()) * screen->devicePixelRatio()).toSize());
        if (scaled.contains(native)) {
            found = screen;
            break;
        }
    }
    const QPoint corner = found->geometry().topLeft();
    return corner + (QPointF(native - corner) / found->devicePixelRatio()).toPoint();
}

} // namespace desktop::pixels
