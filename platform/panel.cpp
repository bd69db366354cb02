#include "platform/panel.h"

#include <QPainter>

namespace platform {

namespace {

// A 1-pixel ring `inset` pixels inside `bounds`: `topLeft` on its top and left side, `bottomRight` on the
// others.
void DrawBevel(QPainter& painter, QRect bounds, int inset, const QColor& topLeft, const QColor& bottomRight) {
    const QRect ring = bounds.adjusted(inset, inset, -inset, -inset);
    painter.setPen(topLeft);
    painter.drawLine(ring.topLeft(), ring.topRight());
    painter.drawLine(ring.topLeft(), ring.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(ring.bottomLeft(), ring.bottomRight());
    painter.drawLine(ring.topRight(), ring.bottomRight());
}

} // namespace

Panel::Panel(QWidget* parent) : QWidget(parent) {
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    setContentsMargins(2, 2, 2, 2);
}

void Panel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    DrawBevel(painter, rect(), 0, light, dark);
    DrawBevel(painter, rect(), 1, dark, light);
}

} // namespace platform
