// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/work_area.h"

#include "desktop/pixels.h"
#include "desktop/platform_kind.h"
#include "desktop/scale.h"
#include "desktop/wayland.h"
#include "desktop/x11.h"
#include "desktop/x11_window.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPalette>
#include <QPointF>
#include <QScreen>
#include <QSizeF>
#include <QWidget>

namespace desktop {

namespace {

// Where the client area goes for the frame's outer edge to lie on `area`.
QRect ClientArea(const QRect& area, const QMargins& frame) {
    const QRect client = area.marginsRemoved(frame);
    return client.isEmpty() ? area : client;
}

// How many times the window is looked at again after a new work area or window manager: for 25 seconds,
// at 50 ms, 100 ms, 200 ms ...
constexpr int kFollowUps = 9;

// Corrections in a row after which a window manager that keeps refusing is left alone until the next
// change of the work area, the screens or the window manager.
constexpr int kMostCorrections = 12;

} // namespace

QRect WorkArea() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return {};
    }
    if (CurrentPlatform() != PlatformKind::X11) {
        return screen->availableGeometry();
    }
    const std::optional<pixels::NativeArea> native = pixels::NativeWorkArea(*screen);
    if (!native) {
        return screen->geometry();
    }
    return pixels::ToLogical(*screen, native->screen, native->area);
}

WorkAreaWatcher::WorkAreaWatcher(QObject* parent) : QObject(parent) {
    if (CurrentPlatform() == PlatformKind::X11) {
        // The window manager's announcements of a new work area.
        announcements_ = std::make_unique<x11::RootPropertyWatcher>(x11::Atom("_NET_WORKAREA"), this,
                                                                    [this] { Notify(); });
    }
    for (QScreen* screen : QGuiApplication::screens()) {
        Watch(screen);
    }
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &WorkAreaWatcher::Watch);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &WorkAreaWatcher::Notify);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &WorkAreaWatcher::Notify);
}

WorkAreaWatcher::~WorkAreaWatcher() = default;

void WorkAreaWatcher::Watch(QScreen* screen) {
    // Unique connections: a screen that becomes the primary one again is not watched twice.
    connect(screen, &QScreen::geometryChanged, this, &WorkAreaWatcher::Notify, Qt::UniqueConnection);
    connect(screen, &QScreen::availableGeometryChanged, this, &WorkAreaWatcher::Notify, Qt::UniqueConnection);
    Notify();
}

void WorkAreaWatcher::Notify() {
    Q_EMIT Changed();
}

WorkAreaCover::WorkAreaCover(QWidget* window) : QObject(window), window_(window) {
    auto* watcher = new WorkAreaWatcher(this);
    connect(watcher, &WorkAreaWatcher::Changed, this, &WorkAreaCover::Renew);
    // A new scale gives the same work area other logical pixels, at times without a new screen geometry. A
    // compositor's new scale is left to the surface it makes anew (desktop/wayland).
    if (CurrentPlatform() != PlatformKind::Wayland) {
        auto* scale = new ScaleWatcher(this);
        connect(scale, &ScaleWatcher::Changed, this, &WorkAreaCover::Renew);
    }
    window->installEventFilter(this);
    verifyTimer_.setSingleShot(true);
    connect(&verifyTimer_, &QTimer::timeout, this, &WorkAreaCover::Verify);
    if (CurrentPlatform() == PlatformKind::X11) {
        auto* server = new x11::ServerEvents(window);
        connect(server, &x11::ServerEvents::WindowChanged, this, &WorkAreaCover::ScheduleVerify);
        connect(server, &x11::ServerEvents::WindowManagerChanged, this, &WorkAreaCover::Renew);
    }
}

