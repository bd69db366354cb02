// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real program under the X11 window managers that do most to its main window: fluxbox's full screen,
// a frame that KWin adds on the user's word, metacity's "show desktop", and a window manager replaced while
// the program runs. Whatever they do, the main window ends on the work area with its board drawn.

#include "board/color.h"
#include "tests/e2e_support/e2e.h"
#include "tests/e2e_support/window_managers.h"
#include "tests/main/board_rule.h"

#include <memory>
#include <ostream>
#include <string>

#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QSize>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

const QString kMainTitle = u"Клетник"_s;
const QSize kScreen(1280, 800);

std::string Text(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// The program under `kind` on a 1280x800 screen, with a panel along the top (`topPanel` rows) or the bottom
// (`bottomPanel` rows); none at 0.
struct Session {
    Session(e2e::WindowManagerKind kind, int topPanel, int bottomPanel, bool compositing = false)
        : server(kScreen), manager(server, kind, compositing) {
        if (!server.ok() || !manager.ok()) {
            return;
        }
        // The window manager's own bars (fluxbox's toolbar) may take more of the screen than the panels.
        const auto announced = [&](std::chrono::milliseconds timeout) {
            return e2e::WaitFor(
                [&] {
                    workArea = e2e::AnnouncedWorkArea(server);
                    return !workArea.isEmpty() && workArea.top() >= topPanel &&
                           workArea.bottom() < kScreen.height() - bottomPanel;
                },
                timeout);
        };
        // A window manager started a moment before now and then misses a panel mapped while it takes the
        // display over; the panels are put up once more then.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (topPanel > 0) {
                panel = std::make_unique<e2e::Panel>(server, topPanel);
            }
            if (bottomPanel > 0) {
                dock = std::make_unique<e2e::Panel>(server, bottomPanel, 0, e2e::Panel::Edge::Bottom);
            }
            if (announced(attempt == 0 ? 10s : 20s)) {
                break;
            }
        }
        app = std::make_unique<e2e::App>(server, QStringLiteral(KL_APP_PATH));
        window = app->waitForWindow(kMainTitle);
    }

    bool Ready(std::string& why) const {
        why = !server.ok() ? server.error().toStdString() : manager.error().toStdString();
        if (server.ok() && manager.ok() && window.isEmpty()) {
            why = "no main window";
        }
        return server.ok() && manager.ok() && !window.isEmpty();
    }

    // Waits until the main window is mapped, its client area is `area` and the window manager holds it
    // neither full-screen nor above the panels; on failure `where` tells where it was.
    bool WindowIsAt(const QRect& area, QRect& where, std::chrono::milliseconds timeout = 15s) const {
        return e2e::WaitFor(
            [&] {
                where = e2e::ClientRect(server, window);
                return where == area && e2e::WindowViewable(server, window) &&
                       !States().contains(u"FULLSCREEN"_s);
            },
            timeout);
    }

    QString States() const {
        return e2e::Run(server, {u"xprop"_s, u"-id"_s, window, u"_NET_WM_STATE"_s}).out;
    }

    // Whether the board of the window whose client area is `client` is drawn: the paint box lies 2 pixels
    // inside the panel below the 37-pixel toolbar.
    bool BoardDrawn(const QRect& client, QString& why) const {
        // The pointer rests over the toolbar, right of the buttons, clear of the board.
        e2e::MovePointerTo(server, client.topLeft() + QPoint(client.width() - 10, 10));
        const QRect paintBox = client.adjusted(2, 39, -2, -2);
        return e2e::WaitFor([&] {
            why = testing_board::BoardMismatch(e2e::GrabStillScreen(server, *app), paintBox, 30,
                                               board::clBlue, board::clYellow);
            return why.isEmpty();
        });
    }

    e2e::XServer server;
    e2e::ManagedWindowManager manager;
    std::unique_ptr<e2e::Panel> panel;
    std::unique_ptr<e2e::Panel> dock;
    std::unique_ptr<e2e::App> app;
    QRect workArea;
    QString window;
};

// How the user makes the window full-screen under fluxbox; "%w" stands for the main window's id.
struct FullScreenRequest {
    const char* name;
    QStringList command;
};
void PrintTo(const FullScreenRequest& row, std::ostream* out) {
    *out << row.name;
}

class FluxboxFullScreenTest : public ::testing::TestWithParam<FullScreenRequest> {};

