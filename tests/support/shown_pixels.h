// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/paint_box.h"

#include <QBackingStore>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <qpa/qplatformbackingstore.h>

namespace testing_support {

// The paint box's device pixels as its window's backing store holds them, which is what the platform puts on
// the screen.
inline QImage ShownPixels(const platform::PaintBox& box) {
    const QPoint topLeft = box.mapTo(box.window(), QPoint(0, 0)) * box.devicePixelRatioF();
    return box.window()->backingStore()->handle()->toImage().copy(
        QRect(topLeft, QSize(box.Width(), box.Height())));
}

} // namespace testing_support
