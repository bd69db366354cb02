// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QWidget;

namespace platform {

// A borderless window that covers the desktop's work area whenever it is shown and not minimised, and that
// the user may minimise and leave on its workspace like any other.
class WorkAreaWindow {
public:
    explicit WorkAreaWindow(QWidget* window);

    // Puts the window on the work area now, if it is visible and not minimised.
    void Cover();

private:
    QWidget* window_;
};

// Keeps a dialog that the program did not build itself (Qt's colour dialog) as the program keeps its own: it
// opens over its owner, stays whole on the screen, may be resized, and goes and comes with its owner.
void KeepResizableDialog(QWidget* dialog);

} // namespace platform
