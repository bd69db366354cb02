// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board/raster_canvas.h"

#include <cstdint>
#include <optional>

#include <QImage>
#include <QRegion>
#include <QWidget>

namespace platform {

// A paint area with a back buffer in device pixels, drawn through a board canvas that writes the buffer in
// place. Drawing outside a paint reaches the screen with Flush(), at once and without a Paint signal; a
// repaint that the platform asks for (first show, a change of size) emits Paint once per rectangle of the
// region it wants, with the canvas clipped to that rectangle.
class PaintBox : public QWidget {
    Q_OBJECT

public:
    explicit PaintBox(QWidget* parent = nullptr);
    ~PaintBox() override;

    // The canvas over the back buffer; clipped while a Paint handler runs.
    board::RasterCanvas& Canvas();
    // Puts the back buffer on the screen now. Inside a Paint handler it does nothing: the paint shows it.
    void Flush();

    // Size of the paint area in device pixels: one pixel of the canvas is one pixel of the screen.
    std::int32_t Width() const { return buffer_.width(); }
    std::int32_t Height() const { return buffer_.height(); }
    const QImage& Buffer() const { return buffer_; }

    // Sets the box's bounds (logical pixels, in its parent); a parent with a layout puts it back in its place
    // at once.
    void SetBounds(const QRect& bounds);

Q_SIGNALS:
    void Paint();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitBuffer();
    board::PixelRect DeviceRect(const QRect& logical) const;

    QImage buffer_;
    std::optional<board::RasterCanvas> canvas_;
    const uchar* wrapped_ = nullptr;
    // The part of the running paint event that Flush asked for; the rest the platform asked for.
    QRegion flushing_;
    bool painting_ = false;
};

} // namespace platform
