// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace desktop {

// What a window lets the user do with it through the window manager.
enum class WindowKind {
    // Covers the work area: no frame, and the window manager offers to minimise and close it, nothing more.
    Fixed,
    // A modal dialog: a caption with the system menu and a close button; it can be moved, and it goes with
    // its
    // owner when that is minimised. No minimise or maximise button.
    Dialog,
    // A modal dialog that can also be resized, such as the colour dialog.
    ResizableDialog,
};

} // namespace desktop
