// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/paint_box.h"

#include <cmath>
#include <exception>

#include <QLayout>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>

namespace platform {

PaintBox::PaintBox(QWidget* parent) : QWidget(parent) {
    // Every pixel comes from the back buffer: nothing needs to be painted beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    FitBuffer();
}

PaintBox::~PaintBox() = default;

board::RasterCanvas& PaintBox::Canvas() {
    // bits() detaches the buffer if someone holds a copy of it; the canvas must then follow the new memory.
    uchar* bits = buffer_.bits();
    if (!canvas_ || bits != wrapped_) {
        const std::optional<board::PixelRect> clip =
            canvas_ ? std::optional<board::PixelRect>(canvas_->Clip()) : std::nullopt;
        canvas_.emplace(reinterpret_cast<board::Pixel*>(bits), buffer_.width(), buffer_.height(),
                        buffer_.bytesPerLine() / static_cast<qsizetype>(sizeof(board::Pixel)));
        if (clip) {
            canvas_->SetClip(*clip);
        }
        wrapped_ = bits;
    }
    return *canvas_;
}

void PaintBox::Flush() {
    if (painting_ || !isVisible()) {
        return;
    }
    flushing_ = rect();
    repaint();
    flushing_ = QRegion();
}

void PaintBox::SetBounds(const QRect& bounds) {
    setGeometry(bounds);
    if (QWidget* parent = parentWidget(); parent != nullptr && parent->layout() != nullptr) {
        parent->layout()->invalidate();
        parent->layout()->activate();
    }
}

void PaintBox::paintEvent(QPaintEvent* event) {
    FitBuffer();
    const QRegion requested = event->region() - flushing_;
    if (!requested.isEmpty()) {
        painting_ = true;
        try {
            for (const QRect& rect : requested) {
                Canvas().SetClip(DeviceRect(rect));
                Q_EMIT Paint();
            }
        } catch (...) {
            // The screen must still get its pixels; the error goes to the error handler once the paint is
            // over.
            QMetaObject::invokeMethod(
                this, [error = std::current_exception()] { std::rethrow_exception(error); },
                Qt::QueuedConnection);
        }
        Canvas().ResetClip();
        painting_ = false;
    }
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, buffer_);
}

void PaintBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitBuffer();
}

void PaintBox::FitBuffer() {
    const qreal ratio = devicePixelRatioF();
    const QSize deviceSize(qRound(width() * ratio), qRound(height() * ratio));
    if (buffer_.size() == deviceSize && buffer_.devicePixelRatio() == ratio) {
        return;
    }
    buffer_ = QImage(deviceSize, QImage::Format_RGB32);
    buffer_.setDevicePixelRatio(ratio);
    buffer_.fill(Qt::black);
    canvas_.reset();
}

board::PixelRect PaintBox::DeviceRect(const QRect& logical) const {
    const qreal ratio = buffer_.devicePixelRatio();
    return {static_cast<std::int32_t>(std::floor(logical.left() * ratio)),
            static_cast<std::int32_t>(std::floor(logical.top() * ratio)),
            static_cast<std::int32_t>(std::ceil((logical.right() + 1) * ratio)),
            static_cast<std::int32_t>(std::ceil((logical.bottom() + 1) * ratio))};
}

} // namespace platform
