// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/tool_bar.h"

#include <QPainter>

namespace platform {

ToolBar::ToolBar(QWidget* parent) : QWidget(parent) {
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    setContentsMargins(0, 1, 0, 0);
    // As high as its buttons and its edge, however tall the window.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ToolBar::paintEvent(QPaintEvent*) {
    // Filled rather than stroked, so that a scaled screen gets the whole edge inside the strip.
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), palette().color(QPalette::Light));
}

} // namespace platform
