// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/settings/controls.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QStyleOptionButton>

namespace Make {

QColor ToQColor(board::Color color) {
    return QColor(board::RedOf(color), board::GreenOf(color), board::BlueOf(color));
}

board::Color FromQColor(const QColor& color) {
    const QRgb rgb = color.rgb();
    return board::MakeColor(static_cast<std::uint8_t>(qRed(rgb)), static_cast<std::uint8_t>(qGreen(rgb)),
                            static_cast<std::uint8_t>(qBlue(rgb)));
}

Bevel::Bevel(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Sunken);
    setLineWidth(1);
}

ArrowButton::ArrowButton(Qt::ArrowType direction, QWidget* parent)
    : QPushButton(parent), direction_(direction) {}

void ArrowButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);

    // The style's arrow fills the box it is given: half the button's smaller side keeps it clear of the
    // bevel.
    const int side = qMax(4, qMin(width(), height()) / 2);
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = QRect(0, 0, side, side);
    arrow.rect.moveCenter(rect().center() + (isDown() ? QPoint(1, 1) : QPoint()));
    painter.setRenderHint(QPainter::Antialiasing);
    style()->drawPrimitive(direction_ == Qt::UpArrow ? QStyle::PE_IndicatorArrowUp
                                                     : QStyle::PE_IndicatorArrowDown,
                           &arrow, &painter, this);
}

namespace {

// A label is only text to assistive technology; a swatch is pressed like a button.
class AccessibleSwatch : public QAccessibleWidget {
public:
    explicit AccessibleSwatch(Swatch* swatch) : QAccessibleWidget(swatch, QAccessible::Button) {}

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == pressAction()) {
            // Queued, as a push button's press is: the caller returns before the colour dialog runs modally.
            QMetaObject::invokeMethod(
                widget(), [swatch = static_cast<Swatch*>(widget())] { Q_EMIT swatch->Clicked(); },
                Qt::QueuedConnection);
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* AccessibleSwatchFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(Swatch::staticMetaObject.className())) {
        if (auto* swatch = qobject_cast<Swatch*>(object)) {
            return new AccessibleSwatch(swatch);
        }
    }
    return nullptr;
}

} // namespace

Swatch::Swatch(QWidget* parent) : QLabel(parent) {
    static const bool kFactoryInstalled = [] {
        QAccessible::installFactory(&AccessibleSwatchFactory);
        return true;
    }();
    Q_UNUSED(kFactoryInstalled);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
}

board::Color Swatch::Color() const {
    return FromQColor(palette().color(QPalette::Window));
}

void Swatch::SetColor(board::Color color) {
    QPalette own = palette();
    own.setColor(QPalette::Window, ToQColor(color));
    setPalette(own);
}

void Swatch::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void Swatch::mouseReleaseEvent(QMouseEvent* event) {
    // Like a button: the click counts when the left button goes up over the label it went down on.
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click) {
        Q_EMIT Clicked();
    }
}

FieldEdit::FieldEdit(QWidget* parent) : QLineEdit(parent) {}

void FieldEdit::focusOutEvent(QFocusEvent* event) {
    // The field first settles as any edit does, so that a check which gives the focus back finds it
    // unfocused.
    QLineEdit::focusOutEvent(event);
    // By now the new focus widget is already set.
    const QWidget* next = QApplication::focusWidget();
    if (next != nullptr && next != this && next->window() == window()) {
        Q_EMIT Exit(this);
    }
}

} // namespace Make
