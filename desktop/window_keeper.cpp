// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/window_keeper.h"

#include "desktop/agenda.h"
#include "desktop/cover_policy.h"
#include "desktop/owner_policy.h"
#include "desktop/platform_kind.h"
#include "desktop/wayland.h"
#include "desktop/x11.h"
#include "desktop/x11_window.h"

#include <utility>

#include <QEvent>
#include <QLatin1StringView>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace desktop {

namespace {

// One per window: the hints its kind asks of the window manager, the policy it is held to, and the agenda of
// what that policy does later. Says on the window whether it has settled.
class WindowKeeper : public QObject {
public:
    WindowKeeper(QWidget* window, WindowKind kind, FitToRoom fit)
        : QObject(window), window_(window), kind_(kind), agenda_(new Agenda(this)) {
        setObjectName(kName);
        // The agenda is the keeper's first child, gone before the policy that fills it.
        if (kind == WindowKind::Fixed) {
            cover_ = new CoverPolicy(window, *agenda_, this);
        } else {
            owner_ = KeepWithOwner(window, kind, std::move(fit), *agenda_, this);
        }
        // Installed after the policy's, so seen first: the hints are set before the policy sees a showing.
        window->installEventFilter(this);
        if (CurrentPlatform() == PlatformKind::X11) {
            connect(agenda_, &Agenda::SettledChanged, this, [this](bool settled) {
                if (window_ != nullptr) {
                    x11::SaySettled(*window_, settled);
                }
            });
        }
    }

    // How the functions below find the keeper of a window.
    static constexpr QLatin1StringView kName{"kl_window_keeper"};

    static WindowKeeper* Of(const QWidget& window) {
        // Only KeepWindow makes a child of this name.
        return static_cast<WindowKeeper*>(
            window.findChild<QObject*>(QString(kName), Qt::FindDirectChildrenOnly));
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The native window exists by now and is not yet mapped, so the window manager reads the hints when
        // it takes the window on.
        if (watched == window_ && event->type() == QEvent::Show && CurrentPlatform() == PlatformKind::X11) {
            x11::SetMotifHints(window_, kind_);
            x11::SaySettled(*window_, agenda_->Settled());
        }
        return false;
    }

    Agenda& Schedule() { return *agenda_; }
    const Agenda& Schedule() const { return *agenda_; }
    CoverPolicy* Cover() { return cover_; }
    OwnerPolicy* Owner() { return owner_; }

private:
    QPointer<QWidget> window_;
    WindowKind kind_;
    Agenda* agenda_;
    CoverPolicy* cover_ = nullptr;
    OwnerPolicy* owner_ = nullptr;
};

} // namespace

void KeepWindow(QWidget* window, WindowKind kind, FitToRoom fit) {
    new WindowKeeper(window, kind, std::move(fit));
    if (CurrentPlatform() == PlatformKind::Wayland) {
        wayland::KeepWindow(window, kind);
    }
}

void CoverWorkArea(QWidget& window) {
    if (WindowKeeper* keeper = WindowKeeper::Of(window); keeper != nullptr && keeper->Cover() != nullptr) {
        keeper->Cover()->Cover();
    }
}

bool Settled(const QWidget& window) {
    const WindowKeeper* keeper = WindowKeeper::Of(window);
    return keeper == nullptr || keeper->Schedule().Settled();
}

void SetKeeperClockForTests(const QWidget& window, std::function<std::int64_t()> clock) {
    if (WindowKeeper* keeper = WindowKeeper::Of(window)) {
        keeper->Schedule().SetClockForTests(std::move(clock));
    }
}

std::optional<std::int64_t> RunKeeperForTests(const QWidget& window) {
    WindowKeeper* keeper = WindowKeeper::Of(window);
    if (keeper == nullptr) {
        return std::nullopt;
    }
    keeper->Schedule().RunDueForTests();
    return keeper->Schedule().NextDueForTests();
}

void PlaceOverOwner(QWidget* dialog, const QWidget* owner) {
    WindowKeeper* keeper = WindowKeeper::Of(*dialog);
    if (owner != nullptr && keeper != nullptr && keeper->Owner() != nullptr &&
        CurrentPlatform() != PlatformKind::Wayland) {
        keeper->Owner()->PlaceOver(*owner);
    }
}

} // namespace desktop
