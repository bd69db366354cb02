// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/panel.h"

#include "platform/bevel.h"

#include <QPainter>

namespace platform {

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
    DrawBevel(painter, palette(), rect(), frameWidth() > 1 ? BevelKind::RaisedAndLowered : BevelKind::Raised);
}

} // namespace platform
