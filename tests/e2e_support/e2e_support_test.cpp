// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/e2e_support/e2e.h"

#include <stdexcept>

#include <QColor>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The harness itself: a grabbed screen must show what an X client drew, at the right place.
TEST(E2eSupport, screenshotShowsWhatAClientDrew) {
    e2e::XServer server(QSize(320, 200));
    ASSERT_TRUE(server.ok()) << server.error().toStdString();

    const QImage before = e2e::GrabScreen(server);
    ASSERT_EQ(before.size(), QSize(320, 200));

    // xsetroot paints the root window in one solid colour.
    const e2e::RunResult painted = e2e::Run(server, {u"xsetroot"_s, u"-solid"_s, u"#12a4f0"_s});
    ASSERT_EQ(painted.exitCode, 0) << painted.err.toStdString();
    ASSERT_TRUE(
        e2e::WaitFor([&] { return e2e::GrabScreen(server).pixel(319, 199) == qRgb(0x12, 0xa4, 0xf0); }));
    EXPECT_EQ(e2e::GrabScreen(server).pixel(0, 0), qRgb(0x12, 0xa4, 0xf0));
}

TEST(E2eSupport, windowManagerTakesOverTheDisplay) {
    e2e::XServer server(QSize(320, 200), /*windowManager=*/true);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    const e2e::RunResult check = e2e::Run(server, {u"xprop"_s, u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s});
    EXPECT_TRUE(check.out.contains(u"window id"_s));
}

namespace {

// A variable of the developer's session, set in this process for the length of a test.
class DeveloperSetting {
public:
    DeveloperSetting(const char* name, const char* value) : name_(name) { qputenv(name, value); }
    ~DeveloperSetting() { qunsetenv(name_); }
    DeveloperSetting(const DeveloperSetting&) = delete;
    DeveloperSetting& operator=(const DeveloperSetting&) = delete;

private:
    const char* name_;
};

} // namespace

// Nothing of the developer's own session reaches what runs on the server: the home folder, the Qt settings
// and the locale are the harness's own.
TEST(E2eSupport, processesOnTheServerRunInACleanSession) {
    const DeveloperSetting scale("QT_SCALE_FACTOR", "3");
    const DeveloperSetting style("QT_STYLE_OVERRIDE", "windows");
    const DeveloperSetting locale("LC_ALL", "de_DE.UTF-8");
    e2e::XServer server(QSize(320, 200));
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    e2e::App app(server, u"env"_s);
    ASSERT_EQ(app.waitForExit(), 0);
    const QStringList variables =
        QString::fromLocal8Bit(app.process().readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);

    EXPECT_TRUE(variables.contains(u"LANG=C.UTF-8"_s)) << variables.join(u' ').toStdString();
    EXPECT_TRUE(variables.contains(u"DISPLAY="_s + server.display()));
    EXPECT_TRUE(variables.contains(u"HOME="_s + app.Folders().Path() + u"/home"_s));
    for (const QString& variable : variables) {
        EXPECT_FALSE(variable.startsWith(u"QT_"_s) || variable.startsWith(u"LC_"_s) ||
                     variable.startsWith(u"DBUS_"_s))
            << variable.toStdString();
    }
}

// A failing xdotool or a program that cannot start ends the test at once instead of in a timeout.
TEST(E2eSupport, failuresToDriveTheServerThrowAtOnce) {
    e2e::XServer server(QSize(320, 200));
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    EXPECT_THROW(e2e::Xdotool(server, {u"getwindowname"_s, u"0x7fffffff"_s}), std::runtime_error);
    EXPECT_THROW((e2e::App{server, u"/nonexistent/klyetnik"_s}), std::runtime_error);
    // A search that finds no window is an answer, not a failure.
    EXPECT_EQ(e2e::Xdotool(server, {u"search"_s, u"--name"_s, u"^no such window$"_s}), QString());
}
