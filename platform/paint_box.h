// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board/board_diff.h"
#include "board/canvas.h"
#include "board/raster_canvas.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QRegion>
#include <QWidget>

class QPainter;

namespace desktop {
class SharedImage;
} // namespace desktop

namespace platform {

// A paint area drawn in device pixels straight into the memory the window is presented from: during a paint
// the canvas writes the window's backing store in place, so a frame is written once and never copied.
//
// Drawing outside a paint is kept (the board, or an image of the area once rectangles are drawn there) and
// written at the next paint; Flush() runs that paint and puts it on the screen at once, without a Paint
// signal. Where the window's pixels are known to hold the whole previous board, a flushed board is written
// only where it differs from that one. A repaint that the platform asks for (first show, a change of size, an
// uncovered part) emits Paint once per rectangle of the region it wants, with the canvas clipped to that
// rectangle. Pixels are only ever written inside Qt's paint of the window, so the platform never presents a
// half-written frame.
//
// Where the display server can read the program's memory (X11), the box and its parent's frame are shown by
// a native window over the parent that Qt does not paint: their pixels are an image shared with the server,
// written once the server has read the last frame and put on the screen whole with one request, and Flush()
// goes around Qt's paint of the window. A flushed board that follows a whole board on the screen is drawn by
// the server itself, only where the two differ; the image catches up when it is next put.
class PaintBox : public QWidget {
    Q_OBJECT

public:
    explicit PaintBox(QWidget* parent = nullptr);
    ~PaintBox() override;

    // The canvas to draw on: while a Paint handler runs, the window's own pixels clipped to the rectangle
    // being painted; otherwise a canvas that keeps the drawing for the next paint.
    board::Canvas& Canvas();
    // Puts everything drawn outside a paint on the screen now. Inside a Paint handler it does nothing: the
    // paint shows it.
    void Flush();

    // Size of the paint area in device pixels: one pixel of the canvas is one pixel of the screen.
    std::int32_t Width() const;
    std::int32_t Height() const;

    // The run control sets the box's bounds when it stops; a parent with a layout puts it back at once.
    void SetBounds(const QRect& bounds);

Q_SIGNALS:
    void Paint();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    class Kept;
    // The window's image that a direct paint wrote, and where in it the box lay. A paint that finds anything
    // else (another buffer, a recreated or resized one, a new scale) cannot trust what the box showed.
    struct Store {
        const void* bits = nullptr;
        qsizetype bytesPerLine = 0;
        QSize imageSize;
        QRect box;
        qreal ratio = 0;

        friend bool operator==(const Store&, const Store&) = default;
    };
    // Pixels of the box that a paint writes: a pointer to its top-left device pixel, the row stride, the part
    // of the box that the paint may touch, and the window's image when they lie in it.
    struct Target {
        board::Pixel* pixels = nullptr;
        std::ptrdiff_t stride = 0;
        QRect writable;
        std::optional<Store> store;
    };

    QRect DeviceBox() const;
    QSize DeviceSize() const;
    void FitCanvas();
    bool AimAtDevice(QPainter& painter, Target& target) const;
    QRegion DeviceRegion(const QRegion& logical, const QRect& writable) const;
    void Draw(const QRegion& region, const QRegion& asked, const Target& target, bool onScreen);
    bool WriteKept(const QRegion& device, const Target& target);
    void Present(const QRegion& asked);
    bool DrawOnServer(desktop::SharedImage& image, const QRect& box, const Store& store);
    void LeaveSurface();

    // The one canvas of the box. Its pen and brush outlive every paint; it points at pixels only during one.
    board::RasterCanvas canvas_;
    std::unique_ptr<Kept> kept_;
    // The board that fills the whole box in the window's image `shownIn_`, when that is known.
    std::optional<board::BoardPattern> shown_;
    Store shownIn_;
    board::BoardDifference difference_;
    // Used only where the window's pixels cannot be written in place (a backing store that is no 32-bit
    // image, a scaled placement): then it holds the box's pixels, as a back buffer would.
    QImage fallback_;
    // Where the display server reads the box's pixels straight from the program's memory, the native window
    // that shows them.
    class Surface;
    Surface* surface_ = nullptr;
    // The whole board that the surface's image still holds where the server has since drawn newer ones on the
    // screen (`shown_`) from their differences; none when the image holds what the screen shows.
    std::optional<board::BoardPattern> lagging_;
    // The rectangles the server fills with each kind of row, kept between frames so that a frame allocates
    // nothing.
    std::array<std::vector<QRect>, board::kRowKinds> fills_;
    // The part of the running paint event that Flush asked for; the rest the platform asked for.
    QRegion flushing_;
    bool painting_ = false;
};

} // namespace platform
