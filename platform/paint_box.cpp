// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/paint_box.h"

#include "desktop/shared_image.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include <QBackingStore>
#include <QCoreApplication>
#include <QLayout>
#include <QMetaObject>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QTransform>

namespace platform {

namespace {

board::PixelRect ToPixelRect(const QRect& rect) {
    if (rect.isEmpty()) {
        return {};
    }
    return {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
}

} // namespace

// The canvas outside a paint. Nothing may write the window's pixels then (the platform may still be reading
// them for the last frame), so it keeps the drawing for the paints that follow, which write it in place: the
// last board, which is all the program draws outside a paint, or an image of the area once a rectangle is
// drawn as well. `pending` holds the device pixels of the box where the kept drawing is newer than the
// window's; a paint on the screen writes it there and takes its region out, so that no paint writes older
// drawing over what a Paint handler drew since. Its pen and brush are those of the box's one canvas, so
// that drawing inside and outside paints shares them.
class PaintBox::Kept final : public board::Canvas {
public:
    explicit Kept(board::RasterCanvas& state) : state_(state) {}

    void SetPenColor(board::Color color) override { state_.SetPenColor(color); }
    void SetBrushColor(board::Color color) override { state_.SetBrushColor(color); }
    void Rectangle(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) override {
        board::RasterCanvas& image = Image();
        image.SetPenColor(state_.PenColor());
        image.SetBrushColor(state_.BrushColor());
        image.Rectangle(x1, y1, x2, y2);
        const auto clamp = [](std::int64_t value, std::int32_t high) {
            return static_cast<int>(std::clamp<std::int64_t>(value, 0, high));
        };
        const QRect drawn(
            QPoint(clamp(std::min(x1, x2), Width()), clamp(std::min(y1, y2), Height())),
            QPoint(clamp(std::max(x1, x2), Width()) - 1, clamp(std::max(y1, y2), Height()) - 1));
        pending_ += drawn;
    }
    bool FillBoard(board::Color first, board::Color second, std::int32_t cellWidth,
                   std::int32_t cellHeight) override {
        // A board paints every pixel, whatever was kept before.
        board_ = board::BoardPattern{first, second, cellWidth, cellHeight};
        image_.reset();
        pending_ = QRegion(0, 0, Width(), Height());
        // The state canvas is clipped to nothing: this only leaves its pen and brush as the passes would.
        state_.FillBoard(first, second, cellWidth, cellHeight);
        return true;
    }
    std::int32_t Width() const override { return state_.Width(); }
    std::int32_t Height() const override { return state_.Height(); }

    const QRegion& Pending() const { return pending_; }
    // The board kept for the whole area, when nothing of it has been written yet and nothing drawn over it.
    std::optional<board::BoardPattern> WholeBoard() const {
        if (!board_ || pending_ != QRegion(0, 0, Width(), Height())) {
            return std::nullopt;
        }
        return board_;
    }

    // Writes the kept drawing into `device` (device pixels of the box) of `target`, clipped per rectangle.
    void WriteInto(board::RasterCanvas& target, const QRegion& device) const {
        for (const QRect& rect : device) {
            target.SetClip(ToPixelRect(rect));
            if (board_) {
                target.FillBoard(board_->first, board_->second, board_->cellWidth, board_->cellHeight);
            } else if (image_) {
                const board::PixelRect clip = target.Clip();
                for (std::int32_t y = clip.top; y < clip.bottom; ++y) {
                    std::memcpy(target.Row(y) + clip.left, image_->Row(y) + clip.left,
                                static_cast<std::size_t>(clip.right - clip.left) * sizeof(board::Pixel));
                }
            }
        }
    }
    // The window now shows the kept drawing in `device`.
    void Written(const QRegion& device) {
        pending_ -= device;
        if (pending_.isEmpty()) {
            Clear();
        }
    }
    void Clear() {
        pending_ = QRegion();
        board_.reset();
        image_.reset();
    }

private:
    // An image of the area holding the kept board, if any; made when the first rectangle comes.
    board::RasterCanvas& Image() {
        if (!image_) {
            image_.emplace(Width(), Height());
            if (board_) {
                image_->FillBoard(board_->first, board_->second, board_->cellWidth, board_->cellHeight);
                board_.reset();
            }
        }
        return *image_;
    }

