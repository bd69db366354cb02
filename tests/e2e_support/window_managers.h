// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "tests/e2e_support/e2e.h"

#include <memory>
#include <vector>

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace e2e {

// The window managers the end-to-end tests run besides XServer's own openbox.
enum class WindowManagerKind { Openbox, Fluxbox, Metacity, KWin };

// A window manager on a server started without one, which can be replaced and scripted. KWin runs on a
// private session bus, and without compositing unless `compositing` is set. Stopped on destruction.
class ManagedWindowManager {
public:
    ManagedWindowManager(const XServer& server, WindowManagerKind kind, bool compositing = false);
    ~ManagedWindowManager();
    ManagedWindowManager(const ManagedWindowManager&) = delete;
    ManagedWindowManager& operator=(const ManagedWindowManager&) = delete;

    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }

    // Starts another instance of the same window manager with --replace and waits until it has taken the
    // display over; the old one ends.
    bool Replace();

    // KWin only: runs `script` (KWin's JavaScript) in the window manager through its D-Bus interface.
    bool RunKWinScript(const QString& script);

private:
    bool Start(bool replace);
    bool StartBus();

    const XServer& server_;
    WindowManagerKind kind_;
    bool compositing_;
    QTemporaryDir folder_;
    std::vector<std::unique_ptr<QProcess>> instances_;
    std::unique_ptr<PrivateBus> bus_;
    QString busAddress_;
    int scripts_ = 0;
    QString error_;
};

// The window that the window manager announces as its own (_NET_SUPPORTING_WM_CHECK); empty without one.
QString SupportingWindow(const XServer& server);

} // namespace e2e
