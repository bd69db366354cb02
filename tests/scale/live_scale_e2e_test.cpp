// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real program under openbox while the desktop's density changes from 96 to 144 dots per inch and back,
// through the X resources (xrdb) and through XSETTINGS: the main window and an About dialog open during the
// change end up as a fresh start at the new density shows them, the board crisp at one screen pixel per grid
// line.

#include "board/color.h"
#include "tests/e2e_support/e2e.h"
#include "tests/main/board_rule.h"

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include <QDir>
#include <QImage>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

const QString kMain = u"Клетник"_s;
const QString kAbout = u"О программе"_s;
const QString kSettings = u"Настройки"_s;
// The pointer rests on the toolbar's face, right of the buttons and of the strip compared.
const QPoint kRest(1275, 8);
// The part of the toolbar that holds the buttons, at 96 dots per inch and at 144.
const QRect kStrip96(0, 0, 900, 37);
const QRect kStrip144(0, 0, 900, 55);

std::string Text(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// Keeps `image` as `name`.png in the folder that KL_SHOTS_DIR names, for a person to look at; nowhere else.
void Keep(const QImage& image, const QString& name) {
    const QString folder = QProcessEnvironment::systemEnvironment().value(u"KL_SHOTS_DIR"_s);
    if (!folder.isEmpty() && !image.isNull()) {
        image.save(QDir(folder).filePath(name + u".png"_s));
    }
}

bool IsBoardColour(const QImage& image, int x, int y) {
    const board::Color colour = board::FromPixel(image.pixel(x, y));
    return colour == board::clBlue || colour == board::clYellow;
}

// The paint area: the board's colours around a point of it low on the right, which no dialog covers, out to
// the panel's bevels.
QRect BoardArea(const QImage& image) {
    const QPoint inside(1000, 650);
    if (image.isNull() || !IsBoardColour(image, inside.x(), inside.y())) {
        return {};
    }
    int left = inside.x();
    int right = inside.x();
    int top = inside.y();
    int bottom = inside.y();
    while (left > 0 && IsBoardColour(image, left - 1, inside.y())) {
        --left;
    }
    while (right + 1 < image.width() && IsBoardColour(image, right + 1, inside.y())) {
        ++right;
    }
    while (top > 0 && IsBoardColour(image, inside.x(), top - 1)) {
        --top;
    }
    while (bottom + 1 < image.height() && IsBoardColour(image, inside.x(), bottom + 1)) {
        ++bottom;
    }
    return {QPoint(left, top), QPoint(right, bottom)};
}

// The board as the program draws it when shown and repainted: 30-pixel cells over the whole paint area.
QString BoardFault(const QImage& screen, const QRect& area) {
    if (area.isEmpty()) {
        return u"no board in sight"_s;
    }
    return testing_board::BoardMismatch(screen, area, 30, board::clBlue, board::clYellow);
}

// How the desktop announces its density: one of the two ways Qt knows of.
enum class Route { Resources, Settings };

struct Row {
    const char* name;
    Route route;
    // Whether Qt follows the change itself, so that the program's pixels can be those of a fresh start. Qt
    // 6.4 reads the X resources only at start: there the program scales its own layout at the ratio Qt
    // keeps, and its one-pixel bevels and edges, lines rather than lengths, stay one screen pixel wide where
    // a fresh start draws them 1.5 pixels wide.
    bool exact;
};
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

// A desktop on a server of its own whose density can be changed while the program runs.
class Desktop {
public:
    Desktop(Route route, int dpi) : route_(route), server_(QSize(1280, 800), true) {
        if (!server_.ok()) {
            return;
        }
        if (route == Route::Settings) {
            settings_ = std::make_unique<e2e::XSettingsDaemon>(server_, dpi);
            ok_ = settings_->ok();
        } else {
            ok_ = e2e::MergeResourceDpi(server_, dpi);
        }
    }

    bool ok() const { return ok_; }
    const e2e::XServer& server() const { return server_; }

    bool SetDpi(int dpi) {
        return route_ == Route::Settings ? settings_->SetDpi(dpi) : e2e::MergeResourceDpi(server_, dpi);
    }

private:
    Route route_;
    e2e::XServer server_;
    std::unique_ptr<e2e::XSettingsDaemon> settings_;
    bool ok_ = false;
};

// What a screen shows of the program: the paint area, the toolbar's strip, and the About dialog's client
// area when it is open.
struct Look {
    QRect board;
    QImage strip;
    QImage about;
    QImage settings;
    QImage screen;
};

QImage ClientImage(const QImage& screen, const QRect& client) {
    return client.isEmpty() ? QImage() : screen.copy(client);
}

// The client area of the dialog titled `title`, or an empty rectangle while it is not open. A window that
// goes while the server is asked about it counts as not open.
QRect DialogClient(const e2e::XServer& server, const QString& title) {
    const e2e::RunResult found =
        e2e::Run(server, {u"xdotool"_s, u"search"_s, u"--onlyvisible"_s, u"--name"_s, u"^%1$"_s.arg(title)});
    const QStringList ids = found.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return found.exitCode != 0 || ids.isEmpty() ? QRect() : e2e::ClientRect(server, ids.first());
}

// Whether every edge of `actual` lies within `pixels` of the same edge of `expected`.
bool Near(const QRect& actual, const QRect& expected, int pixels) {
    return std::abs(actual.left() - expected.left()) <= pixels &&
           std::abs(actual.top() - expected.top()) <= pixels &&
           std::abs(actual.right() - expected.right()) <= pixels &&
           std::abs(actual.bottom() - expected.bottom()) <= pixels;
}

// Where `actual` differs from `expected`: the rectangle around every differing pixel, so that a failure says
// which part of the toolbar it was.
std::string WhereDiffers(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size()) {
        return "a strip of another size";
    }
    QRect around;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            if (actual.pixel(x, y) != expected.pixel(x, y)) {
                around |= QRect(x, y, 1, 1);
            }
        }
    }
    return around.isEmpty() ? std::string("as expected") : "differs in " + Text(around);
}

