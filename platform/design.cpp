// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/design.h"

#include "desktop/platform_kind.h"
#include "desktop/scale.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <QBackingStore>
#include <QEvent>
#include <QLayout>
#include <QMetaObject>
#include <QPixmapCache>
#include <QPointer>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace platform {

using namespace Qt::StringLiterals;

// What a window was designed at, kept to build it again at a new scale: the designed bounds, fixed sizes
// and fonts of the window and its controls, in the order they were set. A window fixed at a size its screen
// has no room for is built at the part of the scale that fits.
class Redesigner : public QObject {
public:
    struct Typeface {
        int pixelHeight;
        Face face;
        bool bold;
    };
    struct Designed {
        QPointer<QWidget> widget;
        std::optional<QRect> bounds;
        Fit fit = Fit::Designed;
        std::optional<QSize> fixedSize;
        std::optional<Typeface> font;
    };

    explicit Redesigner(QWidget& window)
        : QObject(&window), window_(&window), scale_(Design(window).scale_),
          ratio_(window.devicePixelRatioF()) {
        setObjectName(kName);
        window.installEventFilter(this);
        auto* watcher = new desktop::ScaleWatcher(this);
        connect(watcher, &desktop::ScaleWatcher::Changed, this, &Redesigner::Rebuild);
    }

    static Redesigner& Of(QWidget& window) {
        // Only Design::Kept makes a child of this name.
        auto* keeper =
            static_cast<Redesigner*>(window.findChild<QObject*>(QString(kName), Qt::FindDirectChildrenOnly));
        return keeper != nullptr ? *keeper : *new Redesigner(window);
    }

    Designed& Of(QWidget* widget) {
        for (Designed& designed : designed_) {
            if (designed.widget == widget) {
                return designed;
            }
        }
        designed_.push_back({widget, std::nullopt, Fit::Designed, std::nullopt, std::nullopt});
        return designed_.back();
    }

    // Builds the window at the part of its scale at which its fixed size fits `room`.
    void FitInto(QSize room) {
        room_ = room;
        if (const double fit = FitFactor(); fit != fit_) {
            fit_ = fit;
            Build();
            RepaintAll();
        }
    }

