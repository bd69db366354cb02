// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real program under openbox at scale factors that Qt's scaled geometry cannot express exactly: the main
// window covers the announced work area to the screen pixel, and no pixel of the desktop shows through at
// its edges.

#include "tests/e2e_support/e2e.h"

#include <memory>
#include <ostream>
#include <string>

#include <QColor>
#include <QImage>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

std::string Text(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

struct Scale {
    const char* name;
    // QT_SCALE_FACTOR, or empty.
    QString factor;
    // The X resources' Xft.dpi, or 0.
    int dpi;
    // A panel along the top, rows; 0 for none.
    int panel;
};
void PrintTo(const Scale& row, std::ostream* out) {
    *out << row.name;
}

class FractionalScaleTest : public ::testing::TestWithParam<Scale> {};

TEST_P(FractionalScaleTest, windowCoversTheWorkAreaToTheScreenPixel) {
    const Scale& row = GetParam();
    e2e::XServer server(QSize(1280, 800), true);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    // A desktop of a colour that nothing of the program's has.
    const QColor desktop(255, 0, 255);
    ASSERT_EQ(e2e::Run(server, {u"xsetroot"_s, u"-solid"_s, desktop.name()}).exitCode, 0);
    const QRect workArea(0, row.panel, 1280, 800 - row.panel);
    QRect announced;
    const auto announcedRight = [&](std::chrono::milliseconds timeout) {
        return e2e::WaitFor(
            [&] {
                announced = e2e::AnnouncedWorkArea(server);
                return announced == workArea;
            },
            timeout);
    };
    std::unique_ptr<e2e::Panel> panel;
    if (row.panel > 0) {
        panel = std::make_unique<e2e::Panel>(server, row.panel);
        ASSERT_TRUE(panel->ok());
        // openbox, started a moment before, now and then misses a dock mapped while it takes the display
        // over; a second panel is not missed.
        if (!announcedRight(10s)) {
            panel = std::make_unique<e2e::Panel>(server, row.panel);
            ASSERT_TRUE(panel->ok());
        }
    }
    ASSERT_TRUE(announcedRight(20s)) << Text(announced);
    if (row.dpi > 0) {
        const e2e::RunResult resources =
            e2e::Run(server, {u"sh"_s, u"-c"_s, u"echo 'Xft.dpi: %1' | xrdb -merge"_s.arg(row.dpi)});
        ASSERT_EQ(resources.exitCode, 0) << resources.err.toStdString();
    }
    QProcessEnvironment scale;
    if (!row.factor.isEmpty()) {
        scale.insert(u"QT_SCALE_FACTOR"_s, row.factor);
    }
    e2e::App app(server, QStringLiteral(KL_APP_PATH), scale);
    const QString window = app.waitForWindow(u"Клетник"_s);
    ASSERT_FALSE(window.isEmpty());

    QRect where;
    EXPECT_TRUE(e2e::WaitFor([&] {
        where = e2e::ClientRect(server, window);
        return where == workArea;
    })) << Text(where)
        << " against the work area " << Text(workArea);

    // Every pixel of the work area is the program's: none of the desktop's colour is left, in the last
    // column and row above all, which Qt's scaled backing store may not reach.
    e2e::MovePointerTo(server, QPoint(1270, row.panel + 5));
    QPoint uncovered;
    EXPECT_TRUE(e2e::WaitFor([&] {
        const QImage screen = e2e::GrabStillScreen(server, app);
        uncovered = QPoint(-1, -1);
        for (int y = workArea.top(); y <= workArea.bottom() && uncovered.x() < 0; ++y) {
            for (int x = workArea.left(); x <= workArea.right(); ++x) {
                if (screen.pixelColor(x, y) == desktop) {
                    uncovered = QPoint(x, y);
                    break;
                }
            }
        }
        return uncovered.x() < 0;
    })) << "the desktop shows at "
        << uncovered.x() << "," << uncovered.y();
}

INSTANTIATE_TEST_SUITE_P(Scales, FractionalScaleTest,
                         ::testing::Values(Scale{"Factor175NoPanel", u"1.75"_s, 0, 0},
                                           Scale{"Dpi144PanelOf31", {}, 144, 31},
                                           Scale{"Factor3PanelOf31", u"3"_s, 0, 31}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
