// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One session with the real program as a user has it: a window manager, a Russian locale, an empty home
// folder. Driven by xdotool, judged on the pixels of the screen against the board's rule.
#include "board/color.h"
#include "tests/e2e_support/e2e.h"
#include "tests/main/board_rule.h"

#include <cstdint>
#include <iostream>
#include <optional>
#include <set>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// A screen of a common laptop size, which also suits the README.
const QSize Screen(1280, 800);

// The main window covers the whole screen (openbox reserves no part of it); its paint box lies 2 pixels
// inside the panel, which starts below the 37-pixel toolbar unless the toolbar is hidden.
QRect PaintArea(bool toolbar) {
    return QRect(QPoint(0, 0), Screen).adjusted(2, toolbar ? 39 : 2, -2, -2);
}

// The toolbar buttons, at the middle of each.
constexpr QPoint StartButton(44, 18);
constexpr QPoint SettingsButton(133, 18);
constexpr QPoint AboutButton(230, 18);
constexpr QPoint ExitButton(327, 18);

// Controls of the settings dialog, relative to its client area.
constexpr QPoint DelayField(328, 24);
constexpr QPoint DelayUp(416, 16);
constexpr QPoint StepField(328, 64);
constexpr QPoint StepUp(416, 56);
const QRect StepFieldRect(248, 48, 161, 32);
constexpr QPoint MinimumField(328, 104);
constexpr QPoint MinimumDown(416, 113);
constexpr QPoint MaximumField(328, 144);
constexpr QPoint MaximumUp(416, 136);
constexpr QPoint FirstSwatch(296, 192);
constexpr QPoint SecondSwatch(392, 192);
constexpr QPoint OkButton(60, 236);

// The About dialog's button, relative to its client area.
constexpr QPoint AboutCloseButton(124, 93);

struct Colours {
    board::Color first;
    board::Color second;
};
constexpr Colours DefaultColours{board::clBlue, board::clYellow};
constexpr Colours NewColours{board::MakeColor(0x1e, 0x5a, 0x32), board::MakeColor(0xf0, 0xe0, 0xb0)};

// Xvfb draws the pointer into its frame buffer. Between uses it waits in the bottom right corner, where it
// covers the panel's frame and, of the paint box, only the last pixel of the bottom row, which the board
// checks leave out.
void ParkPointer(const e2e::XServer& server) {
    e2e::MovePointerTo(server, QPoint(Screen.width() - 1, Screen.height() - 1));
}

void ClickAndPark(const e2e::XServer& server, QPoint at) {
    e2e::LeftClick(server, at);
    ParkPointer(server);
}

// Where `screen`, inside `area` less its bottom row, departs from the board with `cell`-pixel cells; empty
// when it shows that board exactly.
QString BoardMismatch(const QImage& screen, const QRect& area, int cell, Colours colours) {
    return testing_board::BoardMismatch(screen, area, cell, colours.first, colours.second,
                                        QRect(0, 0, area.width(), area.height() - 1));
}

// The cell size of the exact board that `screen` shows inside `area`, if it shows one.
std::optional<int> BoardOnScreen(const QImage& screen, const QRect& area, Colours colours) {
    const QRect sample(area.width() / 2 - 100, area.height() / 2 - 100, 200, 200);
    for (int cell = 1; cell <= 400; ++cell) {
        // A coarse look in the middle first, then every pixel.
        if (testing_board::BoardMismatch(screen, area, cell, colours.first, colours.second, sample)
                .isEmpty() &&
            BoardMismatch(screen, area, cell, colours).isEmpty()) {
            return cell;
        }
    }
    return std::nullopt;
}

// Waits until the screen shows the board at `cell` in the paint box below the toolbar; `why` tells how the
// last screenshot differed.
bool WaitForStoppedBoard(const e2e::XServer& server, int cell, Colours colours, QString& why) {
    return e2e::WaitFor([&] {
        why = BoardMismatch(e2e::GrabScreen(server), PaintArea(true), cell, colours);
        return why.isEmpty();
    });
}

