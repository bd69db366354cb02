// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFrame>

class QColor;
class QPainter;
class QRect;

namespace platform {

// The one bevel painter of panels and buttons: a 1-pixel ring `inset` pixels inside `bounds`, `topLeft` on
// its top and left side, `bottomRight` on the others, which also take the top-right and bottom-left corners.
// Filled rather than stroked: a scaled pen straddles the pixel edge and would leave half the ring outside the
// control and a gap inside it.
void DrawBevel(QPainter& painter, QRect bounds, int inset, const QColor& topLeft, const QColor& bottomRight);

// A panel framed by 1-pixel bevels: one raised bevel, or a raised outer and a lowered
// inner one. Its contents lie inside the bevels (contentsRect()); frameWidth() is how many there are.
class Panel : public QFrame {
    Q_OBJECT

public:
    enum class Bevels { Raised, RaisedAndLowered };

    explicit Panel(QWidget* parent = nullptr, Bevels bevels = Bevels::RaisedAndLowered);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace platform
