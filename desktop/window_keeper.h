// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QWidget;

namespace desktop {

// What a window lets the user do with it through the window manager.
enum class WindowKind {
    // Covers the work area: no frame, and the window manager offers neither to move, resize, minimise,
    // maximise nor decorate it.
    Fixed,
    // A modal dialog: a caption with the system menu and a close button; it can be moved, nothing more.
    Dialog,
    // A modal dialog that can also be resized, such as the colour dialog.
    ResizableDialog,
};

// Asks the desktop, each time `window` is shown, to offer only what its kind allows, and brings the window
// back at once should the desktop minimise it all the same.
void KeepWindow(QWidget* window, WindowKind kind);

// Keeps `dialog` on the screen that `owner` lies on, when it would open on another one, at its place relative
// to the top left corner of the screen: a dialog opens over the main window whichever monitor is the primary
// one. Call it before each showing.
void PlaceOverOwner(QWidget* dialog, const QWidget* owner);

// Tells the keeper of `dialog` that the dialog has just been built again at a new scale: a dialog drawn
// smaller to fit its screen is fitted again from the sizes it has now.
void Rebuilt(QWidget* dialog);

} // namespace desktop
