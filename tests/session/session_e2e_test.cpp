// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real program started the ways a user starts it outside a full desktop session: without a display,
// with a display that does not answer, and in an X session without a session bus.

#include "tests/e2e_support/e2e.h"
#include "tests/settings/qstring_printer.h"

#include <ostream>
#include <string>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// A display number that no X server on this machine serves.
QString DisplayWithoutServer() {
    for (int number = 4000;; ++number) {
        if (!QFile::exists(u"/tmp/.X11-unix/X%1"_s.arg(number)) &&
            !QFile::exists(u"/tmp/.X%1-lock"_s.arg(number))) {
            return u":%1"_s.arg(number);
        }
    }
}

struct NoSessionCase {
    const char* name;
    // Variables given to the program; every other display variable is removed.
    QStringList variables;
    // The display the program must name as tried; empty when it was given none.
    QString tried;
};
void PrintTo(const NoSessionCase& row, std::ostream* out) {
    *out << row.name;
}

class NoDesktopSessionTest : public ::testing::TestWithParam<NoSessionCase> {};

TEST_P(NoDesktopSessionTest, saysSoInOneLineAndEndsWithStatusOne) {
    const NoSessionCase& row = GetParam();
    // The clean environment has no display variable of its own.
    const e2e::UserFolders folders;
    ASSERT_TRUE(folders.Ok());
    QProcessEnvironment env = e2e::CleanEnvironment(folders);
    for (const QString& variable : row.variables) {
        env.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    }

    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KL_APP_PATH));
    ASSERT_TRUE(program.waitForFinished(20000));
    // Ended by itself, not by a signal such as the abort that leaves a core dump.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
    const QStringList lines =
        QString::fromUtf8(program.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.first().contains(u"графический сеанс рабочего стола (X11 или Wayland)"_s))
        << lines.first().toStdString();
    if (!row.tried.isEmpty()) {
        EXPECT_TRUE(lines.first().contains(row.tried)) << lines.first().toStdString();
    } else {
        EXPECT_TRUE(lines.first().contains(u"не задан"_s)) << lines.first().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Started, NoDesktopSessionTest,
                         ::testing::Values(NoSessionCase{"WithoutAnyDisplay", {}, {}},
                                           NoSessionCase{"OnAnXDisplayWithoutServer",
                                                         {u"DISPLAY="_s + DisplayWithoutServer()},
                                                         u"DISPLAY="_s + DisplayWithoutServer()},
                                           NoSessionCase{"OnAWaylandDisplayWithoutCompositor",
                                                         {u"WAYLAND_DISPLAY=no-compositor-here"_s,
                                                          u"QT_QPA_PLATFORM=wayland"_s},
                                                         u"WAYLAND_DISPLAY=no-compositor-here"_s}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(SessionEndToEnd, withoutASessionBusNoneIsStartedAndHomeStaysEmpty) {
    // libdbus launches a bus through dbus-launch (dbus-x11) when asked for one that is not given; without
    // that program this test could not fail.
    ASSERT_FALSE(QStandardPaths::findExecutable(u"dbus-launch"_s).isEmpty()) << "dbus-x11 is not installed";
    e2e::XServer server(QSize(800, 600));
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    // An X session as a bare startx or ssh -X gives it: no session bus, and the user folders empty. The
    // clean environment is such a session; should it ever give a bus, this test would prove nothing.
    e2e::App app(server, QStringLiteral(KL_APP_PATH));
    const QProcessEnvironment given = app.process().processEnvironment();
    ASSERT_FALSE(given.contains(u"DBUS_SESSION_BUS_ADDRESS"_s));
    ASSERT_FALSE(given.contains(u"AT_SPI_BUS_ADDRESS"_s));

    ASSERT_FALSE(app.waitForWindow(u"Клетник"_s).isEmpty());
    // The exit button.
    e2e::LeftClick(server, QPoint(327, 18));
    EXPECT_EQ(app.waitForExit(10s), 0);
    EXPECT_EQ(app.Folders().Written(), QStringList());
}

} // namespace
