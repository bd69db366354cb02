// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/desktop_window.h"

#include "desktop/window_keeper.h"
#include "desktop/work_area.h"

namespace platform {

WorkAreaWindow::WorkAreaWindow(QWidget* window) {
    // The hints first: the cover's own watch sees the window only as the keeper leaves it.
    desktop::KeepWindow(window, desktop::WindowKind::Fixed);
    cover_ = new desktop::WorkAreaCover(window);
}

void WorkAreaWindow::Cover() {
    cover_->Cover();
}

void KeepResizableDialog(QWidget* dialog) {
    desktop::KeepWindow(dialog, desktop::WindowKind::ResizableDialog);
}

} // namespace platform
