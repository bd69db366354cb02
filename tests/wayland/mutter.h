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

// Why the mutter tests cannot run on this machine; empty when they can.
QString MutterMissingPieces();

// A private mutter, GNOME's compositor, as a Wayland compositor nested in the X display `xDisplay`: one
// output of `output` size in an X window at the top left, whose pixels the X screen shows, and a seat fed by
// that window's keyboard and pointer. On a session bus and user folders of its own; stopped on destruction.
class Mutter {
public:
    Mutter(QSize output, const QString& xDisplay);
    ~Mutter();
    Mutter(const Mutter&) = delete;
    Mutter& operator=(const Mutter&) = delete;

    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }

    // The clean environment on `folders` for a Qt client of this mutter.
    QProcessEnvironment ClientEnvironment(const e2e::UserFolders& folders) const;
    QString Log() const;

private:
    e2e::UserFolders folders_;
    std::optional<Child> bus_;
    std::optional<Child> server_;
    QString error_;
};

} // namespace wayland_test
