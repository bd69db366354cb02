// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real program on Qt's Wayland platform under a private kwin_wayland with a virtual output, driven
// through KWin's scripting, and its own protocol log.

#include "tests/e2e_support/e2e.h"
#include "tests/wayland/kwin.h"
#include "tests/wayland/weston.h"

#include <csignal>
#include <utility>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

constexpr QSize kOutput(1280, 800);
// Prints the program's window as KWin has it: its size and whether it is maximised both ways.
const QString kShowWindow = uR"(workspace.clientList().forEach(function (c) {
    if (c.resourceClass == "io.github.klyetnik.klyetnik" && c.caption == "Клетник") {
        print("klyetnik window " + c.frameGeometry.width + "x" + c.frameGeometry.height);
    }
});)"_s;
const QString kUnmaximise = uR"(workspace.clientList().forEach(function (c) {
    if (c.resourceClass == "io.github.klyetnik.klyetnik") {
        c.setMaximize(false, false);
    }
});)"_s;

// The real program on `kwin`, its protocol log, which shows what it asks of KWin, kept apart.
struct LoggedProgram {
    explicit LoggedProgram(const wayland_test::KWin& kwin)
        : process({QStringLiteral(KL_APP_PATH)}, WithLog(kwin.ClientEnvironment(folders)), output.path(),
                  output.filePath(u"klyetnik.out"_s)) {}

    static QProcessEnvironment WithLog(QProcessEnvironment environment) {
        environment.insert(u"WAYLAND_DEBUG"_s, u"client"_s);
        return environment;
    }

    QString Printed() const { return process.Printed(); }

    e2e::UserFolders folders;
    QTemporaryDir output;
    wayland_test::Child process;
};

TEST(KWinEndToEnd, theMainWindowAsksToBeMaximisedAgainWhenKWinTakesThatAway) {
    if (const QString missing = wayland_test::KWinMissingPieces(); !missing.isEmpty()) {
        GTEST_SKIP() << missing.toStdString();
    }
    wayland_test::KWin kwin(kOutput);
    ASSERT_TRUE(kwin.ok()) << kwin.error().toStdString();
    LoggedProgram logged(kwin);
    wayland_test::Child& program = logged.process;
    ASSERT_TRUE(program.error().isEmpty()) << program.error().toStdString();
    const auto printed = [&] { return logged.Printed(); };
    const QString maximised = u"klyetnik window 1280x800"_s;
    // Maximised over the whole output, as KWin sees it.
    ASSERT_TRUE(
        e2e::WaitFor([&] { return kwin.RunScript(kShowWindow) && kwin.Log().contains(maximised); }, 20s))
        << kwin.Log().toStdString() << printed().toStdString();

    const qsizetype mark = printed().size();
    const qsizetype shown = kwin.Log().count(maximised);
    ASSERT_TRUE(kwin.RunScript(kUnmaximise));
    // KWin's configure without the maximised state is answered by asking for it again, and KWin grants it.
    EXPECT_TRUE(e2e::WaitFor([&] { return printed().indexOf(u".set_maximized()"_s, mark) >= 0; }))
        << printed().mid(mark).toStdString();
    EXPECT_TRUE(e2e::WaitFor([&] {
        return kwin.RunScript(kShowWindow) && kwin.Log().count(maximised) > shown;
    })) << kwin.Log().toStdString();
    EXPECT_TRUE(program.Running());
    program.Signal(SIGTERM);
    program.WaitForExit(5s);
}

