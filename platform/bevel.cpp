// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/bevel.h"

#include <QPainter>
#include <QPalette>
#include <QStyle>

namespace platform {

// Paints bevels, grooves and frames from filled one-pixel rectangles in the palette's Light and
// Dark. Bevels are built from DrawRing, which fills the bottom and right sides last so that their
// colour wins the two corners that both colours reach. Rule and FramedLabel store only which shape
// to draw and pass their current palette and rect from paintEvent, so a changed palette or size
// shows at the next paint.
void DrawRing(QPainter& painter, QRect bounds, int inset, const QColor& topLeft, const QColor& bottomRight) {
    const QRect ring = bounds.adjusted(inset, inset, -inset, -inset);
    painter.fillRect(QRect(ring.left(), ring.top(), ring.width(), 1), topLeft);
    painter.fillRect(QRect(ring.left(), ring.top(), 1, ring.height()), topLeft);
    painter.fillRect(QRect(ring.left(), ring.bottom(), ring.width(), 1), bottomRight);
    painter.fillRect(QRect(ring.right(), ring.top(), 1, ring.height()), bottomRight);
}

void DrawBevel(QPainter& painter, const QPalette& colors, const QRect& bounds, BevelKind kind) {
    const QColor light = colors.color(QPalette::Light);
    const QColor dark = colors.color(QPalette::Dark);
    switch (kind) {
    case BevelKind::Raised:
        DrawRing(painter, bounds, 0, light, dark);
        break;
    case BevelKind::Lowered:
        DrawRing(painter, bounds, 0, dark, light);
        break;
    case BevelKind::RaisedAndLowered:
        DrawRing(painter, bounds, 0, light, dark);
        // Inset 1 puts this ring directly inside the outer one: in bounds of 10 x 10 it measures 8
        // x 8.
        DrawRing(painter, bounds, 1, dark, light);
        break;
    case BevelKind::Etched:
        DrawRing(painter, bounds, 0, dark, light);
        DrawRing(painter, bounds, 1, light, dark);
        break;
    }
}

void DrawGroove(QPainter& painter, const QPalette& colors, const QRect& bounds, Qt::Orientation orientation) {
    const QColor light = colors.color(QPalette::Light);
    const QColor dark = colors.color(QPalette::Dark);
    // The light line stops a pixel short of the far end, and a vertical dark line also caps the light one:
    // the pixels these lines have always had.
    if (orientation == Qt::Horizontal) {
        // With a top of 0 and a height of 10 the dark row is 4 and the light row 5; a height below
        // 2 would put the dark row above the bounds.
        const int top = bounds.top() + bounds.height() / 2 - 1;
        painter.fillRect(QRect(bounds.left(), top, bounds.width(), 1), dark);
        painter.fillRect(QRect(bounds.left(), top + 1, bounds.width() - 1, 1), light);
    } else {
        const int left = bounds.left() + bounds.width() / 2 - 1;
        painter.fillRect(QRect(left, bounds.top(), 1, bounds.height()), dark);
        painter.fillRect(QRect(left + 1, bounds.top(), 1, 1), dark);
        // From top 0 at a height of 20 this covers rows 1 to 18: row 0 is the dark cap, and row 19
        // stays unpainted.
        painter.fillRect(QRect(left + 1, bounds.top() + 1, 1, bounds.height() - 2), light);
    }
}

void DrawTopEdge(QPainter& painter, const QPalette& colors, const QRect& bounds) {
    painter.fillRect(QRect(bounds.left(), bounds.top(), bounds.width(), 1), colors.color(QPalette::Light));
}

Rule::Rule(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), orientation_(orientation) {
    setFocusPolicy(Qt::NoFocus);
}

void Rule::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawGroove(painter, palette(), rect(), orientation_);
}

FramedLabel::FramedLabel(BevelKind kind, QWidget* parent) : QLabel(parent), kind_(kind) {
    // The frame style only sets how far the text lies inside: two rings of one pixel. paintEvent draws them.
    setFrameStyle(QFrame::Box | QFrame::Sunken);
    // A box frame is twice the line width plus the mid-line width, here 2 pixels, which
    // contentsRect() leaves free for both rings.
    setLineWidth(1);
    setMidLineWidth(0);
    setIndent(0);
    setTextFormat(Qt::PlainText);
}

void FramedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawBevel(painter, palette(), rect(), kind_);
    // QLabel's own painting is not called, so left and right must be mirrored here for
    // right-to-left layouts.
    const auto flags = static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment()).toInt());
    style()->drawItemText(&painter, contentsRect(), flags, palette(), isEnabled(), text(), foregroundRole());
}

} // namespace platform
