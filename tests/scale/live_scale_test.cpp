// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The windows in-process on the offscreen platform while Qt's device pixel ratio changes under them, as Qt
// changes it on X11 at a new XSETTINGS Xft/DPI: the screen's factor is set anew and the screen announces a
// new density, and no window is told. An open dialog ends up with the pixels of a dialog built at the new
// ratio, and the main window covers the work area with the board drawn in device pixels.

#include "board/params.h"
#include "platform/paint_box.h"
#include "tests/main/board_rule.h"
#include "tests/support/shown_pixels.h"
#include "ui/about/about_dialog.h"
#include "ui/main/main_window.h"
#include "ui/main/start_up.h"
#include "ui/settings/settings_dialog.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSizeF>
#include <QTest>
#include <QWindow>
#include <QtGui/private/qhighdpiscaling_p.h>
#include <qpa/qplatformbackingstore.h>
#include <qpa/qplatformwindow.h>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

namespace {

// Qt's ratio for the primary screen becomes `factor`, announced as Qt announces a new Xft/DPI.
void SetRatio(qreal factor) {
    QScreen* screen = QGuiApplication::primaryScreen();
    QHighDpiScaling::setScreenFactor(screen, factor);
    QWindowSystemInterface::handleScreenLogicalDotsPerInchChange(screen, 96, 96);
    QWindowSystemInterface::flushWindowSystemEvents();
}

QImage Pixels(const QWidget& window) {
    return window.backingStore()->handle()->toImage();
}

// The window's size in the platform's pixels.
QSize NativeSize(const QWidget& window) {
    return window.windowHandle()->handle()->geometry().size();
}

struct DialogRow {
    const char* name;
    std::function<std::unique_ptr<QWidget>(board::BoardParams&)> make;
};
void PrintTo(const DialogRow& row, std::ostream* out) {
    *out << row.name;
}

class LiveRatioDialogTest : public ::testing::TestWithParam<DialogRow> {
protected:
    void TearDown() override {
        SetRatio(1);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<QWidget> Shown() {
        std::unique_ptr<QWidget> dialog = GetParam().make(board);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }

    board::BoardParams board{};
};

TEST_P(LiveRatioDialogTest, openDialogShowsThePixelsOfOneBuiltAtTheNewRatio) {
    const std::unique_ptr<QWidget> open = Shown();
    const QSize designed = open->size();
    ASSERT_EQ(NativeSize(*open), designed);

    for (const qreal factor : {1.5, 1.0}) {
        SCOPED_TRACE(factor);
        SetRatio(factor);
        const QSize native = designed * factor;
        EXPECT_TRUE(QTest::qWaitFor([&] { return NativeSize(*open) == native; })) << "the platform's window";
        const std::unique_ptr<QWidget> fresh = Shown();
        ASSERT_EQ(fresh->devicePixelRatioF(), factor);
        EXPECT_EQ(open->size(), fresh->size());
        QImage shown;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            shown = Pixels(*open);
            return shown.size() == native && shown == Pixels(*fresh);
        })) << "the open dialog's pixels: "
            << shown.width() << "x" << shown.height();
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, LiveRatioDialogTest,
                         ::testing::Values(DialogRow{"About",
                                                     [](board::BoardParams&) {
                                                         return std::make_unique<About::TForm3>();
                                                     }},
                                           DialogRow{"Settings",
                                                     [](board::BoardParams& board) {
                                                         return std::make_unique<Make::TForm2>(board);
                                                     }}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(LiveRatioMainWindowTest, mainWindowCoversTheWorkAreaAndRedrawsTheBoardInDevicePixels) {
    const Main::Forms form = Main::CreateForms();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));

    for (const qreal factor : {1.5, 1.0}) {
        SCOPED_TRACE(factor);
        SetRatio(factor);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->geometry() == area; }))
            << "the window at " << form->width() << "x" << form->height();
        EXPECT_EQ(NativeSize(*form), (QSizeF(form->size()) * factor).toSize());
        // The board over every device pixel of the paint box, 2 pixels inside the panel below the toolbar.
        EXPECT_EQ(QRect(form->im->mapTo(form.get(), QPoint(0, 0)), form->im->size()),
                  QRect(QPoint(0, 0), form->size()).adjusted(2, 39, -2, -2));
        QString why;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const QImage shown = testing_support::ShownPixels(*form->im);
            why = shown.size() == (QSizeF(form->im->size()) * factor).toSize()
                      ? testing_board::BoardMismatch(shown, shown.rect(), form->Board.MinCellSize,
                                                     form->Board.Color1, form->Board.Color2)
                      : QStringLiteral("the paint box holds %1x%2 pixels")
                            .arg(shown.width())
                            .arg(shown.height());
            return why.isEmpty();
        })) << why.toStdString();
    }
    SetRatio(1);
}

} // namespace
