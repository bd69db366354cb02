// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/paint_box.h"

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
// them for the last frame), so it keeps the operations for the next paint, which writes them in place. Its
// pen and brush are those of the box's one canvas, so that drawing inside and outside paints shares them.
//
// The list stays short: an operation that covers the whole area (a board, a rectangle over everything)
// replaces all before it, and a paint over the whole box on the screen empties it.
class PaintBox::Recorder final : public board::Canvas {
public:
    explicit Recorder(board::RasterCanvas& state) : state_(state) {}

    void SetPenColor(board::Color color) override {
        Begin();
        state_.SetPenColor(color);
        ops_.push_back({Kind::Pen, color});
    }
    void SetBrushColor(board::Color color) override {
        Begin();
        state_.SetBrushColor(color);
        ops_.push_back({Kind::Brush, color});
    }
    void Rectangle(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) override {
        if (std::min(x1, x2) <= 0 && std::min(y1, y2) <= 0 && std::max(x1, x2) >= Width() &&
            std::max(y1, y2) >= Height()) {
            ops_.clear();
        }
        Begin();
        ops_.push_back({Kind::Rectangle, 0, 0, x1, y1, x2, y2});
    }
    bool FillBoard(board::Color first, board::Color second, std::int32_t cellWidth,
                   std::int32_t cellHeight) override {
        // A board paints every pixel and leaves pen and brush as its passes do, whatever came before.
        ops_.clear();
        // The state canvas is clipped to nothing: this only moves its pen and brush.
        state_.FillBoard(first, second, cellWidth, cellHeight);
        ops_.push_back({Kind::Board, first, second, cellWidth, cellHeight, 0, 0});
        return true;
    }
    std::int32_t Width() const override { return state_.Width(); }
    std::int32_t Height() const override { return state_.Height(); }

    bool Empty() const { return ops_.empty(); }
    void Clear() { ops_.clear(); }

    void Replay(board::RasterCanvas& target) const {
        for (const Op& op : ops_) {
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

    // A list starts from the pen and brush of its time: the paint that replays it may find others.
    void Begin() {
        if (ops_.empty()) {
            ops_.push_back({Kind::Pen, state_.PenColor()});
            ops_.push_back({Kind::Brush, state_.BrushColor()});
        }
    }

    board::RasterCanvas& state_;
    std::vector<Op> ops_;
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
        for (const QRect& rect : region) {
            canvas_.SetClip(DeviceRect(rect, target.writable));
            recorder_->Replay(canvas_);
        }
        if (onScreen && (QRegion(rect()) - region).isEmpty()) {
            recorder_->Clear();
        }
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
