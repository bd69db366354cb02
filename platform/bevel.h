// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLabel>
#include <QWidget>

class QColor;
class QPainter;
class QPalette;
class QRect;

namespace platform {

// The one painter of the program's bevels, rules and separators. They are drawn here in the palette's Light
// and Dark, never by the style, so that they look the same under every style. Every line is one logical pixel
// wide and filled rather than stroked: a scaled pen straddles the pixel edge and would leave half a ring
// outside its control and a gap inside it.

enum class BevelKind {
    Raised,           // one ring, light on the top and left, dark on the bottom and right
    Lowered,          // one ring, dark on the top and left, light on the bottom and right
    RaisedAndLowered, // a raised ring with a lowered one inside it: a panel's frame
    Etched,           // a lowered ring with a raised one inside it: the soft groove around a static text
};

// A 1-pixel ring `inset` pixels inside `bounds`, `topLeft` on its top and left side, `bottomRight` on the
// others, which also take the top-right and bottom-left corners.
void DrawRing(QPainter& painter, QRect bounds, int inset, const QColor& topLeft, const QColor& bottomRight);

// The bevel of `kind` along the edges of `bounds`.
void DrawBevel(QPainter& painter, const QPalette& colors, const QRect& bounds, BevelKind kind);

// A sunken line across the middle of `bounds`: a toolbar's separator (vertical) or a rule between groups of
// controls (horizontal). A dark line with a light one after it, as Qt's sunken frame line drew these first.
void DrawGroove(QPainter& painter, const QPalette& colors, const QRect& bounds, Qt::Orientation orientation);

// The top side of a raised bevel alone: a strip's edge where it meets the window's.
void DrawTopEdge(QPainter& painter, const QPalette& colors, const QRect& bounds);

// A sunken line across the middle of its bounds, a separator or a rule; it takes no focus.
class Rule : public QWidget {
    Q_OBJECT

public:
    Rule(Qt::Orientation orientation, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation orientation_;
};

// A one-line text framed by a bevel of two rings, the text right against it.
class FramedLabel : public QLabel {
    Q_OBJECT

public:
    FramedLabel(BevelKind kind, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BevelKind kind_;
};

} // namespace platform
