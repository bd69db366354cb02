// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/platform_kind.h"

#include <QGuiApplication>
#include <QString>

namespace desktop {

using namespace Qt::StringLiterals;

PlatformKind CurrentPlatform() {
    // Qt names its platform plugins so: "xcb" for X11, "wayland" and "wayland-egl" for Wayland.
    const QString name = QGuiApplication::platformName();
    if (name == u"xcb"_s) {
        return PlatformKind::X11;
    }
    if (name.startsWith(u"wayland"_s)) {
        return PlatformKind::Wayland;
    }
    return PlatformKind::Other;
}

} // namespace desktop
