// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/tool_button.h"

#include "platform/bevel.h"
#include "platform/design.h"

#include <QPainter>

namespace platform {

namespace {

// Where the image and the caption sit in a button designed 36 pixels high.
constexpr int kImageTop = 3;
constexpr int kCaptionTop = 21;

} // namespace

ToolButton::ToolButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(16, 16));
}

void ToolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colors = palette();

    const bool pressed = isDown() || isChecked();
    if (isEnabled() && (pressed || underMouse())) {
        DrawBevel(painter, colors, rect(), pressed ? BevelKind::Lowered : BevelKind::Raised);
    }
    // A pressed button shows its contents one pixel down and to the right.
    const int shift = pressed ? 1 : 0;

    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    const Design design(*this);
    const QSize image = design.Image(iconSize());
    const int imageTop = design.Scaled(kImageTop);
    // Drawn to the image's size: an icon never paints its pixmap larger than the pixmap is.
    painter.drawPixmap(QRect(QPoint((width() - image.width()) / 2 + shift, imageTop + shift), image),
                       icon().pixmap(iconSize(), devicePixelRatioF(), mode));

    painter.setFont(font());
    painter.setPen(colors.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    const int captionTop = design.Scaled(kCaptionTop);
    const QRect caption(shift, captionTop + shift, width(), height() - captionTop);
    painter.drawText(caption, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text());
}

} // namespace platform
