// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real program's dialogs under the X11 window managers people run: each showing finds a dialog where the
// previous one left it, a size the window manager forces on a fixed dialog is put back, the program stays on
// its workspace and may be minimised or hidden with the desktop shown, its dialogs going and coming with the
// main window, a dialog follows its window to another monitor, and at
// large scales every control of a dialog is on the work area.

#include "tests/e2e_support/accessibility.h"
#include "tests/e2e_support/e2e.h"

#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <gtest/gtest.h>

// Rectangles in failure messages as left,top widthxheight.
void PrintTo(const QRect& r, std::ostream* out) {
    *out << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

const QString kMainTitle = u"Клетник"_s;

std::string Text(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// A point of a window's client area given in designed pixels, for a window that is `scale` times its design.
QPoint At(const QRect& client, QPoint designed, double scale = 1.0) {
    return client.topLeft() + QPoint(qRound(designed.x() * scale), qRound(designed.y() * scale));
}

// Keeps the screen as a PNG in the folder that KL_E2E_SHOTS names, for a person to look at; nothing without
// it.
void KeepScreenshot(const e2e::XServer& server, const QString& name) {
    const QString folder = qEnvironmentVariable("KL_E2E_SHOTS");
    if (!folder.isEmpty()) {
        e2e::GrabScreen(server).save(QDir(folder).filePath(name + u".png"_s));
    }
}

// A dialog: its title, the toolbar button that opens it and the button that closes it, in designed pixels of
// the main window's and the dialog's client areas.
struct Dialog {
    QString title;
    QPoint opener;
    QPoint closer;
    // The dialog's designed client size, to find its buttons at any scale.
    QSize designed;
};
const Dialog kSettings{u"Настройки"_s, QPoint(89 + 44, 18), QPoint(352 + 52, 216 + 8 + 12), QSize(467, 261)};
const Dialog kAbout{u"О программе"_s, QPoint(186 + 44, 18), QPoint(16 + 108, 73 + 8 + 12), QSize(251, 114)};

// The program on a private X server under the window manager `wm` ("openbox" or one that e2e::WindowManager
// starts), with `xResources` loaded before it starts and `extra` in its environment; on a private
// accessibility bus when `accessible`.
struct Session {
    Session(const QString& wm, QSize size, const QProcessEnvironment& extra = {},
            const QString& xResources = {}, bool accessible = false)
        : server(size, wm == u"openbox"_s) {
        if (!server.ok()) {
            problem = server.error();
            return;
        }
        QProcessEnvironment environment = extra;
        if (accessible) {
            bus = std::make_unique<e2e::AccessibilityBus>(server);
            if (!bus->ok()) {
                problem = u"no accessibility bus"_s;
                return;
            }
            environment.insert(bus->ForProgram());
        }
        if (wm != u"openbox"_s) {
            manager = std::make_unique<e2e::WindowManager>(server, wm);
            if (!manager->ok()) {
                problem = manager->error();
                return;
            }
        }
        if (!xResources.isEmpty()) {
            QTemporaryFile file;
            if (!file.open() || file.write(xResources.toUtf8()) < 0 || !file.flush() ||
                e2e::Run(server, {u"xrdb"_s, u"-merge"_s, file.fileName()}).exitCode != 0) {
                problem = u"xrdb failed"_s;
                return;
            }
        }
        app = std::make_unique<e2e::App>(server, QStringLiteral(KL_APP_PATH), environment);
        window = app->waitForWindow(kMainTitle, 30s);
        if (window.isEmpty()) {
            problem = u"no main window"_s;
        }
    }

    // The main window's client area once it is mapped and has settled.
    QRect MainWindow() const {
        e2e::WaitUntilSettled(server, {window});
        QRect where;
        e2e::WaitFor([&] {
            const QRect now = e2e::ClientRect(server, window);
            const bool settled = now == where && !now.isEmpty() && e2e::WindowViewable(server, window) &&
                                 e2e::KeeperSettled(server, window);
            where = now;
            return settled;
        });
        return where;
    }

    // Opens `dialog` from the main window drawn `scale` times its design; returns its window id.
    QString Open(const Dialog& dialog, double scale = 1.0) {
        e2e::LeftClick(server, At(MainWindow(), dialog.opener, scale));
        return app->waitForWindow(dialog.title, 20s);
    }

    // The dialog's client area once the window manager has placed it and the dialog has answered.
    QRect Settled(const QString& id) const {
        e2e::WaitUntilSettled(server, {id, window});
        QRect where;
        e2e::WaitFor([&] {
            e2e::WindowManagerRoundTrip(server);
            const QRect now = e2e::ClientRect(server, id);
            const bool settled =
                now == where && e2e::WindowViewable(server, id) && e2e::KeeperSettled(server, id);
            where = now;
            return settled;
        });
        return where;
    }

    // Closes `dialog` by its own button and waits until it has gone.
    bool Close(const Dialog& dialog, const QString& id) {
        const QRect client = e2e::ClientRect(server, id);
        const double scale = static_cast<double>(client.width()) / dialog.designed.width();
        e2e::LeftClick(server, At(client, dialog.closer, scale));
        e2e::MovePointerTo(server, QPoint(server.size().width() - 1, server.size().height() / 2));
        const bool closed = e2e::WaitFor([&] { return !e2e::WindowViewable(server, id); }, 10s);
        if (!closed) {
            KeepScreenshot(server, dialog.title + u" not closed"_s);
        }
        return closed;
    }

    e2e::XServer server;
    std::unique_ptr<e2e::AccessibilityBus> bus;
    std::unique_ptr<e2e::WindowManager> manager;
    std::unique_ptr<e2e::App> app;
    QString window;
    QString problem;
};

struct PlaceCase {
    const char* name;
    QString wm;
    Dialog dialog;
    // The key held to drag a window by any point of it.
    QString dragKey = u"alt"_s;
};
void PrintTo(const PlaceCase& row, std::ostream* out) {
    *out << row.name;
}

class DialogPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

// IceWM took the frame's place for the client's and moved a dialog 19 pixels down at every showing.
TEST_P(DialogPlaceTest, laterShowingsFindTheDialogWhereThePreviousOneLeftIt) {
    const PlaceCase& row = GetParam();
    Session session(row.wm, QSize(1280, 800));
    ASSERT_TRUE(session.problem.isEmpty()) << session.problem.toStdString();
    constexpr int kShowings = 6;
    QRect first;
    for (int showing = 1; showing <= kShowings; ++showing) {
        const QString id = session.Open(row.dialog);
        ASSERT_FALSE(id.isEmpty()) << "showing " << showing;
        const QRect where = session.Settled(id);
        if (showing == 1) {
            first = where;
        }
        EXPECT_EQ(where, first) << "showing " << showing << ": " << Text(where);
        ASSERT_TRUE(session.Close(row.dialog, id)) << "showing " << showing;
    }

    // The user drags it with the window manager's key held (a press on the caption
    // could be taken for the second half of a double click, which rolls the dialog up under fluxbox); the
    // next showing finds it there.
    QString id = session.Open(row.dialog);
    ASSERT_FALSE(id.isEmpty());
    const QPoint grip = session.Settled(id).center();
    const QPoint dragBy(-90, 140);
    // A window manager busy with the mapping can miss the start of a drag on a loaded machine; a person would
    // simply drag again, and so does the test, a few times at most.
    QRect moved = first;
    for (int attempt = 1; attempt <= 3 && moved.topLeft() == first.topLeft(); ++attempt) {
        e2e::MovePointerTo(session.server, grip);
        e2e::Xdotool(session.server, {u"keydown"_s, row.dragKey, u"mousedown"_s, u"1"_s});
        for (int step = 1; step <= 10; ++step) {
            e2e::MovePointerTo(session.server, grip + dragBy * step / 10);
        }
        e2e::Xdotool(session.server, {u"mouseup"_s, u"1"_s, u"keyup"_s, row.dragKey});
        // Window managers follow a pointer with a threshold and some lag: where the drag ended is where it
        // is.
        moved = session.Settled(id);
    }
    ASSERT_NE(moved.topLeft(), first.topLeft()) << "the drag moved nothing";
    ASSERT_TRUE(session.Close(row.dialog, id));
    for (int showing = 1; showing <= 2; ++showing) {
        id = session.Open(row.dialog);
        ASSERT_FALSE(id.isEmpty());
        const QRect where = session.Settled(id);
        EXPECT_EQ(where, moved) << "showing " << showing << " after the drag: " << Text(where);
        ASSERT_TRUE(session.Close(row.dialog, id));
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, DialogPlaceTest,
                         ::testing::Values(PlaceCase{"IceWmAbout", u"icewm"_s, kAbout},
                                           PlaceCase{"IceWmSettings", u"icewm"_s, kSettings},
                                           PlaceCase{"FluxboxAbout", u"fluxbox"_s, kAbout},
                                           PlaceCase{"MetacitySettings", u"metacity"_s, kSettings,
                                                     u"super"_s},
                                           PlaceCase{"OpenboxAbout", u"openbox"_s, kAbout}),
                         [](const auto& row) { return std::string(row.param.name); });

// Four workspaces, whatever the window manager starts with.
bool FourWorkspaces(const e2e::XServer& server) {
    e2e::Run(server, {u"wmctrl"_s, u"-n"_s, u"4"_s});
    return e2e::WaitFor([&] { return e2e::Xdotool(server, {u"get_num_desktops"_s}) == u"4"_s; });
}

// KWin keeps the windows it hides mapped, so only the screen tells whether they are in sight.
bool HidesByUnmapping(const QString& wm) {
    return wm != u"kwin_x11"_s;
}

// Whether the board is in sight: most of the screen in the board's two colours, blue and yellow.
bool BoardInSight(const e2e::XServer& server) {
    const QImage screen = e2e::GrabScreen(server);
    int samples = 0;
    int board = 0;
    for (int y = 0; y < screen.height(); y += 7) {
        for (int x = 0; x < screen.width(); x += 7) {
            const QRgb pixel = screen.pixel(x, y) & 0xFFFFFFu;
            board += pixel == 0x0000FFu || pixel == 0xFFFF00u ? 1 : 0;
            ++samples;
        }
    }
    return samples > 0 && board * 2 > samples;
}

// Whether the program's window `id` is in sight: mapped and, where the window manager hides windows without
// unmapping them, with the board on the screen.
bool InSight(const e2e::XServer& server, const QString& wm, const QString& id) {
    return e2e::WindowViewable(server, id) && (HidesByUnmapping(wm) || BoardInSight(server));
}

// Whether the window `id` is on `workspace`, and in sight exactly when the user looks at that workspace.
bool OnWorkspace(const e2e::XServer& server, const QString& wm, const QString& id, qint64 workspace) {
    return e2e::DesktopOf(server, id) == workspace &&
           InSight(server, wm, id) == (e2e::CurrentDesktop(server) == workspace);
}

struct WorkspaceCase {
    const char* name;
    QString wm;
    // The command, with "%m" for the main window's id and "%d" for the dialog's.
    QStringList command;
    // The workspace the program ends on.
    qint64 workspace;
};
void PrintTo(const WorkspaceCase& row, std::ostream* out) {
    *out << row.name;
}

class WorkspaceTest : public ::testing::TestWithParam<WorkspaceCase> {};

// The program lives on one workspace, as other programs do: the user may switch away from it, and a pager's
// move of the main window takes the open dialog along. A modal dialog moved alone would leave a blocked board
// behind: it goes back to its main window.
TEST_P(WorkspaceTest, theProgramStaysOnItsWorkspaceWithItsDialog) {
    const WorkspaceCase& row = GetParam();
    Session session(row.wm, QSize(1280, 800));
    ASSERT_TRUE(session.problem.isEmpty()) << session.problem.toStdString();
    ASSERT_TRUE(FourWorkspaces(session.server));
    const QRect workArea = session.MainWindow();
    const QString dialog = session.Open(kAbout);
    ASSERT_FALSE(dialog.isEmpty());
    const QRect before = session.Settled(dialog);

    QStringList command = row.command;
    command.replaceInStrings(u"%m"_s, session.window).replaceInStrings(u"%d"_s, dialog);
    const e2e::RunResult moved = e2e::Run(session.server, command);
    ASSERT_EQ(moved.exitCode, 0) << moved.err.toStdString();
    ASSERT_TRUE(e2e::WindowManagerRoundTrip(session.server));
    const auto together = [&] {
        return OnWorkspace(session.server, row.wm, session.window, row.workspace) &&
               OnWorkspace(session.server, row.wm, dialog, row.workspace);
    };
    EXPECT_TRUE(e2e::WaitFor(together)) << "main window on " << e2e::DesktopOf(session.server, session.window)
                                        << ", dialog on " << e2e::DesktopOf(session.server, dialog)
                                        << ", the user looks at " << e2e::CurrentDesktop(session.server);
    // Once the window manager has handled whatever the program asked after, it is still so.
    ASSERT_TRUE(e2e::WindowManagerRoundTrip(session.server));
    EXPECT_TRUE(together());

    // On the program's workspace the user finds it as it was, and the dialog answers its button.
    e2e::Run(session.server, {u"wmctrl"_s, u"-s"_s, QString::number(row.workspace)});
    EXPECT_TRUE(e2e::WaitFor([&] {
        return e2e::WindowViewable(session.server, session.window) &&
               e2e::WindowViewable(session.server, dialog);
    }));
    EXPECT_EQ(session.MainWindow(), workArea);
    EXPECT_EQ(session.Settled(dialog), before);
    EXPECT_TRUE(session.Close(kAbout, dialog));
}

const QStringList kMoveMainWindow{u"wmctrl"_s, u"-i"_s, u"-r"_s, u"%m"_s, u"-t"_s, u"1"_s};
const QStringList kMoveDialog{u"wmctrl"_s, u"-i"_s, u"-r"_s, u"%d"_s, u"-t"_s, u"1"_s};
const QStringList kSwitchWorkspace{u"wmctrl"_s, u"-s"_s, u"2"_s};

INSTANTIATE_TEST_SUITE_P(
    WindowManagers, WorkspaceTest,
    ::testing::Values(WorkspaceCase{"OpenboxSwitch", u"openbox"_s, kSwitchWorkspace, 0},
                      WorkspaceCase{"OpenboxMoveMainWindow", u"openbox"_s, kMoveMainWindow, 1},
                      // openbox and KWin move a dialog's main window with it.
                      WorkspaceCase{"OpenboxMoveDialog", u"openbox"_s, kMoveDialog, 1},
                      WorkspaceCase{"MetacityMoveMainWindow", u"metacity"_s, kMoveMainWindow, 1},
                      WorkspaceCase{"MetacitySwitch", u"metacity"_s, kSwitchWorkspace, 0},
                      WorkspaceCase{"IceWmMoveDialog", u"icewm"_s, kMoveDialog, 0},
                      WorkspaceCase{"IceWmMoveMainWindow", u"icewm"_s, kMoveMainWindow, 1},
                      WorkspaceCase{"IceWmSwitch", u"icewm"_s, kSwitchWorkspace, 0},
                      WorkspaceCase{"FluxboxMoveDialog", u"fluxbox"_s, kMoveDialog, 0},
                      WorkspaceCase{"FluxboxMoveMainWindow", u"fluxbox"_s, kMoveMainWindow, 1},
                      WorkspaceCase{"Xfwm4MoveMainWindow", u"xfwm4"_s, kMoveMainWindow, 1},
                      WorkspaceCase{"Xfwm4Switch", u"xfwm4"_s, kSwitchWorkspace, 0},
                      WorkspaceCase{"KWinMoveMainWindow", u"kwin_x11"_s, kMoveMainWindow, 1},
                      WorkspaceCase{"KWinMoveDialog", u"kwin_x11"_s, kMoveDialog, 1}),
    [](const auto& row) { return std::string(row.param.name); });

struct StepAwayCase {
    const char* name;
    QString wm;
    // The dialog open while the user steps away, if any.
    const Dialog* dialog;
};
void PrintTo(const StepAwayCase& row, std::ostream* out) {
    *out << row.name;
}

class StepAwayTest : public ::testing::TestWithParam<StepAwayCase> {};

// The main window minimised stays minimised, an open dialog with it, until the user brings it back; then both
// are there, the main window on the work area and the dialog over it with the keyboard.
TEST_P(StepAwayTest, aMinimisedMainWindowStaysSoUntilActivatedAndTakesItsDialogAlong) {
    const StepAwayCase& row = GetParam();
    Session session(row.wm, QSize(1280, 800));
    ASSERT_TRUE(session.problem.isEmpty()) << session.problem.toStdString();
    const QRect workArea = session.MainWindow();
    QString dialog;
    QRect before;
    if (row.dialog != nullptr) {
        dialog = session.Open(*row.dialog);
        ASSERT_FALSE(dialog.isEmpty());
        before = session.Settled(dialog);
    }
    const auto shown = [&](const QString& id) {
        return id.isEmpty() || e2e::WindowViewable(session.server, id);
    };

    e2e::Xdotool(session.server, {u"windowminimize"_s, session.window});
    EXPECT_TRUE(e2e::WaitFor([&] { return !shown(session.window) && (dialog.isEmpty() || !shown(dialog)); }));
    // Once the program has done all it meant to, nothing of it is back.
    EXPECT_TRUE(e2e::WaitUntilSettled(session.server, dialog.isEmpty()
                                                          ? QStringList{session.window}
                                                          : QStringList{session.window, dialog}));
    EXPECT_FALSE(shown(session.window)) << "the main window came back by itself";
    EXPECT_TRUE(dialog.isEmpty() || !shown(dialog)) << "the dialog stayed behind";

    // As a task bar brings a window back.
    e2e::Run(session.server, {u"wmctrl"_s, u"-i"_s, u"-a"_s, session.window});
    const QString focus = dialog.isEmpty() ? session.window : dialog;
    EXPECT_TRUE(e2e::WaitFor([&] {
        return shown(session.window) && shown(dialog) && e2e::ActiveWindow(session.server) == focus;
    })) << "active: "
        << e2e::ActiveWindow(session.server).toStdString();
    EXPECT_EQ(session.MainWindow(), workArea);
    if (row.dialog != nullptr) {
        EXPECT_EQ(session.Settled(dialog), before);
        EXPECT_TRUE(session.Close(*row.dialog, dialog));
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, StepAwayTest,
                         ::testing::Values(StepAwayCase{"Openbox", u"openbox"_s, nullptr},
                                           StepAwayCase{"OpenboxSettings", u"openbox"_s, &kSettings},
                                           StepAwayCase{"Xfwm4Settings", u"xfwm4"_s, &kSettings},
                                           StepAwayCase{"MetacityAbout", u"metacity"_s, &kAbout},
                                           StepAwayCase{"IceWm", u"icewm"_s, nullptr},
                                           StepAwayCase{"IceWmSettings", u"icewm"_s, &kSettings},
                                           StepAwayCase{"FluxboxAbout", u"fluxbox"_s, &kAbout},
                                           StepAwayCase{"KWinSettings", u"kwin_x11"_s, &kSettings}),
                         [](const auto& row) { return std::string(row.param.name); });

class LoneDialogTest : public ::testing::TestWithParam<StepAwayCase> {};

// A window manager that minimises a dialog alone would leave its main window blocked, with nothing in sight
// to unblock it: the dialog comes back at once.
TEST_P(LoneDialogTest, aDialogMinimisedAloneComesBackAtOnce) {
    const StepAwayCase& row = GetParam();
    Session session(row.wm, QSize(1280, 800));
    ASSERT_TRUE(session.problem.isEmpty()) << session.problem.toStdString();
    const QString dialog = session.Open(*row.dialog);
    ASSERT_FALSE(dialog.isEmpty());
    const QRect before = session.Settled(dialog);

    e2e::Xdotool(session.server, {u"windowminimize"_s, dialog});
    ASSERT_TRUE(e2e::WindowManagerRoundTrip(session.server));
    EXPECT_TRUE(e2e::WaitFor([&] {
        return e2e::WindowViewable(session.server, dialog) &&
               e2e::WindowViewable(session.server, session.window) &&
               e2e::ActiveWindow(session.server) == dialog;
    }));
    EXPECT_EQ(session.Settled(dialog), before);
    EXPECT_TRUE(session.Close(*row.dialog, dialog));
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, LoneDialogTest,
                         ::testing::Values(StepAwayCase{"IceWmSettings", u"icewm"_s, &kSettings},
                                           StepAwayCase{"FluxboxAbout", u"fluxbox"_s, &kAbout},
                                           StepAwayCase{"Xfwm4About", u"xfwm4"_s, &kAbout},
                                           StepAwayCase{"MetacitySettings", u"metacity"_s, &kSettings}),
                         [](const auto& row) { return std::string(row.param.name); });

class OwnedWindowTest : public ::testing::TestWithParam<StepAwayCase> {};

// The message box and Qt's colour dialog have no place of their own: they open in the middle of the settings
// dialog that owns them, wherever that is.
TEST_P(OwnedWindowTest, windowsWithNoPlaceOfTheirOwnOpenOverTheirOwner) {
    const StepAwayCase& row = GetParam();
    Session session(row.wm, QSize(1280, 800));
    ASSERT_TRUE(session.problem.isEmpty()) << session.problem.toStdString();
    const QString settings = session.Open(kSettings);
    ASSERT_FALSE(settings.isEmpty());
    const QRect owner = session.Settled(settings);
    const auto programWindows = [&] {
        return e2e::Xdotool(session.server, {u"search"_s, u"--onlyvisible"_s, u"--class"_s, u"^klyetnik$"_s})
            .split(u'\n', Qt::SkipEmptyParts);
    };

    // A delay that is no number, and the focus taken from its field.
    e2e::LeftClick(session.server, owner.topLeft() + QPoint(320, 24));
    e2e::PressKeys(session.server, {u"ctrl+a"_s});
    e2e::TypeText(session.server, u"x"_s);
    e2e::LeftClick(session.server, owner.topLeft() + QPoint(60, 236));
    QString box;
    ASSERT_TRUE(e2e::WaitFor([&] {
        const QStringList windows = programWindows();
        for (const QString& id : windows) {
            if (id != session.window && id != settings) {
                box = id;
            }
        }
        return !box.isEmpty();
    })) << "no message box";
    // Once the window manager has taken it on and framed it: on a loaded machine the box can be seen mapped a
    // moment before that.
    ASSERT_TRUE(e2e::WaitFor(
        [&] { return e2e::FrameRect(session.server, box) != e2e::ClientRect(session.server, box); }));
    const QRect message = session.Settled(box);
    EXPECT_TRUE(owner.contains(message.center())) << Text(message) << " over " << Text(owner);
    e2e::PressKeys(session.server, {u"Return"_s});
    ASSERT_TRUE(e2e::WaitFor([&] { return programWindows().size() == 2; }));
    e2e::PressKeys(session.server, {u"ctrl+a"_s});
    e2e::TypeText(session.server, u"0.5"_s);

    e2e::LeftClick(session.server, owner.topLeft() + QPoint(256 + 40, 180 + 12));
    const QString colour = session.app->waitForWindow(u"Select Color"_s);
    ASSERT_FALSE(colour.isEmpty());
    ASSERT_TRUE(e2e::WaitFor(
        [&] { return e2e::FrameRect(session.server, colour) != e2e::ClientRect(session.server, colour); }));
    const QRect colourDialog = session.Settled(colour);
    EXPECT_TRUE(owner.contains(colourDialog.center())) << Text(colourDialog) << " over " << Text(owner);
    e2e::PressKeys(session.server, {u"Escape"_s});
    EXPECT_TRUE(e2e::WaitFor([&] { return !e2e::WindowViewable(session.server, colour); }));
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, OwnedWindowTest,
                         ::testing::Values(StepAwayCase{"Openbox", u"openbox"_s, &kSettings},
                                           StepAwayCase{"Metacity", u"metacity"_s, &kSettings},
                                           StepAwayCase{"IceWm", u"icewm"_s, &kSettings},
                                           StepAwayCase{"Fluxbox", u"fluxbox"_s, &kSettings},
                                           StepAwayCase{"Xfwm4", u"xfwm4"_s, &kSettings}),
                         [](const auto& row) { return std::string(row.param.name); });

class ShowDesktopTest : public ::testing::TestWithParam<StepAwayCase> {};

// "Show desktop" hides the program's windows with everything else, and leaving it brings back what was there,
// another program's window too. (fluxbox takes no request for it, and KWin without Plasma's desktop shows
// none.)
TEST_P(ShowDesktopTest, hidesTheProgramWithTheOthersAndLeavingItBringsAllBack) {
    const StepAwayCase& row = GetParam();
    Session session(row.wm, QSize(1280, 800));
    ASSERT_TRUE(session.problem.isEmpty()) << session.problem.toStdString();
    const QRect workArea = session.MainWindow();
    e2e::App other(session.server, u"xmessage"_s, {}, {u"-title"_s, u"another program"_s, u"another"_s});
    QString another = other.waitForWindow(u"another program"_s);
    ASSERT_FALSE(another.isEmpty());
    if (!HidesByUnmapping(row.wm)) {
        // Only the board can be told on the screen.
        another.clear();
    }
    QString dialog;
    if (row.dialog != nullptr) {
        dialog = session.Open(*row.dialog);
        ASSERT_FALSE(dialog.isEmpty());
        session.Settled(dialog);
    }
    const auto shown = [&](const QString& id) { return id.isEmpty() || InSight(session.server, row.wm, id); };
    const auto showing = [&] {
        return e2e::Run(session.server, {u"xprop"_s, u"-root"_s, u"_NET_SHOWING_DESKTOP"_s})
            .out.contains(u"= 1"_s);
    };

    ASSERT_EQ(e2e::Run(session.server, {u"wmctrl"_s, u"-k"_s, u"on"_s}).exitCode, 0);
    EXPECT_TRUE(e2e::WaitFor([&] {
        return !shown(session.window) && (dialog.isEmpty() || !shown(dialog)) && !shown(another);
    })) << "main window "
        << shown(session.window) << ", dialog " << shown(dialog) << ", another " << shown(another);
    // The program does not undo the user's request.
    ASSERT_TRUE(e2e::WindowManagerRoundTrip(session.server));
    EXPECT_TRUE(showing());
    EXPECT_FALSE(shown(session.window));

    ASSERT_EQ(e2e::Run(session.server, {u"wmctrl"_s, u"-k"_s, u"off"_s}).exitCode, 0);
    EXPECT_TRUE(e2e::WaitFor([&] { return shown(session.window) && shown(dialog) && shown(another); }))
        << "main window " << shown(session.window) << ", dialog " << shown(dialog) << ", another "
        << shown(another);
    EXPECT_EQ(session.MainWindow(), workArea);
    if (row.dialog != nullptr) {
        EXPECT_TRUE(session.Close(*row.dialog, dialog));
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ShowDesktopTest,
                         ::testing::Values(StepAwayCase{"Openbox", u"openbox"_s, nullptr},
                                           StepAwayCase{"Xfwm4", u"xfwm4"_s, nullptr},
                                           StepAwayCase{"IceWmAbout", u"icewm"_s, &kAbout}),
                         [](const auto& row) { return std::string(row.param.name); });

struct SizeCase {
    const char* name;
    QString wm;
    Dialog dialog;
    // Keys pressed over the dialog, or a command with "%d" for the dialog's id.
    QStringList keys;
    QStringList command;
};
void PrintTo(const SizeCase& row, std::ostream* out) {
    *out << row.name;
}

class FixedSizeTest : public ::testing::TestWithParam<SizeCase> {};

// Runs `command` with "%d" standing for the dialog's id.
e2e::RunResult RunForDialog(const e2e::XServer& server, QStringList command, const QString& dialog) {
    command.replaceInStrings(u"%d"_s, dialog);
    return e2e::Run(server, command);
}

// Waits until the dialog is back at `client` and neither full screen nor maximised; says where and how it is
// otherwise.
::testing::AssertionResult PutBackTo(const e2e::XServer& server, const QString& dialog, const QRect& client) {
    QString states;
    if (e2e::WaitFor([&] {
            states = e2e::Run(server, {u"xprop"_s, u"-id"_s, dialog, u"_NET_WM_STATE"_s}).out;
            return e2e::ClientRect(server, dialog) == client && !states.contains(u"FULLSCREEN"_s) &&
                   !states.contains(u"MAXIMIZED"_s);
        })) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << Text(e2e::ClientRect(server, dialog)) << " " << states.toStdString();
}

TEST_P(FixedSizeTest, aSizeTheWindowManagerForcesOnADialogIsPutBack) {
    const SizeCase& row = GetParam();
    Session session(row.wm, QSize(1280, 800));
    ASSERT_TRUE(session.problem.isEmpty()) << session.problem.toStdString();
    const QString dialog = session.Open(row.dialog);
    ASSERT_FALSE(dialog.isEmpty());
    const QRect before = session.Settled(dialog);
    // A click on the dialog's edge, where no control is, makes sure it has the keyboard.
    e2e::LeftClick(session.server, before.topLeft() + QPoint(2, 2));
    ASSERT_TRUE(e2e::WaitFor([&] { return e2e::ActiveWindow(session.server) == dialog; }));

    if (!row.keys.isEmpty()) {
        e2e::PressKeys(session.server, row.keys);
    } else {
        const e2e::RunResult done = RunForDialog(session.server, row.command, dialog);
        ASSERT_EQ(done.exitCode, 0) << done.err.toStdString();
    }
    ASSERT_TRUE(e2e::WindowManagerRoundTrip(session.server));

    EXPECT_TRUE(PutBackTo(session.server, dialog, before));
    EXPECT_EQ(session.Settled(dialog), before);
    EXPECT_TRUE(session.Close(row.dialog, dialog));
}

const QStringList kMaximiseRequest{u"wmctrl"_s, u"-i"_s, u"-r"_s,
                                   u"%d"_s,     u"-b"_s, u"add,maximized_vert,maximized_horz"_s};
const QStringList kFullScreenRequest{u"wmctrl"_s, u"-i"_s, u"-r"_s, u"%d"_s, u"-b"_s, u"add,fullscreen"_s};

INSTANTIATE_TEST_SUITE_P(
    WindowManagers, FixedSizeTest,
    ::testing::Values(SizeCase{"IceWmAltF11About", u"icewm"_s, kAbout, {u"alt+F11"_s}, {}},
                      SizeCase{"IceWmAltF11Settings", u"icewm"_s, kSettings, {u"alt+F11"_s}, {}},
                      SizeCase{"IceWmAltF10Settings", u"icewm"_s, kSettings, {u"alt+F10"_s}, {}},
                      SizeCase{"FluxboxAltF10About", u"fluxbox"_s, kAbout, {u"alt+F10"_s}, {}},
                      SizeCase{"FluxboxAltF11About", u"fluxbox"_s, kAbout, {u"alt+F11"_s}, {}},
                      SizeCase{"OpenboxMaximiseRequest", u"openbox"_s, kSettings, {}, kMaximiseRequest},
                      SizeCase{"MetacityFullScreenRequest", u"metacity"_s, kAbout, {}, kFullScreenRequest}),
    [](const auto& row) { return std::string(row.param.name); });

// A window manager that makes a dialog full screen or maximises it the moment it opens, before it has stayed
// anywhere: back to where it opened, not to the corner the window manager took it to.
class ForcedAtOnceTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ForcedAtOnceTest, aSizeForcedAsTheDialogOpensIsPutBackWhereItOpened) {
    const SizeCase& row = GetParam();
    Session session(row.wm, QSize(1280, 800));
    ASSERT_TRUE(session.problem.isEmpty()) << session.problem.toStdString();
    const QString dialog = session.Open(row.dialog);
    ASSERT_FALSE(dialog.isEmpty());
    const QRect opened = e2e::ClientRect(session.server, dialog);
    const e2e::RunResult done = RunForDialog(session.server, row.command, dialog);
    ASSERT_EQ(done.exitCode, 0) << done.err.toStdString();
    ASSERT_TRUE(e2e::WindowManagerRoundTrip(session.server));

    EXPECT_TRUE(PutBackTo(session.server, dialog, opened)) << "opened at " << Text(opened);
    EXPECT_EQ(session.Settled(dialog), opened);
    EXPECT_TRUE(session.Close(row.dialog, dialog));
}

INSTANTIATE_TEST_SUITE_P(
    WindowManagers, ForcedAtOnceTest,
    ::testing::Values(SizeCase{"IceWmFullScreenSettings", u"icewm"_s, kSettings, {}, kFullScreenRequest},
                      SizeCase{"FluxboxFullScreenAbout", u"fluxbox"_s, kAbout, {}, kFullScreenRequest},
                      SizeCase{"OpenboxMaximiseSettings", u"openbox"_s, kSettings, {}, kMaximiseRequest},
                      SizeCase{"MetacityMaximiseAbout", u"metacity"_s, kAbout, {}, kMaximiseRequest}),
    [](const auto& row) { return std::string(row.param.name); });

struct MonitorCase {
    const char* name;
    QString wm;
    Dialog dialog;
};
void PrintTo(const MonitorCase& row, std::ostream* out) {
    *out << row.name;
}

class PrimaryMonitorTest : public ::testing::TestWithParam<MonitorCase> {};

TEST_P(PrimaryMonitorTest, anOpenDialogFollowsItsWindowToTheNewPrimaryMonitor) {
    const MonitorCase& row = GetParam();
    Session session(row.wm, QSize(2048, 768));
    ASSERT_TRUE(session.problem.isEmpty()) << session.problem.toStdString();
    const auto xrandr = [&](const QStringList& arguments) {
        return e2e::Run(session.server, QStringList{u"xrandr"_s} + arguments).exitCode;
    };
    const QRect left(0, 0, 1024, 768);
    const QRect right(1024, 0, 1024, 768);
    // One wide screen split into two monitors side by side, the right one primary ("*").
    ASSERT_EQ(xrandr({u"--setmonitor"_s, u"left"_s, u"1024/270x768/203+0+0"_s, u"none"_s}), 0);
    ASSERT_EQ(xrandr({u"--setmonitor"_s, u"*right"_s, u"1024/270x768/203+1024+0"_s, u"none"_s}), 0);
    ASSERT_TRUE(e2e::WaitFor([&] { return right.contains(session.MainWindow()); }))
        << Text(session.MainWindow());
    const QString dialog = session.Open(row.dialog);
    ASSERT_FALSE(dialog.isEmpty());
    // The frame's extents may be announced a little after the dialog has settled.
    ASSERT_TRUE(e2e::WaitFor([&] { return right.contains(e2e::FrameRect(session.server, dialog)); }))
        << Text(e2e::FrameRect(session.server, dialog));
    // The program takes a moment to settle after the change of monitors; the dialog never strays from its
    // owner's monitor meanwhile, not even for an instant.
    QElapsedTimer watching;
    watching.start();
    while (watching.elapsed() < 600) {
        const QRect now = e2e::ClientRect(session.server, dialog);
        ASSERT_TRUE(right.contains(now)) << Text(now) << " after " << watching.elapsed() << " ms";
    }
    const QRect before = session.Settled(dialog);

    // The left one becomes the primary monitor while the dialog is open.
    ASSERT_EQ(xrandr({u"--delmonitor"_s, u"left"_s}), 0);
    ASSERT_EQ(xrandr({u"--delmonitor"_s, u"right"_s}), 0);
    ASSERT_EQ(xrandr({u"--setmonitor"_s, u"*left"_s, u"1024/270x768/203+0+0"_s, u"none"_s}), 0);
    ASSERT_EQ(xrandr({u"--setmonitor"_s, u"right"_s, u"1024/270x768/203+1024+0"_s, u"none"_s}), 0);
    EXPECT_TRUE(e2e::WaitFor([&] { return left.contains(session.MainWindow()); }))
        << Text(session.MainWindow());
    // At its place relative to the monitor, as it opens there.
    const QRect followed = before.translated(left.topLeft() - right.topLeft());
    EXPECT_TRUE(e2e::WaitFor([&] { return e2e::ClientRect(session.server, dialog) == followed; }))
        << Text(e2e::ClientRect(session.server, dialog)) << " instead of " << Text(followed);
    EXPECT_TRUE(e2e::WaitFor([&] { return left.contains(e2e::FrameRect(session.server, dialog)); }))
        << Text(e2e::FrameRect(session.server, dialog));
    EXPECT_TRUE(session.Close(row.dialog, dialog));
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PrimaryMonitorTest,
                         ::testing::Values(MonitorCase{"OpenboxAbout", u"openbox"_s, kAbout},
                                           MonitorCase{"OpenboxSettings", u"openbox"_s, kSettings},
                                           MonitorCase{"IceWmAbout", u"icewm"_s, kAbout},
                                           MonitorCase{"MetacitySettings", u"metacity"_s, kSettings}),
                         [](const auto& row) { return std::string(row.param.name); });

struct ScaleCase {
    const char* name;
    Dialog dialog;
    // What scales the program: its environment, or the X resources it reads at start.
    QProcessEnvironment environment;
    QString xResources;
    // Device pixels per designed pixel on the main window.
    double scale;
};
void PrintTo(const ScaleCase& row, std::ostream* out) {
    *out << row.name;
}

QProcessEnvironment ScaleFactor(const QString& factor) {
    QProcessEnvironment environment;
    environment.insert(u"QT_SCALE_FACTOR"_s, factor);
    return environment;
}

class LargeScaleTest : public ::testing::TestWithParam<ScaleCase> {};

// At scale factor 3 the settings dialog is 1401 pixels wide as designed, more than the screen: it is drawn
// smaller in proportion, so that every control is on the work area and answers.
TEST_P(LargeScaleTest, everyControlOfTheDialogIsOnTheWorkArea) {
    const ScaleCase& row = GetParam();
    Session session(u"openbox"_s, QSize(1280, 800), row.environment, row.xResources);
    ASSERT_TRUE(session.problem.isEmpty()) << session.problem.toStdString();
    const QString dialog = session.Open(row.dialog, row.scale);
    ASSERT_FALSE(dialog.isEmpty());
    const QRect client = session.Settled(dialog);
    const QRect frame = e2e::FrameRect(session.server, dialog);
    const QRect area = e2e::AnnouncedWorkArea(session.server);
    e2e::MovePointerTo(session.server, QPoint(1279, 799));
    KeepScreenshot(session.server, QString::fromLatin1(row.name));
    EXPECT_TRUE(area.contains(frame)) << Text(frame) << " on " << Text(area);
    // In proportion: the designed shape, to a pixel or two of rounding.
    EXPECT_NEAR(client.width() * row.dialog.designed.height(), client.height() * row.dialog.designed.width(),
                2 * row.dialog.designed.width());
    EXPECT_TRUE(session.Close(row.dialog, dialog));
}

INSTANTIATE_TEST_SUITE_P(
    Scales, LargeScaleTest,
    ::testing::Values(ScaleCase{"ScaleFactor3Settings", kSettings, ScaleFactor(u"3"_s), {}, 3.0},
                      ScaleCase{"ScaleFactor3About", kAbout, ScaleFactor(u"3"_s), {}, 3.0},
                      ScaleCase{"Dpi192Settings", kSettings, {}, u"Xft.dpi: 192\n"_s, 2.0}),
    [](const auto& row) { return std::string(row.param.name); });

struct ColourCase {
    const char* name;
    QProcessEnvironment environment;
    QString xResources;
    // Device pixels per pixel of Qt's.
    double scale;
    // The colour dialog's title and its two buttons in the program's language.
    QString title;
    QString ok;
    QString cancel;
};
void PrintTo(const ColourCase& row, std::ostream* out) {
    *out << row.name;
}

// Where a screen reader finds the colour dialog's buttons, by name, in the server's pixels.
class ButtonFinder {
public:
    ButtonFinder(const Session& session, const ColourCase& row) : session_(session), row_(row) {}

    // The client area of the dialog titled as in the row is at `client`; empty rectangles for buttons not
    // found, and `complaint` says why.
    std::map<QString, QRect> Find(const QRect& client) {
        e2e::Helper reader(u"/usr/bin/python3"_s,
                           {QStringLiteral(KL_DIALOG_BUTTONS_SCRIPT), row_.title, row_.ok, row_.cancel},
                           session_.bus->environment(session_.server));
        // AT-SPI speaks Qt's pixels, from the dialog's corner as Qt has it.
        const QRect dialog = Extents(reader.NextLine(), row_.title);
        std::map<QString, QRect> found;
        for (const QString& name : {row_.ok, row_.cancel}) {
            const QRect logical = Extents(reader.NextLine(), name);
            found[name] = logical.isEmpty()
                              ? QRect()
                              : QRect(client.topLeft() + (logical.topLeft() - dialog.topLeft()) * row_.scale,
                                      logical.size() * row_.scale);
        }
        if (found[row_.ok].isEmpty() || found[row_.cancel].isEmpty()) {
            complaint = reader.Complaint();
        }
        return found;
    }

    std::string complaint;

private:
    // The rectangle of a line "NAME x y width height"; empty when the line is about something else.
    static QRect Extents(const QString& line, const QString& name) {
        if (!line.startsWith(name + u' ')) {
            return {};
        }
        const QStringList numbers = line.mid(name.size() + 1).split(u' ');
        if (numbers.size() != 4) {
            return {};
        }
        return {numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt()};
    }

    const Session& session_;
    const ColourCase& row_;
};

class ColourDialogScaleTest : public ::testing::TestWithParam<ColourCase> {};

// Qt's colour dialog fixes its size to its layout, which at these scales is taller than the 1280 x 800
// screen (1058 x 810 pixels at 192 dpi): it is fitted to the work area, what does not fit scrolls, and its
// OK and Cancel are on the screen and answer a click there.
TEST_P(ColourDialogScaleTest, colourDialogFitsTheWorkAreaWithItsButtonsOnTheScreen) {
    const ColourCase& row = GetParam();
    Session session(u"openbox"_s, QSize(1280, 800), row.environment, row.xResources, true);
    ASSERT_TRUE(session.problem.isEmpty()) << session.problem.toStdString();
    const QString settings = session.Open(kSettings, row.scale);
    ASSERT_FALSE(settings.isEmpty());
    const QRect settingsClient = session.Settled(settings);
    // The first swatch, at any size the settings dialog is drawn at.
    const double settingsScale = static_cast<double>(settingsClient.width()) / kSettings.designed.width();
    const QPoint swatch = At(settingsClient, QPoint(256 + 40, 180 + 12), settingsScale);
    const auto swatchColour = [&] { return e2e::GrabScreen(session.server).pixelColor(swatch); };
    const QColor before = swatchColour();
    ASSERT_NE(before, QColor(Qt::black));
    const auto openColourDialog = [&] {
        e2e::LeftClick(session.server, swatch);
        return session.app->waitForWindow(row.title, 20s);
    };
    const QString colour = openColourDialog();
    ASSERT_FALSE(colour.isEmpty());
    const QRect area = e2e::AnnouncedWorkArea(session.server);
    ASSERT_FALSE(area.isEmpty());
    // The window manager's frame too lies within the work area, once the dialog has seen the frame.
    QRect frame;
    EXPECT_TRUE(e2e::WaitFor([&] {
        frame = e2e::FrameRect(session.server, colour);
        return area.contains(frame);
    })) << Text(frame)
        << " on " << Text(area);
    QRect client = session.Settled(colour);
    e2e::MovePointerTo(session.server, QPoint(1279, 799));
    KeepScreenshot(session.server, u"Colour"_s + QString::fromLatin1(row.name));
    // No smaller than its layout lets it be, so that nothing of it is cut.
    const QString hints = e2e::Run(session.server, {u"xprop"_s, u"-id"_s, colour, u"WM_NORMAL_HINTS"_s}).out;
    const QRegularExpressionMatch minimum =
        QRegularExpression(u"minimum size: (\\d+) by (\\d+)"_s).match(hints);
    ASSERT_TRUE(minimum.hasMatch()) << hints.toStdString();
    EXPECT_GE(client.width(), minimum.captured(1).toInt()) << hints.toStdString();
    EXPECT_GE(client.height(), minimum.captured(2).toInt()) << hints.toStdString();

    ButtonFinder finder(session, row);
    std::map<QString, QRect> buttons = finder.Find(client);
    for (const QString& name : {row.ok, row.cancel}) {
        const QRect& button = buttons[name];
        ASSERT_FALSE(button.isEmpty()) << name.toStdString() << ": " << finder.complaint;
        EXPECT_TRUE(client.contains(button))
            << name.toStdString() << " at " << Text(button) << " in " << Text(client);
        EXPECT_TRUE(area.contains(button)) << name.toStdString() << " at " << Text(button);
    }

    // Each answers a click where it shows: Cancel keeps the swatch's colour, OK takes the dialog's black.
    e2e::LeftClick(session.server, buttons[row.cancel].center());
    EXPECT_TRUE(e2e::WaitFor([&] { return !e2e::WindowViewable(session.server, colour); }));
    // Read once the settings dialog has repainted what the colour dialog covered.
    QColor kept;
    EXPECT_TRUE(e2e::WaitFor([&] {
        kept = swatchColour();
        return kept == before;
    })) << kept.name().toStdString()
        << " in place of " << before.name().toStdString();

    const QString again = openColourDialog();
    ASSERT_FALSE(again.isEmpty());
    EXPECT_TRUE(e2e::WaitFor([&] { return area.contains(e2e::FrameRect(session.server, again)); }));
    client = session.Settled(again);
    buttons = finder.Find(client);
    ASSERT_FALSE(buttons[row.ok].isEmpty()) << finder.complaint;
    e2e::LeftClick(session.server, buttons[row.ok].center());
    EXPECT_TRUE(e2e::WaitFor([&] { return !e2e::WindowViewable(session.server, again); }));
    EXPECT_TRUE(e2e::WaitFor([&] { return swatchColour() == QColor(Qt::black); }));
}

// Qt's own texts in Russian, which the C.UTF-8 locale of the clean environment leaves alone.
QProcessEnvironment Russian() {
    QProcessEnvironment environment;
    environment.insert(u"LANGUAGE"_s, u"ru"_s);
    return environment;
}

INSTANTIATE_TEST_SUITE_P(
    Scales, ColourDialogScaleTest,
    ::testing::Values(
        ColourCase{"Dpi192", {}, u"Xft.dpi: 192\n"_s, 2.0, u"Select Color"_s, u"OK"_s, u"Cancel"_s},
        ColourCase{"ScaleFactor3", ScaleFactor(u"3"_s), {}, 3.0, u"Select Color"_s, u"OK"_s, u"Cancel"_s},
        ColourCase{"Dpi192Russian", Russian(), u"Xft.dpi: 192\n"_s, 2.0, u"Выбор цвета"_s, u"OK"_s,
                   u"Отмена"_s}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