// fluxbox answers the request sometimes before and sometimes after the program's own geometry, so it is
// made several times.
TEST_P(FluxboxFullScreenTest, isUndoneStateAndGeometryEveryTime) {
    Session session(e2e::WindowManagerKind::Fluxbox, 30, 0);
    std::string why;
    ASSERT_TRUE(session.Ready(why)) << why;
    QRect where;
    ASSERT_TRUE(session.WindowIsAt(session.workArea, where)) << Text(where);
    for (int attempt = 1; attempt <= 6; ++attempt) {
        SCOPED_TRACE(attempt);
        QStringList command = GetParam().command;
        command.replaceInStrings(u"%w"_s, session.window);
        const e2e::RunResult step = e2e::Run(session.server, command);
        ASSERT_EQ(step.exitCode, 0) << step.err.toStdString();
        ASSERT_TRUE(e2e::WindowManagerRoundTrip(session.server));
        EXPECT_TRUE(session.WindowIsAt(session.workArea, where))
            << Text(where) << " " << session.States().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Fluxbox, FluxboxFullScreenTest,
                         ::testing::Values(FullScreenRequest{"AltF11",
                                                             {u"xdotool"_s, u"key"_s, u"--window"_s, u"%w"_s,
                                                              u"alt+F11"_s}},
                                           FullScreenRequest{"WmctrlFullScreen",
                                                             {u"wmctrl"_s, u"-i"_s, u"-r"_s, u"%w"_s, u"-b"_s,
                                                              u"add,fullscreen"_s}}),
                         [](const auto& row) { return std::string(row.param.name); });

// The outermost window that holds `id` below the root window: the window manager's frame, or the window
// itself where it has none.
QRect OutermostWindowRect(const e2e::XServer& server, const QString& id) {
    QString current = id;
    for (int depth = 0; depth < 16; ++depth) {
        const QString tree = e2e::Run(server, {u"xwininfo"_s, u"-children"_s, u"-id"_s, current}).out;
        const QRegularExpressionMatch parent =
            QRegularExpression(u"Parent window id: (0x[0-9a-f]+)( \\(the root window\\))?"_s).match(tree);
        if (!parent.hasMatch() || !parent.captured(2).isEmpty()) {
            break;
        }
        current = parent.captured(1);
    }
    return e2e::ClientRect(server, current);
}

struct Compositing {
    const char* name;
    bool on;
};
void PrintTo(const Compositing& row, std::ostream* out) {
    *out << row.name;
}

class KWinFrameTest : public ::testing::TestWithParam<Compositing> {};

// "No Titlebar and Frame" turned off from the window menu: KWin draws a frame the program never asked for.
TEST_P(KWinFrameTest, keepsTheFrameOnTheWorkArea) {
    Session session(e2e::WindowManagerKind::KWin, 30, 0, GetParam().on);
    std::string why;
    ASSERT_TRUE(session.Ready(why)) << why;
    QRect where;
    ASSERT_TRUE(session.WindowIsAt(session.workArea, where)) << Text(where);

    const QString frameOn = uR"(
        for (const window of workspace.clientList()) {
            if (window.resourceClass == "klyetnik") {
                window.noBorder = false;
            }
        })"_s;
    QRect frame;
    const auto framed = [&] {
        return e2e::WaitFor([&] {
            frame = OutermostWindowRect(session.server, session.window);
            where = e2e::ClientRect(session.server, session.window);
            return frame == session.workArea && where.height() < session.workArea.height() &&
                   session.workArea.contains(where);
        });
    };
    // KWin, just started, now and then loses a script sent before it has settled; the request is repeated
    // then, which changes nothing once it has taken.
    bool ok = false;
    for (int attempt = 0; attempt < 3 && !ok; ++attempt) {
        ASSERT_TRUE(session.manager.RunKWinScript(frameOn));
        ok = framed();
    }
    // A KWin that never drew the frame (the window still bare on the work area) leaves nothing to check.
    if (!ok && frame == where && where == session.workArea) {
        GTEST_SKIP() << "KWin added no frame";
    }
    ASSERT_TRUE(ok) << "frame " << Text(frame) << ", client " << Text(where);
    QString board;
    EXPECT_TRUE(session.BoardDrawn(where, board)) << "inside the frame: " << board.toStdString();

    // The frame taken away again. KWin may keep it all the same (it did so here for a window it had framed
    // on a script's word); with or without it, the outer edge stays on the work area and the board is drawn.
    QString frameOff = frameOn;
    frameOff.replace(u"noBorder = false"_s, u"noBorder = true"_s);
    ASSERT_TRUE(session.manager.RunKWinScript(frameOff));
    EXPECT_TRUE(e2e::WaitFor([&] {
        frame = OutermostWindowRect(session.server, session.window);
        where = e2e::ClientRect(session.server, session.window);
        return frame == session.workArea && session.workArea.contains(where);
    })) << "frame "
        << Text(frame) << ", client " << Text(where);
    EXPECT_TRUE(session.BoardDrawn(where, board)) << "after the frame was to go: " << board.toStdString();
}

