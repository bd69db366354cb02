// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/paint_box.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include <QBackingStore>
#include <QLayout>
#include <QMetaObject>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QTransform>

namespace platform {

// The canvas outside a paint. Nothing may write the window's pixels then (the platform may still be reading
// them for the last frame), so it keeps the operations for the paints that follow, which write them in place.
// Its pen and brush are those of the box's one canvas, so that drawing inside and outside paints shares them.
//
// A paint of part of the box writes the kept drawing there only, under what its Paint handler draws; the
// rest waits for later paints. Drawing kept after such a paint starts a new segment, so that no paint writes
// older drawing over a Paint handler's newer pixels. The list stays short: an operation that covers the
// whole area (a board, a rectangle over everything) replaces all before it, and a segment is dropped once
// paints on the screen have covered the whole box.
class PaintBox::Recorder final : public board::Canvas {
public:
    explicit Recorder(board::RasterCanvas& state) : state_(state) {}

    void SetPenColor(board::Color color) override {
        Record({Kind::Pen, color});
        state_.SetPenColor(color);
    }
    void SetBrushColor(board::Color color) override {
        Record({Kind::Brush, color});
        state_.SetBrushColor(color);
    }
    void Rectangle(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) override {
        if (std::min(x1, x2) <= 0 && std::min(y1, y2) <= 0 && std::max(x1, x2) >= Width() &&
            std::max(y1, y2) >= Height()) {
            segments_.clear();
        }
        Record({Kind::Rectangle, 0, 0, x1, y1, x2, y2});
    }
    bool FillBoard(board::Color first, board::Color second, std::int32_t cellWidth,
                   std::int32_t cellHeight) override {
        // A board paints every pixel and leaves pen and brush as its passes do, whatever came before.
        segments_.clear();
        segments_.push_back({{{Kind::Board, first, second, cellWidth, cellHeight, 0, 0}}, {}});
        // The state canvas is clipped to nothing: this only moves its pen and brush.
        state_.FillBoard(first, second, cellWidth, cellHeight);
        return true;
    }
    std::int32_t Width() const override { return state_.Width(); }
    std::int32_t Height() const override { return state_.Height(); }

    bool Empty() const { return segments_.empty(); }
    void Clear() { segments_.clear(); }

    // Writes the kept drawing into `region` of the box (logical pixels) through `target`, clipped per
    // rectangle by `clip`. On the screen, what a segment has written once stays there: it is written only
    // where it has not been yet, and forgotten once it has covered `box`. Elsewhere (a grab, a print) all of
    // it is written into the whole region.
    template <typename Clip>
    void Replay(board::RasterCanvas& target, const QRegion& region, const QRect& box, bool onScreen,
                Clip clip) {
        for (Segment& segment : segments_) {
            const QRegion todo = onScreen ? region - segment.written : region;
            for (const QRect& rect : todo) {
                target.SetClip(clip(rect));
                for (const Op& op : segment.ops) {
                    Apply(op, target);
                }
            }
            if (onScreen) {
                segment.written += region;
            }
        }
        std::erase_if(segments_,
                      [&box](const Segment& segment) { return (QRegion(box) - segment.written).isEmpty(); });
    }

private:
    enum class Kind { Pen, Brush, Rectangle, Board };
    struct Op {
        Kind kind;
        board::Color first = 0;
        board::Color second = 0;
        std::int64_t x1 = 0;
        std::int64_t y1 = 0;
        std::int64_t x2 = 0;
        std::int64_t y2 = 0;
    };
    struct Segment {
        std::vector<Op> ops;
        // Where paints on the screen have written it already.
        QRegion written;
    };

    // A segment starts from the pen and brush of its time: the paint that writes it may find others.
    void Record(const Op& op) {
        if (segments_.empty() || !segments_.back().written.isEmpty()) {
            segments_.push_back({{{Kind::Pen, state_.PenColor()}, {Kind::Brush, state_.BrushColor()}}, {}});
        }
        segments_.back().ops.push_back(op);
    }

    static void Apply(const Op& op, board::RasterCanvas& target) {
        switch (op.kind) {
        case Kind::Pen:
            target.SetPenColor(op.first);
            break;
        case Kind::Brush:
            target.SetBrushColor(op.first);
            break;
        case Kind::Rectangle:
            target.Rectangle(op.x1, op.y1, op.x2, op.y2);
            break;
        case Kind::Board:
            target.FillBoard(op.first, op.second, static_cast<std::int32_t>(op.x1),
                             static_cast<std::int32_t>(op.y1));
            break;
        }
    }

