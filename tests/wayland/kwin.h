// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "tests/e2e_support/e2e.h"
#include "tests/wayland/weston.h"

#include <optional>

#include <QProcessEnvironment>
#include <QSize>
#include <QString>

namespace wayland_test {

// Why the KWin tests cannot run on this machine; empty when they can.
QString KWinMissingPieces();

// A private kwin_wayland with one virtual output of `output` size, on a session bus and user folders of its
// own; stopped on destruction. The user's view of it comes through KWin's scripting over that bus.
class KWin {
public:
    explicit KWin(QSize output);
    ~KWin();
    KWin(const KWin&) = delete;
    KWin& operator=(const KWin&) = delete;

    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }

    // The clean environment on `folders` for a Qt client of this KWin.
    QProcessEnvironment ClientEnvironment(const e2e::UserFolders& folders) const;
    // Runs `script` in KWin's scripting; true once KWin has run it. What it prints goes to Log().
    bool RunScript(const QString& script);
    QString Log() const;

private:
    e2e::UserFolders folders_;
    std::optional<Child> bus_;
    std::optional<Child> server_;
    QString address_;
    QString error_;
    int scripts_ = 0;
};

} // namespace wayland_test