// The toolbar is up: its face runs plain across the empty right part, and the alarm clock on the first
// button shows its red rim.
bool ToolbarShown(const QImage& screen) {
    const QRgb face = screen.pixel(Screen.width() - 10, 20);
    for (int x = 400; x < Screen.width() - 2; x += 5) {
        if (screen.pixel(x, 20) != face) {
            return false;
        }
    }
    for (int y = 3; y < 20; ++y) {
        for (int x = 36; x < 53; ++x) {
            if (board::FromPixel(screen.pixel(x, y)) == board::MakeColor(0xff, 0, 0)) {
                return true;
            }
        }
    }
    return false;
}

// How many pixels of `area` on the screen are `colour`.
int PixelsOf(const QImage& screen, const QRect& area, board::Color colour) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += board::FromPixel(screen.pixel(x, y)) == colour ? 1 : 0;
        }
    }
    return count;
}

// The text cursor blinks only in the field that has the keyboard focus: the field's picture changes and then
// comes back to one it showed before, which a mere repaint would not do.
bool CaretBlinksIn(const e2e::XServer& server, const QRect& field) {
    QList<QImage> pictures;
    return e2e::WaitFor(
        [&] {
            const QImage now = e2e::GrabScreen(server).copy(field);
            if (!pictures.isEmpty() && now == pictures.last()) {
                return false;
            }
            if (pictures.size() >= 2 && now == pictures.at(pictures.size() - 2)) {
                return true;
            }
            pictures.append(now);
            return false;
        },
        5s);
}

// The colour dialog's title in Qt's own Russian translation: in a Russian locale the platform's dialogs speak
// Russian like the rest of the program.
const QString ColourDialogTitle = u"Выбор цвета"_s;

// Chooses `colour` in the colour dialog that a click on the swatch at `swatch` opens, through its HTML
// field, and confirms it; `opensAt` is the colour the dialog must show when it opens.
void ChooseColour(const e2e::XServer& server, e2e::App& app, const QPoint& swatch, board::Color opensAt,
                  board::Color colour) {
    ClickAndPark(server, swatch);
    const QString dialog = app.waitForWindow(ColourDialogTitle);
    ASSERT_FALSE(dialog.isEmpty()) << "no colour dialog";
    // Its large preview shows the current colour. The dialog is looked up each time, in case the window
    // manager has only just placed it.
    const auto shows = [&](board::Color current) {
        return e2e::WaitFor([&] {
            return PixelsOf(e2e::GrabScreen(server), e2e::ClientRect(server, dialog), current) > 2000;
        });
    };
    EXPECT_TRUE(shows(opensAt)) << "the colour dialog did not open at " << std::hex << opensAt;

    e2e::PressKeys(server, {u"alt+h"_s, u"ctrl+a"_s});
    const auto hex = [](std::uint8_t part) { return u"%1"_s.arg(int{part}, 2, 16, QLatin1Char('0')); };
    e2e::TypeText(server, u"#"_s + hex(board::RedOf(colour)) + hex(board::GreenOf(colour)) +
                              hex(board::BlueOf(colour)));
    ASSERT_TRUE(shows(colour)) << "the typed colour did not show";
    // Enter presses the dialog's default button, OK.
    e2e::PressKeys(server, {u"Return"_s});
    ASSERT_TRUE(e2e::WaitForWindowGone(server, ColourDialogTitle));
    EXPECT_TRUE(e2e::WaitFor([&] {
        return board::FromPixel(e2e::GrabScreen(server).pixel(swatch)) == colour;
    })) << "the swatch did not take the colour";
}

