// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/wayland/kwin.h"

#include <csignal>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace wayland_test {

using namespace Qt::StringLiterals;

namespace {

// A bare socket name, which KWin creates in its own runtime folder; the constructor and
// ClientEnvironment() both join it to that folder to get the full path.
const QString kSocket = u"wayland-klyetnik"_s;

} // namespace

// Tools that only KWin needs are looked up first, and all the absent ones are named in one
// message. With none absent, the answer is that of MissingPieces().
QString KWinMissingPieces() {
    QStringList missing;
    for (const QString& tool : {u"kwin_wayland"_s, u"dbus-daemon"_s, u"dbus-send"_s}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            missing.append(tool);
        }
    }
    if (!missing.isEmpty()) {
        return u"not installed: "_s + missing.join(u", "_s) + u" (tools/deps.sh test installs them)"_s;
    }
    return MissingPieces();
}

// Each step needs the one before: folders, copied binary, bus address, server. A step that fails
// sets error_ and returns, leaving the later optionals empty, so callers check ok() before using
// the object.
KWin::KWin(QSize output) {
    if (!folders_.Ok() || !QDir(folders_.Path()).mkpath(u"bin"_s)) {
        error_ = u"no temporary user folders for KWin"_s;
        return;
    }
    // Debian's kwin_wayland carries the file capability to raise its priority; where the process may not
    // hold it (a container), the binary cannot be started at all, and a copy without it can. The copy keeps
    // the name, by which KWin's platform plugin knows its host.
    const QString kwin = QDir(folders_.Path()).filePath(u"bin/kwin_wayland"_s);
    if (!QFile::copy(QStandardPaths::findExecutable(u"kwin_wayland"_s), kwin) ||
        !QFile::setPermissions(kwin, QFile::ReadOwner | QFile::ExeOwner)) {
        error_ = u"cannot copy kwin_wayland"_s;
        return;
    }
    // A session bus of its own, and KWin on it: both children of the test, so that both end with it.
    const QString busFile = QDir(folders_.Path()).filePath(u"bus.out"_s);
    // With --nofork the daemon stays the very process that bus_ watches, and its address arrives
    // as the first line of busFile.
    bus_.emplace(QStringList{u"dbus-daemon"_s, u"--session"_s, u"--nofork"_s, u"--print-address=1"_s},
                 e2e::CleanEnvironment(folders_), folders_.Path(), busFile);
    // The wait also ends when the daemon dies, so a true result is not enough: the address is
    // tested once more after it.
    if (!bus_->error().isEmpty() || !e2e::WaitFor([&] {
            QFile bus(busFile);
            address_ =
                bus.open(QIODevice::ReadOnly) ? QString::fromUtf8(bus.readLine()).trimmed() : QString();
            return !address_.isEmpty() || !bus_->Running();
        }) ||
        address_.isEmpty()) {
        error_ = u"no session bus for KWin"_s;
        return;
    }
    QProcessEnvironment environment = e2e::CleanEnvironment(folders_);
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, address_);
    // What scripts print.
    environment.insert(u"QT_LOGGING_RULES"_s, u"kwin_scripting.debug=true"_s);
    // Starts the copy by its full path, not the kwin_wayland found on the PATH.
    server_.emplace(QStringList{kwin, u"--virtual"_s, u"--width"_s, QString::number(output.width()),
                                u"--height"_s, QString::number(output.height()), u"--socket"_s, kSocket},
                    environment, folders_.Path(), QDir(folders_.Path()).filePath(u"kwin.log"_s));
    if (!server_->error().isEmpty()) {
        error_ = server_->error();
        return;
    }
    const bool up = e2e::WaitFor(
        [&] {
            // A dead server ends the wait at once instead of using up the 30 seconds; the
            // Running() test below turns that into an error.
            if (!server_->Running()) {
                return true;
            }
            // The socket alone does not show that scripting answers, so a small script must get
            // through as well. Each failed try uses up a script number.
            return QFile::exists(QDir(folders_.RuntimeDir()).filePath(kSocket)) &&
                   RunScript(u"print(\"klyetnik: up\");"_s);
        },
        30s);
    if (!up || !server_->Running()) {
        error_ = u"KWin did not come up:\n"_s + Log();
    }
}

KWin::~KWin() {
    // KWin goes first, while its bus still runs. An optional left empty by a failed constructor is
    // skipped.
    for (std::optional<Child>* child : {&server_, &bus_}) {
        if (*child) {
            (*child)->Signal(SIGTERM);
            (*child)->WaitForExit(5s);
        }
    }
}

QProcessEnvironment KWin::ClientEnvironment(const e2e::UserFolders& folders) const {
    QProcessEnvironment environment = e2e::CleanEnvironment(folders);
    // A full path, because a client looks for a bare name in its own XDG_RUNTIME_DIR, and
    // `folders` is not KWin's set.
    environment.insert(u"WAYLAND_DISPLAY"_s, QDir(folders_.RuntimeDir()).filePath(kSocket));
    environment.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
    return environment;
}

bool KWin::RunScript(const QString& script) {
    // The counter gives each call its own file, script1.js, then script2.js, so no script
    // overwrites an earlier one.
    const QString file = QDir(folders_.Path()).filePath(u"script%1.js"_s.arg(++scripts_));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(script.toUtf8()) < 0) {
        return false;
    }
    // Closing flushes the text to disk before KWin is told to read it.
    out.close();
    QProcessEnvironment environment = e2e::CleanEnvironment(folders_);
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, address_);
    const auto send = [&](const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(u"dbus-send"_s,
                      QStringList{u"--session"_s, u"--print-reply"_s, u"--dest=org.kde.KWin"_s} + arguments);
        // With --print-reply dbus-send waits for the answer and exits non-zero on an error reply.
        // Each of the two calls may block for up to 10 seconds.
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    };
    return send({u"/Scripting"_s, u"org.kde.kwin.Scripting.loadScript"_s, u"string:"_s + file}) &&
           send({u"/Scripting"_s, u"org.kde.kwin.Scripting.start"_s});
}

// Reads the whole log afresh, so output of earlier scripts is still in it; to detect new output,
// compare counts from before and after.
QString KWin::Log() const {
    QFile file(QDir(folders_.Path()).filePath(u"kwin.log"_s));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

} // namespace wayland_test
