// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real program started the ways a careless script or an attacker starts it: with its standard streams
// closed, nonsense in the display and scale variables, a platform without a screen, a runtime folder that
// does not exist, and process limits too tight for Qt. Every start ends in the program's one line and status
// 1, or shows the normal window, which then quits as usual; none hangs, crashes or leaves a folder behind.

#include "tests/e2e_support/e2e.h"

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include <QDir>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The address sanitizer reserves terabytes of address space for itself: under a limit of it the sanitizer,
// not the program, decides how a start ends.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// A limit that a shell's `ulimit` would set, soft and hard alike.
struct Limit {
    int resource;
    rlim_t value;
};

struct HostileStart {
    const char* name;
    // Variables set for the program on top of a working X session. %1 stands for a fresh temporary folder,
    // {d} for the server's display number.
    QStringList variables;
    bool closedStandardStreams = false;
    std::optional<Limit> limit = {};
    // What the one line must hold; empty where the normal window must come.
    QString line = {};
    // Where «Выход» is on the normal window.
    QPoint exitButton = {327, 18};
};
void PrintTo(const HostileStart& row, std::ostream* out) {
    *out << row.name;
}

class HostileStartTest : public ::testing::TestWithParam<HostileStart> {};

TEST_P(HostileStartTest, endsInOneLineOrShowsTheNormalWindow) {
    const HostileStart& row = GetParam();
    if (kAddressSanitizer && row.limit && row.limit->resource == RLIMIT_AS) {
        GTEST_SKIP() << "a limit of address space is the sanitizer's to meet";
    }
    e2e::XServer server(QSize(800, 600));
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    const e2e::UserFolders folders;
    const QTemporaryDir temporary;
    ASSERT_TRUE(folders.Ok() && temporary.isValid());
    QProcessEnvironment env = server.EnvironmentFor(folders);
    env.insert(u"TMPDIR"_s, temporary.path());
    for (const QString& variable : row.variables) {
        const QString name = variable.section(u'=', 0, 0);
        QString value = variable.section(u'=', 1);
        value.replace(u"%1"_s, temporary.path());
        // {d}: the test server's display number.
        value.replace(u"{d}"_s, server.display().section(u':', 1));
        env.insert(name, value);
    }

    QProcess program;
    program.setProcessEnvironment(env);
    const bool closed = row.closedStandardStreams;
    const std::optional<Limit> limit = row.limit;
    program.setChildProcessModifier([closed, limit] {
        if (closed) {
            ::close(STDIN_FILENO);
            ::close(STDOUT_FILENO);
            ::close(STDERR_FILENO);
        }
        if (limit) {
            const rlimit value{limit->value, limit->value};
            ::setrlimit(limit->resource, &value);
        }
    });
    program.start(QStringLiteral(KL_APP_PATH));
    ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();

    if (!row.line.isEmpty()) {
        ASSERT_TRUE(program.waitForFinished(20000)) << "still running";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by a signal";
        EXPECT_EQ(program.exitCode(), 1);
        const QStringList lines =
            QString::fromUtf8(program.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
        EXPECT_TRUE(lines.first().startsWith(u"Клетник: "_s)) << lines.first().toStdString();
        EXPECT_TRUE(lines.first().contains(row.line)) << lines.first().toStdString();
    } else {
        // Found by its class: under a broken locale its title reaches the server only as UTF-8.
        const auto shown = [&] {
            return !e2e::Xdotool(server, {u"search"_s, u"--onlyvisible"_s, u"--class"_s, u"^klyetnik$"_s})
                        .trimmed()
                        .isEmpty();
        };
        ASSERT_TRUE(e2e::WaitFor(shown, 20s))
            << "no window; the program " << (program.state() == QProcess::NotRunning ? "ended" : "runs");
        // The window is a working one: «Выход» ends the program as usual.
        e2e::LeftClick(server, row.exitButton);
        ASSERT_TRUE(program.waitForFinished(10000)) << "«Выход» did not end the program";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }
    // No runtime folder was made, neither where the variable pointed nor in the temporary folder.
    EXPECT_EQ(e2e::FolderContents(temporary.path()), QStringList());
    EXPECT_EQ(folders.Written(), QStringList());
}

// Every output turned off leaves the server no RandR monitor and Qt a placeholder screen of no size; the
// window covers the whole screen all the same, and still does once the output is back.
TEST(NoMonitorTest, theWindowCoversTheScreenAndFollowsTheMonitorBack) {
    e2e::XServer server(QSize(800, 600), true);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    // Xvfb turns the output's CRTC off and then refuses the smaller screen that xrandr asks for with it.
    e2e::Run(server, {u"xrandr"_s, u"--output"_s, u"screen"_s, u"--off"_s});
    ASSERT_TRUE(e2e::Run(server, {u"xrandr"_s, u"--listmonitors"_s}).out.startsWith(u"Monitors: 0"_s));

    e2e::App app(server, QStringLiteral(KL_APP_PATH));
    const QString window = app.waitForWindow(u"Клетник"_s);
    ASSERT_FALSE(window.isEmpty());
    const QRect whole(QPoint(0, 0), server.size());
    EXPECT_TRUE(e2e::WaitFor([&] { return e2e::ClientRect(server, window) == whole; }))
        << "the window is at " << e2e::ClientRect(server, window).x() << ","
        << e2e::ClientRect(server, window).y() << " " << e2e::ClientRect(server, window).width() << "x"
        << e2e::ClientRect(server, window).height();
    // The board reaches the far corner: blue or yellow there, not the black of an empty screen.
    const auto boardAtTheCorner = [&] {
        const QRgb corner = e2e::GrabScreen(server).pixel(whole.width() - 20, whole.height() - 20);
        return corner == qRgb(0, 0, 255) || corner == qRgb(255, 255, 0);
    };
    EXPECT_TRUE(e2e::WaitFor(boardAtTheCorner));

    ASSERT_EQ(e2e::Run(server, {u"xrandr"_s, u"--output"_s, u"screen"_s, u"--auto"_s}).exitCode, 0);
    EXPECT_TRUE(e2e::WaitFor([&] { return e2e::ClientRect(server, window) == whole; }));
    EXPECT_TRUE(app.running());
}

const rlim_t kMegabyte = 1024 * 1024;

INSTANTIATE_TEST_SUITE_P(
    Started, HostileStartTest,
    ::testing::Values(
        // Qt's warnings at start went into the display's connection, which had taken descriptor 2.
        HostileStart{"ClosedStreamsAndAWaylandWarning", {u"WAYLAND_DISPLAY=garbage"_s}, true},
        HostileStart{"ClosedStreamsAndALocaleWarning", {u"LANG=garbage"_s}, true},
        HostileStart{"ClosedStreamsAndAMissingRuntimeFolder", {u"XDG_RUNTIME_DIR=%1/missing"_s}, true},
        HostileStart{"MissingRuntimeFolder", {u"XDG_RUNTIME_DIR=%1/missing"_s}},
        HostileStart{"MissingRuntimeFolderAndItsParent", {u"XDG_RUNTIME_DIR=%1/missing/run"_s}},
        HostileStart{"ScreenMinusOne", {u"DISPLAY=:{d}.-1"_s}, false, {}, u"неверный номер экрана"_s},
        HostileStart{"ScreenPastTwoToTheThirtyOne",
                     {u"DISPLAY=:{d}.2147483648"_s},
                     false,
                     {},
                     u"неверный номер экрана"_s},
        HostileStart{"ScreenAllOnes", {u"DISPLAY=:{d}.4294967295"_s}, false, {}, u"неверный номер экрана"_s},
        HostileStart{"UnixScreenMinusOne", {u"DISPLAY=unix:{d}.-1"_s}, false, {}, u"неверный номер экрана"_s},
        HostileStart{"ScaleFactorZero", {u"QT_SCALE_FACTOR=0"_s}, false, {}, u"QT_SCALE_FACTOR=0"_s},
        HostileStart{"ScaleFactorNan", {u"QT_SCALE_FACTOR=nan"_s}, false, {}, u"QT_SCALE_FACTOR=nan"_s},
        HostileStart{"ScaleFactorInfinite", {u"QT_SCALE_FACTOR=inf"_s}, false, {}, u"QT_SCALE_FACTOR=inf"_s},
        HostileStart{"ScaleFactorHuge", {u"QT_SCALE_FACTOR=1e9"_s}, false, {}, u"QT_SCALE_FACTOR=1e9"_s},
        HostileStart{"ScaleFactorNegative", {u"QT_SCALE_FACTOR=-1"_s}, false, {}, u"QT_SCALE_FACTOR=-1"_s},
        HostileStart{
            "ScaleFactorThousand", {u"QT_SCALE_FACTOR=1000"_s}, false, {}, u"QT_SCALE_FACTOR=1000"_s},
        HostileStart{"ScaleFactorTwo", {u"QT_SCALE_FACTOR=2"_s}, false, {}, {}, {654, 36}},
        HostileStart{"FrameBufferWithoutAFrameBuffer",
                     {u"QT_QPA_PLATFORM=linuxfb:fb=/dev/null/fb0"_s},
                     false,
                     {},
                     u"linuxfb не нашла ни одного экрана"_s},
        HostileStart{"FiveDescriptors", {}, false, Limit{RLIMIT_NOFILE, 5}, u"ulimit -n 5"_s},
        HostileStart{"EightDescriptors", {}, false, Limit{RLIMIT_NOFILE, 8}, u"ulimit -n 8"_s},
        HostileStart{"EightyMegabytes", {}, false, Limit{RLIMIT_AS, 80000 * 1024}, u"ulimit -v 80000"_s},
        HostileStart{"AGigabyte", {}, false, Limit{RLIMIT_AS, 1024 * kMegabyte}}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
