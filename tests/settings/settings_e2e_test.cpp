// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The settings dialog in the real program under Xvfb, driven by xdotool and judged on screenshots.
#include "board/color.h"
#include "tests/e2e_support/e2e.h"
#include "tests/main/board_rule.h"
#include "tests/settings/qstring_printer.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The whole screen is the work area: the main window covers it, its paint box 2 pixels inside the panel
// below the 37-pixel toolbar.
const QSize Screen(1280, 800);
const QRect PaintArea = QRect(QPoint(0, 0), Screen).adjusted(2, 39, -2, -2);
const QPoint SettingsButton(133, 18);
const QPoint ExitButton(327, 18);

// Where the window `id` lies on the screen.
QPoint WindowPosition(const e2e::XServer& server, const QString& id) {
    const QString geometry = e2e::Xdotool(server, {u"getwindowgeometry"_s, id});
    const QRegularExpressionMatch match = QRegularExpression(u"Position: (\\d+),(\\d+)"_s).match(geometry);
    return match.hasMatch() ? QPoint(match.captured(1).toInt(), match.captured(2).toInt()) : QPoint(-1, -1);
}

// Opens «Настройки» from the toolbar: where the dialog lies, or -1,-1 when it did not open.
QPoint OpenSettings(const e2e::XServer& server, e2e::App& app) {
    e2e::LeftClick(server, SettingsButton);
    const QString dialog = app.waitForWindow(u"Настройки"_s);
    return dialog.isEmpty() ? QPoint(-1, -1) : WindowPosition(server, dialog);
}

// Waits until the paint box shows the board at `cell`. The pointer, which Xvfb draws into its frame buffer,
// is moved onto the toolbar first.
bool WaitForBoard(const e2e::XServer& server, int cell, QString& why) {
    e2e::MovePointerTo(server, QPoint(Screen.width() - 5, 5));
    return e2e::WaitFor([&] {
        why = testing_board::BoardMismatch(e2e::GrabScreen(server), PaintArea, cell, board::clBlue,
                                           board::clYellow);
        return why.isEmpty();
    });
}

TEST(SettingsEndToEnd, newMinimumSizeRepaintsTheBoardAtOnce) {
    e2e::XServer server(Screen);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    e2e::App app(server, QStringLiteral(KL_APP_PATH));
    ASSERT_FALSE(app.waitForWindow(u"Клетник"_s).isEmpty());
    QString why;
    ASSERT_TRUE(WaitForBoard(server, 30, why)) << why.toStdString();

    e2e::LeftClick(server, SettingsButton);
    const QString dialog = app.waitForWindow(u"Настройки"_s);
    ASSERT_FALSE(dialog.isEmpty());
    const QPoint origin = WindowPosition(server, dialog);
    EXPECT_EQ(origin, QPoint(170, 130));
    // The swatches show the board's colours once the dialog is up.
    EXPECT_TRUE(e2e::WaitFor([&] {
        const QImage screen = e2e::GrabScreen(server);
        return board::FromPixel(screen.pixel(origin + QPoint(296, 192))) == board::clBlue &&
               board::FromPixel(screen.pixel(origin + QPoint(392, 192))) == board::clYellow;
    }));

    // Into the minimum size field, over its text, then "Ok".
    e2e::LeftClick(server, origin + QPoint(320, 104));
    e2e::PressKeys(server, {u"ctrl+a"_s});
    e2e::TypeText(server, u"50"_s);
    e2e::LeftClick(server, origin + QPoint(60, 236));

    EXPECT_TRUE(e2e::WaitForWindowGone(server, u"Настройки"_s));
    EXPECT_TRUE(WaitForBoard(server, 50, why)) << why.toStdString();

    e2e::LeftClick(server, ExitButton);
    EXPECT_EQ(app.waitForExit(5s), 0);
}

