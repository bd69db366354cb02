// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/panel.h"

#include "platform/bevel.h"

#include <QBrush>
#include <QPaintEvent>
#include <QPainter>
#include <QRect>
#include <QRegion>

namespace platform {

Panel::Panel(QWidget* parent, Bevels bevels) : QFrame(parent) {
    // Filled with the background of its window, the button face, which its children inherit as well. The
    // panel paints every pixel itself (see paintEvent), so nothing is painted beneath it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    // The frame style only sets how far the contents lie inside; paintEvent draws the bevels.
    setFrameStyle(bevels == Bevels::Raised ? QFrame::Panel | QFrame::Raised : QFrame::Box | QFrame::Raised);
    setLineWidth(1);
    setMidLineWidth(0);
}

void Panel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // The bevels cover the frame exactly, one ring per pixel of its width, so only the inside is filled: the
    // paint box repaints the frame beside it with every frame of the animation.
    const QBrush background = palette().brush(backgroundRole());
    for (const QRect& part : event->region() & contentsRect()) {
        painter.fillRect(part, background);
    }
    DrawBevel(painter, palette(), rect(), frameWidth() > 1 ? BevelKind::RaisedAndLowered : BevelKind::Raised);
}

} // namespace platform
