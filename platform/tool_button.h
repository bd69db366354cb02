// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QToolButton>

namespace platform {

// A flat toolbar button: its image centred near the top, its caption centred below it and clipped at the
// button's edges rather than shortened; a raised edge only while the mouse is over it, a lowered one while it
// is pressed. Greyed, image and caption, when disabled.
class ToolButton : public QToolButton {
    Q_OBJECT

public:
    explicit ToolButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace platform
