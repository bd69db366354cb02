// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real program on Qt's Wayland platform under a private kwin_wayland with a virtual output, driven
// through KWin's scripting, and its own protocol log.

#include "tests/e2e_support/e2e.h"
#include "tests/wayland/kwin.h"
#include "tests/wayland/weston.h"

#include <csignal>

#include <QFile>
#include <QProcessEnvironment>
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

TEST(KWinEndToEnd, theMainWindowAsksToBeMaximisedAgainWhenKWinTakesThatAway) {
    if (const QString missing = wayland_test::KWinMissingPieces(); !missing.isEmpty()) {
        GTEST_SKIP() << missing.toStdString();
    }
    wayland_test::KWin kwin(kOutput);
    ASSERT_TRUE(kwin.ok()) << kwin.error().toStdString();
    e2e::UserFolders folders;
    QTemporaryDir output;
    QProcessEnvironment environment = kwin.ClientEnvironment(folders);
    // The protocol log shows what the program asks of KWin.
    environment.insert(u"WAYLAND_DEBUG"_s, u"client"_s);
    wayland_test::Child program({QStringLiteral(KL_APP_PATH)}, environment, output.path(),
                                output.filePath(u"klyetnik.out"_s));
    ASSERT_TRUE(program.error().isEmpty()) << program.error().toStdString();
    const auto printed = [&] {
        QFile file(output.filePath(u"klyetnik.out"_s));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    };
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

} // namespace
