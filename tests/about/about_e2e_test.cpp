// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/e2e_support/e2e.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

const QString kTitle = u"О программе"_s;

// The About button of the main window's toolbar, at the top left of the screen.
constexpr QPoint kAboutButton(230, 18);

// Xvfb draws the pointer into its frame buffer, so it waits in the top-left corner between uses.
void ParkPointer(const e2e::XServer& server) {
    e2e::MovePointerTo(server, QPoint(0, 0));
}

void ClickAt(const e2e::XServer& server, QPoint at) {
    e2e::LeftClick(server, at);
    ParkPointer(server);
}

// Where the window manager's frame around the window begins: the client less the frame's left and top.
QPoint FrameOrigin(const e2e::XServer& server, const QString& id) {
    const QString extents = e2e::Run(server, {u"xprop"_s, u"-id"_s, id, u"_NET_FRAME_EXTENTS"_s}).out;
    const QStringList numbers = extents.section(u'=', 1).split(u',');
    if (numbers.size() != 4) {
        return QPoint(-1, -1);
    }
    return e2e::ClientRect(server, id).topLeft() -
           QPoint(numbers[0].trimmed().toInt(), numbers[2].trimmed().toInt());
}

// Button1 on the screen: Panel2 lies 73 pixels down the client area, the button 16, 8 into it.
QRect ButtonOnScreen(const QRect& client) {
    return QRect(client.topLeft() + QPoint(16, 81), QSize(217, 25));
}

// The close button at the right of openbox's caption bar, over a dialog whose frame starts at `frame`.
QPoint CloseBox(const QPoint& frame, const QRect& client) {
    return QPoint(frame.x() + client.width() + 2 - 10, frame.y() + 10);
}

// Waits until openbox has handled everything sent to it so far: it answers requests in order, so once it has
// carried out a later one (a new number of desktops), it has sent the dialog any close request before it.
bool WindowManagerCaughtUp(const e2e::XServer& server) {
    const int desktops = e2e::Xdotool(server, {u"get_num_desktops"_s}).toInt();
    const QString wanted = QString::number(desktops == 2 ? 3 : 2);
    e2e::Xdotool(server, {u"set_num_desktops"_s, wanted});
    return e2e::WaitFor([&] { return e2e::Xdotool(server, {u"get_num_desktops"_s}) == wanted; });
}

// Whether the dialog is still open once it has handled everything sent to it so far. It handles its events
// in order and lights Button1 when the pointer comes over it, which it can only do if a close request before
// has been refused. The lit part is compared left of the pointer, which Xvfb draws too.
bool StillOpenOnceCaughtUp(const e2e::XServer& server, const QRect& button) {
    const QRect compared(button.left() + 2, button.top() + 2, button.width() - 40, button.height() - 4);
    const QImage unlit = e2e::GrabScreen(server).copy(compared);
    e2e::MovePointerTo(server, QPoint(button.right() - 8, button.center().y()));
    const bool lit = e2e::WaitFor([&] { return e2e::GrabScreen(server).copy(compared) != unlit; }, 5s);
    ParkPointer(server);
    e2e::WaitFor([&] { return e2e::GrabScreen(server).copy(compared) == unlit; }, 5s);
    return lit;
}

bool Closed(const e2e::XServer& server, const QString& id) {
    return e2e::WaitFor([&] { return !e2e::WindowViewable(server, id); });
}

// The toolbar goes while the animation runs: where its face was at the right end, the board shows.
bool ToolbarHidden(const e2e::XServer& server) {
    const QImage screen = e2e::GrabScreen(server);
    const QRgb face = screen.pixel(screen.width() - 10, 20) & 0xFFFFFF;
    return face == 0x0000FF || face == 0xFFFF00;
}

// Space acts in the main window as soon as the dialog has gone: it starts the animation, and again stops it.
void ExpectSpaceWorksInTheMainWindow(const e2e::XServer& server) {
    e2e::PressKeys(server, {u"space"_s});
    EXPECT_TRUE(e2e::WaitFor([&] { return ToolbarHidden(server); })) << "Space did not start the animation";
    e2e::PressKeys(server, {u"space"_s});
    EXPECT_TRUE(e2e::WaitFor([&] { return !ToolbarHidden(server); })) << "Space did not stop the animation";
}

QString OpenAbout(const e2e::XServer& server, e2e::App& app) {
    ClickAt(server, kAboutButton);
    const QString id = app.waitForWindow(kTitle);
    // Drawn once Button1 shows its caption's dark pixels.
    e2e::WaitFor([&] {
        const QImage button = e2e::GrabScreen(server).copy(ButtonOnScreen(e2e::ClientRect(server, id)));
        for (int y = 0; y < button.height(); ++y) {
            for (int x = 0; x < button.width(); ++x) {
                if (qGray(button.pixel(x, y)) < 60) {
                    return true;
                }
            }
        }
        return false;
    });
    return id;
}