// What kscreen-doctor, KDE's own tool, sets for KWin's virtual output; false when it failed.
bool SetOutput(const wayland_test::KWin& kwin, const QString& setting) {
    QProcess tool;
    const e2e::UserFolders folders;
    tool.setProcessEnvironment(kwin.ClientEnvironment(folders));
    tool.start(u"kscreen-doctor"_s, {u"output.Virtual-0."_s + setting});
    return tool.waitForFinished(20000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// The buffer that the program's protocol log shows attached first after `from` to a surface at buffer scale
// `scale`, as "width x height" from the request that made it; empty while there is none. A buffer that was
// made after `from` is one made for the new scale.
QString FirstFrameAtScale(const QString& log, qsizetype from, int scale) {
    const qsizetype scaled = log.indexOf(u".set_buffer_scale(%1)"_s.arg(scale), from);
    if (scaled < 0) {
        return {};
    }
    static const QRegularExpression attach(u"attach\\((wl_buffer@\\d+), "_s);
    const QRegularExpressionMatch attached = attach.match(log, scaled);
    if (!attached.hasMatch()) {
        return {};
    }
    const QRegularExpression made(u"create_buffer\\(new id "_s +
                                  QRegularExpression::escape(attached.captured(1)) +
                                  u", \\d+, (\\d+), (\\d+),"_s);
    // The last one made under that name before the attach, if it came after `from`.
    QRegularExpressionMatch found;
    for (QRegularExpressionMatchIterator it = made.globalMatch(log.left(attached.capturedStart()));
         it.hasNext();) {
        found = it.next();
    }
    if (!found.hasMatch() || found.capturedStart() < from) {
        return u"a buffer made before"_s;
    }
    return found.captured(1) + u"x"_s + found.captured(2);
}

// kscreen-doctor output.<name>.scale.2: the main window, made anew for the new scale, draws its first frame
// into a buffer made for it, of twice the pixels each way; and back at scale 1 as well. Qt 6.4 left alone
// reuses a buffer of the right number of pixels made at the old scale, and draws the whole window into a
// quarter of it.
TEST(KWinEndToEnd, aNewScaleOfTheOutputIsDrawnIntoBuffersMadeForIt) {
    if (const QString missing = wayland_test::KWinMissingPieces(); !missing.isEmpty()) {
        GTEST_SKIP() << missing.toStdString();
    }
    if (QStandardPaths::findExecutable(u"kscreen-doctor"_s).isEmpty()) {
        GTEST_SKIP() << "not installed: kscreen-doctor (tools/deps.sh test installs it)";
    }
    wayland_test::KWin kwin(kOutput);
    ASSERT_TRUE(kwin.ok()) << kwin.error().toStdString();
    LoggedProgram logged(kwin);
    wayland_test::Child& program = logged.process;
    ASSERT_TRUE(program.error().isEmpty()) << program.error().toStdString();
    const auto printed = [&] { return logged.Printed(); };
    ASSERT_TRUE(e2e::WaitFor(
        [&] { return kwin.RunScript(kShowWindow) && kwin.Log().contains(u"klyetnik window 1280x800"_s); },
        20s))
        << kwin.Log().toStdString();

    for (const auto& step : {std::pair{2, u"640x400"_s}, std::pair{1, u"1280x800"_s}}) {
        // Copies: clang 14 lets no lambda capture a structured binding.
        const int scale = step.first;
        const QString window = step.second;
        SCOPED_TRACE(scale);
        const qsizetype mark = printed().size();
        const qsizetype shown = kwin.Log().count(u"klyetnik window "_s + window);
        ASSERT_TRUE(SetOutput(kwin, u"scale.%1"_s.arg(scale)));
        QString frame;
        EXPECT_TRUE(e2e::WaitFor([&] {
            frame = FirstFrameAtScale(printed(), mark, scale);
            return !frame.isEmpty();
        })) << printed().mid(mark).toStdString();
        EXPECT_EQ(frame.toStdString(), "1280x800");
        // Still maximised over the whole output, in its logical pixels.
        EXPECT_TRUE(e2e::WaitFor([&] {
            return kwin.RunScript(kShowWindow) && kwin.Log().count(u"klyetnik window "_s + window) > shown;
        })) << kwin.Log().toStdString();
    }
    EXPECT_TRUE(program.Running());
    program.Signal(SIGTERM);
    program.WaitForExit(5s);
}

} // namespace
