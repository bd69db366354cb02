// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board/color.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Make {

// A small push button that shows an up or a down triangle in place of a caption; having no caption, it
// needs an accessible name that says what it does. Its bevel and triangle are the program's own, the same
// under every style.
class ArrowButton : public QPushButton {
    Q_OBJECT

public:
    ArrowButton(Qt::ArrowType direction, QWidget* parent);
    Qt::ArrowType Direction() const { return direction_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::ArrowType direction_;
};

// A text-less label whose background colour is its value; a click on it emits Clicked. Assistive
// technology sees it as a button whose press action clicks it.
class Swatch : public QLabel {
    Q_OBJECT

public:
    explicit Swatch(QWidget* parent);

    board::Color Color() const;
    void SetColor(board::Color color);

Q_SIGNALS:
    void Clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

// An edit field that reports when the focus leaves it for another control of the same window. Losing the
// focus to another window (a message box, another program) does not count, so a check run on leaving
// never runs twice for one leave.
class FieldEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit FieldEdit(QWidget* parent);

Q_SIGNALS:
    void Exit(QLineEdit* sender);

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

QColor ToQColor(board::Color color);
board::Color FromQColor(const QColor& color);

} // namespace Make