    board::RasterCanvas& state_;
    std::vector<Segment> segments_;
};

PaintBox::PaintBox(QWidget* parent)
    : QWidget(parent), canvas_(nullptr, 0, 0, 0), recorder_(std::make_unique<Recorder>(canvas_)) {
    // Every pixel comes from the canvas: nothing needs to be painted beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    FitCanvas();
}

PaintBox::~PaintBox() = default;

board::Canvas& PaintBox::Canvas() {
    if (painting_) {
        return canvas_;
    }
    FitCanvas();
    return *recorder_;
}

board::PixelRect PaintBox::Clip() const {
    return painting_ ? canvas_.Clip() : board::PixelRect{0, 0, Width(), Height()};
}

void PaintBox::Flush() {
    if (painting_ || !isVisible()) {
        return;
    }
    flushing_ = rect();
    repaint();
    flushing_ = QRegion();
}

std::int32_t PaintBox::Width() const {
    return DeviceSize().width();
}
std::int32_t PaintBox::Height() const {
    return DeviceSize().height();
}

void PaintBox::SetBounds(const QRect& bounds) {
    setGeometry(bounds);
    if (QWidget* parent = parentWidget(); parent != nullptr && parent->layout() != nullptr) {
        parent->layout()->invalidate();
        parent->layout()->activate();
    }
}

void PaintBox::paintEvent(QPaintEvent* event) {
    FitCanvas();
    QPainter painter(this);
    if (!painter.isActive()) {
        return;
    }
    // The painter's device is the widget; its engine's is where the pixels go.
    const QPaintDevice* device = painter.paintEngine()->paintDevice();
    const bool onScreen = backingStore() != nullptr && device == backingStore()->paintDevice();
    Target target;
    if (AimAtDevice(painter, target)) {
        // The window's pixels are written in place; a buffer from an earlier fallback is no longer needed.
        fallback_ = QImage();
        Draw(event->region(), event->region() - flushing_, target, onScreen);
        return;
    }
    // Somewhere the canvas cannot write: draw into an image of the box and copy that. On the screen the
    // image keeps the box's pixels between paints; for any other device (a grab, a print) it is made anew.
    QImage scratch;
    QImage& image = onScreen ? fallback_ : scratch;
    if (image.size() != DeviceSize()) {
        image = QImage(DeviceSize(), QImage::Format_RGB32);
        image.fill(Qt::black);
    }
    image.setDevicePixelRatio(devicePixelRatioF());
    target = {reinterpret_cast<board::Pixel*>(image.bits()),
              image.bytesPerLine() / static_cast<qsizetype>(sizeof(board::Pixel)), image.rect()};
    Draw(event->region(), event->region() - flushing_, target, onScreen);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, image);
}

void PaintBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitCanvas();
}

QSize PaintBox::DeviceSize() const {
    const qreal ratio = devicePixelRatioF();
    return {qRound(width() * ratio), qRound(height() * ratio)};
}

void PaintBox::FitCanvas() {
    const QSize size = DeviceSize();
    if (canvas_.Width() == size.width() && canvas_.Height() == size.height()) {
        return;
    }
    canvas_.Retarget(nullptr, size.width(), size.height(), 0);
    canvas_.SetClip({});
    // Drawing kept for the old size is gone, as a buffer of that size would be; the platform repaints the
    // box.
    recorder_->Clear();
}

// The paint device is the window's backing store during a paint. Where it is a 32-bit image and the box lies
// on whole device pixels of it, the canvas writes the box's part of that image directly.
bool PaintBox::AimAtDevice(QPainter& painter, Target& target) const {
    QPaintDevice* device = painter.paintEngine()->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image) {
        return false;
    }
    auto* image = static_cast<QImage*>(device);
    switch (image->format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break;
    default:
        return false;
    }
    // Logical coordinates of the box to device pixels: a scale by the device pixel ratio and the box's offset
    // inside the window.
    const qreal ratio = devicePixelRatioF();
    const QTransform transform = painter.deviceTransform();
    const QPoint origin(qRound(transform.dx()), qRound(transform.dy()));
    if (transform.type() > QTransform::TxScale || !qFuzzyCompare(transform.m11(), ratio) ||
        !qFuzzyCompare(transform.m22(), ratio) || std::abs(transform.dx() - origin.x()) > 1e-6 ||
        std::abs(transform.dy() - origin.y()) > 1e-6) {
        return false;
    }
    const QRect box(origin, DeviceSize());
    if (box.isEmpty() || !image->rect().contains(box)) {
        return false;
    }
    // Only what this paint presents may be written: the platform may still be reading the rest.
    QRect writable = box;
    if (const QRegion system = painter.paintEngine()->systemClip(); !system.isEmpty()) {
        writable &= system.boundingRect();
    }
    const qsizetype stride = image->bytesPerLine() / static_cast<qsizetype>(sizeof(board::Pixel));
    target.pixels = reinterpret_cast<board::Pixel*>(image->bits()) + origin.y() * stride + origin.x();
    target.stride = stride;
    target.writable = writable.translated(-origin);
    return true;
}

board::PixelRect PaintBox::DeviceRect(const QRect& logical, const QRect& writable) const {
    // Scaled as Qt scales the region it prepares and presents, so that the two agree at any ratio.
    const qreal ratio = devicePixelRatioF();
    const QRect clipped = QTransform::fromScale(ratio, ratio).mapRect(logical) & writable;
    if (clipped.isEmpty()) {
        return {};
    }
    return {clipped.left(), clipped.top(), clipped.right() + 1, clipped.bottom() + 1};
}

// Writes the drawing kept from outside paints into `region`, then lets the Paint handler draw each rectangle
// of `asked`.
void PaintBox::Draw(const QRegion& region, const QRegion& asked, const Target& target, bool onScreen) {
    const board::Color pen = canvas_.PenColor();
    const board::Color brush = canvas_.BrushColor();
    canvas_.Retarget(target.pixels, Width(), Height(), target.stride);
    if (!recorder_->Empty()) {
        recorder_->Replay(canvas_, region, rect(), onScreen,
                          [&](const QRect& part) { return DeviceRect(part, target.writable); });
        canvas_.SetPenColor(pen);
        canvas_.SetBrushColor(brush);
    }
    if (!asked.isEmpty()) {
        painting_ = true;
        try {
            for (const QRect& rect : asked) {
                canvas_.SetClip(DeviceRect(rect, target.writable));
                Q_EMIT Paint();
            }
        } catch (...) {
            // The screen must still get its pixels; the error goes to the error handler once the paint is
            // over.
            QMetaObject::invokeMethod(
                this, [error = std::current_exception()] { std::rethrow_exception(error); },
                Qt::QueuedConnection);
        }
        painting_ = false;
    }
    canvas_.Retarget(nullptr, Width(), Height(), 0);
    canvas_.SetClip({});
}

} // namespace platform
