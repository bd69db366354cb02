// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/paint_box.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <qpa/qplatformbackingstore.h>

namespace testing_support {

// The paint box's device pixels as the platform puts them on the screen: on X11 read back from the server,
// which takes the box's pixels from the program's memory and not from the window's backing store; elsewhere
// as the backing store holds them.
inline QImage ShownPixels(const platform::PaintBox& box) {
    const QPoint topLeft = box.mapTo(box.window(), QPoint(0, 0)) * box.devicePixelRatioF();
    const QRect area(topLeft, QSize(box.Width(), box.Height()));
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        return box.screen()
            ->grabWindow(box.window()->winId())
            .toImage()
            .copy(area)
            .convertToFormat(QImage::Format_RGB32);
    }
    return box.window()->backingStore()->handle()->toImage().copy(area);
}

} // namespace testing_support
