// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFrame>

namespace platform {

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
