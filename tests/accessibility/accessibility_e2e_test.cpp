// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real program on a screen reader's bus: a real AT-SPI client presses the toolbar buttons that open the
// dialogs, and its press is answered while the dialog is open.

#include "tests/e2e_support/e2e.h"
#include "tests/settings/qstring_printer.h"

#include <memory>
#include <ostream>
#include <string>

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// A process of the session, ended on destruction.
class Helper {
public:
    Helper(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
        process_.setProcessEnvironment(environment);
        process_.start(program, arguments);
        process_.waitForStarted(10000);
    }
    ~Helper() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(3000)) {
                process_.kill();
                process_.waitForFinished(3000);
            }
        }
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    QProcess& process() { return process_; }

    // Waits for the next whole line on standard output; empty when none came.
    QString NextLine() {
        e2e::WaitFor([&] {
            process_.waitForReadyRead(50);
            return process_.canReadLine() || process_.state() == QProcess::NotRunning;
        });
        return QString::fromUtf8(process_.readLine()).trimmed();
    }

    // What the process said on standard error, once it has ended.
    std::string Complaint() {
        process_.waitForFinished(3000);
        return process_.readAllStandardError().toStdString();
    }

private:
    QProcess process_;
};

// A session bus with the accessibility bus on it, switched on as a screen reader does.
class AccessibilityBus {
public:
    explicit AccessibilityBus(const e2e::XServer& server) {
        daemon_ = std::make_unique<Helper>(u"dbus-daemon"_s,
                                           QStringList{u"--session"_s, u"--nofork"_s, u"--print-address=1"_s},
                                           server.environment());
        address_ = daemon_->NextLine();
        if (address_.isEmpty()) {
            return;
        }
        launcher_ = std::make_unique<Helper>(u"/usr/libexec/at-spi-bus-launcher"_s,
                                             QStringList{u"--launch-immediately"_s}, environment(server));
        enabled_ = e2e::WaitFor([&] {
            QProcess set;
            set.setProcessEnvironment(environment(server));
            set.start(u"dbus-send"_s,
                      {u"--session"_s, u"--print-reply"_s, u"--dest=org.a11y.Bus"_s, u"/org/a11y/bus"_s,
                       u"org.freedesktop.DBus.Properties.Set"_s, u"string:org.a11y.Status"_s,
                       u"string:IsEnabled"_s, u"variant:boolean:true"_s});
            return set.waitForFinished(10000) && set.exitStatus() == QProcess::NormalExit &&
                   set.exitCode() == 0;
        });
    }

    bool ok() const { return enabled_; }
    QString Address() const { return address_; }

    // The server's environment with this session bus given.
    QProcessEnvironment environment(const e2e::XServer& server) const {
        QProcessEnvironment env = server.environment();
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, address_);
        // A client given the accessibility bus directly connects to it but never registers.
        env.remove(u"AT_SPI_BUS_ADDRESS"_s);
        return env;
    }

private:
    std::unique_ptr<Helper> daemon_;
    std::unique_ptr<Helper> launcher_;
    QString address_;
    bool enabled_ = false;
};

struct PressCase {
    const char* name;
    QString button;
    QString dialog;
    QString closer;
};
void PrintTo(const PressCase& row, std::ostream* out) {
    *out << row.name;
}

class ToolbarPressTest : public ::testing::TestWithParam<PressCase> {};

TEST_P(ToolbarPressTest, isAnsweredWhileItsModalDialogIsOpen) {
    const PressCase& row = GetParam();
    e2e::XServer server(QSize(1024, 768));
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    AccessibilityBus bus(server);
    ASSERT_TRUE(bus.ok()) << "no accessibility bus";
    QProcessEnvironment onTheBus;
    onTheBus.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus.Address());
    onTheBus.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
    e2e::App app(server, QStringLiteral(KL_APP_PATH), onTheBus);
    ASSERT_FALSE(app.waitForWindow(u"Клетник"_s).isEmpty());

    // Debian's own interpreter, which has the AT-SPI bindings.
    Helper reader(u"/usr/bin/python3"_s,
                  {QStringLiteral(KL_PRESS_SCRIPT), row.button, row.dialog, row.closer},
                  bus.environment(server));
    ASSERT_EQ(reader.NextLine(), u"answered"_s) << reader.Complaint();
    ASSERT_EQ(reader.NextLine(), u"open"_s) << reader.Complaint();

    // The dialog is modal while the answered press has left it open.
    const QStringList dialogs = e2e::WindowsTitled(server, row.dialog);
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(e2e::Run(server, {u"xprop"_s, u"-id"_s, dialogs.first(), u"_NET_WM_STATE"_s})
                    .out.contains(u"_NET_WM_STATE_MODAL"_s));

    reader.process().write("\n");
    EXPECT_EQ(reader.NextLine(), u"closed"_s) << reader.Complaint();
    EXPECT_TRUE(reader.process().waitForFinished(10000));
    EXPECT_EQ(reader.process().exitCode(), 0);
    EXPECT_EQ(app.process().state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(ThroughAtSpi, ToolbarPressTest,
                         ::testing::Values(PressCase{"Settings", u"Настройки"_s, u"Настройки"_s, u"Отмена"_s},
                                           PressCase{"About", u"О программе"_s, u"О программе"_s,
                                                     u"Молодцы!!!"_s}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
