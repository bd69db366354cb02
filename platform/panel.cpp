// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/panel.h"

#include <QPainter>

namespace platform {

void DrawBevel(QPainter& painter, QRect bounds, int inset, const QColor& topLeft, const QColor& bottomRight) {
    const QRect ring = bounds.adjusted(inset, inset, -inset, -inset);
    painter.fillRect(QRect(ring.left(), ring.top(), ring.width(), 1), topLeft);
    painter.fillRect(QRect(ring.left(), ring.top(), 1, ring.height()), topLeft);
    painter.fillRect(QRect(ring.left(), ring.bottom(), ring.width(), 1), bottomRight);
    painter.fillRect(QRect(ring.right(), ring.top(), 1, ring.height()), bottomRight);
}

Panel::Panel(QWidget* parent, Bevels bevels) : QFrame(parent) {
    // Filled with the background of its window, the button face, which its children inherit as well.
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    // The frame style only sets how far the contents lie inside; paintEvent draws the bevels.
    setFrameStyle(bevels == Bevels::Raised ? QFrame::Panel | QFrame::Raised : QFrame::Box | QFrame::Raised);
    setLineWidth(1);
    setMidLineWidth(0);
}

void Panel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    DrawBevel(painter, rect(), 0, light, dark);
    if (frameWidth() > 1) {
        DrawBevel(painter, rect(), 1, dark, light);
    }
}

} // namespace platform
