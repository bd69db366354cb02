// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real program under openbox: whatever the user does to the windows through the window manager, and
// however the screens change, the main window covers the work area and the dialogs stay up over it.

#include "board/color.h"
#include "tests/e2e_support/e2e.h"
#include "tests/main/board_rule.h"

#include <memory>
#include <ostream>
#include <string>

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

const QString kMainTitle = u"Клетник"_s;

// The toolbar's buttons, by their left edge and the 37-pixel toolbar at the top of the window.
QPoint SettingsButton(const QRect& window) {
    return window.topLeft() + QPoint(89 + 44, 18);
}
QPoint AboutButton(const QRect& window) {
    return window.topLeft() + QPoint(186 + 44, 18);
}
// "Отмена" in the settings dialog and "Молодцы!!!" in the About dialog, from their client areas.
QPoint CancelButton(const QRect& dialog) {
    return dialog.topLeft() + QPoint(352 + 52, 216 + 8 + 12);
}
QPoint AboutCloseButton(const QRect& dialog) {
    return dialog.topLeft() + QPoint(16 + 108, 73 + 8 + 12);
}

// The program under openbox on a screen of `size`, with a panel `panel` rows tall along the top (none at 0).
struct Session {
    Session(QSize size, int panelHeight) : server(size, true) {
        if (!server.ok()) {
            return;
        }
        if (panelHeight > 0) {
            panel = std::make_unique<e2e::Panel>(server, panelHeight);
            e2e::WaitFor([&] { return e2e::AnnouncedWorkArea(server).top() == panelHeight; });
        }
        app = std::make_unique<e2e::App>(server, QStringLiteral(KL_APP_PATH));
        window = app->waitForWindow(kMainTitle);
    }

    // Waits until the main window is mapped and covers `area`; on failure `where` tells where it was.
    bool WindowCovers(const QRect& area, QRect& where) const {
        return e2e::WaitFor([&] {
            where = e2e::ClientRect(server, window);
            return where == area && e2e::WindowViewable(server, window);
        });
    }

    e2e::XServer server;
    std::unique_ptr<e2e::Panel> panel;
    std::unique_ptr<e2e::App> app;
    QString window;
};