void WorkAreaCover::Cover() {
    if (window_ == nullptr || !window_->isVisible() || window_->isMinimized()) {
        return;
    }
    if (CurrentPlatform() == PlatformKind::Wayland) {
        wayland::AskToBeMaximised(window_);
        return;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    const std::optional<pixels::NativeArea> native =
        CurrentPlatform() == PlatformKind::X11 && screen != nullptr ? pixels::NativeWorkArea(*screen)
                                                                    : std::nullopt;
    if (!native) {
        window_->setGeometry(WorkArea());
        return;
    }
    // The window manager's frame, if it put one round the window all the same, stays on the work area too.
    const std::optional<x11::ServerView> view = x11::ViewOf(*window_);
    const QRect client = ClientArea(native->area, view ? view->frame : QMargins());
    // Full screen lies over the panels whatever size it has. A window that covers the work area is counted
    // as maximised by some window managers, and left so: only a maximised state that holds it elsewhere
    // goes.
    if (view && (view->fullScreen || (view->maximised && view->client != client))) {
        x11::ClearSizingStates(*window_, view->maximised && view->client != client);
    }
    window_->setGeometry(pixels::ToLogical(*screen, native->screen, client));
    // Qt's scaled geometry misses the exact pixels by one or two at a fractional scale; the server is told
    // them after Qt, and the pixels that Qt's backing store does not reach show the window's own face.
    x11::AllowEveryPixelSize(*window_);
    x11::ConfigureClient(*window_, client);
    x11::SetBackground(*window_, window_->palette().color(window_->backgroundRole()));
}

void WorkAreaCover::Renew() {
    corrections_ = 0;
    followUps_ = kFollowUps;
    Cover();
    ScheduleVerify();
}

void WorkAreaCover::ScheduleVerify() {
    if (!verifyTimer_.isActive()) {
        verifyTimer_.start(0);
    }
}

void WorkAreaCover::Verify() {
    if (window_ == nullptr || !window_->isVisible() || window_->isMinimized() ||
        CurrentPlatform() != PlatformKind::X11) {
        return;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    const std::optional<x11::ServerView> view = x11::ViewOf(*window_);
    const std::optional<pixels::NativeArea> native =
        screen != nullptr ? pixels::NativeWorkArea(*screen) : std::nullopt;
    // A window manager that is still taking the display over hides the window, announces a work area and
    // places the window again as it goes, not always telling the window of each step: the window is looked
    // at again for a while, later each time.
    if (followUps_ > 0) {
        --followUps_;
        verifyTimer_.start(50 << (kFollowUps - followUps_ - 1));
    }
    // A window that the window manager has hidden (minimised, or the desktop shown) is left where it is; one
    // that a window manager left unmapped as it handed the display over is mapped again.
    if (view && view->withdrawn && corrections_ < kMostCorrections) {
        ++corrections_;
        x11::MapAgain(*window_);
        return;
    }
    if (!view || !view->viewable || !native) {
        return;
    }
    if (view->client == ClientArea(native->area, view->frame) && !view->fullScreen) {
        corrections_ = 0;
        // The window is where it belongs, but Qt may have been told otherwise. Up to half a logical pixel
        // and one more is Qt's rounding at a fractional scale, not a stale size.
        const qreal ratio = window_->devicePixelRatioF();
        const QSizeF laidOut = QSizeF(window_->size()) * ratio;
        const qreal rounding = ratio / 2 + 1;
        if (std::abs(laidOut.width() - view->client.width()) > rounding ||
            std::abs(laidOut.height() - view->client.height()) > rounding) {
            x11::ReportGeometryToQt(*window_, view->client);
        }
        return;
    }
    if (corrections_ >= kMostCorrections) {
        return;
    }
    ++corrections_;
    Cover();
    // A window manager that ignores a request says nothing: the window is looked at again a little later.
    if (!verifyTimer_.isActive()) {
        verifyTimer_.start(25 << std::min(corrections_, 7));
    }
}

bool WorkAreaCover::eventFilter(QObject* watched, QEvent* event) {
    // A window manager that moves or resizes the window all the same (or a screen change that does) is
    // answered by putting it back on the work area; on X11 once the server's own view says it is elsewhere.
    // A compositor that places windows is never argued with.
    if (watched == window_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        event->spontaneous()) {
        if (CurrentPlatform() == PlatformKind::X11) {
            ScheduleVerify();
        } else if (CurrentPlatform() != PlatformKind::Wayland) {
            Cover();
        }
    }
    return false;
}

} // namespace desktop
