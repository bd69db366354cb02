// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real program's dialogs under the X11 window managers people run: each showing finds a dialog where the
// previous one left it, a size the window manager forces on a fixed dialog is put back, the program's windows
// stay together on the workspace the user looks at, a dialog follows its window to another monitor, and at
// large scales every control of a dialog is on the work area.

#include "tests/e2e_support/e2e.h"

#include <memory>
#include <ostream>
#include <string>

#include <QDir>
#include <QImage>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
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
// starts), with `xResources` loaded before it starts and `extra` in its environment.
struct Session {
    Session(const QString& wm, QSize size, const QProcessEnvironment& extra = {},
            const QString& xResources = {})
        : server(size, wm == u"openbox"_s) {
        if (!server.ok()) {
            problem = server.error();
            return;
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
        app = std::make_unique<e2e::App>(server, QStringLiteral(KL_APP_PATH), extra);
        window = app->waitForWindow(kMainTitle, 30s);
        if (window.isEmpty()) {
            problem = u"no main window"_s;
        }
    }

    // The main window's client area once it is mapped and has settled.
    QRect MainWindow() const {
        QRect where;
        e2e::WaitFor([&] {
            const QRect now = e2e::ClientRect(server, window);
            const bool settled = now == where && !now.isEmpty() && e2e::WindowViewable(server, window);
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
        QRect where;
        e2e::WaitFor([&] {
            e2e::WindowManagerRoundTrip(server);
            const QRect now = e2e::ClientRect(server, id);
            const bool settled = now == where && e2e::WindowViewable(server, id);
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
        return e2e::WaitFor([&] { return !e2e::WindowViewable(server, id); }, 10s);
    }

    e2e::XServer server;
    std::unique_ptr<e2e::WindowManager> manager;
    std::unique_ptr<e2e::App> app;
    QString window;
    QString problem;
};

struct PlaceCase {
    const char* name;
    QString wm;
    Dialog dialog;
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

    // The user drags it by its caption; the next showing finds it there.
    QString id = session.Open(row.dialog);
    ASSERT_FALSE(id.isEmpty());
    const QRect frame = e2e::FrameRect(session.server, id);
    const QPoint grip(frame.center().x(), (frame.top() + first.top()) / 2);
    const QPoint dragBy(-90, 140);
    e2e::MovePointerTo(session.server, grip);
    e2e::Xdotool(session.server, {u"mousedown"_s, u"1"_s});
    for (int step = 1; step <= 10; ++step) {
        e2e::MovePointerTo(session.server, grip + dragBy * step / 10);
    }
    e2e::Xdotool(session.server, {u"mouseup"_s, u"1"_s});
    // Window managers follow a pointer with a threshold and some lag: where the drag ended is where it is.
    const QRect moved = session.Settled(id);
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
                                           PlaceCase{"MetacitySettings", u"metacity"_s, kSettings},
                                           PlaceCase{"OpenboxAbout", u"openbox"_s, kAbout}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