// Waits until the main window shows the board crisp at 30-pixel cells, and the toolbar as it showed it a
// moment before, and returns how it looks.
Look MainWindowLook(const e2e::XServer& server, e2e::App& app, const QRect& strip, QString& why) {
    // The pointer comes to rest with a move of its own every time: a button that was under it before a
    // dialog closed or the layout changed is then told that it no longer is, and is not drawn lit.
    e2e::MovePointerTo(server, kRest + QPoint(0, 4));
    e2e::MovePointerTo(server, kRest);
    Look look;
    e2e::WaitFor([&] {
        const QImage before = look.strip;
        look.screen = e2e::GrabStillScreen(server, app);
        look.board = BoardArea(look.screen);
        look.strip = look.screen.copy(strip);
        why = BoardFault(look.screen, look.board);
        return why.isEmpty() && look.strip == before;
    });
    return look;
}

QRect AboutClient(const e2e::XServer& server) {
    return DialogClient(server, kAbout);
}

// Opens the dialog titled `title` with its toolbar button, whose middle lies at `button`, and returns its
// client area's pixels once they have settled.
QImage OpenDialog(const e2e::XServer& server, e2e::App& app, QPoint button, const QString& title = kAbout) {
    e2e::LeftClick(server, button);
    QImage shown;
    e2e::WaitFor([&] {
        const QImage before = shown;
        shown = ClientImage(e2e::GrabStillScreen(server, app), DialogClient(server, title));
        return !shown.isNull() && shown == before;
    });
    return shown;
}

class LiveScaleTest : public ::testing::TestWithParam<Row> {};

