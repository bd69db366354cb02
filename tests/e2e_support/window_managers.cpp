// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/e2e_support/window_managers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <signal.h>
#include <sys/types.h>

namespace e2e {

using namespace Qt::StringLiterals;

QString SupportingWindow(const XServer& server) {
    const RunResult probe = Run(server, {u"xprop"_s, u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s});
    const QRegularExpressionMatch match = QRegularExpression(u"window id # (0x[0-9a-f]+)"_s).match(probe.out);
    return match.hasMatch() ? match.captured(1) : QString();
}

ManagedWindowManager::ManagedWindowManager(const XServer& server, WindowManagerKind kind, bool compositing)
    : server_(server), kind_(kind), compositing_(compositing) {
    if (!folder_.isValid()) {
        error_ = u"no temporary folder for the window manager"_s;
        return;
    }
    Start(false);
}

ManagedWindowManager::~ManagedWindowManager() {
    // The newest first, so that no older one takes the display back; the bus last, once KWin has let go of
    // it.
    std::vector<QProcess*> processes;
    for (auto it = instances_.rbegin(); it != instances_.rend(); ++it) {
        processes.push_back(it->get());
    }
    for (QProcess* process : processes) {
        if (process == nullptr || process->state() == QProcess::NotRunning) {
            continue;
        }
        process->terminate();
        if (!process->waitForFinished(10000)) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
}

bool ManagedWindowManager::Start(bool replace) {
    QProcess* old = instances_.empty() ? nullptr : instances_.back().get();
    QProcessEnvironment environment = server_.environment();
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList command;
    switch (kind_) {
    case WindowManagerKind::Openbox:
        command = {u"openbox"_s, u"--sm-disable"_s};
        break;
    case WindowManagerKind::Fluxbox: {
        // No wallpaper: fluxbox's own tool for it shows an error box in the middle of the screen where
        // it finds no image viewer.
        const QDir folder(folder_.path());
        QFile overlay(folder.filePath(u"overlay"_s));
        QFile init(folder.filePath(u"init"_s));
        if (!overlay.open(QIODevice::WriteOnly) || overlay.write("background: none\n") < 0 ||
            !init.open(QIODevice::WriteOnly) ||
            init.write("session.styleOverlay: " + QFile::encodeName(overlay.fileName()) + '\n') < 0) {
            error_ = u"no configuration for fluxbox"_s;
            return false;
        }
        command = {u"fluxbox"_s, u"-rc"_s, init.fileName()};
        break;
    }
    case WindowManagerKind::Metacity:
        command = {u"metacity"_s};
        break;
    case WindowManagerKind::KWin:
        if (!StartBus()) {
            return false;
        }
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, busAddress_);
        environment.insert(u"XDG_CONFIG_HOME"_s, folder_.path());
        environment.insert(u"KWIN_COMPOSE"_s, compositing_ ? u"O"_s : u"N"_s);
        command = {u"kwin_x11"_s};
        break;
    }
    if (replace) {
        command.append(u"--replace"_s);
    }
    process->setProcessEnvironment(environment);
    process->start(command.first(), command.mid(1));
    if (!process->waitForStarted(10000)) {
        error_ = command.first() + u" did not start"_s;
        return false;
    }
    instances_.push_back(std::move(process));
    // The window manager is ready once the one it replaces has gone and it has announced a window of its own
    // on the root window (whose id may be the old one's again: the server hands out freed ids anew).
    if (!WaitFor(
            [&] {
                return (old == nullptr || old->state() == QProcess::NotRunning || old->waitForFinished(0)) &&
                       !SupportingWindow(server_).isEmpty();
            },
            30s)) {
        error_ = command.join(u' ') + u" did not take over the display"_s;
        return false;
    }
    return true;
}

bool ManagedWindowManager::StartBus() {
    if (bus_ == nullptr) {
        bus_ = std::make_unique<PrivateBus>();
        busAddress_ = bus_->address();
    }
    if (busAddress_.isEmpty()) {
        error_ = u"no session bus for KWin"_s;
        return false;
    }
    return true;
}

bool ManagedWindowManager::Replace() {
    return Start(true);
}

bool ManagedWindowManager::RunKWinScript(const QString& script) {
    if (kind_ != WindowManagerKind::KWin || busAddress_.isEmpty()) {
        return false;
    }
    const QString file = QDir(folder_.path()).filePath(u"script%1.js"_s.arg(++scripts_));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(script.toUtf8()) < 0) {
        return false;
    }
    out.close();
    const auto send = [&](const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = server_.environment();
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, busAddress_);
        process.setProcessEnvironment(environment);
        process.start(u"dbus-send"_s,
                      QStringList{u"--session"_s, u"--print-reply"_s, u"--dest=org.kde.KWin"_s} + arguments);
        return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    };
    // Loaded under a name of its own, then every loaded script that has not run yet is started.
    return send({u"/Scripting"_s, u"org.kde.kwin.Scripting.loadScript"_s, u"string:"_s + file,
                 u"string:e2e%1"_s.arg(scripts_)}) &&
           send({u"/Scripting"_s, u"org.kde.kwin.Scripting.start"_s});
}

} // namespace e2e
