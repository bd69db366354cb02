// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/owner_policy.h"

#include "desktop/pixels.h"
#include "desktop/platform_kind.h"
#include "desktop/scale.h"
#include "desktop/wayland.h"
#include "desktop/work_area.h"
#include "desktop/x11.h"
#include "desktop/x11_window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include <QApplication>
#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMargins>
#include <QPointF>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QSizeF>
#include <QString>
#include <QStyle>
#include <QWidget>

namespace desktop {

namespace {

// The screen a point of the desktop lies on, or the primary one when none holds it.
QScreen* ScreenOf(QPoint point) {
    QScreen* screen = QGuiApplication::screenAt(point);
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

// The part of `screen` that a window may take: the work area on the primary screen, where the panels are.
// On a scaled X11 screen, the whole pixels of Qt's that lie within it: Qt rounds a scaled area to the
// nearest ones, which may reach past its edge.
QRect AreaOf(const QScreen& screen) {
    const bool primary = &screen == QGuiApplication::primaryScreen();
    const QRect area = primary ? WorkArea() : screen.availableGeometry();
    const qreal ratio = screen.devicePixelRatio();
    if (ratio == 1.0 || CurrentPlatform() != PlatformKind::X11) {
        return area;
    }
    const QRect nativeScreen = x11::NativeGeometry(screen);
    std::optional<pixels::NativeArea> native = pixels::NativeArea{nativeScreen, nativeScreen};
    if (primary) {
        native = pixels::NativeWorkArea(screen);
    } else if (nativeScreen.isEmpty()) {
        native.reset();
    }
    return native ? pixels::LogicalWithin(screen, native->screen, native->area) : area;
}

// Where a frame of `size` at `at` lies when moved into `area` as little as it takes; a frame larger than the
// area keeps its top left corner in the area, where the caption and the first controls are.
QPoint Within(QPoint at, QSize size, const QRect& area) {
    const int x = std::max(area.left(), std::min(at.x(), area.right() + 1 - size.width()));
    const int y = std::max(area.top(), std::min(at.y(), area.bottom() + 1 - size.height()));
    return {x, y};
}

// The middle of `window` on the desktop: on X11 where the server has it now, since Qt's idea lags behind
// while a window manager works through a backlog of moves.
QPoint CentreOf(const QWidget& window) {
    if (CurrentPlatform() == PlatformKind::X11 && window.isVisible()) {
        if (const std::optional<x11::ServerView> view = x11::ViewOf(window); view && view->viewable) {
            return pixels::FromNative(view->client.center());
        }
    }
    return window.geometry().center();
}

// A compositor draws a dialog's frame itself and never tells its size: room for a title bar a little taller
// than sway's, 27 pixels with its default font, and thin edges.
constexpr QMargins kCompositorFrame(4, 32, 4, 4);

bool Fits(QSize size, QSize room) {
    return size.width() <= room.width() && size.height() <= room.height();
}

// The size of a dialog that scrolls what needs `whole` within `room`: a side that is cut gets a scroll bar
// `bar` wide across it, where there is room for one.
QSize WithScrollBars(QSize whole, QSize room, int bar) {
    QSize size = whole;
    if (whole.height() > room.height()) {
        size.rwidth() += bar;
    }
    if (whole.width() > room.width()) {
        size.rheight() += bar;
    }
    return size.boundedTo(room);
}

// The scroll area that MakeScrollable puts into a dialog.
constexpr QLatin1StringView kScrolledBody{"kl_scrolled_body"};

// Lets a resizable dialog whose layout cannot shrink to the work area be made smaller all the same: every
// control but the row of dialog buttons moves into a scroll area, so that OK and Cancel stay in view and the
// rest scrolls. A smaller font would not do: Qt's colour dialog keeps its height, set by the colour field,
// the colour wells and the spin boxes, at any font size. Returns whether the dialog now scrolls.
bool MakeScrollable(QWidget& dialog) {
    if (dialog.findChild<QScrollArea*>(QString(kScrolledBody), Qt::FindDirectChildrenOnly) != nullptr) {
        return true;
    }
    auto* top = qobject_cast<QBoxLayout*>(dialog.layout());
    if (top == nullptr) {
        return false;
    }
    auto* scroll = new QScrollArea(&dialog);
    scroll->setObjectName(QString(kScrolledBody));
    // Nothing around the controls that the dialog had not: they scroll within its own margins.
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget;
    auto* bodyLayout = new QBoxLayout(top->direction(), body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(top->spacing());
    for (int index = 0; index < top->count();) {
        QLayoutItem* item = top->itemAt(index);
        if (qobject_cast<QDialogButtonBox*>(item->widget()) != nullptr) {
            ++index;
            continue;
        }
        const int stretch = top->stretch(index);
        top->takeAt(index);
        if (QLayout* layout = item->layout()) {
            // Its controls become the body's children.
            bodyLayout->addLayout(layout, stretch);
        } else if (QWidget* widget = item->widget()) {
            bodyLayout->addWidget(widget, stretch, item->alignment());
            delete item;
        } else {
            bodyLayout->addItem(item);
            bodyLayout->setStretch(bodyLayout->count() - 1, stretch);
        }
    }
    scroll->setWidget(body);
    top->insertWidget(0, scroll, 1);
    // The layout sized the dialog to fit all of it (Qt's colour dialog fixes its size so); now it may be as
    // small as the scroll area lets it.
    top->setSizeConstraint(QLayout::SetDefaultConstraint);
    dialog.setMinimumSize(0, 0);
    dialog.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    scroll->show();
    top->activate();
    return true;
}

// A dialog keeps its place between showings, its size, the screen and the workspace its owner is on, and
// goes and comes back with its owner.
class StayWithOwner final : public OwnerPolicy {
public:
    StayWithOwner(QWidget* window, WindowKind kind, FitToRoom fit, Agenda& agenda, QObject* parent)
        : OwnerPolicy(parent), window_(window), kind_(kind), agenda_(agenda), fit_(std::move(fit)) {
        window->installEventFilter(this);
        settle_ = agenda.Add([this] { Settled(); });
        verify_ = agenda.Add([this] { Verify(); });
        frameCheck_ = agenda.Add([this] { CheckFrame(); });
        follow_ = agenda.Add([this] { FollowOwner(); });
        stepAway_ = agenda.Add([this] { ComeBackUnlessOwnerAway(); });
        workspace_ = agenda.Add([this] { JoinOwnersWorkspace(); });
        // Screens that come, go or change roles while the dialog is open: its owner may be elsewhere now, or
        // about to be.
        const auto follow = [this] {
            if (window_ != nullptr && window_->isVisible()) {
                agenda_.Start(follow_, kFollowTime);
            }
        };
        connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, follow);
        connect(qGuiApp, &QGuiApplication::screenAdded, this, follow);
        connect(qGuiApp, &QGuiApplication::screenRemoved, this, follow);
        if (Fittable()) {
            // A new scale, looked at once the dialog's design (which hears of it too) has built it anew.
            auto* scale = new ScaleWatcher(this);
            connect(scale, &ScaleWatcher::Changed, this, [this] { Later([this] { FitIfRescaled(); }); });
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == owner_ && watched != window_) {
            if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && window_->isVisible()) {
                agenda_.Start(follow_, kFollowTime);
            }
            if (event->type() == QEvent::WindowStateChange && window_->isVisible()) {
                Later([this] { FollowOwnersState(); });
            }
            return false;
        }
        if (watched != window_) {
            return false;
        }
        switch (event->type()) {
        case QEvent::Show:
            Showing();
            break;
        case QEvent::Hide:
            Hidden();
            break;
        case QEvent::Resize:
            if (centring_) {
                CentreOverOwner();
                FitIntoArea();
            }
            if (Fittable()) {
                Later([this] { FitIfRescaled(); });
            }
            [[fallthrough]];
        case QEvent::Move:
            if (window_->isVisible()) {
                Later([this] { Moved(); });
            }
            break;
        case QEvent::ScreenChangeInternal:
            if (Fittable()) {
                Later([this] { FitIfRescaled(); });
            }
            break;
        case QEvent::WindowStateChange:
            if (!Normal()) {
                agenda_.Stop(settle_);
                moved_.reset();
            }
            if (window_->isMinimized()) {
                // A dialog goes only with its owner, which it blocks: once its owner and the window manager
                // have had a moment to say whether they go too.
                agenda_.Start(stepAway_, kFollowTime);
            } else if (window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
                Later([this] { PutBack(); });
            }
            break;
        default:
            break;
        }
        return false;
    }

    void PlaceOver(const QWidget& owner) override {
        QScreen* target = ScreenOf(CentreOf(owner));
        const QRect client = place_ ? QRect(*place_, window_->size()) : window_->geometry();
        QScreen* current = QGuiApplication::screenAt(client.center());
        if (current == nullptr || current == target) {
            return;
        }
        const QPoint shift = target->geometry().topLeft() - current->geometry().topLeft();
        if (place_) {
            *place_ += shift;
        } else {
            window_->move(window_->pos() + shift);
        }
    }

private:
    // A fixed dialog that can be built smaller where its screen has no room for it.
    bool Fittable() const { return kind_ == WindowKind::Dialog && fit_ != nullptr; }

    // After Qt and the other filters have seen the event, and outside their handling of it.
    void Later(std::function<void()> function) { agenda_.Later(std::move(function)); }

    void Showing() {
        // A compositor places every window itself; it is up to the program to fit one to the screen.
        if (CurrentPlatform() == PlatformKind::Wayland) {
            if (kind_ == WindowKind::ResizableDialog) {
                const QScreen* screen =
                    window_->screen() != nullptr ? window_->screen() : QGuiApplication::primaryScreen();
                const QSize room = screen->availableGeometry().size().shrunkBy(kCompositorFrame);
                if (const QSize size = FittedSize(room); size != window_->size()) {
                    window_->resize(size);
                }
            }
            return;
        }
        if (owner_ == nullptr && window_->parentWidget() != nullptr) {
            owner_ = window_->parentWidget()->window();
            owner_->installEventFilter(this);
            if (CurrentPlatform() == PlatformKind::X11) {
                WatchWorkspace(*window_);
                WatchWorkspace(*owner_);
            }
        }
        if (owner_ != nullptr && CurrentPlatform() == PlatformKind::X11) {
            if (const std::optional<std::uint32_t> workspace = x11::WorkspaceOf(*owner_)) {
                x11::PutOnWorkspace(*window_, *workspace, false);
            }
        }
        if (place_) {
            window_->setGeometry(QRect(*place_, window_->size()));
        } else if (owner_ != nullptr && !window_->testAttribute(Qt::WA_Moved)) {
            // A window with no place of its own (a message box, the colour dialog) opens in the middle of its
            // owner. Qt centres it by the owner's place as Qt last heard it, which goes stale under window
            // managers that move a frame without telling the client; and a message box takes its size only
            // as it is shown, before it is mapped.
            centring_ = true;
            CentreOverOwner();
            Later([this] { centring_ = false; });
        }
        screenOrigin_ = ScreenOf(window_->geometry().center())->geometry().topLeft();
        FitIntoArea();
        if (kind_ == WindowKind::ResizableDialog) {
            frameChecks_ = kFrameChecks;
            agenda_.Start(frameCheck_, kVerifyTime);
        }
        // Once the window is mapped, the place is asked for once more, in terms no window manager misreads
        // (IceWM takes the frame's place that Qt asks for for the client's), so that the dialog does not
        // creep from showing to showing.
        Later([this] {
            if (window_ != nullptr && window_->isVisible() && place_) {
                AskForPlace(QRect(*place_, window_->size()));
            }
        });
    }

    void AskForPlace(const QRect& client) {
        if (CurrentPlatform() == PlatformKind::X11) {
            const QSize size = (QSizeF(client.size()) * window_->devicePixelRatio()).toSize();
            x11::MoveClientTo(window_, QRect(pixels::ToNative(client.topLeft()), size));
        }
    }

    // Asks for the dialog's client area at `client`.
    void Place(const QRect& client) {
        place_ = client.topLeft();
        screenOrigin_ = ScreenOf(client.center())->geometry().topLeft();
        window_->setGeometry(client);
        if (window_->isVisible()) {
            // For a moment, a move elsewhere is the window manager's doing, not the user's.
            placedAt_ = agenda_.Now();
            retries_ = kRetries;
            agenda_.Start(verify_, kVerifyTime);
            AskForPlace(client);
        }
    }

    void Hidden() {
        opened_.reset();
        if (agenda_.Scheduled(settle_)) {
            agenda_.Stop(settle_);
            Settled();
        }
        // On X11 the moves have told where the dialog was; there the window manager may already be taking
        // its frame away, and Qt's own idea may be stale.
        if (Normal() && (CurrentPlatform() != PlatformKind::X11 || place_ == std::nullopt)) {
            place_ = window_->geometry().topLeft();
        }
    }

    // The window's state and size are its own: no maximised or full-screen state, and a fixed dialog at its
    // fixed size.
    bool Normal() const {
        const bool sizeKept = kind_ != WindowKind::Dialog || window_->size() == window_->minimumSize();
        return sizeKept && !(window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    }

    // Where the dialog is now is where the next showing finds it, once it has stayed there a moment in its
    // own size and state: a window manager that makes it full screen or maximises it moves it first and
    // says so a moment later.
    void Moved() {
        if (window_ == nullptr || !window_->isVisible()) {
            return;
        }
        if (!Normal()) {
            agenda_.Stop(settle_);
            PutBack();
            return;
        }
        margins_ = FrameMargins();
        const std::optional<QPoint> real =
            CurrentPlatform() == PlatformKind::X11 ? ServerPosition() : std::nullopt;
        moved_ = real ? pixels::FromNative(*real) : window_->geometry().topLeft();
        if (!place_ && !opened_) {
            opened_ = moved_;
        }
        agenda_.Start(settle_, kSettleTime);
    }

    void Settled() {
        if (window_ != nullptr && moved_ && place_ && *moved_ != *place_ && Placing()) {
            // Not where the program put it a moment ago, so not the user's doing: the window manager misread
            // the place, or moved the dialog on its own after a change of screens (IceWM does both).
            moved_.reset();
            agenda_.Start(verify_, kVerifyTime);
            return;
        }
        if (window_ != nullptr && moved_ && Normal()) {
            if (place_ == moved_) {
                placedAt_.reset();
            }
            place_ = moved_;
            screenOrigin_ = ScreenOf(QRect(*moved_, window_->size()).center())->geometry().topLeft();
        }
        moved_.reset();
    }

    // Puts a dialog that a window manager maximised, made full screen or resized back to its size and place.
    void PutBack() {
        if (window_ == nullptr || !window_->isVisible() || Normal()) {
            return;
        }
        if (CurrentPlatform() == PlatformKind::X11) {
            x11::ClearSizingStates(*window_, true);
        }
        window_->setWindowState(window_->windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        const QSize size = kind_ == WindowKind::Dialog ? window_->minimumSize() : window_->size();
        // Before the dialog has settled anywhere, it goes back to where it opened, not where it was taken.
        const std::optional<QPoint> back = place_ ? place_ : opened_;
        Place(QRect(back.value_or(window_->geometry().topLeft()), size));
    }

    void FollowOwner() {
        if (window_ == nullptr || owner_ == nullptr || !window_->isVisible()) {
            return;
        }
        QScreen* target = ScreenOf(CentreOf(*owner_));
        // A screen that has gone leaves the dialog on none: it was on the one it last opened or settled on.
        const QRect client = Client();
        const QScreen* current = QGuiApplication::screenAt(client.center());
        const QPoint from = current != nullptr ? current->geometry().topLeft() : screenOrigin_;
        const QPoint shift = target->geometry().topLeft() - from;
        if (current != target && !shift.isNull()) {
            Place(client.translated(shift));
        }
        FitIntoArea();
    }

    // Keeps every control of the dialog on the screen: its frame within the area of its screen, a dialog that
    // may be resized no larger than that area, and a fixed one told the room it has there.
    void FitIntoArea() {
        const QRect client = Client();
        QScreen* screen = ScreenOf(client.center());
        const QRect area = AreaOf(*screen);
        if (area.isEmpty()) {
            return;
        }
        const QMargins margins = Margins();
        fittedTo_ = margins;
        const QSize room = area.size().shrunkBy(margins);
        if (Fittable() && !room.isEmpty()) {
            // Built again no larger than the room, where it must be, before it is placed at its size.
            fit_(room);
            fittedSize_ = window_->minimumSize();
            fittedRatio_ = window_->devicePixelRatio();
        }
        const QSize size = kind_ == WindowKind::ResizableDialog ? FittedSize(room) : window_->size();
        const QRect frame = QRect(client.topLeft(), size).marginsAdded(margins);
        const QPoint at = Within(frame.topLeft(), frame.size(), area) + QPoint(margins.left(), margins.top());
        if (at != client.topLeft() || size != client.size()) {
            Place(QRect(at, size));
        }
    }

    // The frame around the dialog as last seen; before the first showing, when it is not known yet, a caption
    // and thin edges, as most draw.
    QMargins Margins() const { return margins_.isNull() ? QMargins(2, 24, 2, 2) : margins_; }

    // The size of a resizable dialog within `room`: no larger, and made to scroll where its layout would not
    // let it be that small.
    QSize FittedSize(const QSize& room) {
        QSize size = window_->size();
        if (room.isEmpty()) {
            return size;
        }
        if (!whole_ && !Fits(window_->minimumSize(), room) && MakeScrollable(*window_)) {
            whole_ = size.expandedTo(window_->minimumSize());
            scrolledSize_ = size;
        }
        // As large as the area lets it be, unless the user has given it a size of their own.
        if (whole_ && size == scrolledSize_) {
            size = WithScrollBars(*whole_, room, window_->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
            scrolledSize_ = size.boundedTo(room).expandedTo(window_->minimumSize());
        }
        return size.boundedTo(room).expandedTo(window_->minimumSize());
    }

    // Fits a shown fixed dialog to its screen again once it has been built at another size, or its screen's
    // ratio has changed, since it was last fitted: a new scale or screen leaves it more room or less. A
    // compositor places windows itself, and shows them whole.
    void FitIfRescaled() {
        if (window_ == nullptr || !window_->isVisible() || CurrentPlatform() == PlatformKind::Wayland) {
            return;
        }
        if (window_->minimumSize() != fittedSize_ ||
            !qFuzzyCompare(window_->devicePixelRatio(), fittedRatio_)) {
            FitIntoArea();
        }
    }

    // Fits the dialog again once the window manager's frame is known, should a caption or edge thicker than
    // the one it was fitted to push the frame over the area's edge.
    void CheckFrame() {
        if (window_ == nullptr || !window_->isVisible()) {
            return;
        }
        const QMargins margins = FrameMargins();
        if (margins.isNull()) {
            if (--frameChecks_ > 0) {
                agenda_.Start(frameCheck_, kVerifyTime);
            }
            return;
        }
        const QRect frame = Client().marginsAdded(margins);
        if (margins != fittedTo_ && !AreaOf(*ScreenOf(frame.center())).contains(frame)) {
            margins_ = margins;
            FitIntoArea();
        }
    }

    bool Placing() const { return placedAt_ && agenda_.Now() - *placedAt_ < kOwnPlacement.count(); }

    // Checks a moment after the program placed the dialog that the server has it there, and asks again if
    // not: some window managers ignore a request while they rearrange their screens.
    void Verify() {
        if (window_ == nullptr || !window_->isVisible() || !place_ || !Normal()) {
            return;
        }
        const std::optional<QPoint> real = ServerPosition();
        if (real && *real == pixels::ToNative(*place_)) {
            // There: whatever moves it from now on is the user's doing.
            placedAt_.reset();
            return;
        }
        if (!real || retries_ <= 0) {
            return;
        }
        --retries_;
        agenda_.Start(verify_, kVerifyTime);
        AskForPlace(QRect(*place_, window_->size()));
    }

    // Where the dialog's client area is: where it was last placed or left, which the server has said, rather
    // than Qt's idea, which goes stale under window managers that move a frame without telling the client.
    QRect Client() const {
        if (place_) {
            return {*place_, window_->size()};
        }
        // Before it is mapped, the server has the window where Qt made it, not where Qt will put it.
        const std::optional<QPoint> real =
            CurrentPlatform() == PlatformKind::X11 && window_->testAttribute(Qt::WA_Mapped) ? ServerPosition()
                                                                                            : std::nullopt;
        return {real ? pixels::FromNative(*real) : window_->geometry().topLeft(), window_->size()};
    }

    // Where the server has the client area, in its own pixels; none when it cannot tell.
    std::optional<QPoint> ServerPosition() const {
        const std::optional<x11::ServerView> view = x11::ViewOf(*window_);
        return view ? std::optional(view->client.topLeft()) : std::nullopt;
    }

    QMargins FrameMargins() const {
        // In whole pixels of Qt's that cover the frame: Qt's own rounds to the nearest.
        const std::optional<x11::ServerView> view =
            CurrentPlatform() == PlatformKind::X11 ? x11::ViewOf(*window_) : std::nullopt;
        const std::optional<QMargins> native =
            view && !view->frame.isNull() ? std::optional(view->frame) : std::nullopt;
        if (native) {
            const qreal ratio = window_->devicePixelRatio();
            const auto cover = [ratio](int length) { return static_cast<int>(std::ceil(length / ratio)); };
            return {cover(native->left()), cover(native->top()), cover(native->right()),
                    cover(native->bottom())};
        }
        const QRect frame = window_->frameGeometry();
        const QRect client = window_->geometry();
        return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                frame.bottom() - client.bottom()};
    }

    void CentreOverOwner() {
        if (owner_ == nullptr) {
            return;
        }
        QRect client(QPoint(0, 0), window_->size());
        client.moveCenter(CentreOf(*owner_));
        window_->setGeometry(client);
    }

    // A dialog minimised with its owner is minimised with it; one left behind comes back with it.
    void FollowOwnersState() {
        if (window_ == nullptr || owner_ == nullptr || !window_->isVisible()) {
            return;
        }
        const bool ownerMinimised = owner_->isMinimized();
        if (ownerMinimised) {
            if (!window_->isMinimized()) {
                agenda_.Stop(stepAway_);
                window_->setWindowState(window_->windowState() | Qt::WindowMinimized);
            }
        } else if (window_->isMinimized()) {
            BringBack();
        } else if (ownerWasMinimised_) {
            // The window manager brought both back and activated the owner, which the dialog blocks.
            Activate();
        }
        ownerWasMinimised_ = ownerMinimised;
    }

    // A dialog minimised alone would leave its owner blocked, with nothing in sight to unblock it: it comes
    // back, unless its owner went too or the user asked to see the desktop.
    void ComeBackUnlessOwnerAway() {
        if (window_ == nullptr || !window_->isMinimized() || (owner_ != nullptr && owner_->isMinimized())) {
            return;
        }
        if (CurrentPlatform() == PlatformKind::X11 && x11::ShowingDesktop()) {
            return;
        }
        BringBack();
    }

    void WatchWorkspace(QWidget& window) {
        // The keeper's own: a message box's keeper goes with the box, and its watch of the owner with it.
        auto* events = new x11::ServerEvents(&window, this);
        connect(events, &x11::ServerEvents::WorkspaceChanged, this, [this] {
            if (window_ != nullptr && window_->isVisible()) {
                agenda_.Start(workspace_, kFollowTime);
            }
        });
    }

    // A dialog belongs on its owner's workspace: the owner moved takes it along, and the dialog moved alone
    // goes back. A window manager that keeps moving it elsewhere is not argued with for ever.
    void JoinOwnersWorkspace() {
        if (window_ == nullptr || owner_ == nullptr || !window_->isVisible()) {
            return;
        }
        const std::optional<std::uint32_t> mine = x11::WorkspaceOf(*window_);
        const std::optional<std::uint32_t> owners = x11::WorkspaceOf(*owner_);
        if (!mine || !owners || *mine == *owners) {
            workspaceRequests_ = 0;
            return;
        }
        if (workspaceRequests_ < kRetries) {
            ++workspaceRequests_;
            x11::PutOnWorkspace(*window_, *owners, true);
        }
    }

    void BringBack() {
        if (window_ == nullptr || !window_->isVisible() || !window_->isMinimized()) {
            return;
        }
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
        Activate();
    }

    void Activate() {
        window_->raise();
        // The modal dialog on top keeps the focus.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == window_) {
            window_->activateWindow();
        }
    }

    QPointer<QWidget> window_;
    WindowKind kind_;
    Agenda& agenda_;
    // The window the dialog opens over, whose screen it follows.
    QPointer<QWidget> owner_;
    // Where the dialog's client area was left, in the desktop's coordinates; none before the first showing,
    // which opens where the dialog was built to.
    std::optional<QPoint> place_;
    // When the program last placed the dialog, and how often it asks for the place again when the window
    // manager puts it elsewhere right after.
    std::optional<std::int64_t> placedAt_;
    int retries_ = 0;
    Agenda::Entry verify_ = 0;
    static constexpr int kRetries = 3;
    static constexpr std::chrono::milliseconds kVerifyTime{300};
    static constexpr std::chrono::milliseconds kOwnPlacement{1500};
    // The top left corner of the screen the dialog was last placed or left on.
    QPoint screenOrigin_;
    // Where the last move took the dialog, until it has stayed there a moment.
    std::optional<QPoint> moved_;
    // Where a showing that found no place of its own opened the dialog, as first seen in its own size and
    // state.
    std::optional<QPoint> opened_;
    Agenda::Entry settle_ = 0;
    static constexpr std::chrono::milliseconds kSettleTime{250};
    // How a fixed dialog is made no larger than its room, and its fixed size and ratio when last fitted.
    FitToRoom fit_;
    QSize fittedSize_;
    qreal fittedRatio_ = 0;
    // The window manager's frame around the dialog, as last seen, and the one it was last fitted to.
    QMargins margins_;
    QMargins fittedTo_;
    // How often, a moment apart, the frame is looked for after a showing until the window manager has drawn
    // one.
    Agenda::Entry frameCheck_ = 0;
    int frameChecks_ = 0;
    static constexpr int kFrameChecks = 5;
    // The dialog follows its owner once the owner and the screens have been still a moment: a change of
    // monitors passes through screens and places that last a few milliseconds, which it does not chase.
    Agenda::Entry follow_ = 0;
    static constexpr std::chrono::milliseconds kFollowTime{200};
    // A dialog minimised waits as long to see whether its owner goes too; a change of workspace as long to
    // see where both end.
    Agenda::Entry stepAway_ = 0;
    // Whether the owner was minimised when last seen.
    bool ownerWasMinimised_ = false;
    // A window with no place of its own is being shown in the middle of its owner.
    bool centring_ = false;
    Agenda::Entry workspace_ = 0;
    int workspaceRequests_ = 0;
    // A dialog too large for the area scrolls: the size it needs to show everything at once, and the size
    // the program gave it last.
    std::optional<QSize> whole_;
    QSize scrolledSize_;
};

} // namespace

OwnerPolicy* KeepWithOwner(QWidget* window, WindowKind kind, FitToRoom fit, Agenda& agenda, QObject* parent) {
    return new StayWithOwner(window, kind, std::move(fit), agenda, parent);
}

} // namespace desktop
