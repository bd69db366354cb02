// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The windows in-process on the offscreen platform while Qt's device pixel ratio changes under them, as Qt
// changes it on X11 at a new XSETTINGS Xft/DPI: the screen's factor is set anew and the screen announces a
// new density, and no window is told. An open dialog ends up with the pixels of a dialog built at the new
// ratio, and the main window covers the work area with the board drawn in device pixels. At a ratio that
// leaves the screen too small for it, an open dialog is drawn smaller in proportion, and whole again after.

#include "board/params.h"
#include "desktop/window_keeper.h"
#include "platform/paint_box.h"
#include "tests/main/board_rule.h"
#include "tests/support/shown_pixels.h"
#include "ui/about/about_dialog.h"
#include "ui/main/main_window.h"
#include "ui/main/start_up.h"
#include "ui/settings/settings_dialog.h"

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QRect>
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

// Rectangles in failure messages as left,top widthxheight.
std::string Text(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// What a dialog shows of a control: where it lies in the dialog, and its font's pixel height.
struct Control {
    QRect bounds;
    int fontPixels = 0;
};

// The dialog's own controls by name, not those of the windows it owns (the colour dialog).
std::map<QString, Control> Controls(const QWidget& dialog) {
    std::map<QString, Control> controls;
    for (const QWidget* child : dialog.findChildren<QWidget*>()) {
        if (child->window() == &dialog && !child->objectName().isEmpty()) {
            controls[child->objectName()] = {QRect(child->mapTo(&dialog, QPoint(0, 0)), child->size()),
                                             child->font().pixelSize()};
        }
    }
    return controls;
}

struct DialogRow {
    const char* name;
    std::function<std::unique_ptr<QWidget>(board::BoardParams&)> make;
    // A ratio at which the 800 x 600 screen is narrower than the dialog.
    qreal cramped;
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

// A dialog that the screen at the cramped ratio is too narrow for: drawn smaller in proportion, every control
// at its place and in its font times one factor, the dialog on the screen; built whole again at a ratio of 1.
TEST_P(LiveRatioDialogTest, dialogTooLargeForTheScreenIsDrawnSmallerInProportionAndWholeAgainWithRoom) {
    const std::unique_ptr<QWidget> open = Shown();
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop::Settled(*open); }));
    const QSize whole = open->size();
    const std::map<QString, Control> built = Controls(*open);
    ASSERT_GE(built.size(), 4U);

    SetRatio(GetParam().cramped);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // What the rest relies on: the whole dialog is wider than the screen.
    ASSERT_GT(whole.width(), screen.width());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return screen.contains(open->frameGeometry()) && desktop::Settled(*open);
    })) << Text(open->frameGeometry())
        << " on " << Text(screen);
    const double factor = static_cast<double>(open->width()) / whole.width();
    EXPECT_NEAR(open->height(), whole.height() * factor, 1.0);
    for (const QWidget* control : open->findChildren<QWidget*>()) {
        const auto was = built.find(control->objectName());
        if (control->window() != open.get() || was == built.end()) {
            continue;
        }
        SCOPED_TRACE(control->objectName().toStdString());
        const QRect bounds(control->mapTo(open.get(), QPoint(0, 0)), control->size());
        const QRect& full = was->second.bounds;
        EXPECT_NEAR(bounds.left(), full.left() * factor, 1.0) << Text(bounds);
        EXPECT_NEAR(bounds.top(), full.top() * factor, 1.0) << Text(bounds);
        EXPECT_NEAR(control->font().pixelSize(), was->second.fontPixels * factor, 1.0);
        EXPECT_TRUE(open->rect().contains(bounds)) << Text(bounds);
        if (const auto* label = qobject_cast<const QLabel*>(control); label != nullptr) {
            // A caption sized by its text is sized again in its smaller font, which is not quite in
            // proportion: the text is never cut.
            EXPECT_GE(label->width(), label->sizeHint().width()) << Text(bounds) << ": caption clipped";
            EXPECT_GE(label->height(), label->sizeHint().height()) << Text(bounds) << ": caption clipped";
        } else {
            EXPECT_NEAR(bounds.width(), full.width() * factor, 1.0) << Text(bounds);
            EXPECT_NEAR(bounds.height(), full.height() * factor, 1.0) << Text(bounds);
        }
    }

    SetRatio(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return open->size() == whole && desktop::Settled(*open); }))
        << open->width() << "x" << open->height();
    const std::map<QString, Control> back = Controls(*open);
    ASSERT_EQ(back.size(), built.size());
    for (const auto& [name, control] : built) {
        SCOPED_TRACE(name.toStdString());
        const auto now = back.find(name);
        ASSERT_NE(now, back.end());
        EXPECT_EQ(now->second.bounds, control.bounds) << Text(now->second.bounds);
        EXPECT_EQ(now->second.fontPixels, control.fontPixels);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, LiveRatioDialogTest,
    ::testing::Values(
        DialogRow{"About", [](board::BoardParams&) { return std::make_unique<About::TForm3>(); },
                  // 800 / 3.5 = 228 pixels of Qt's, for 251.
                  3.5},
        DialogRow{"Settings", [](board::BoardParams& board) { return std::make_unique<Make::TForm2>(board); },
                  // 800 / 2 = 400 pixels of Qt's, for 467.
                  2}),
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
