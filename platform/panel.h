// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

class QColor;
class QPainter;
class QRect;

namespace platform {

// A 1-pixel ring `inset` pixels inside `bounds`: `topLeft` on its top and left side, `bottomRight` on the
// others. Filled rather than stroked: a scaled pen straddles the pixel edge and would leave half the ring
// outside the control and a gap inside it.
void DrawBevel(QPainter& painter, QRect bounds, int inset, const QColor& topLeft, const QColor& bottomRight);

// A panel framed by two 1-pixel bevels, the outer one raised and the inner one lowered; its contents lie
// 2 pixels inside its edges.
class Panel : public QWidget {
    Q_OBJECT

public:
    explicit Panel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace platform
