// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace desktop {

// The kinds of desktop the program knows how to fit into.
enum class PlatformKind {
    // An X server: the program places its windows and reads the work area from the window manager.
    X11,
    // A Wayland compositor: it places every window; a client can neither place one nor learn the work area.
    Wayland,
    // Anything else (Qt's offscreen platform in tests, for one): Qt's own idea of the screens counts.
    Other,
};

// The one place that says which desktop this is. Valid once the application object exists.
PlatformKind CurrentPlatform();

} // namespace desktop
