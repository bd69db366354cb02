// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Resizable dialogs on a screen too small for them, in-process on the offscreen platform with one 640 × 400
// screen: Qt's colour dialog needs 405 rows there, so it scrolls within the screen, its OK and Cancel in
// view and every control within reach; a dialog that fits is left as Qt made it.

#include "desktop/window_keeper.h"
#include "platform/application.h"
#include "tests/support/keeper_clock.h"

#include <cstdlib>
#include <string>

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QScrollArea>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

const QRect kScreen(0, 0, 640, 400);

// Rectangles in failure messages as left,top widthxheight.
std::string Text(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// Where `widget` lies on the screen.
QRect OnScreen(const QWidget& widget) {
    return {widget.mapToGlobal(QPoint(0, 0)), widget.size()};
}

// Shows `dialog` as the program does and steps its keeper's clock until it has fitted the dialog to the
// frame it got: the keeper looks at the frame a few times after the showing.
void Show(QDialog& dialog) {
    keeper_test::KeeperClock clock(dialog);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(clock.RunUntilSettled());
}

TEST(DialogFitTest, colourDialogTallerThanTheScreenScrollsWithItsButtonsInView) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), kScreen);
    QColorDialog dialog;
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    desktop::KeepWindow(&dialog, desktop::WindowKind::ResizableDialog);
    // What the rest of this test relies on: Qt's layout needs more rows than the screen has.
    ASSERT_GT(dialog.minimumSizeHint().height(), kScreen.height());
    const QSize needed = dialog.minimumSizeHint();
    Show(dialog);

    EXPECT_TRUE(kScreen.contains(dialog.frameGeometry())) << Text(dialog.frameGeometry());
    // The layout is honoured, not cut: the window is no smaller than its layout lets it be.
    EXPECT_GE(dialog.width(), dialog.minimumSizeHint().width());
    EXPECT_GE(dialog.height(), dialog.minimumSizeHint().height());
    // Only its height is cut: it keeps the whole width it needs.
    EXPECT_GE(dialog.width(), needed.width());

    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    for (const QDialogButtonBox::StandardButton which : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel}) {
        const QPushButton* button = buttons->button(which);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(OnScreen(dialog).contains(OnScreen(*button))) << Text(OnScreen(*button));
        EXPECT_TRUE(kScreen.contains(OnScreen(*button))) << Text(OnScreen(*button));
        EXPECT_GE(button->height(), button->minimumSizeHint().height());
    }

    // The rest scrolls: the lowest control of the colour wells' column is below the visible part at first,
    // and in full view once scrolled to, at the size its layout gives it.
    auto* scroll = dialog.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    QPushButton* lowest = nullptr;
    for (QPushButton* button : scroll->widget()->findChildren<QPushButton*>()) {
        if (lowest == nullptr || button->mapTo(scroll->widget(), QPoint(0, button->height())).y() >
                                     lowest->mapTo(scroll->widget(), QPoint(0, lowest->height())).y()) {
            lowest = button;
        }
    }
    ASSERT_NE(lowest, nullptr);
    EXPECT_GE(lowest->height(), lowest->minimumSizeHint().height());
    scroll->ensureWidgetVisible(lowest, 0, 0);
    const QRect viewport = OnScreen(*scroll->viewport());
    EXPECT_TRUE(viewport.contains(OnScreen(*lowest))) << Text(OnScreen(*lowest)) << " in " << Text(viewport);
    EXPECT_TRUE(kScreen.contains(OnScreen(*lowest))) << Text(OnScreen(*lowest));

    // Enter still confirms with OK, which lives on outside the scroll area.
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(DialogFitTest, dialogThatFitsIsLeftAsQtMadeIt) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new QLabel(u"Цвет"_s));
    layout->addWidget(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
    desktop::KeepWindow(&dialog, desktop::WindowKind::ResizableDialog);
    const QSize built = dialog.sizeHint();
    Show(dialog);

    EXPECT_EQ(dialog.size(), built);
    EXPECT_EQ(dialog.minimumSize(), built);
    EXPECT_EQ(layout->sizeConstraint(), QLayout::SetFixedSize);
    EXPECT_EQ(dialog.findChild<QScrollArea*>(), nullptr);
    EXPECT_TRUE(kScreen.contains(dialog.frameGeometry())) << Text(dialog.frameGeometry());
}

} // namespace

int main(int argc, char** argv) {
    // One small screen, written before the application object reads it.
    QTemporaryDir folder;
    const QString config = folder.filePath(u"screen.json"_s);
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 640, "height": 400}]})") < 0) {
        return 1;
    }
    file.close();
    const QByteArray platform = "offscreen:configfile=" + config.toLocal8Bit();
    setenv("QT_QPA_PLATFORM", platform.constData(), 1);
    setenv("QT_FONT_DPI", "96", 1);
    setenv("XDG_RUNTIME_DIR", folder.path().toLocal8Bit().constData(), 0);
    platform::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
