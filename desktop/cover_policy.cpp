// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/cover_policy.h"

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
#include <optional>

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPalette>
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

// Whether a window held full screen by the window manager lies over panels: it covers the whole screen, which
// is more than the work area.
bool OverPanels(const pixels::NativeArea& native) {
    return native.area != native.screen;
}

// How many times the window is looked at again after a new work area or window manager: for 25 seconds,
// at 50 ms, 100 ms, 200 ms ...
constexpr int kFollowUps = 9;
constexpr std::chrono::milliseconds kFirstFollowUp{50};

// Corrections in a row after which a window manager that keeps refusing is left alone until the next
// change of the work area, the screens or the window manager; and the wait before the first look at one.
constexpr int kMostCorrections = 12;
constexpr std::chrono::milliseconds kFirstRetry{25};

} // namespace

CoverPolicy::CoverPolicy(QWidget* window, Agenda& agenda, QObject* parent)
    : QObject(parent), window_(window), agenda_(agenda), look_(agenda.Add([this] { Reconcile(); })),
      followUp_(agenda.Add([this] { FollowUp(); }, Agenda::Kind::Watch)) {
    auto* watcher = new WorkAreaWatcher(this);
    connect(watcher, &WorkAreaWatcher::Changed, this, &CoverPolicy::Renew);
    // A new scale gives the same work area other logical pixels, at times without a new screen geometry. A
    // compositor's new scale is left to the surface it makes anew (desktop/wayland).
    if (CurrentPlatform() != PlatformKind::Wayland) {
        auto* scale = new ScaleWatcher(this);
        connect(scale, &ScaleWatcher::Changed, this, &CoverPolicy::Renew);
    }
    window->installEventFilter(this);
    if (CurrentPlatform() == PlatformKind::X11) {
        auto* server = new x11::ServerEvents(window, this);
        connect(server, &x11::ServerEvents::WindowChanged, this, &CoverPolicy::Look);
        connect(server, &x11::ServerEvents::WindowManagerChanged, this, &CoverPolicy::Renew);
    }
}

void CoverPolicy::Cover() {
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
    // A window that covers the work area is counted as maximised by some window managers, and one that
    // covers a screen with no panels as full screen (metacity): those states are left, and only one that
    // holds the window elsewhere goes.
    if (view && ((view->fullScreen && OverPanels(*native)) || (view->maximised && view->client != client))) {
        x11::ClearSizingStates(*window_, view->maximised && view->client != client);
    }
    window_->setGeometry(pixels::ToLogical(*screen, native->screen, client));
    // Qt's scaled geometry misses the exact pixels by one or two at a fractional scale; the server is told
    // them after Qt, and the pixels that Qt's backing store does not reach show the window's own face.
    x11::AllowEveryPixelSize(*window_);
    x11::ConfigureClient(*window_, client);
    x11::SetBackground(*window_, window_->palette().color(window_->backgroundRole()));
}

void CoverPolicy::Renew() {
    corrections_ = 0;
    Cover();
    Look();
    // A window manager that is still taking the display over hides the window, announces a work area and
    // places the window again as it goes, not always telling the window of each step: the window is looked
    // at again for a while, later each time.
    if (CurrentPlatform() == PlatformKind::X11) {
        followUps_ = kFollowUps;
        agenda_.Start(followUp_, kFirstFollowUp);
    }
}

void CoverPolicy::Look() {
    if (CurrentPlatform() == PlatformKind::X11 && !agenda_.Scheduled(look_)) {
        agenda_.Start(look_, std::chrono::milliseconds(0));
    }
}

void CoverPolicy::FollowUp() {
    Reconcile();
    if (--followUps_ > 0) {
        agenda_.Start(followUp_, kFirstFollowUp * (1 << (kFollowUps - followUps_)));
    }
}

void CoverPolicy::Reconcile() {
    if (window_ == nullptr || !window_->isVisible() || window_->isMinimized() ||
        CurrentPlatform() != PlatformKind::X11) {
        return;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    const std::optional<x11::ServerView> view = x11::ViewOf(*window_);
    const std::optional<pixels::NativeArea> native =
        screen != nullptr ? pixels::NativeWorkArea(*screen) : std::nullopt;
    // A window manager says nothing when it ignores a request: the window is looked at again a little later
    // each time, until it is where it belongs or the window manager has refused often enough.
    const auto retry = [this] {
        if (corrections_ < kMostCorrections) {
            ++corrections_;
            agenda_.Start(look_, kFirstRetry * (1 << std::min(corrections_, 7)));
            return true;
        }
        return false;
    };
    // A window that the window manager has hidden (minimised, or the desktop shown) is left where it is; one
    // that a window manager left unmapped as it handed the display over is mapped again.
    if (view && view->withdrawn) {
        if (retry()) {
            x11::MapAgain(*window_);
        }
        return;
    }
    if (!view || !view->viewable || !native) {
        return;
    }
    if (view->client == ClientArea(native->area, view->frame) && !(view->fullScreen && OverPanels(*native))) {
        corrections_ = 0;
        agenda_.Stop(look_);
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
    if (retry()) {
        Cover();
    }
}

bool CoverPolicy::eventFilter(QObject* watched, QEvent* event) {
    // A window manager that moves or resizes the window all the same (or a screen change that does) is
    // answered by putting it back on the work area; on X11 once the server's own view says it is elsewhere.
    // A compositor that places windows is never argued with.
    if (watched == window_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        event->spontaneous()) {
        if (CurrentPlatform() == PlatformKind::X11) {
            Look();
        } else if (CurrentPlatform() != PlatformKind::Wayland) {
            Cover();
        }
    }
    return false;
}

} // namespace desktop
