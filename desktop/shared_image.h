// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace desktop {

// Pixels of one native window that the display server reads straight from the program's memory: on X11 an
// image in memory shared with the server (MIT-SHM), put on the window with one request and no copy on the
// program's side. A paint area drawn through it skips the toolkit's backing store, its paint and its flush.
// Where there is no such memory (Wayland, a display on another machine, a server that cannot attach it),
// there is no shared image and the toolkit's own path stays.
class SharedImage {
public:
    ~SharedImage();
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;

    // Whether the display can take shared images at all; the widget that asks is then made a native window
    // of its own that the toolkit does not paint.
    static bool Possible();
    // An image of `size` pixels for `widget`'s native window, or none. Puts are clipped to the window.
    static std::unique_ptr<SharedImage> For(const QWidget& widget, QSize size);
    // Where `widget`'s native window lies in its parent's and how large it is, in the server's pixels, which
    // the toolkit rounds its own way at fractional scales; empty when it has none.
    static QRect NativeGeometry(const QWidget& widget);

    // Whether the image still belongs to `widget`'s native window at its present size: the toolkit makes a
    // new native window when the window it lies in is made anew.
    bool Fits(const QWidget& widget, QSize size) const;

    QSize Size() const { return size_; }
    // 32-bit pixels, 0xAARRGGBB, `Stride()` pixels from one row to the next.
    std::uint32_t* Pixels() const { return pixels_; }
    std::ptrdiff_t Stride() const { return size_.width(); }

    // Returns once the server has read the pixels of the last put: nothing may write them before.
    void WaitUntilRead();
    // Puts `rect` of the image at the same place of the window.
    void Put(const QRect& rect);
    // Has the server fill `rects` of the window with `row`, a row of `width` pixels whose first lies at
    // column `left`, repeated down each rectangle: the server draws them itself, from a few requests, and the
    // image keeps what it held there.
    void FillWithRow(const std::uint32_t* row, int width, int left, std::span<const QRect> rects);

private:
    struct Server;
    SharedImage(std::unique_ptr<Server> server, std::uintptr_t window, QSize size, std::uint32_t* pixels);

    std::unique_ptr<Server> server_;
    std::uintptr_t window_;
    QSize size_;
    std::uint32_t* pixels_;
};

} // namespace desktop