TEST(AboutDialogEndToEnd, underOpenboxTheCloseBoxAndAltF4FollowTheCloseRule) {
    e2e::XServer server(QSize(1024, 768), /*windowManager=*/true);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    e2e::App app(server, QStringLiteral(KL_APP_PATH));
    ASSERT_FALSE(app.waitForWindow(u"Клетник"_s).isEmpty());
    ParkPointer(server);

    // First showing: the frame at 307, 218; the close box and Alt+F4 are refused, the button closes.
    QString dialog = OpenAbout(server, app);
    ASSERT_FALSE(dialog.isEmpty());
    QRect shown = e2e::ClientRect(server, dialog);
    EXPECT_EQ(shown.size(), QSize(251, 114));
    QPoint frame = FrameOrigin(server, dialog);
    EXPECT_EQ(frame, QPoint(307, 218));
    ClickAt(server, CloseBox(frame, shown));
    ASSERT_TRUE(WindowManagerCaughtUp(server));
    EXPECT_TRUE(StillOpenOnceCaughtUp(server, ButtonOnScreen(shown))) << "close box at the first showing";
    e2e::PressKeys(server, {u"alt+F4"_s});
    ASSERT_TRUE(WindowManagerCaughtUp(server));
    EXPECT_TRUE(StillOpenOnceCaughtUp(server, ButtonOnScreen(shown))) << "Alt+F4 at the first showing";

    // The user drags it by its caption bar elsewhere; the button closes it there.
    const QPoint grip = frame + QPoint(90, 10);
    const QPoint dragBy(-100, 150);
    e2e::MovePointerTo(server, grip);
    e2e::Xdotool(server, {u"mousedown"_s, u"1"_s});
    for (int step = 1; step <= 10; ++step) {
        e2e::MovePointerTo(server, grip + dragBy * step / 10);
    }
    e2e::Xdotool(server, {u"mouseup"_s, u"1"_s});
    ParkPointer(server);
    ASSERT_TRUE(e2e::WaitFor([&] { return FrameOrigin(server, dialog) == frame + dragBy; }))
        << FrameOrigin(server, dialog).x() << "," << FrameOrigin(server, dialog).y();
    ClickAt(server, ButtonOnScreen(e2e::ClientRect(server, dialog)).center());
    ASSERT_TRUE(Closed(server, dialog));
    ExpectSpaceWorksInTheMainWindow(server);

    // Second showing, where the first was left: Alt+F4 is still refused, and clears the flag, so that the
    // close box is refused too; the button closes.
    dialog = OpenAbout(server, app);
    shown = e2e::ClientRect(server, dialog);
    frame = FrameOrigin(server, dialog);
    EXPECT_EQ(frame, QPoint(307, 218) + dragBy);
    e2e::PressKeys(server, {u"alt+F4"_s});
    ASSERT_TRUE(WindowManagerCaughtUp(server));
    EXPECT_TRUE(StillOpenOnceCaughtUp(server, ButtonOnScreen(shown))) << "Alt+F4 after the button";
    ClickAt(server, CloseBox(frame, shown));
    ASSERT_TRUE(WindowManagerCaughtUp(server));
    EXPECT_TRUE(StillOpenOnceCaughtUp(server, ButtonOnScreen(shown))) << "close box after Alt+F4";
    ClickAt(server, ButtonOnScreen(shown).center());
    ASSERT_TRUE(Closed(server, dialog));

    // Third showing: the close box closes at once.
    dialog = OpenAbout(server, app);
    shown = e2e::ClientRect(server, dialog);
    ClickAt(server, CloseBox(FrameOrigin(server, dialog), shown));
    EXPECT_TRUE(Closed(server, dialog)) << "close box after the button";
    ExpectSpaceWorksInTheMainWindow(server);
}

TEST(AboutDialogEndToEnd, withoutAWindowManagerAltF4AndEscapeArriveAsKeysAndCloseNothing) {
    e2e::XServer server(QSize(1024, 768));
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    e2e::App app(server, QStringLiteral(KL_APP_PATH));
    ASSERT_FALSE(app.waitForWindow(u"Клетник"_s).isEmpty());
    ParkPointer(server);

    // Nothing frames the dialog, so its client area lies at 307, 218 itself.
    QString dialog = OpenAbout(server, app);
    ASSERT_FALSE(dialog.isEmpty());
    const QRect client = e2e::ClientRect(server, dialog);
    EXPECT_EQ(client, QRect(307, 218, 251, 114));
    for (const QString& keys : {u"alt+F4"_s, u"Escape"_s, u"shift+Return"_s}) {
        e2e::PressKeys(server, {keys});
        EXPECT_TRUE(StillOpenOnceCaughtUp(server, ButtonOnScreen(client))) << keys.toStdString();
    }
    e2e::PressKeys(server, {u"Return"_s});
    ASSERT_TRUE(Closed(server, dialog));
    ExpectSpaceWorksInTheMainWindow(server);

    // After the button a close request would be granted, yet neither key makes one.
    dialog = OpenAbout(server, app);
    for (const QString& keys : {u"Escape"_s, u"alt+F4"_s}) {
        e2e::PressKeys(server, {keys});
        EXPECT_TRUE(StillOpenOnceCaughtUp(server, ButtonOnScreen(client))) << keys.toStdString();
    }
    e2e::PressKeys(server, {u"space"_s});
    EXPECT_TRUE(Closed(server, dialog));
}

} // namespace
