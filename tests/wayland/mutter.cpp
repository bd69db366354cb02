// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/wayland/mutter.h"

#include <csignal>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace wayland_test {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Runs a private mutter for the tests, on a D-Bus session bus started just for it. The constructor
// brings up the bus, reads its address from the file that takes its output, and only then starts
// mutter with that address and this fixed socket name. A step that fails puts its reason in error_
// and returns, so ok() turns false and the processes of later steps are never started. Clients
// find mutter by the same socket name, joined to its runtime folder.
const QString kSocket = u"wayland-klyetnik"_s;

} // namespace

QString MutterMissingPieces() {
    QStringList missing;
    for (const QString& tool : {u"mutter"_s, u"dbus-daemon"_s}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            missing.append(tool);
        }
    }
    if (!missing.isEmpty()) {
        return u"not installed: "_s + missing.join(u", "_s) + u" (tools/deps.sh test installs them)"_s;
    }
    return MissingPieces();
}

Mutter::Mutter(QSize output, const QString& xDisplay) {
    if (!folders_.Ok()) {
        error_ = u"no temporary user folders for mutter"_s;
        return;
    }
    // A session bus of its own: mutter will not run without one.
    const QString busFile = QDir(folders_.Path()).filePath(u"bus.out"_s);
    bus_.emplace(QStringList{u"dbus-daemon"_s, u"--session"_s, u"--nofork"_s, u"--print-address=1"_s},
                 e2e::CleanEnvironment(folders_), folders_.Path(), busFile);
    QString address;
    // The wait ends on an address or on a dead bus, so a bus that fails at once does not use up
    // the timeout; the check of `address` after it tells the two apart.
    if (!bus_->error().isEmpty() || !e2e::WaitFor([&] {
            QFile bus(busFile);
            address = bus.open(QIODevice::ReadOnly) ? QString::fromUtf8(bus.readLine()).trimmed() : QString();
            return !address.isEmpty() || !bus_->Running();
        }) ||
        address.isEmpty()) {
        error_ = u"no session bus for mutter"_s;
        return;
    }
    QProcessEnvironment environment = e2e::CleanEnvironment(folders_);
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, address);
    environment.insert(u"DISPLAY"_s, xDisplay);
    // The size of the nested output.
    environment.insert(u"MUTTER_DEBUG_DUMMY_MODE_SPECS"_s,
                       u"%1x%2"_s.arg(output.width()).arg(output.height()));
    // GNOME's own settings, Alt+F4 among its key bindings, come from the installed defaults.
    environment.insert(u"GSETTINGS_BACKEND"_s, u"memory"_s);
    server_.emplace(QStringList{u"mutter"_s, u"--wayland"_s, u"--nested"_s, u"--no-x11"_s,
                                u"--wayland-display"_s, kSocket},
                    environment, folders_.Path(), QDir(folders_.Path()).filePath(u"mutter.log"_s));
    if (!server_->error().isEmpty()) {
        error_ = server_->error();
        return;
    }
    const bool up = e2e::WaitFor(
        [&] { return !server_->Running() || QFile::exists(QDir(folders_.RuntimeDir()).filePath(kSocket)); },
        30s);
    // The wait also succeeds when mutter has exited, so `up` alone proves nothing: the process
    // must still be running.
    if (!up || !server_->Running()) {
        error_ = u"mutter did not come up:\n"_s + Log();
    }
}

Mutter::~Mutter() {
    // mutter goes first, while the bus it depends on is still there. Either optional is empty if
    // the constructor returned early.
    for (std::optional<Child>* child : {&server_, &bus_}) {
        if (*child) {
            (*child)->Signal(SIGTERM);
            (*child)->WaitForExit(5s);
        }
    }
}

QProcessEnvironment Mutter::ClientEnvironment(const e2e::UserFolders& folders) const {
    QProcessEnvironment environment = e2e::CleanEnvironment(folders);
    // A full path, because the client's runtime folder comes from `folders` and is not the one
    // that holds mutter's socket.
    environment.insert(u"WAYLAND_DISPLAY"_s, QDir(folders_.RuntimeDir()).filePath(kSocket));
    environment.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
    return environment;
}

QString Mutter::Log() const {
    QFile file(QDir(folders_.Path()).filePath(u"mutter.log"_s));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

} // namespace wayland_test
