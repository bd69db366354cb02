// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A dialog that blocks its owner goes only with it: minimised alone it comes back, minimised with its owner
// it stays away until the owner is back. On the keeper's clock, stepped by the test.

#include "desktop/window_keeper.h"
#include "tests/support/keeper_clock.h"

#include <QDialog>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A main window and a dialog over it, of a fixed size as the program's are, both kept as the program keeps
// them.
struct Windows {
    Windows() : dialog(&owner) {
        desktop::KeepWindow(&owner, desktop::WindowKind::Fixed);
        desktop::KeepWindow(&dialog, desktop::WindowKind::Dialog);
        dialog.setFixedSize(200, 100);
    }

    QWidget owner;
    QDialog dialog;
};

// Both shown, the dialog's keeper on a clock the test steps.
struct Owned : Windows {
    Owned() : clock(dialog) {
        owner.show();
        dialog.show();
    }

    bool Shown() { return QTest::qWaitForWindowExposed(&owner) && QTest::qWaitForWindowExposed(&dialog); }

    keeper_test::KeeperClock clock;
};

TEST(OwnerPolicyTest, aDialogMinimisedAloneComesBackOnceTheKeeperHasSeenItsOwnerStay) {
    Owned o;
    ASSERT_TRUE(o.Shown());
    ASSERT_TRUE(o.clock.RunUntilSettled());

    o.dialog.setWindowState(o.dialog.windowState() | Qt::WindowMinimized);
    // The keeper waits to see whether the owner goes too.
    EXPECT_FALSE(desktop::Settled(o.dialog));
    EXPECT_TRUE(o.dialog.isMinimized());

    ASSERT_TRUE(o.clock.RunUntilSettled());
    EXPECT_FALSE(o.dialog.isMinimized());
    EXPECT_FALSE(o.owner.isMinimized());
}

TEST(OwnerPolicyTest, aDialogGoesWithItsMinimisedOwnerAndComesBackWithIt) {
    Owned o;
    ASSERT_TRUE(o.Shown());
    ASSERT_TRUE(o.clock.RunUntilSettled());

    o.owner.setWindowState(o.owner.windowState() | Qt::WindowMinimized);
    ASSERT_TRUE(o.clock.RunUntilSettled());
    EXPECT_TRUE(o.dialog.isMinimized());
    // Not brought back while its owner is away, however long that is.
    EXPECT_TRUE(o.owner.isMinimized());

    o.owner.setWindowState(o.owner.windowState() & ~Qt::WindowMinimized);
    ASSERT_TRUE(o.clock.RunUntilSettled());
    EXPECT_FALSE(o.dialog.isMinimized());
}

} // namespace
