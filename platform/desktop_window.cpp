// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/desktop_window.h"

#include "desktop/window_keeper.h"

namespace platform {

// Hands windows to the desktop layer together with the kind they are kept as; Cover() dereferences
// the window given at construction, which must still exist then.
WorkAreaWindow::WorkAreaWindow(QWidget* window) : window_(window) {
    desktop::KeepWindow(window, desktop::WindowKind::Fixed);
}

void WorkAreaWindow::Cover() {
    desktop::CoverWorkArea(*window_);
}

void KeepResizableDialog(QWidget* dialog) {
    desktop::KeepWindow(dialog, desktop::WindowKind::ResizableDialog);
}

} // namespace platform
