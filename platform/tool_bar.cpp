#include "platform/tool_bar.h"

#include <QPainter>

namespace platform {

ToolBar::ToolBar(QWidget* parent) : QWidget(parent) {
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    setContentsMargins(0, 1, 0, 0);
    // As high as its buttons and its edge, however tall the window.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ToolBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, 0, width() - 1, 0);
}

} // namespace platform
