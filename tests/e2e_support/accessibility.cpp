// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/e2e_support/accessibility.h"

namespace e2e {

using namespace Qt::StringLiterals;

// Failure to start is not reported here: the process is then left in NotRunning, which NextLine()
// turns into an empty string.
Helper::Helper(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
    process_.setProcessEnvironment(environment);
    process_.start(program, arguments);
    process_.waitForStarted(10000);
}

Helper::~Helper() {
    // Asks politely first and kills only after three seconds; the last wait lets QProcess collect
    // the killed child before it is destroyed.
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }
}

QString Helper::NextLine() {
    // Each pass blocks for up to 50 ms, which also lets QProcess take in output and notice an exit
    // without an event loop. An ended process stops the wait early.
    WaitFor([&] {
        process_.waitForReadyRead(50);
        return process_.canReadLine() || process_.state() == QProcess::NotRunning;
    });
    return QString::fromUtf8(process_.readLine()).trimmed();
}

std::string Helper::Complaint() {
    process_.waitForFinished(3000);
    return process_.readAllStandardError().toStdString();
}

AccessibilityBus::AccessibilityBus(const XServer& server) {
    daemon_ = std::make_unique<Helper>(u"dbus-daemon"_s,
                                       QStringList{u"--session"_s, u"--nofork"_s, u"--print-address=1"_s},
                                       server.environment());
    address_ = daemon_->NextLine();
    // Without an address there is no bus to join, so the launcher is not started and ok() stays
    // false.
    if (address_.isEmpty()) {
        return;
    }
    launcher_ = std::make_unique<Helper>(u"/usr/libexec/at-spi-bus-launcher"_s,
                                         QStringList{u"--launch-immediately"_s}, environment(server));
    // A started launcher may not have claimed its name on the bus yet, so dbus-send is run afresh
    // until one call succeeds. With --print-reply it waits for the answer, and an error reply
    // gives a nonzero exit code.
    enabled_ = WaitFor([&] {
        QProcess set;
        set.setProcessEnvironment(environment(server));
        set.start(u"dbus-send"_s,
                  {u"--session"_s, u"--print-reply"_s, u"--dest=org.a11y.Bus"_s, u"/org/a11y/bus"_s,
                   u"org.freedesktop.DBus.Properties.Set"_s, u"string:org.a11y.Status"_s,
                   u"string:IsEnabled"_s, u"variant:boolean:true"_s});
        return set.waitForFinished(10000) && set.exitStatus() == QProcess::NormalExit && set.exitCode() == 0;
    });
}

QProcessEnvironment AccessibilityBus::environment(const XServer& server) const {
    QProcessEnvironment env = server.environment();
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, address_);
    // A client given the accessibility bus directly connects to it but never registers.
    env.remove(u"AT_SPI_BUS_ADDRESS"_s);
    return env;
}

// Holds just these two variables, without the display, so the caller has to add them to a fuller
// environment.
QProcessEnvironment AccessibilityBus::ForProgram() const {
    QProcessEnvironment env;
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, address_);
    env.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
    return env;
}

} // namespace e2e
