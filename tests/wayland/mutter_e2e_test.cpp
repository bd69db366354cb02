// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real program on Qt's Wayland platform under a private mutter, GNOME's compositor, nested in an X
// server: the X screen shows what mutter composes, and xdotool drives mutter's seat.

#include "board/color.h"
#include "tests/e2e_support/e2e.h"
#include "tests/wayland/mutter.h"
#include "tests/wayland/weston.h"

#include <chrono>
#include <csignal>
#include <optional>

#include <QFile>
#include <QImage>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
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

// The program on a private mutter nested in an X server, its main window showing the board over the whole
// output.
class MutterEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (const QString missing = wayland_test::MutterMissingPieces(); !missing.isEmpty()) {
            GTEST_SKIP() << missing.toStdString();
        }
        server.emplace(kOutput);
        ASSERT_TRUE(server->ok()) << server->error().toStdString();
        mutter.emplace(kOutput, server->display());
        ASSERT_TRUE(mutter->ok()) << mutter->error().toStdString();
        QString mutterWindow;
        ASSERT_TRUE(e2e::WaitFor([&] {
            // Named only by _NET_WM_NAME, which xdotool does not search.
            const QString tree = e2e::Run(*server, {u"xwininfo"_s, u"-root"_s, u"-children"_s}).out;
            mutterWindow = QRegularExpression(u"(0x[0-9a-f]+) \"mutter\""_s).match(tree).captured(1);
            return !mutterWindow.isEmpty();
        })) << "mutter's window is not on the X screen:\n"
            << mutter->Log().toStdString();
        // There is no X window manager to give mutter's window the keyboard.
        e2e::Xdotool(*server, {u"windowfocus"_s, u"--sync"_s, mutterWindow});

        // The protocol log shows what the program asks of mutter.
        QProcessEnvironment environment = mutter->ClientEnvironment(folders);
        environment.insert(u"WAYLAND_DEBUG"_s, u"client"_s);
        program.emplace(QStringList{QStringLiteral(KL_APP_PATH)}, environment, output.path(),
                        output.filePath(u"klyetnik.out"_s));
        ASSERT_TRUE(program->error().isEmpty()) << program->error().toStdString();
        ASSERT_TRUE(e2e::WaitFor(
            [&] {
                window = wayland_test::MaximisedWindowOnScreen(e2e::GrabScreen(*server), kMinCellSize, kFirst,
                                                               kSecond);
                return window.has_value();
            },
            20s))
            << "no window with the board over the whole output; the program printed:\n"
            << Printed().toStdString() << "\nmutter:\n"
            << mutter->Log().toStdString();
        board = wayland_test::PaintArea(*window, true);
    }

    void TearDown() override {
        if (program) {
            program->Signal(SIGTERM);
            program->WaitForExit(5s);
        }
    }

    QString Printed() const { return program ? program->Printed() : QString(); }

    // Whether a dialog over the board is `shown` within `timeout`: it covers some 250 by 150 pixels of the
    // board, a pointer far fewer.
    bool DialogShown(bool shown, std::chrono::milliseconds timeout = 10s) const {
        constexpr int kDialogPixels = 20000;
        return e2e::WaitFor(
            [&] { return (PixelsOverTheBoard(e2e::GrabScreen(*server), board) > kDialogPixels) == shown; },
            timeout);
    }

    // Moves the pointer to `at` and clicks there. mutter takes the pointer's place from the X server's
    // motion, so the pointer is moved there in two steps first.
    void ClickAt(QPoint at) const {
        e2e::Xdotool(*server, {u"mousemove"_s, QString::number(at.x() - 6), QString::number(at.y() - 4)});
        e2e::Xdotool(*server, {u"mousemove"_s, QString::number(at.x()), QString::number(at.y())});
        e2e::Xdotool(*server, {u"click"_s, u"1"_s});
    }

    bool OpenAbout() const {
        // «О программе»: the third toolbar button, from 182 to 271. A click that mutter took before it had
        // the pointer there is made again, which the open dialog would refuse anyway.
        for (int attempt = 0; attempt < 3; ++attempt) {
            ClickAt(QPoint(226, window->top() + 18));
            if (DialogShown(true, 5s)) {
                return true;
            }
        }
        return false;
    }

    // A point of the board far from the dialog, which mutter opens near the top left or in the middle.
    QPoint FarOnTheBoard() const { return {board.right() - 40, board.bottom() - 40}; }

    std::optional<e2e::XServer> server;
    std::optional<wayland_test::Mutter> mutter;
    e2e::UserFolders folders;
    QTemporaryDir output;
    std::optional<wayland_test::Child> program;
    std::optional<QRect> window;
    QRect board;
};

