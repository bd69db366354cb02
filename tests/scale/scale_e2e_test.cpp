// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real program under Xvfb with QT_SCALE_FACTOR=2: the layout doubles on the screen, the board's grid
// lines stay one screen pixel wide.

#include "board/color.h"
#include "tests/e2e_support/e2e.h"
#include "tests/main/board_rule.h"

#include <vector>

#include <QImage>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

constexpr int kFactor = 2;

// Where the pointer rests: over the toolbar's face to the right of the buttons, clear of the board.
const QPoint kRest(1000, 30);

void PointerAt(const e2e::XServer& server, QPoint at) {
    e2e::Xdotool(server, {u"mousemove"_s, QString::number(at.x()), QString::number(at.y())});
}

TEST(ScaleEndToEnd, boardKeepsOnePixelGridLinesAndToolbarButtonsAreTwiceTheirSize) {
    e2e::XServer server(QSize(1920, 1080));
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    QProcessEnvironment scaled;
    scaled.insert(u"QT_SCALE_FACTOR"_s, QString::number(kFactor));
    e2e::App app(server, QStringLiteral(KL_APP_PATH), scaled);
    ASSERT_FALSE(app.waitForWindow(u"Клетник"_s).isEmpty());
    PointerAt(server, kRest);

    // The paint box: 2 designed pixels inside the panel, below the 37-pixel toolbar; the cells keep their
    // size in screen pixels.
    const QRect paintBox =
        QRect(0, 0, 1920, 1080).adjusted(2 * kFactor, 39 * kFactor, -2 * kFactor, -2 * kFactor);
    QString why;
    EXPECT_TRUE(e2e::WaitFor([&] {
        why = testing_board::BoardMismatch(e2e::GrabScreen(server), paintBox, 30, board::clBlue,
                                           board::clYellow);
        return why.isEmpty();
    })) << why.toStdString();

    // Each button's raised edge, brought out by the pointer over its middle, outlines its pixels.
    struct Button {
        const char* name;
        int left;
    };
    const std::vector<Button> buttons = {{"start", 0}, {"settings", 89}, {"about", 186}, {"exit", 283}};
    // The strip that holds the buttons, short of the resting pointer.
    const QRect strip(0, 0, 900, 37 * kFactor);
    const QImage resting = e2e::GrabScreen(server);
    for (const Button& button : buttons) {
        SCOPED_TRACE(button.name);
        const QRect expected(button.left * kFactor, kFactor, 89 * kFactor, 36 * kFactor);
        EXPECT_EQ(expected.size(), QSize(178, 72));
        // The pointer's own picture lies well inside the button.
        PointerAt(server, expected.center());
        QRect changed;
        EXPECT_TRUE(e2e::WaitFor([&] {
            changed = testing_board::ChangedArea(resting, e2e::GrabScreen(server), strip);
            return changed == expected;
        })) << "changed "
            << changed.x() << "," << changed.y() << " " << changed.width() << "x" << changed.height();
        PointerAt(server, kRest);
        EXPECT_TRUE(e2e::WaitFor(
            [&] { return testing_board::ChangedArea(resting, e2e::GrabScreen(server), strip).isNull(); }));
    }

    // The exit button ends the program.
    e2e::Xdotool(server, {u"mousemove"_s, QString::number(283 * kFactor + 89), u"36"_s, u"click"_s, u"1"_s});
    EXPECT_EQ(app.waitForExit(5s), 0);
}

} // namespace
