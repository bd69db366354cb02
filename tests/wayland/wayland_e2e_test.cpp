// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real program on Qt's Wayland platform under a private weston, judged on what weston composes.

#include "board/color.h"
#include "tests/e2e_support/e2e.h"
#include "tests/wayland/weston.h"

#include <csignal>
#include <optional>
#include <set>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRect>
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

// The program on `weston` with empty user folders; what it prints is kept apart from them.
struct Program {
    explicit Program(const wayland_test::Weston& weston)
        : process({QStringLiteral(KL_APP_PATH)}, weston.ClientEnvironment(folders), output.path(),
                  output.filePath(u"klyetnik.out"_s)) {}

    // Everything it wrote to its standard output and error.
    QString Printed() const { return process.Printed(); }

    e2e::UserFolders folders;
    QTemporaryDir output;
    wayland_test::Child process;
};

// Waits until `grab` shows the program's window maximised with the board at the minimum cell size below the
// toolbar; returns its bounds.
template <typename Grab>
std::optional<QRect> WaitForStoppedWindow(Program& program, Grab grab) {
    std::optional<QRect> window;
    e2e::WaitFor(
        [&] {
            window = wayland_test::MaximisedWindowOnScreen(grab(), kMinCellSize, kFirst, kSecond);
            return window.has_value() || !program.process.Running();
        },
        20s);
    return window;
}

TEST(WaylandEndToEnd, startsMaximisedBelowThePanelOfAHeadlessWestonAndStaysUp) {
    if (const QString missing = wayland_test::MissingPieces(); !missing.isEmpty()) {
        GTEST_SKIP() << missing.toStdString();
    }
    wayland_test::Weston weston(kOutput);
    ASSERT_TRUE(weston.ok()) << weston.error().toStdString();
    Program program(weston);
    ASSERT_TRUE(program.process.error().isEmpty()) << program.process.error().toStdString();

    const auto screenshot = [&] { return weston.Screenshot(); };
    const std::optional<QRect> window = WaitForStoppedWindow(program, screenshot);
    ASSERT_TRUE(window.has_value()) << "no maximised window with the board; the program printed:\n"
                                    << program.Printed().toStdString();
    // Weston's panel stays above it.
    EXPECT_GT(window->top(), 0);

    // Up and unchanged over the next screenshots, each a round trip through weston.
    for (int shot = 0; shot < 5; ++shot) {
        EXPECT_EQ(wayland_test::MaximisedWindowOnScreen(weston.Screenshot(), kMinCellSize, kFirst, kSecond),
                  window);
        EXPECT_TRUE(program.process.Running());
    }

    // With no seat nothing can press its exit button: that end is the nested test's.
    program.process.Signal(SIGTERM);
    program.process.WaitForExit(5s);
    // No warning of the platform plugin or of Wayland, and nothing written.
    EXPECT_TRUE(program.Printed().isEmpty()) << program.Printed().toStdString();
    EXPECT_TRUE(program.folders.Written().isEmpty()) << program.folders.Written().join(u'\n').toStdString();
}

// The screen with the animation held still: the program is paused while the screen is read, so that no frame
// is half written.
QImage GrabStill(const e2e::XServer& server, Program& program) {
    program.process.Signal(SIGSTOP);
    // Once two readings agree, weston has put the program's last frame on the X screen.
    QImage shot;
    QImage previous;
    e2e::WaitFor([&] {
        previous = shot;
        shot = e2e::GrabScreen(server);
        return !previous.isNull() && shot == previous;
    });
    program.process.Signal(SIGCONT);
    return shot;
}

void MovePointer(const e2e::XServer& server, int x, int y) {
    e2e::Xdotool(server, {u"mousemove"_s, QString::number(x), QString::number(y)});
}

// Nested weston moves its pointer by the distances that the X pointer moves, so the two can start apart.
// Driven into one corner and then the opposite one, both stop at the same edges and move together from there.
void LinkPointers(const e2e::XServer& server) {
    MovePointer(server, 0, 0);
    MovePointer(server, kOutput.width() - 1, kOutput.height() - 1);
}

// The pointer rests on weston's panel, away from the program's window.
void ParkPointer(const e2e::XServer& server) {
    MovePointer(server, kOutput.width() / 2, 8);
}

TEST(WaylandEndToEnd, spaceAnimatesAndTheExitButtonEndsItThroughTheSeatOfANestedWeston) {
    if (const QString missing = wayland_test::MissingPieces(); !missing.isEmpty()) {
        GTEST_SKIP() << missing.toStdString();
    }
    // A headless weston has no seat; nested in an X server, weston's seat takes the keys and clicks that
    // xdotool sends to its window, and the X screen shows what weston composes.
    e2e::XServer server(kOutput);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    wayland_test::Weston weston(kOutput, server.display());
    ASSERT_TRUE(weston.ok()) << weston.error().toStdString();
    QString westonWindow;
    ASSERT_TRUE(e2e::WaitFor([&] {
        westonWindow = e2e::Xdotool(server, {u"search"_s, u"--class"_s, u"^Weston Compositor$"_s});
        return !westonWindow.isEmpty();
    })) << "weston's window is not on the X screen";
    // There is no X window manager to give weston's window the keyboard.
    e2e::Xdotool(server, {u"windowfocus"_s, u"--sync"_s, westonWindow});
    LinkPointers(server);
    ParkPointer(server);

    Program program(weston);
    ASSERT_TRUE(program.process.error().isEmpty()) << program.process.error().toStdString();
    const auto grab = [&] { return e2e::GrabScreen(server); };
    const std::optional<QRect> window = WaitForStoppedWindow(program, grab);
    ASSERT_TRUE(window.has_value()) << "no maximised window with the board; the program printed:\n"
                                    << program.Printed().toStdString();

    // Space: the toolbar goes, and the board fills the window at the sizes of the ticks. Watched until two
    // sizes have shown, with a generous limit: a loaded machine or the sanitizers slow the ticks down.
    e2e::Xdotool(server, {u"key"_s, u"space"_s});
    std::set<int> cells;
    QElapsedTimer clock;
    clock.start();
    while (cells.size() < 2 && clock.elapsed() < 20000) {
        const std::optional<int> cell = wayland_test::BoardCellOnScreen(
            GrabStill(server, program), wayland_test::PaintArea(*window, false), kFirst, kSecond);
        if (cell) {
            cells.insert(*cell);
        }
    }
    EXPECT_GE(cells.size(), 2u) << "not two boards of different sizes over the whole window";

    // Space again: the toolbar is back over the board at the minimum cell size.
    e2e::Xdotool(server, {u"key"_s, u"space"_s});
    EXPECT_EQ(WaitForStoppedWindow(program, grab), window);

    // The exit button (left edge 283, 89 wide) ends the program with code 0.
    e2e::Xdotool(server, {u"mousemove"_s, u"327"_s, QString::number(window->top() + 18), u"click"_s, u"1"_s});
    EXPECT_EQ(program.process.WaitForExit(5s), 0);
    // No warning of the platform plugin or of Wayland, and nothing written.
    EXPECT_TRUE(program.Printed().isEmpty()) << program.Printed().toStdString();
    EXPECT_TRUE(program.folders.Written().isEmpty()) << program.folders.Written().join(u'\n').toStdString();
}

} // namespace
