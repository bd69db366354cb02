// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/design.h"

#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

namespace platform {

using namespace Qt::StringLiterals;

Design::Design(const QWidget& window) : scale_(window.logicalDpiY() / kDesignedDpi) {}

int Design::Scaled(int designed) const {
    return qRound(designed * scale_);
}

QPoint Design::Scaled(QPoint designed) const {
    return {Scaled(designed.x()), Scaled(designed.y())};
}

QSize Design::Scaled(QSize designed) const {
    return {Scaled(designed.width()), Scaled(designed.height())};
}

QRect Design::Scaled(const QRect& designed) const {
    return {Scaled(designed.topLeft()), Scaled(designed.size())};
}

QFont Design::Font(int pixelHeight, Face face) const {
    QFont font;
    // The designed face where it is installed, else faces of about its width.
    if (face == Face::Serif) {
        font.setFamilies({u"Times New Roman"_s, u"Liberation Serif"_s, u"DejaVu Serif"_s});
        font.setStyleHint(QFont::Serif);
    } else {
        font.setFamilies({u"MS Sans Serif"_s, u"Liberation Sans"_s, u"DejaVu Sans"_s});
        font.setStyleHint(QFont::SansSerif);
    }
    font.setPixelSize(Scaled(pixelHeight));
    return font;
}

void Design::Name(QWidget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
}

void Design::SetBounds(QWidget* widget, const QRect& designed) const {
    widget->setGeometry(Scaled(designed));
}

QVBoxLayout* Dock(QWidget* window, std::initializer_list<QWidget*> topToBottom) {
    auto* column = new QVBoxLayout(window);
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : topToBottom) {
        column->addWidget(widget);
    }
    // Laid out at once, so that the controls have their places before the window is first shown.
    column->activate();
    return column;
}

} // namespace platform
