// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/work_area.h"

#include "desktop/pixels.h"
#include "desktop/platform_kind.h"
#include "desktop/x11.h"

#include <optional>

#include <QGuiApplication>
#include <QScreen>

namespace desktop {

// Works out the primary screen's usable rectangle anew on each call and, separately, signals when
// it may have changed. The signal carries no rectangle, so a listener has to call the function
// again. Without a primary screen the result is an empty rectangle.
QRect WorkArea() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return {};
    }
    if (CurrentPlatform() != PlatformKind::X11) {
        return screen->availableGeometry();
    }
    const std::optional<pixels::NativeArea> native = pixels::NativeWorkArea(*screen);
    // With no native area to go by, the whole screen is taken, bars included.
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
    // Screens already present are not announced by screenAdded, so they are taken up here.
    for (QScreen* screen : QGuiApplication::screens()) {
        Watch(screen);
    }
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &WorkAreaWatcher::Watch);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &WorkAreaWatcher::Notify);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &WorkAreaWatcher::Notify);
}

// Defined here because the header only forward-declares RootPropertyWatcher, and unique_ptr needs
// the complete type to delete it.
WorkAreaWatcher::~WorkAreaWatcher() = default;

void WorkAreaWatcher::Watch(QScreen* screen) {
    // Unique connections: a screen that becomes the primary one again is not watched twice.
    connect(screen, &QScreen::geometryChanged, this, &WorkAreaWatcher::Notify, Qt::UniqueConnection);
    connect(screen, &QScreen::availableGeometryChanged, this, &WorkAreaWatcher::Notify, Qt::UniqueConnection);
    // A screen added later counts as a change itself; during construction no listener can be
    // connected yet, so the signal goes unheard.
    Notify();
}

void WorkAreaWatcher::Notify() {
    Q_EMIT Changed();
}

} // namespace desktop