    static void Apply(const Designed& designed, const Design& design) {
        QWidget* widget = designed.widget;
        if (widget == nullptr) {
            return;
        }
        // The font first: a control that fits its text fits it in this font.
        if (designed.font) {
            QFont font = design.Font(designed.font->pixelHeight, designed.font->face);
            font.setBold(designed.font->bold);
            widget->setFont(font);
        }
        if (designed.fixedSize) {
            widget->setFixedSize(design.Scaled(*designed.fixedSize));
        }
        if (!designed.bounds) {
            return;
        }
        const QRect bounds = design.Scaled(*designed.bounds);
        if (designed.fit == Fit::Fixed) {
            widget->setFixedSize(bounds.size());
        } else if (designed.fit == Fit::FixedHeight) {
            widget->setFixedHeight(bounds.height());
        }
        widget->setGeometry(bounds);
        if (designed.fit == Fit::AtLeastText) {
            widget->resize(bounds.size().expandedTo(widget->sizeHint()));
        } else if (designed.fit == Fit::Text) {
            widget->adjustSize();
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The window went to another screen, which may have another scale.
        if (watched == window_ && event->type() == QEvent::ScreenChangeInternal) {
            QMetaObject::invokeMethod(this, &Redesigner::Rebuild, Qt::QueuedConnection);
        }
        // The server has the window at its new size: Qt has made its pixels anew, and paints only the part
        // the server exposed unless the whole window is asked for.
        if (resized_ && window_ != nullptr && watched == window_->windowHandle() &&
            event->type() == QEvent::Expose) {
            resized_ = false;
            RepaintAll();
        }
        return false;
    }

private:
    static constexpr QLatin1StringView kName{"kl_redesigner"};

    static bool OnWayland() { return desktop::CurrentPlatform() == desktop::PlatformKind::Wayland; }

    void Rebuild() {
        if (window_ == nullptr) {
            return;
        }
        const Design now(*window_);
        const qreal ratio = window_->devicePixelRatioF();
        // A compositor's new scale is followed by a new surface (desktop/wayland), which Qt makes at that
        // scale.
        const bool newRatio = !qFuzzyCompare(ratio, ratio_) && !OnWayland();
        if (qFuzzyCompare(now.scale_, scale_) && !newRatio) {
            return;
        }
        scale_ = now.scale_;
        ratio_ = ratio;
        // Fitted to the room last said, until its keeper says the room at the new scale.
        fit_ = FitFactor();
        if (newRatio) {
            // Qt's styles keep the pictures of their controls by size and state, not by ratio: drawn at the
            // old one, they would come back scaled.
            QPixmapCache::clear();
        }
        Build();
        if (newRatio) {
            Resync();
        }
        RepaintAll();
    }

    // The part of the scale at which the window's fixed size fits its room: 1 where it fits, or where it has
    // no fixed size or no room was said.
    double FitFactor() const {
        const auto window =
            std::find_if(designed_.begin(), designed_.end(), [this](const Designed& designed) {
                return designed.widget == window_ && designed.fixedSize;
            });
        if (!room_ || window == designed_.end()) {
            return 1.0;
        }
        const QSize whole(qRound(window->fixedSize->width() * scale_),
                          qRound(window->fixedSize->height() * scale_));
        if (whole.isEmpty()) {
            return 1.0;
        }
        return std::min({1.0, static_cast<double>(room_->width()) / whole.width(),
                         static_cast<double>(room_->height()) / whole.height()});
    }

    // Every placement, fixed size and font set again at the scale times the fit, and laid out anew.
    void Build() {
        Design design(*window_);
        design.scale_ = scale_ * fit_;
        for (const Designed& designed : designed_) {
            Apply(designed, design);
        }
        if (QLayout* layout = window_->layout(); layout != nullptr) {
            layout->invalidate();
            layout->activate();
        }
    }

    // Every control of the window painted anew: an update of the window alone leaves out what its opaque
    // children cover.
    void RepaintAll() {
        window_->update();
        for (QWidget* child : window_->findChildren<QWidget*>()) {
            if (child->window() == window_) {
                child->update();
            }
        }
    }

    // Qt 6.4 changes a window's ratio without telling the window: the native window keeps its old size in
    // the server's pixels, and its size hints too. A window of a fixed size is put to its size again, which
    // Qt turns into the server's pixels at the new ratio; other windows are sized by whoever keeps them (the
    // work area's cover).
    void Resync() {
        // Nor does it make the window's pixels anew: at the same size in logical pixels they would stay as
        // many as before, and be drawn at the new ratio clipped to the old size.
        if (QBackingStore* store = window_->backingStore(); store != nullptr) {
            store->resize(window_->size());
        }
        QWindow* handle = window_->windowHandle();
        if (handle == nullptr || handle->handle() == nullptr ||
            window_->minimumSize() != window_->maximumSize()) {
            return;
        }
        const QSize minimum = handle->minimumSize();
        const QSize maximum = handle->maximumSize();
        // The same limits again would be ignored as no change.
        handle->setMinimumSize(QSize());
        handle->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        handle->setMinimumSize(minimum);
        handle->setMaximumSize(maximum);
        handle->installEventFilter(this);
        resized_ = true;
        handle->resize(window_->size());
    }

    QPointer<QWidget> window_;
    std::vector<Designed> designed_;
    // The scale and ratio the window is built at now, the part of that scale it is built at to fit, and the
    // room its client area was last said to have.
    double scale_;
    qreal ratio_;
    double fit_ = 1.0;
    std::optional<QSize> room_;
    // Asked the server for the window's size at a new ratio, and not yet shown it whole since.
    bool resized_ = false;
};

Design::Design(const QWidget& window)
    : beyond_(desktop::ScaleBeyondQt()), scale_(window.logicalDpiY() / kDesignedDpi * beyond_) {}

Design Design::Kept(QWidget& window) {
    Design design(window);
    design.keeper_ = &Redesigner::Of(window);
    return design;
}

int Design::Scaled(int designed) const {
    return qRound(designed * scale_);
}

QPoint Design::Scaled(QPoint designed) const {
    return {Scaled(designed.x()), Scaled(designed.y())};
}

QSize Design::Scaled(QSize designed) const {
    return {Scaled(designed.width()), Scaled(designed.height())};
}

QRect Design::Scaled(const QRect& designed) const {
    return {Scaled(designed.topLeft()), Scaled(designed.size())};
}

QSize Design::Image(QSize pixels) const {
    return {qRound(pixels.width() * beyond_), qRound(pixels.height() * beyond_)};
}

QFont Design::Font(int pixelHeight, Face face) const {
    QFont font;
    // The designed face where it is installed, else faces of about its width.
    if (face == Face::Serif) {
        font.setFamilies({u"Times New Roman"_s, u"Liberation Serif"_s, u"DejaVu Serif"_s});
        font.setStyleHint(QFont::Serif);
    } else {
        font.setFamilies({u"MS Sans Serif"_s, u"Liberation Sans"_s, u"DejaVu Sans"_s});
        font.setStyleHint(QFont::SansSerif);
    }
    font.setPixelSize(Scaled(pixelHeight));
    return font;
}

void Design::Name(QWidget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
}

void Design::SetBounds(QWidget* widget, const QRect& designed, Fit fit) const {
    if (keeper_ == nullptr) {
        Redesigner::Apply({widget, designed, fit, std::nullopt, std::nullopt}, *this);
        return;
    }
    Redesigner::Designed& kept = keeper_->Of(widget);
    kept.bounds = designed;
    kept.fit = fit;
    Redesigner::Apply(kept, *this);
}

void Design::SetFont(QWidget* widget, int pixelHeight, Face face, bool bold) const {
    const Redesigner::Typeface font{pixelHeight, face, bold};
    if (keeper_ == nullptr) {
        Redesigner::Apply({widget, std::nullopt, Fit::Designed, std::nullopt, font}, *this);
        return;
    }
    Redesigner::Designed& kept = keeper_->Of(widget);
    kept.font = font;
    // A control fitted to its text is fitted again in its new font.
    Redesigner::Apply(kept, *this);
}

void Design::FixSize(QWidget* window, QSize designed) const {
    if (keeper_ == nullptr) {
        Redesigner::Apply({window, std::nullopt, Fit::Designed, designed, std::nullopt}, *this);
        return;
    }
    Redesigner::Designed& kept = keeper_->Of(window);
    kept.fixedSize = designed;
    Redesigner::Apply(kept, *this);
}

void Design::FitInto(QSize room) const {
    if (keeper_ != nullptr) {
        keeper_->FitInto(room);
    }
}

QVBoxLayout* Dock(QWidget* window, std::initializer_list<QWidget*> topToBottom) {
    auto* column = new QVBoxLayout(window);
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : topToBottom) {
        column->addWidget(widget);
    }
    // Laid out at once, so that the controls have their places before the window is first shown.
    column->activate();
    return column;
}

} // namespace platform
