// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "board/color.h"
#include "tests/e2e_support/e2e.h"
#include "tests/main/board_rule.h"

#include <optional>

#include <QImage>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <sys/types.h>

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

constexpr board::Color kFirst = board::clBlue;
constexpr board::Color kSecond = board::clYellow;

// Xvfb draws the pointer into its frame buffer. It waits in the top-left corner, over the toolbar's first
// button, and comes out only to click; below it lie the top rows of the board while the toolbar is hidden.
void ParkPointer(const e2e::XServer& server) {
    e2e::Xdotool(server, {u"mousemove"_s, u"0"_s, u"0"_s});
}
constexpr int kRowsUnderThePointer = 24;

// The paint box inside a window at `window`: 2 pixels inside the panel, which lies below the 37-pixel toolbar
// unless the toolbar is hidden.
QRect PaintArea(const QRect& window, bool toolbar) {
    return window.adjusted(2, toolbar ? 39 : 2, -2, -2);
}

// Waits until the screen shows, inside `area`, an exact board with `cell`-pixel cells; on failure `why` says
// how the last screenshot differed.
bool WaitForBoard(const e2e::XServer& server, const QRect& area, int cell, QString& why) {
    return e2e::WaitFor([&] {
        why = testing_board::BoardMismatch(e2e::GrabScreen(server), area, cell, kFirst, kSecond);
        return why.isEmpty();
    });
}

// The cell size of the exact board that the screen shows inside `area` (below the pointer), if it shows one.
std::optional<int> BoardOnScreen(const QImage& screen, const QRect& area) {
    const QRect visible(0, kRowsUnderThePointer, area.width(), area.height() - kRowsUnderThePointer);
    const QRect sample(area.width() / 2 - 200, area.height() / 2 - 200, 400, 400);
    for (int cell = 1; cell <= 400; ++cell) {
        // A coarse look first, then every pixel.
        if (testing_board::BoardMismatch(screen, area, cell, kFirst, kSecond, sample).isEmpty() &&
            testing_board::BoardMismatch(screen, area, cell, kFirst, kSecond, visible).isEmpty()) {
            return cell;
        }
    }
    return std::nullopt;
}

// The toolbar: its face across the top above the panel, with the red rim of the alarm clock on the first
// button.
bool ToolbarOnScreen(const QImage& screen, const QRect& window) {
    const QRgb face = screen.pixel(window.right() - 10, window.top() + 20);
    if (board::FromPixel(face) == kFirst || board::FromPixel(face) == kSecond) {
        return false;
    }
    for (int x = window.left() + 400; x < window.right(); x += 7) {
        if (screen.pixel(x, window.top() + 20) != face) {
            return false;
        }
    }
    for (int y = window.top() + 3; y < window.top() + 20; ++y) {
        for (int x = window.left() + 36; x < window.left() + 53; ++x) {
            if (board::FromPixel(screen.pixel(x, y)) == 0x0000FF) {
                return true;
            }
        }
    }
    return false;
}

void ClickAt(const e2e::XServer& server, int x, int y) {
    e2e::Xdotool(server, {u"mousemove"_s, QString::number(x), QString::number(y), u"click"_s, u"1"_s});
    ParkPointer(server);
}

TEST(MainWindowEndToEnd, boardToolbarSpaceWorkAreaAndExit) {
    e2e::XServer server(QSize(1920, 1080));
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    e2e::App app(server, QStringLiteral(KL_APP_PATH));
    ASSERT_FALSE(app.waitForWindow(u"Клетник"_s).isEmpty());
    ParkPointer(server);
    QString why;

    // Stopped: the toolbar on top, the board at the minimum cell size centred in the paint box.
    const QRect screen(0, 0, 1920, 1080);
    ASSERT_TRUE(WaitForBoard(server, PaintArea(screen, true), 30, why)) << why.toStdString();
    EXPECT_TRUE(ToolbarOnScreen(e2e::GrabScreen(server), screen));

    // Space: the toolbar goes, and the board fills the window at the sizes of the ticks.
    e2e::Xdotool(server, {u"key"_s, u"space"_s});
    std::optional<int> cell;
    EXPECT_TRUE(e2e::WaitFor([&] {
        cell = BoardOnScreen(e2e::GrabStillScreen(server, app), PaintArea(screen, false));
        return cell.has_value() && *cell != 30;
    })) << "no board of another size on the whole window";

    // Space again: the toolbar is back, and the repaint shows the minimum cell size.
    e2e::Xdotool(server, {u"key"_s, u"space"_s});
    ASSERT_TRUE(WaitForBoard(server, PaintArea(screen, true), 30, why)) << why.toStdString();
    EXPECT_TRUE(ToolbarOnScreen(e2e::GrabScreen(server), screen));

    // A smaller work area: the window follows it.
    const e2e::RunResult xprop =
        e2e::Run(server, {u"xprop"_s, u"-root"_s, u"-f"_s, u"_NET_WORKAREA"_s, u"32c"_s, u"-set"_s,
                          u"_NET_WORKAREA"_s, u"0,0,1280,770"_s});
    ASSERT_EQ(xprop.exitCode, 0) << xprop.err.toStdString();
    const QRect workArea(0, 0, 1280, 770);
    ASSERT_TRUE(WaitForBoard(server, PaintArea(workArea, true), 30, why)) << why.toStdString();
    EXPECT_TRUE(ToolbarOnScreen(e2e::GrabScreen(server), workArea));

    // Keys still arrive right after a click on a toolbar button: start by click, stop by Space.
    ClickAt(server, 44, 18);
    EXPECT_TRUE(e2e::WaitFor([&] { return !ToolbarOnScreen(e2e::GrabScreen(server), workArea); }));
    e2e::Xdotool(server, {u"key"_s, u"space"_s});
    ASSERT_TRUE(WaitForBoard(server, PaintArea(workArea, true), 30, why)) << why.toStdString();

    // The exit button ends the program at once, with code 0.
    ClickAt(server, 327, 18);
    EXPECT_EQ(app.waitForExit(5s), 0);
}

} // namespace