    board::RasterCanvas& state_;
    std::optional<board::BoardPattern> board_;
    std::optional<board::RasterCanvas> image_;
    QRegion pending_;
};

// On X11 the box's pixels, and those of the frame of the parent around it, are an image in memory shared
// with the server, shown by a native window of their own over the whole parent that Qt does not paint: each
// frame is written once, after the server has read the last one, and put on the screen whole with one
// request, without Qt's paint and flush of the window. Covering the parent's frame too keeps it out of the
// window's backing store, which would otherwise hold a second copy of the box's rows, and makes each put span
// whole rows of the image, which the server copies fastest.
class PaintBox::Surface final : public QWidget {
public:
    Surface(PaintBox& box, QWidget& parent) : QWidget(&parent), box_(box) {
        // Only this widget becomes a native window: by default Qt would make its siblings native too, and
        // theirs, up to every widget of the window.
        QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
        setAttribute(Qt::WA_DontCreateNativeAncestors);
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(parent.rect());
        parent.installEventFilter(this);
    }

    QPaintEngine* paintEngine() const override { return nullptr; }

    // The image at the native window's present size, made anew when that changed (a new size, a new scale,
    // a window made anew), with the parent's frame drawn in; none before the native window has a size.
    desktop::SharedImage* Image() {
        if (native_.isEmpty()) {
            native_ = desktop::SharedImage::NativeGeometry(*this);
        }
        if (!image_ || !image_->Fits(*this, native_.size())) {
            // The old memory goes first: two images of a large screen would double the program's pixels.
            image_.reset();
            if (!native_.isEmpty()) {
                image_ = desktop::SharedImage::For(*this, native_.size());
                refused_ = !image_;
            }
            frameDrawn_ = false;
            fresh_ = true;
        }
        if (image_ && !frameDrawn_) {
            image_->WaitUntilRead();
            DrawFrame(*image_);
        }
        return image_.get();
    }
    // Whether the server would not take an image of a window it has.
    bool Refused() const { return refused_; }
    // Whether the image was made anew since the last call: nothing that was on the screen is in it.
    bool TakeFresh() { return std::exchange(fresh_, false); }

    // The box has moved or changed size within the parent: the frame around it is drawn again too.
    void BoxChanged() {
        frameDrawn_ = false;
        update();
    }

    // The surface's top-left device pixel in its window, where Qt put its native window.
    QPoint DeviceOrigin() const { return native_.topLeft(); }

protected:
    // The first pixels go up as soon as the window is, without waiting for the server's word that it shows.
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        update();
    }

    void paintEvent(QPaintEvent* event) override {
        if (redirected(nullptr) != nullptr) {
            // A grab or a print: the box and the parent beneath have painted the same pixels into it.
            return;
        }
        // The server asks for the pixels: the native window may have a new place or size in its pixels.
        native_ = desktop::SharedImage::NativeGeometry(*this);
        const QRegion asked = event->region().translated(-box_.geometry().topLeft()) & box_.rect();
        box_.Present(asked.isEmpty() ? QRegion() : asked);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(parentWidget()->rect());
            raise();
            native_ = QRect();
            break;
        case QEvent::Move:
            native_ = QRect();
            break;
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
            frameDrawn_ = false;
            update();
            break;
        default:
            break;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    // The parent's own pixels around the box, as Qt would paint them into the window.
    void DrawFrame(desktop::SharedImage& image) {
        QImage view(reinterpret_cast<uchar*>(image.Pixels()), image.Size().width(), image.Size().height(),
                    image.Stride() * static_cast<qsizetype>(sizeof(std::uint32_t)), QImage::Format_RGB32);
        view.setDevicePixelRatio(devicePixelRatioF());
        QPainter painter(&view);
        parentWidget()->render(&painter, QPoint(), QRegion(parentWidget()->rect()) - box_.geometry(),
                               QWidget::DrawWindowBackground);
        frameDrawn_ = true;
    }

    PaintBox& box_;
    std::unique_ptr<desktop::SharedImage> image_;
    // The native window in the server's pixels, within the window, as last seen.
    QRect native_;
    bool frameDrawn_ = false;
    bool fresh_ = false;
    bool refused_ = false;
};

PaintBox::PaintBox(QWidget* parent)
    : QWidget(parent), canvas_(nullptr, 0, 0, 0), kept_(std::make_unique<Kept>(canvas_)) {
    // Every pixel comes from the canvas: nothing needs to be painted beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    if (parent != nullptr && desktop::SharedImage::Possible()) {
        surface_ = new Surface(*this, *parent);
    }
    FitCanvas();
}

PaintBox::~PaintBox() = default;

board::Canvas& PaintBox::Canvas() {
    if (painting_) {
        return canvas_;
    }
    FitCanvas();
    return *kept_;
}

void PaintBox::Flush() {
    if (painting_ || !isVisible()) {
        return;
    }
    if (surface_ != nullptr) {
        Present(QRegion());
        return;
    }
    flushing_ = rect();
    // The X server writes a shared-memory put that spans whole rows of the window's image with plain row
    // copies, but a narrower one through a general blit that costs it more per pixel. The parent repaints its
    // part of the box's rows (the frame around the box), so that the flush spans the window's whole width
    // where the parent does.
    if (QWidget* parent = parentWidget(); parent != nullptr && !isWindow()) {
        parent->update(QRegion(0, y(), parent->width(), height()) - geometry());
    }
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
    if (surface_ != nullptr && redirected(nullptr) == nullptr) {
        // The surface shows the box's pixels; a paint of the box that reaches it goes there.
        surface_->update(event->region().translated(pos()));
        return;
    }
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
              image.bytesPerLine() / static_cast<qsizetype>(sizeof(board::Pixel)), image.rect(),
              std::nullopt};
    Draw(event->region(), event->region() - flushing_, target, onScreen);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, image);
}

void PaintBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitCanvas();
    if (surface_ != nullptr) {
        // Qt's paints of the box stop at the surface over it: the surface draws the box at its new size.
        surface_->BoxChanged();
    }
}

void PaintBox::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (surface_ != nullptr) {
        surface_->BoxChanged();
    }
}

// Writes what is kept into the box's part of the surface's image and lets the Paint handler draw into
// `asked` (the platform's wish, in the box's pixels), then puts the whole image on the screen. The surface
// is drawn by its own paint, which calls this.
void PaintBox::Present(const QRegion& asked) {
    desktop::SharedImage* image = surface_->Image();
    if (image == nullptr) {
        if (surface_->Refused()) {
            LeaveSurface();
        }
        return;
    }
    if (surface_->TakeFresh()) {
        shown_.reset();
        lagging_.reset();
    }
    const QRect whole(QPoint(0, 0), image->Size());
    // The box's device pixels in the image, which starts at the surface's first device pixel.
    const QRect box = DeviceBox().translated(-surface_->DeviceOrigin());
    if (!whole.contains(box) || box.isEmpty()) {
        // Between a new size of the box and of the surface: the surface's next paint has both.
        return;
    }
    const std::ptrdiff_t stride = image->Stride();
    const Store store{image->Pixels(), stride * static_cast<qsizetype>(sizeof(board::Pixel)), image->Size(),
                      box, devicePixelRatioF()};
    if (asked.isEmpty() && DrawOnServer(*image, box, store)) {
        return;
    }
    // The server may still be reading the last frame.
    image->WaitUntilRead();
    const Target target{reinterpret_cast<board::Pixel*>(image->Pixels()) + box.y() * stride + box.x(), stride,
                        QRect(QPoint(0, 0), box.size()), store};
    // An image that lags behind the screen is brought up to what is kept, all of it, since all of it is put.
    const bool lagging = lagging_.has_value();
    if (lagging) {
        shown_ = std::exchange(lagging_, std::nullopt);
    }
    Draw(asked.isEmpty() || lagging ? QRegion(rect()) : asked, asked, target, true);
    image->Put(whole);
}

// Where the screen shows one whole board and a new one is kept, has the server draw only where the two
// differ, straight onto the window: the program then writes no pixel, and the server copies no image. The
// image keeps the board it held, and is brought up to date when it is next put. Returns whether the server
// draws it.
bool PaintBox::DrawOnServer(desktop::SharedImage& image, const QRect& box, const Store& store) {
    const std::optional<board::BoardPattern> board = kept_->WholeBoard();
    if (!board || !shown_ || store != shownIn_ || board->first != shown_->first ||
        board->second != shown_->second) {
        return false;
    }
    difference_.Compute(Width(), Height(), *shown_, *board);
    // Each band of the difference takes the new board's row of its kind in its spans.
    for (std::vector<QRect>& rects : fills_) {
        rects.clear();
    }
    for (const board::BoardDifference::Band& band : difference_.Bands()) {
        std::vector<QRect>& rects = fills_[static_cast<std::size_t>(band.kind)];
        for (const board::BoardDifference::Span& span : difference_.SpansOf(band)) {
            rects.emplace_back(box.x() + span.left, box.y() + band.top, span.right - span.left,
                               band.bottom - band.top);
        }
    }
    for (std::size_t kind = 0; kind < fills_.size(); ++kind) {
        image.FillWithRow(difference_.NewRow(static_cast<board::RowKind>(kind)), Width(), box.x(),
                          fills_[kind]);
    }
    if (!lagging_) {
        lagging_ = shown_;
    }
    shown_ = board;
    return true;
}

