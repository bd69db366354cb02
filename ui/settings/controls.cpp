// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/settings/controls.h"

#include "platform/bevel.h"

#include <limits>

#include <QAccessibleWidget>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>

namespace Make {

QColor ToQColor(board::Color color) {
    return QColor(board::RedOf(color), board::GreenOf(color), board::BlueOf(color));
}

board::Color FromQColor(const QColor& color) {
    const QRgb rgb = color.rgb();
    return board::MakeColor(static_cast<std::uint8_t>(qRed(rgb)), static_cast<std::uint8_t>(qGreen(rgb)),
                            static_cast<std::uint8_t>(qBlue(rgb)));
}

ArrowButton::ArrowButton(Qt::ArrowType direction, QWidget* parent)
    : QPushButton(parent), direction_(direction) {}

void ArrowButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colors = palette();
    const QRect bounds = rect();
    painter.fillRect(bounds, colors.color(QPalette::Button));
    platform::DrawBevel(painter, colors, bounds,
                        isDown() ? platform::BevelKind::Lowered : platform::BevelKind::Raised);
    if (hasFocus()) {
        platform::DrawRing(painter, bounds, 1, colors.color(QPalette::Highlight),
                           colors.color(QPalette::Highlight));
    }

    // A triangle of whole pixels, its base an odd width about half the button's smaller side, clear of the
    // bevel and the focus ring; shown a pixel down and to the right while pressed.
    const int base = qMax(3, ((qMin(width(), height()) - 2) / 2) | 1);
    const int rows = (base + 1) / 2;
    const int shift = isDown() ? 1 : 0;
    const int left = (width() - base) / 2 + shift;
    const int top = (height() - rows) / 2 + shift;
    const QColor ink =
        colors.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    for (int row = 0; row < rows; ++row) {
        // Row 0 is the tip for an up arrow and the base for a down arrow.
        const int halfWidth = direction_ == Qt::UpArrow ? row : rows - 1 - row;
        painter.fillRect(QRect(left + rows - 1 - halfWidth, top + row, 2 * halfWidth + 1, 1), ink);
    }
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

FieldEdit::FieldEdit(QWidget* parent) : QLineEdit(parent) {
    // QLineEdit cuts a longer text at its limit without a word, which can turn it into another number; it
    // takes any text instead, and the field's check refuses one that is too long.
    setMaxLength(std::numeric_limits<int>::max());
}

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
