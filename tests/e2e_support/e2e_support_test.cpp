// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/e2e_support/e2e.h"

#include <QColor>

#include <gtest/gtest.h>

// The harness itself: a grabbed screen must show what an X client drew, at the right place.
TEST(E2eSupport, screenshotShowsWhatAClientDrew) {
    e2e::XServer server(QSize(320, 200));
    ASSERT_TRUE(server.ok()) << server.error().toStdString();

    const QImage before = e2e::GrabScreen(server);
    ASSERT_EQ(before.size(), QSize(320, 200));

    // xsetroot paints the root window in one solid colour.
    const e2e::RunResult painted =
        e2e::Run(server, {QStringLiteral("xsetroot"), QStringLiteral("-solid"), QStringLiteral("#12a4f0")});
    ASSERT_EQ(painted.exitCode, 0) << painted.err.toStdString();
    ASSERT_TRUE(
        e2e::WaitFor([&] { return e2e::GrabScreen(server).pixel(319, 199) == qRgb(0x12, 0xa4, 0xf0); }));
    EXPECT_EQ(e2e::GrabScreen(server).pixel(0, 0), qRgb(0x12, 0xa4, 0xf0));
}

TEST(E2eSupport, windowManagerTakesOverTheDisplay) {
    e2e::XServer server(QSize(320, 200), /*windowManager=*/true);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    const e2e::RunResult check = e2e::Run(server, {QStringLiteral("xprop"), QStringLiteral("-root"),
                                                   QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    EXPECT_TRUE(check.out.contains(QStringLiteral("window id")));
}