INSTANTIATE_TEST_SUITE_P(KWin, KWinFrameTest,
                         ::testing::Values(Compositing{"WithoutCompositing", false},
                                           Compositing{"WithCompositing", true}),
                         [](const auto& row) { return std::string(row.param.name); });

// A panel's "show desktop" button: the user asked to see the desktop, so the program's windows go with all
// the others, and come back as they were, the dialog over the main window, when the desktop is left.
TEST(MetacityEndToEnd, showDesktopHidesTheWindowsUntilTheDesktopIsLeft) {
    Session session(e2e::WindowManagerKind::Metacity, 30, 0);
    std::string why;
    ASSERT_TRUE(session.Ready(why)) << why;
    QRect where;
    ASSERT_TRUE(session.WindowIsAt(session.workArea, where)) << Text(where);
    // «О программе» from the toolbar.
    e2e::LeftClick(session.server, where.topLeft() + QPoint(186 + 44, 18));
    const QString about = session.app->waitForWindow(u"О программе"_s);
    ASSERT_FALSE(about.isEmpty());

    const auto showing = [&] {
        return e2e::Run(session.server, {u"xprop"_s, u"-root"_s, u"_NET_SHOWING_DESKTOP"_s})
            .out.contains(u"= 1"_s);
    };
    ASSERT_EQ(e2e::Run(session.server, {u"wmctrl"_s, u"-k"_s, u"on"_s}).exitCode, 0);
    EXPECT_TRUE(e2e::WaitFor([&] {
        return !e2e::WindowViewable(session.server, session.window) &&
               !e2e::WindowViewable(session.server, about);
    }));
    // The program does not undo the user's request: once the window manager has handled everything that came
    // after, the desktop is still shown.
    ASSERT_TRUE(e2e::WindowManagerRoundTrip(session.server));
    EXPECT_TRUE(showing());
    EXPECT_FALSE(e2e::WindowViewable(session.server, session.window));

    ASSERT_EQ(e2e::Run(session.server, {u"wmctrl"_s, u"-k"_s, u"off"_s}).exitCode, 0);
    EXPECT_TRUE(e2e::WaitFor([&] {
        return e2e::WindowViewable(session.server, session.window) &&
               e2e::WindowViewable(session.server, about) && e2e::ActiveWindow(session.server) == about;
    }));
    EXPECT_TRUE(session.WindowIsAt(session.workArea, where)) << Text(where);
    // The dialog still answers: its button closes it, and the main window has the keyboard again.
    const QRect dialog = e2e::ClientRect(session.server, about);
    e2e::LeftClick(session.server, dialog.topLeft() + QPoint(16 + 108, 73 + 8 + 12));
    EXPECT_TRUE(e2e::WaitForWindowGone(session.server, u"О программе"_s));
    EXPECT_TRUE(e2e::WaitFor([&] { return e2e::ActiveWindow(session.server) == session.window; }));
}

// openbox --replace with a dock along the bottom: the new window manager announces the work area before it
// takes the window on, and places the window as it likes. A race, so the window manager is replaced several
// times.
TEST(ReplacedWindowManagerEndToEnd, windowEndsOnTheWorkAreaAfterEveryReplace) {
    Session session(e2e::WindowManagerKind::Openbox, 0, 40);
    std::string why;
    ASSERT_TRUE(session.Ready(why)) << why;
    ASSERT_EQ(session.workArea, QRect(0, 0, 1280, 760));
    QRect where;
    ASSERT_TRUE(session.WindowIsAt(session.workArea, where)) << Text(where);
    for (int replace = 1; replace <= 6; ++replace) {
        SCOPED_TRACE(replace);
        ASSERT_TRUE(session.manager.Replace()) << session.manager.error().toStdString();
        // The new window manager announces the whole screen first, then the work area less the dock.
        QRect announced;
        EXPECT_TRUE(e2e::WaitFor(
            [&] {
                announced = e2e::AnnouncedWorkArea(session.server);
                where = e2e::ClientRect(session.server, session.window);
                return announced == session.workArea && where == session.workArea &&
                       e2e::WindowViewable(session.server, session.window);
            },
            30s))
            << "window " << Text(where) << ", work area " << Text(announced);
    }
    QString drawn;
    EXPECT_TRUE(session.BoardDrawn(session.workArea, drawn)) << drawn.toStdString();
}

} // namespace
