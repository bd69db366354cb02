// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/wayland.h"

#include <cstdio>
#include <cstdlib>

#include <QWidget>

namespace desktop::wayland {

void AskToBeMaximised(QWidget* window) {
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void EndProcess(int exitCode) {
    // Qt 6.4's Wayland plugin can deadlock while it stops its event threads (a read that this thread
    // prepared is never taken), so the process ends before that; the compositor frees what it held on the
    // disconnect.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

} // namespace desktop::wayland
