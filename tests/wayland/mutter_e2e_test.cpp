// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real program on Qt's Wayland platform under a private mutter, GNOME's compositor, nested in an X
// server: the X screen shows what mutter composes, and xdotool drives mutter's seat.

#include "board/color.h"
#include "tests/e2e_support/e2e.h"
#include "tests/wayland/mutter.h"
#include "tests/wayland/weston.h"

#include <csignal>
#include <optional>

#include <QFile>
#include <QImage>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

constexpr QSize kOutput(1280, 800);
constexpr board::Color kFirst = board::clBlue;
constexpr board::Color kSecond = board::clYellow;
constexpr int kMinCellSize = 30;

// How many pixels of `area` on `screen` are neither colour of the board: a window over the board.
int PixelsOverTheBoard(const QImage& screen, const QRect& area) {
    const QRgb first = board::ToPixel(kFirst) & 0xFFFFFFu;
    const QRgb second = board::ToPixel(kSecond) & 0xFFFFFFu;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = screen.pixel(x, y) & 0xFFFFFFu;
            count += pixel != first && pixel != second ? 1 : 0;
        }
    }
    return count;
}

// GNOME binds Alt+F4 to closing the active window: the About dialog, whose own rule refuses that close at
// every showing, stays open under it; its button's keys close it.
TEST(MutterEndToEnd, fillsTheOutputAndTheAboutDialogRefusesGnomesAltF4) {
    if (const QString missing = wayland_test::MutterMissingPieces(); !missing.isEmpty()) {
        GTEST_SKIP() << missing.toStdString();
    }
    e2e::XServer server(kOutput);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    wayland_test::Mutter mutter(kOutput, server.display());
    ASSERT_TRUE(mutter.ok()) << mutter.error().toStdString();
    QString mutterWindow;
    ASSERT_TRUE(e2e::WaitFor([&] {
        // Named only by _NET_WM_NAME, which xdotool does not search.
        const QString tree = e2e::Run(server, {u"xwininfo"_s, u"-root"_s, u"-children"_s}).out;
        mutterWindow = QRegularExpression(u"(0x[0-9a-f]+) \"mutter\""_s).match(tree).captured(1);
        return !mutterWindow.isEmpty();
    })) << "mutter's window is not on the X screen:\n"
        << mutter.Log().toStdString();
    // There is no X window manager to give mutter's window the keyboard.
    e2e::Xdotool(server, {u"windowfocus"_s, u"--sync"_s, mutterWindow});

    e2e::UserFolders folders;
    QTemporaryDir output;
    wayland_test::Child program({QStringLiteral(KL_APP_PATH)}, mutter.ClientEnvironment(folders),
                                output.path(), output.filePath(u"klyetnik.out"_s));
    ASSERT_TRUE(program.error().isEmpty()) << program.error().toStdString();
    const auto printed = [&] {
        QFile file(output.filePath(u"klyetnik.out"_s));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    };
    std::optional<QRect> window;
    ASSERT_TRUE(e2e::WaitFor(
        [&] {
            window =
                wayland_test::MaximisedWindowOnScreen(e2e::GrabScreen(server), kMinCellSize, kFirst, kSecond);
            return window.has_value();
        },
        20s))
        << "no window with the board over the whole output; the program printed:\n"
        << printed().toStdString() << "\nmutter:\n"
        << mutter.Log().toStdString();
    EXPECT_EQ(*window, QRect(QPoint(0, 0), kOutput));
    const QRect board = wayland_test::PaintArea(*window, true);
    // A dialog covers some 250 by 150 pixels of the board; a pointer far fewer.
    constexpr int kDialogPixels = 20000;
    const auto dialogShown = [&](bool shown, std::chrono::milliseconds timeout = 10s) {
        return e2e::WaitFor(
            [&] { return (PixelsOverTheBoard(e2e::GrabScreen(server), board) > kDialogPixels) == shown; },
            timeout);
    };
    const auto openAbout = [&] {
        // «О программе»: the third toolbar button, from 182 to 271. mutter takes the pointer's place from the
        // X server's motion, so the pointer is moved onto the button before each click; a click that mutter
        // took before it had the pointer there is made again, which the open dialog would refuse anyway.
        for (int attempt = 0; attempt < 3; ++attempt) {
            e2e::Xdotool(server, {u"mousemove"_s, u"220"_s, QString::number(window->top() + 14)});
            e2e::Xdotool(server, {u"mousemove"_s, u"226"_s, QString::number(window->top() + 18)});
            e2e::Xdotool(server, {u"click"_s, u"1"_s});
            if (dialogShown(true, 5s)) {
                return true;
            }
        }
        return false;
    };

    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        ASSERT_TRUE(openAbout()) << "the About dialog did not open";
        e2e::Xdotool(server, {u"key"_s, u"alt+F4"_s});
        // A close that mutter asks for is answered at once; three seconds are plenty to see none.
        EXPECT_FALSE(dialogShown(false, 3s)) << "Alt+F4 closed the About dialog";
        // Enter presses the dialog's button, which closes it.
        e2e::Xdotool(server, {u"key"_s, u"Return"_s});
        ASSERT_TRUE(dialogShown(false)) << "Enter did not close the About dialog";
    }
    EXPECT_TRUE(program.Running());
    program.Signal(SIGTERM);
    program.WaitForExit(5s);
}

} // namespace
