// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/tool_bar.h"

#include "platform/bevel.h"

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
    QPainter painter(this);
    DrawTopEdge(painter, palette(), rect());
}

} // namespace platform