std::string Text(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

struct UserAction {
    const char* name;
    // Commands, each the program and its arguments; "%w" stands for the main window's id. The window manager
    // handles each before the next, as it would a person's slower hands.
    QList<QStringList> steps;
};
void PrintTo(const UserAction& row, std::ostream* out) {
    *out << row.name;
}

class UserActionTest : public ::testing::TestWithParam<UserAction> {};

TEST_P(UserActionTest, leavesTheMainWindowOnTheWorkArea) {
    Session session(QSize(1280, 800), 30);
    ASSERT_TRUE(session.server.ok()) << session.server.error().toStdString();
    ASSERT_FALSE(session.window.isEmpty());
    const QRect workArea(0, 30, 1280, 770);
    QRect where;
    ASSERT_TRUE(session.WindowCovers(workArea, where)) << Text(where);

    for (QStringList command : GetParam().steps) {
        command.replaceInStrings(u"%w"_s, session.window);
        const e2e::RunResult step = e2e::Run(session.server, command);
        ASSERT_EQ(step.exitCode, 0) << command.join(u' ').toStdString() << ": " << step.err.toStdString();
        ASSERT_TRUE(e2e::WindowManagerRoundTrip(session.server));
    }
    // Whatever the window manager made of the action has happened by now; the window is on the work area,
    // or back there a moment later.
    EXPECT_TRUE(session.WindowCovers(workArea, where)) << Text(where);
    EXPECT_EQ(e2e::ActiveWindow(session.server), session.window);
}

// Pressing `button` with Alt held over the window, dragging it 100 pixels right and 120 down, letting go.
QList<QStringList> AltDrag(const QString& button) {
    return {
        {u"xdotool"_s, u"mousemove"_s, u"500"_s, u"400"_s, u"keydown"_s, u"alt"_s, u"mousedown"_s, button},
        {u"xdotool"_s, u"mousemove"_s, u"550"_s, u"460"_s},
        {u"xdotool"_s, u"mousemove"_s, u"600"_s, u"520"_s},
        {u"xdotool"_s, u"mouseup"_s, button, u"keyup"_s, u"alt"_s}};
}

INSTANTIATE_TEST_SUITE_P(UnderOpenbox, UserActionTest,
                         ::testing::Values(UserAction{"AltDragMoves", AltDrag(u"1"_s)},
                                           UserAction{"AltRightDragResizes", AltDrag(u"3"_s)},
                                           // Minimised, then brought back as a task bar does.
                                           UserAction{"MinimiseAndActivate",
                                                      {{u"xdotool"_s, u"windowminimize"_s, u"%w"_s},
                                                       {u"wmctrl"_s, u"-i"_s, u"-a"_s, u"%w"_s}}},
                                           // A pager's or a task bar's request, which xdotool cannot send.
                                           UserAction{"MaximiseRequest",
                                                      {{u"wmctrl"_s, u"-i"_s, u"-r"_s, u"%w"_s, u"-b"_s,
                                                        u"add,maximized_vert"_s}}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(WindowManagerEndToEnd, windowManagerOffersOnlyToCloseTheMainWindow) {
    Session session(QSize(1280, 800), 0);
    ASSERT_TRUE(session.server.ok()) << session.server.error().toStdString();
    ASSERT_FALSE(session.window.isEmpty());
    QString actions;
    ASSERT_TRUE(e2e::WaitFor([&] {
        actions =
            e2e::Run(session.server, {u"xprop"_s, u"-id"_s, session.window, u"_NET_WM_ALLOWED_ACTIONS"_s})
                .out;
        return actions.contains(u"_NET_WM_ACTION_CLOSE"_s);
    })) << actions.toStdString();
    // No frame around the window.
    EXPECT_TRUE(e2e::Run(session.server, {u"xprop"_s, u"-id"_s, session.window, u"_NET_FRAME_EXTENTS"_s})
                    .out.contains(u"= 0, 0, 0, 0"_s));
    for (const QString& refused : {u"_NET_WM_ACTION_MOVE"_s, u"_NET_WM_ACTION_RESIZE"_s,
                                   u"_NET_WM_ACTION_MAXIMIZE_HORZ"_s, u"_NET_WM_ACTION_MAXIMIZE_VERT"_s}) {
        EXPECT_FALSE(actions.contains(refused)) << refused.toStdString();
    }
}

struct ScreenChange {
    const char* name;
    int panel;
    QRect smaller;
    QRect back;
};
void PrintTo(const ScreenChange& row, std::ostream* out) {
    *out << row.name;
}

class ScreenChangeTest : public ::testing::TestWithParam<ScreenChange> {};

TEST_P(ScreenChangeTest, endsOnTheWorkArea) {
    const ScreenChange& row = GetParam();
    Session session(QSize(1279, 801), row.panel);
    ASSERT_TRUE(session.server.ok()) << session.server.error().toStdString();
    ASSERT_FALSE(session.window.isEmpty());
    QRect where;
    ASSERT_TRUE(session.WindowCovers(row.back, where)) << Text(where);
    const auto xrandr = [&](const QStringList& arguments) {
        e2e::Run(session.server, QStringList{u"xrandr"_s} + arguments);
    };

    // Too small for the output's mode: the output is switched off and the screen left smaller. Qt then
    // replaces the monitor with a screen of its own, and a new one comes when the output comes back.
    xrandr({u"--fb"_s, u"1000x700"_s});
    EXPECT_TRUE(session.WindowCovers(row.smaller, where)) << Text(where);
    xrandr({u"--fb"_s, u"1279x801"_s});
    xrandr({u"--output"_s, u"screen"_s, u"--mode"_s, u"1279x801"_s});
    EXPECT_TRUE(e2e::WaitFor([&] { return e2e::AnnouncedWorkArea(session.server) == row.back; }));
    EXPECT_TRUE(session.WindowCovers(row.back, where)) << Text(where);
}

INSTANTIATE_TEST_SUITE_P(
    Xrandr, ScreenChangeTest,
    ::testing::Values(ScreenChange{"PanelOf30", 30, QRect(0, 30, 1000, 670), QRect(0, 30, 1279, 771)},
                      ScreenChange{"NoPanel", 0, QRect(0, 0, 1000, 700), QRect(0, 0, 1279, 801)}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(WindowManagerEndToEnd, screenNarrowerThanTheToolbarGetsAWindowOfItsSizeWithTheBoardCentred) {
    Session session(QSize(320, 240), 0);
    ASSERT_TRUE(session.server.ok()) << session.server.error().toStdString();
    ASSERT_FALSE(session.window.isEmpty());
    QRect where;
    EXPECT_TRUE(session.WindowCovers(QRect(0, 0, 320, 240), where)) << Text(where);
    e2e::MovePointerTo(session.server, QPoint(319, 0));
    // The paint box: 2 pixels inside the panel below the 37-pixel toolbar; the pointer's corner left out.
    const QRect paintArea(2, 39, 316, 199);
    QString why;
    EXPECT_TRUE(e2e::WaitFor([&] {
        why = testing_board::BoardMismatch(e2e::GrabScreen(session.server), paintArea, 30, board::clBlue,
                                           board::clYellow);
        return why.isEmpty();
    })) << why.toStdString();
}

// The first colour swatch of the settings dialog, from its client area.
QPoint FirstSwatch(const QRect& dialog) {
    return dialog.topLeft() + QPoint(256 + 40, 180 + 12);
}

struct DialogCase {
    const char* name;
    QString title;
    QPoint (*opener)(const QRect& window);
    // For a dialog opened from another one: the other's title and what opens this one there.
    QString from;
    QPoint (*openerThere)(const QRect& dialog);
};
void PrintTo(const DialogCase& row, std::ostream* out) {
    *out << row.name;
}

class MinimisedDialogTest : public ::testing::TestWithParam<DialogCase> {};

// openbox minimises a dialog with the windows it belongs to: the whole program goes to the task bar, and
// stays there until the user brings it back; then the dialog is over the main window with the keyboard, every
// dialog of a chain too.
TEST_P(MinimisedDialogTest, goesWithTheMainWindowAndComesBackWithIt) {
    Session session(QSize(1280, 800), 30);
    ASSERT_TRUE(session.server.ok()) << session.server.error().toStdString();
    ASSERT_FALSE(session.window.isEmpty());
    QRect where;
    ASSERT_TRUE(session.WindowCovers(QRect(0, 30, 1280, 770), where)) << Text(where);
    e2e::LeftClick(session.server, GetParam().opener(where));
    QString first;
    if (!GetParam().from.isEmpty()) {
        first = session.app->waitForWindow(GetParam().from);
        ASSERT_FALSE(first.isEmpty());
        e2e::LeftClick(session.server, GetParam().openerThere(e2e::ClientRect(session.server, first)));
    }
    const QString dialog = session.app->waitForWindow(GetParam().title);
    ASSERT_FALSE(dialog.isEmpty());
    const auto viewable = [&](bool expected) {
        for (const QString& id : {session.window, first, dialog}) {
            if (!id.isEmpty() && e2e::WindowViewable(session.server, id) != expected) {
                return false;
            }
        }
        return true;
    };

    e2e::Xdotool(session.server, {u"windowminimize"_s, dialog});
    EXPECT_TRUE(e2e::WaitFor([&] { return viewable(false); }));
    ASSERT_TRUE(e2e::WindowManagerRoundTrip(session.server));
    EXPECT_TRUE(viewable(false)) << "a window came back by itself";

    e2e::Run(session.server, {u"wmctrl"_s, u"-i"_s, u"-a"_s, session.window});
    EXPECT_TRUE(e2e::WaitFor([&] { return viewable(true) && e2e::ActiveWindow(session.server) == dialog; }))
        << "active: " << e2e::ActiveWindow(session.server).toStdString();
    EXPECT_TRUE(session.WindowCovers(QRect(0, 30, 1280, 770), where)) << Text(where);
}

INSTANTIATE_TEST_SUITE_P(
    UnderOpenbox, MinimisedDialogTest,
    ::testing::Values(DialogCase{"Settings", u"Настройки"_s, &SettingsButton, {}, nullptr},
                      DialogCase{"About", u"О программе"_s, &AboutButton, {}, nullptr},
                      DialogCase{"ColourDialog", u"Select Color"_s, &SettingsButton, u"Настройки"_s,
                                 &FirstSwatch}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(WindowManagerEndToEnd, twoMonitorsTheWindowCoversThePrimaryOneAndFollowsItWithTheDialogsOverIt) {
    Session session(QSize(2048, 768), 30);
    ASSERT_TRUE(session.server.ok()) << session.server.error().toStdString();
    ASSERT_FALSE(session.window.isEmpty());
    const auto xrandr = [&](const QStringList& arguments) {
        return e2e::Run(session.server, QStringList{u"xrandr"_s} + arguments).exitCode;
    };
    const QRect left(0, 0, 1024, 768);
    const QRect right(1024, 0, 1024, 768);
    // One wide screen split into two monitors side by side, the right one primary ("*").
    ASSERT_EQ(xrandr({u"--setmonitor"_s, u"left"_s, u"1024/270x768/203+0+0"_s, u"none"_s}), 0);
    ASSERT_EQ(xrandr({u"--setmonitor"_s, u"*right"_s, u"1024/270x768/203+1024+0"_s, u"none"_s}), 0);

    // The panel's rows are cut from the primary monitor.
    QRect where;
    EXPECT_TRUE(session.WindowCovers(right.adjusted(0, 30, 0, 0), where)) << Text(where);
    e2e::LeftClick(session.server, SettingsButton(where));
    const QString settings = session.app->waitForWindow(u"Настройки"_s);
    ASSERT_FALSE(settings.isEmpty());
    QRect dialog = e2e::ClientRect(session.server, settings);
    EXPECT_TRUE(right.contains(dialog)) << Text(dialog);
    e2e::LeftClick(session.server, CancelButton(dialog));
    ASSERT_TRUE(e2e::WaitForWindowGone(session.server, u"Настройки"_s));

    // The left one becomes the primary monitor.
    ASSERT_EQ(xrandr({u"--delmonitor"_s, u"left"_s}), 0);
    ASSERT_EQ(xrandr({u"--delmonitor"_s, u"right"_s}), 0);
    ASSERT_EQ(xrandr({u"--setmonitor"_s, u"*left"_s, u"1024/270x768/203+0+0"_s, u"none"_s}), 0);
    ASSERT_EQ(xrandr({u"--setmonitor"_s, u"right"_s, u"1024/270x768/203+1024+0"_s, u"none"_s}), 0);
    EXPECT_TRUE(session.WindowCovers(left.adjusted(0, 30, 0, 0), where)) << Text(where);
    e2e::LeftClick(session.server, AboutButton(where));
    const QString about = session.app->waitForWindow(u"О программе"_s);
    ASSERT_FALSE(about.isEmpty());
    dialog = e2e::ClientRect(session.server, about);
    EXPECT_TRUE(left.contains(dialog)) << Text(dialog);
    e2e::LeftClick(session.server, AboutCloseButton(dialog));
    EXPECT_TRUE(e2e::WaitForWindowGone(session.server, u"О программе"_s));
}

} // namespace