TEST_P(LiveScaleTest, mainWindowAndOpenDialogFollowTheDensityAsAFreshStartShowsThem) {
    const Row& row = GetParam();
    const QString name = QString::fromLatin1(row.name);

    // A fresh start at 144 dots per inch: what the program must look like after the change.
    Look fresh;
    {
        Desktop desktop(row.route, 144);
        ASSERT_TRUE(desktop.ok());
        e2e::App app(desktop.server(), QStringLiteral(KL_APP_PATH));
        ASSERT_FALSE(app.waitForWindow(kMain).isEmpty());
        QString why;
        fresh = MainWindowLook(desktop.server(), app, kStrip144, why);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        Keep(fresh.screen, name + u"-fresh-144"_s);
        // The About button's middle: (186 + 89 / 2, 1 + 36 / 2) designed pixels, times 1.5.
        fresh.about = OpenDialog(desktop.server(), app, QPoint(345, 28));
        Keep(fresh.about, name + u"-fresh-144-about"_s);
        ASSERT_EQ(fresh.about.size(), QSize(377, 171)) << "251 x 114 designed pixels, times 1.5";
        e2e::PressKeys(desktop.server(), {u"Return"_s});
        ASSERT_TRUE(e2e::WaitFor([&] { return AboutClient(desktop.server()).isEmpty(); }));
        // The settings button's middle: (89 + 89 / 2, 1 + 36 / 2) designed pixels, times 1.5.
        fresh.settings = OpenDialog(desktop.server(), app, QPoint(200, 28), kSettings);
        Keep(fresh.settings, name + u"-fresh-144-settings"_s);
        ASSERT_EQ(fresh.settings.size(), QSize(701, 392)) << "467 x 261 designed pixels, times 1.5";
    }

    Desktop desktop(row.route, 96);
    ASSERT_TRUE(desktop.ok());
    const e2e::XServer& server = desktop.server();
    e2e::App app(server, QStringLiteral(KL_APP_PATH));
    ASSERT_FALSE(app.waitForWindow(kMain).isEmpty());
    QString why;
    const Look start = MainWindowLook(server, app, kStrip96, why);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    EXPECT_EQ(start.board, QRect(2, 39, 1276, 759)) << Text(start.board);
    Keep(start.screen, name + u"-start-96"_s);
    // The About dialog as it first opens at 96, the About button's middle at (186 + 89 / 2, 1 + 36 / 2).
    const QImage about96 = OpenDialog(server, app, QPoint(230, 19));
    ASSERT_EQ(about96.size(), QSize(251, 114));
    e2e::PressKeys(server, {u"Return"_s});
    ASSERT_TRUE(e2e::WaitFor([&] { return AboutClient(server).isEmpty(); }));

    // 96 to 144 with the main window alone: the board crisp over the new paint area, the toolbar as a fresh
    // start shows it.
    ASSERT_TRUE(desktop.SetDpi(144));
    Look live;
    const bool followed = e2e::WaitFor([&] {
        live = MainWindowLook(server, app, kStrip144, why);
        return why.isEmpty() && (row.exact ? live.board == fresh.board && live.strip == fresh.strip
                                           : Near(live.board, fresh.board, 2));
    });
    Keep(live.screen, name + u"-live-144"_s);
    EXPECT_TRUE(followed) << "board " << Text(live.board) << " against " << Text(fresh.board) << "; "
                          << why.toStdString() << "; toolbar " << WhereDiffers(live.strip, fresh.strip);

    // The About dialog, opened at 144, then taken to 96 and back while it is open.
    const QImage opened = OpenDialog(server, app, QPoint(345, 28));
    Keep(opened, name + u"-live-144-about"_s);
    EXPECT_EQ(opened.size(), fresh.about.size());
    EXPECT_TRUE(!row.exact || opened == fresh.about) << "the About dialog differs from a fresh start's";
    for (const int dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        ASSERT_TRUE(desktop.SetDpi(dpi));
        const QImage& expected = dpi == 96 ? about96 : fresh.about;
        // At 96 the program's own pixels are the start's, whichever way the desktop said it.
        const bool exact = row.exact || dpi == 96;
        QImage shown;
        EXPECT_TRUE(e2e::WaitFor([&] {
            shown = ClientImage(e2e::GrabStillScreen(server, app), AboutClient(server));
            return exact ? shown == expected : shown.size() == expected.size();
        })) << "About dialog "
            << shown.width() << "x" << shown.height();
        Keep(shown, name + u"-live-about-back-at-"_s + QString::number(dpi));
    }
    // Closed by its button, which holds the focus.
    e2e::PressKeys(server, {u"Return"_s});
    ASSERT_TRUE(e2e::WaitFor([&] { return AboutClient(server).isEmpty(); }));

    // The settings dialog, first opened after the change, as a fresh start shows it; closed by the window
    // manager's Alt+F4.
    const QImage settings = OpenDialog(server, app, QPoint(200, 28), kSettings);
    Keep(settings, name + u"-live-144-settings"_s);
    EXPECT_EQ(settings.size(), fresh.settings.size());
    EXPECT_TRUE(!row.exact || settings == fresh.settings)
        << "the settings dialog differs from a fresh start's";
    e2e::PressKeys(server, {u"alt+F4"_s});
    ASSERT_TRUE(e2e::WaitFor([&] { return DialogClient(server, kSettings).isEmpty(); }));

    // And 96 again: the main window as it started, in every pixel of its toolbar.
    ASSERT_TRUE(desktop.SetDpi(96));
    Look back;
    EXPECT_TRUE(e2e::WaitFor([&] {
        back = MainWindowLook(server, app, kStrip96, why);
        return why.isEmpty() && back.board == start.board && back.strip == start.strip;
    })) << "board "
        << Text(back.board) << "; " << why.toStdString() << "; toolbar "
        << WhereDiffers(back.strip, start.strip);
    Keep(back.screen, name + u"-live-back-96"_s);
}

INSTANTIATE_TEST_SUITE_P(Routes, LiveScaleTest,
                         ::testing::Values(Row{"XResources", Route::Resources, false},
                                           Row{"XSettings", Route::Settings, true}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