// A delay one millisecond longer than the timer runs once wrapped round to 1 ms, the fastest flashing there
// is. Typed into the dialog, it is refused at its field and reaches nothing.
TEST(SettingsEndToEnd, aDelayLongerThanTheTimerRunsIsRefused) {
    e2e::XServer server(Screen);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    e2e::App app(server, QStringLiteral(KL_APP_PATH));
    ASSERT_FALSE(app.waitForWindow(u"Клетник"_s).isEmpty());
    const QPoint origin = OpenSettings(server, app);
    ASSERT_NE(origin, QPoint(-1, -1)) << "no settings dialog";

    e2e::LeftClick(server, origin + QPoint(320, 24));
    e2e::PressKeys(server, {u"ctrl+a"_s});
    e2e::TypeText(server, u"4294967.297"_s);
    e2e::LeftClick(server, origin + QPoint(60, 236));
    // A message box comes up over the settings, which stay open behind it.
    const auto programWindows = [&] {
        return e2e::Xdotool(server, {u"search"_s, u"--onlyvisible"_s, u"--class"_s, u"^klyetnik$"_s})
            .split(u'\n', Qt::SkipEmptyParts)
            .size();
    };
    ASSERT_TRUE(e2e::WaitFor([&] { return programWindows() == 3; })) << "no message box";
    e2e::PressKeys(server, {u"Return"_s});
    ASSERT_TRUE(e2e::WaitFor([&] { return programWindows() == 2; }));
    EXPECT_FALSE(e2e::WindowsTitled(server, u"Настройки"_s).isEmpty());

    // Mended, the field lets «Отмена» through, and the board animates at the old pace.
    e2e::PressKeys(server, {u"ctrl+a"_s});
    e2e::TypeText(server, u"1"_s);
    e2e::LeftClick(server, origin + QPoint(404, 236));
    EXPECT_TRUE(e2e::WaitForWindowGone(server, u"Настройки"_s));
    e2e::LeftClick(server, ExitButton);
    EXPECT_EQ(app.waitForExit(5s), 0);
}

qsizetype PixelsOf(const QImage& screen, board::Color color) {
    qsizetype count = 0;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            count += board::FromPixel(screen.pixel(x, y)) == color ? 1 : 0;
        }
    }
    return count;
}

TEST(SettingsEndToEnd, customColoursOfASessionLeaveTheUserFoldersEmpty) {
    // The program has empty user folders of its own (see e2e::App).
    e2e::XServer server(Screen);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    e2e::App app(server, QStringLiteral(KL_APP_PATH));
    ASSERT_FALSE(app.waitForWindow(u"Клетник"_s).isEmpty());

    const QPoint origin = OpenSettings(server, app);
    ASSERT_NE(origin, QPoint(-1, -1)) << "no settings dialog";
    e2e::LeftClick(server, origin + QPoint(296, 192));
    ASSERT_FALSE(app.waitForWindow(u"Select Color"_s).isEmpty());

    // A colour typed into the dialog's HTML field, then added to the custom colours: one more patch of it.
    constexpr board::Color typed = board::MakeColor(0x12, 0x34, 0x56);
    e2e::PressKeys(server, {u"alt+h"_s, u"ctrl+a"_s});
    e2e::TypeText(server, u"#123456"_s);
    e2e::PressKeys(server, {u"Tab"_s});
    qsizetype before = 0;
    ASSERT_TRUE(e2e::WaitFor([&] { return (before = PixelsOf(e2e::GrabScreen(server), typed)) > 0; }));
    e2e::PressKeys(server, {u"alt+a"_s});
    ASSERT_TRUE(e2e::WaitFor([&] { return PixelsOf(e2e::GrabScreen(server), typed) > before; }))
        << "no custom colour was defined";

    // Out of both dialogs, and out of the program, which is when Qt would save the custom colours.
    e2e::PressKeys(server, {u"Escape"_s});
    ASSERT_TRUE(e2e::WaitForWindowGone(server, u"Select Color"_s));
    e2e::LeftClick(server, origin + QPoint(404, 236));
    ASSERT_TRUE(e2e::WaitForWindowGone(server, u"Настройки"_s));
    e2e::LeftClick(server, ExitButton);
    ASSERT_EQ(app.waitForExit(5s), 0);

    EXPECT_EQ(app.Folders().Written(), QStringList{});
}

} // namespace