// The server would not take the program's memory: Qt paints the box into the window's backing store again.
void PaintBox::LeaveSurface() {
    surface_->hide();
    surface_->deleteLater();
    surface_ = nullptr;
    FitCanvas();
    update();
}

// The box in device pixels of its window, each edge rounded on its own as Qt rounds the regions it paints
// and flushes, so that at a fractional scale the box covers exactly the pixels that Qt puts on the screen.
QRect PaintBox::DeviceBox() const {
    const qreal ratio = devicePixelRatioF();
    const QRect logical(mapTo(window(), QPoint(0, 0)), size());
    return QTransform::fromScale(ratio, ratio).map(QRegion(logical)).boundingRect();
}

QSize PaintBox::DeviceSize() const {
    return DeviceBox().size();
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
    kept_->Clear();
    shown_.reset();
    lagging_.reset();
}

// The paint device is the window's backing store during a paint. Where it is a 32-bit image drawn on at the
// box's scale, the canvas writes the box's part of that image directly, from the device pixel where Qt
// places the box's top-left corner (fractional scales put it between pixels; Qt rounds it).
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
    if (transform.type() > QTransform::TxScale || !qFuzzyCompare(transform.m11(), ratio) ||
        !qFuzzyCompare(transform.m22(), ratio)) {
        return false;
    }
    const QPoint origin(qRound(transform.dx()), qRound(transform.dy()));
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
    target.store = Store{image->constBits(), image->bytesPerLine(), image->size(), box, ratio};
    return true;
}

// The device pixels of the box that a region of it (logical pixels of the box) covers, as Qt maps it for
// the window, within `writable`.
QRegion PaintBox::DeviceRegion(const QRegion& logical, const QRect& writable) const {
    const qreal ratio = devicePixelRatioF();
    const QRect box = DeviceBox();
    return QTransform::fromScale(ratio, ratio)
               .map(logical.translated(mapTo(window(), QPoint(0, 0))))
               .translated(-box.topLeft()) &
           writable;
}

// Writes the drawing kept from outside paints into `device`, the whole board only where it differs from the
// board the window already shows there. Returns whether the box then shows one whole board that is known.
bool PaintBox::WriteKept(const QRegion& device, const Target& target) {
    const QRect whole(0, 0, Width(), Height());
    const bool everywhere = (QRegion(whole) - device).isEmpty();
    const std::optional<board::BoardPattern> board = kept_->WholeBoard();
    // What the window's pixels hold is known only where the last direct paint left a whole board in this
    // same image, at the same place and scale.
    const bool known = shown_.has_value() && target.store.has_value() && *target.store == shownIn_;
    if (board && everywhere && known && board->first == shown_->first && board->second == shown_->second) {
        difference_.Compute(Width(), Height(), *shown_, *board);
        // A store made anew at the same address would not hold the old board: its first, middle and last
        // rows tell.
        if (difference_.HoldsOldRow(canvas_, 0) && difference_.HoldsOldRow(canvas_, Height() / 2) &&
            difference_.HoldsOldRow(canvas_, Height() - 1)) {
            canvas_.ResetClip();
            difference_.Write(canvas_);
            kept_->Written(device);
            shown_ = board;
            return true;
        }
    }
    if (known && (kept_->Pending() & device).isEmpty()) {
        // Nothing new to write: the board stays as it is.
        return true;
    }
    kept_->WriteInto(canvas_, device & kept_->Pending());
    kept_->Written(device);
    shown_ = board;
    return board && everywhere && target.store.has_value();
}

// Writes the drawing kept from outside paints into `region`, then lets the Paint handler draw each rectangle
// of `asked`.
void PaintBox::Draw(const QRegion& region, const QRegion& asked, const Target& target, bool onScreen) {
    const board::Color pen = canvas_.PenColor();
    const board::Color brush = canvas_.BrushColor();
    canvas_.Retarget(target.pixels, Width(), Height(), target.stride);
    const QRegion device = DeviceRegion(region, target.writable);
    if (onScreen) {
        if (!WriteKept(device, target)) {
            shown_.reset();
        }
        if (target.store) {
            shownIn_ = *target.store;
        }
    } else {
        // A grab or a print gets everything kept; the screen still waits for it.
        kept_->WriteInto(canvas_, device);
    }
    canvas_.SetPenColor(pen);
    canvas_.SetBrushColor(brush);
    if (!asked.isEmpty()) {
        painting_ = true;
        // What the handler draws is its own: the box no longer shows a board that is known.
        if (onScreen) {
            shown_.reset();
        }
        try {
            for (const QRect& rect : asked) {
                canvas_.SetClip(ToPixelRect(DeviceRegion(rect, target.writable).boundingRect()));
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