TEST(AcceptanceEndToEnd, aSessionThroughEveryWindowUsesTheNewSettingsAndLeavesNoFiles) {
    // The program has empty user folders of its own (see e2e::App). A Russian user, whose decimal separator
    // is
    // ",". The locale is compiled for this run, so that the machine needs only the locale sources, not the
    // locale installed.
    QTemporaryDir locales;
    ASSERT_TRUE(locales.isValid());
    QProcess localedef;
    localedef.start(u"localedef"_s,
                    {u"-i"_s, u"ru_RU"_s, u"-f"_s, u"UTF-8"_s, locales.filePath(u"ru_RU.UTF-8"_s)});
    ASSERT_TRUE(localedef.waitForFinished(60000));
    ASSERT_TRUE(QFile::exists(locales.filePath(u"ru_RU.UTF-8/LC_NUMERIC"_s)))
        << "no Russian locale; localedef needs the package locales: "
        << localedef.readAllStandardError().toStdString();
    QProcessEnvironment russian;
    russian.insert(u"LOCPATH"_s, locales.path());
    russian.insert(u"LC_ALL"_s, u"ru_RU.UTF-8"_s);

    e2e::XServer server(Screen, /*windowManager=*/true);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    e2e::App app(server, QStringLiteral(KL_APP_PATH), russian);
    ASSERT_FALSE(app.waitForWindow(u"Клетник"_s).isEmpty());
    ParkPointer(server);
    QString why;

    // At the start: the toolbar, and the board at the minimum size in blue and yellow. The same screen,
    // once it holds still, is the README's picture.
    QImage screen;
    QImage previous;
    ASSERT_TRUE(e2e::WaitFor([&] {
        previous = screen;
        screen = e2e::GrabScreen(server);
        why = BoardMismatch(screen, PaintArea(true), 30, DefaultColours);
        return why.isEmpty() && ToolbarShown(screen) && screen == previous;
    })) << why.toStdString();
    const QString screenshot = QStringLiteral(KL_SCREENSHOT_PATH);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(screenshot).path()));
    ASSERT_TRUE(screen.save(screenshot, "PNG"));
    std::cout << "screenshot: " << screenshot.toStdString() << std::endl;
    RecordProperty("screenshot", screenshot.toStdString());

    // Space animates: the toolbar goes, and the board takes the whole window at other sizes.
    e2e::PressKeys(server, {u"space"_s});
    std::optional<int> cell;
    EXPECT_TRUE(e2e::WaitFor([&] {
        cell = BoardOnScreen(e2e::GrabStillScreen(server, app), PaintArea(false), DefaultColours);
        return cell.has_value() && *cell != 30;
    })) << "the board did not move";
    EXPECT_FALSE(ToolbarShown(e2e::GrabScreen(server)));
    // Space stops: the toolbar is back, the board at the minimum size.
    e2e::PressKeys(server, {u"space"_s});
    ASSERT_TRUE(WaitForStoppedBoard(server, 30, DefaultColours, why)) << why.toStdString();
    ASSERT_TRUE(ToolbarShown(e2e::GrabScreen(server)));

    // The settings dialog.
    ClickAndPark(server, SettingsButton);
    const QString dialog = app.waitForWindow(u"Настройки"_s);
    ASSERT_FALSE(dialog.isEmpty());
    const QPoint origin = e2e::ClientRect(server, dialog).topLeft();
    ASSERT_FALSE(origin.isNull());
    // Loaded once the swatches show the board's colours.
    ASSERT_TRUE(e2e::WaitFor([&] {
        const QImage shown = e2e::GrabScreen(server);
        return board::FromPixel(shown.pixel(origin + FirstSwatch)) == DefaultColours.first &&
               board::FromPixel(shown.pixel(origin + SecondSwatch)) == DefaultColours.second;
    }));

    // Delay: 0.2 typed with a point, which leaving the field turns into 0,2, then one step up to 0,3 s.
    e2e::LeftClick(server, origin + DelayField);
    e2e::PressKeys(server, {u"ctrl+a"_s});
    e2e::TypeText(server, u"0.2"_s);
    ClickAndPark(server, origin + DelayUp);

    // Step: a fraction is no whole number; the field check refuses it when the field is left.
    e2e::LeftClick(server, origin + StepField);
    e2e::PressKeys(server, {u"ctrl+a"_s});
    e2e::TypeText(server, u"1,5"_s);
    e2e::PressKeys(server, {u"Tab"_s});
    // The message box comes up in front. It sets no title, so the window list shows the program's name.
    const QString programName = QFileInfo(QStringLiteral(KL_APP_PATH)).fileName();
    QString box;
    ASSERT_TRUE(e2e::WaitFor([&] {
        box = e2e::ActiveWindow(server);
        return box != dialog && e2e::WindowTitle(server, box) == programName;
    })) << "no message for the rejected step";
    e2e::PressKeys(server, {u"Return"_s});
    ASSERT_TRUE(e2e::WaitFor([&] { return !e2e::WindowViewable(server, box); }));
    ASSERT_TRUE(e2e::WaitFor([&] { return e2e::ActiveWindow(server) == dialog; }));
    EXPECT_TRUE(CaretBlinksIn(server, StepFieldRect.translated(origin)))
        << "the focus is not back in the step";
    // Typed straight into the field that has the focus again: 4, then one step up to 5.
    e2e::PressKeys(server, {u"ctrl+a"_s});
    e2e::TypeText(server, u"4"_s);
    ClickAndPark(server, origin + StepUp);

    // Sizes: minimum 21 typed and one step down to 20; maximum 59 typed and one step up to 60.
    e2e::LeftClick(server, origin + MinimumField);
    e2e::PressKeys(server, {u"ctrl+a"_s});
    e2e::TypeText(server, u"21"_s);
    ClickAndPark(server, origin + MinimumDown);
    e2e::LeftClick(server, origin + MaximumField);
    e2e::PressKeys(server, {u"ctrl+a"_s});
    e2e::TypeText(server, u"59"_s);
    ClickAndPark(server, origin + MaximumUp);

    // Colours: the second time the colour dialog opens at the colour confirmed the first time.
    ASSERT_NO_FATAL_FAILURE(
        ChooseColour(server, app, origin + FirstSwatch, board::clBlack, NewColours.first));
    ASSERT_NO_FATAL_FAILURE(
        ChooseColour(server, app, origin + SecondSwatch, NewColours.first, NewColours.second));

    // Ok: the board at once at the new minimum size in the new colours.
    ClickAndPark(server, origin + OkButton);
    ASSERT_TRUE(e2e::WaitForWindowGone(server, u"Настройки"_s));
    ASSERT_TRUE(WaitForStoppedBoard(server, 20, NewColours, why)) << why.toStdString();

    // The start button animates with the new settings. The paint box, grown to the whole window, is first
    // repainted at the minimum of 20; then the cells grow by 5 at every tick, no larger than 55 (the tick
    // that would reach the maximum of 60 turns back), one tick every 0,3 s.
    QElapsedTimer clock;
    clock.start();
    ClickAndPark(server, StartButton);
    std::set<int> sizes;
    EXPECT_TRUE(e2e::WaitFor([&] {
        if (const auto seen =
                BoardOnScreen(e2e::GrabStillScreen(server, app), PaintArea(false), NewColours)) {
            sizes.insert(*seen);
        }
        return sizes.contains(35);
    })) << "no board of the third tick";
    const qint64 thirdTickAfter = clock.elapsed();
    EXPECT_FALSE(ToolbarShown(e2e::GrabScreen(server)));
    for (const int size : sizes) {
        EXPECT_TRUE(size >= 20 && size <= 55 && size % 5 == 0) << "a board at " << size;
    }
    // Three ticks take three delays at least, not the 30 ms of the old delay; a busy machine can only make
    // them later, so a tenth of slack is ample.
    EXPECT_GE(thirdTickAfter, 3 * 300 * 9 / 10);
    e2e::PressKeys(server, {u"space"_s});
    ASSERT_TRUE(WaitForStoppedBoard(server, 20, NewColours, why)) << why.toStdString();
    ASSERT_TRUE(ToolbarShown(e2e::GrabScreen(server)));

    // The About dialog, closed by its button.
    ClickAndPark(server, AboutButton);
    const QString about = app.waitForWindow(u"О программе"_s);
    ASSERT_FALSE(about.isEmpty());
    const QRect aboutClient = e2e::ClientRect(server, about);
    ASSERT_FALSE(aboutClient.isEmpty());
    ClickAndPark(server, aboutClient.topLeft() + AboutCloseButton);
    ASSERT_TRUE(e2e::WaitForWindowGone(server, u"О программе"_s));

    // The exit button ends the program with code 0, and it has left nothing in the user's folders.
    ClickAndPark(server, ExitButton);
    EXPECT_EQ(app.waitForExit(10s), 0);
    EXPECT_EQ(app.Folders().Written(), QStringList());
}

} // namespace