// GNOME binds Alt+F4 to closing the active window: the About dialog, whose own rule refuses that close at
// every showing, stays open under it; its button's keys close it.
TEST_F(MutterEndToEnd, fillsTheOutputAndTheAboutDialogRefusesGnomesAltF4) {
    EXPECT_EQ(*window, QRect(QPoint(0, 0), kOutput));
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        ASSERT_TRUE(OpenAbout()) << "the About dialog did not open";
        e2e::Xdotool(*server, {u"key"_s, u"alt+F4"_s});
        // A close that mutter asks for is answered at once; three seconds are plenty to see none.
        EXPECT_FALSE(DialogShown(false, 3s)) << "Alt+F4 closed the About dialog";
        // Enter presses the dialog's button, which closes it.
        e2e::Xdotool(*server, {u"key"_s, u"Return"_s});
        ASSERT_TRUE(DialogShown(false)) << "Enter did not close the About dialog";
    }
    EXPECT_TRUE(program->Running());
}

// A click on the board gives mutter's focus to the main window, which the dialog blocks: Alt+F4 right after
// it is a close request for the main window.
TEST_F(MutterEndToEnd, aClickOnTheBoardThenAltF4LeaveTheProgramAndTheAboutDialog) {
    ASSERT_TRUE(OpenAbout()) << "the About dialog did not open";
    ClickAt(FarOnTheBoard());
    e2e::Xdotool(*server, {u"key"_s, u"alt+F4"_s});
    EXPECT_FALSE(e2e::WaitFor([&] { return !program->Running(); }, 3s)) << "the program ended";
    EXPECT_TRUE(DialogShown(true));
    // The dialog's own way out stays: once it has the focus again, Enter presses its button.
    EXPECT_TRUE(e2e::WaitFor([&] {
        e2e::Xdotool(*server, {u"key"_s, u"Return"_s});
        return DialogShown(false, 1s);
    })) << "Enter did not close the About dialog";
    EXPECT_TRUE(program->Running());
}

// Super+H minimises the active window, the dialog, and mutter does not show it again when the program asks
// for its activation: the dialog is back over the board after a click and a key on it, as a new toplevel.
TEST_F(MutterEndToEnd, theAboutDialogHiddenWithSuperHComesBackOnAClickAndAKeyOnTheBoard) {
    ASSERT_TRUE(OpenAbout()) << "the About dialog did not open";
    const qsizetype toplevels = Printed().count(u".get_toplevel("_s);
    e2e::Xdotool(*server, {u"key"_s, u"super+h"_s});
    ClickAt(FarOnTheBoard());
    e2e::Xdotool(*server, {u"key"_s, u"a"_s});
    // It may be back before a picture of the screen shows it gone; the protocol log shows it mapped afresh.
    EXPECT_TRUE(e2e::WaitFor([&] { return Printed().count(u".get_toplevel("_s) > toplevels; }))
        << "the About dialog was not mapped afresh";
    EXPECT_TRUE(DialogShown(true)) << "the About dialog did not come back";
    EXPECT_TRUE(e2e::WaitFor([&] {
        e2e::Xdotool(*server, {u"key"_s, u"Return"_s});
        return DialogShown(false, 1s);
    })) << "Enter did not close the About dialog";
    EXPECT_TRUE(program->Running());
}

} // namespace
