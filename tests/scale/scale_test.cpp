// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window on a screen that Qt scales by QT_SCALE_FACTOR (CTest runs this with 2): in device pixels
// the layout is the designed one times the factor, while the board keeps its one-device-pixel grid lines.

#include "platform/application.h"
#include "platform/paint_box.h"
#include "platform/timer.h"
#include "tests/main/board_rule.h"
#include "tests/support/shown_pixels.h"
#include "ui/main/main_window.h"
#include "ui/main/start_up.h"

#include <cstdint>
#include <ostream>
#include <vector>

#include <QBackingStore>
#include <QCoreApplication>
#include <QImage>
#include <QPalette>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <QToolButton>
#include <qpa/qplatformbackingstore.h>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

// Readable rectangles in failure messages.
inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
}

namespace {

using namespace Qt::StringLiterals;
using Delivery = QWindowSystemInterface::SynchronousDelivery;

// The factor the environment asks Qt for.
int RequestedFactor() {
    return qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariableIntValue("QT_SCALE_FACTOR") : 1;
}

class ScaledMainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = Main::CreateForms();
        form->Timer1->SetClockForTests([this] { return now; });
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QCoreApplication::sendPostedEvents();
        factor = qRound(form->devicePixelRatioF());
        ASSERT_EQ(form->devicePixelRatioF(), RequestedFactor());
    }

    void TearDown() override { form.reset(); }

    // A rectangle of the designed layout (logical pixels in the window) in device pixels.
    QRect Device(const QRect& logical) const { return {logical.topLeft() * factor, logical.size() * factor}; }

    QImage Screen() const { return form->backingStore()->handle()->toImage(); }

    // The pointer moved to `logical` (window coordinates), as the platform reports it: in device pixels.
    void PointerTo(QPoint logical) {
        const QPointF native = QPointF(logical * factor);
        QWindowSystemInterface::handleMouseEvent<Delivery>(form->windowHandle(), native, native, Qt::NoButton,
                                                           Qt::NoButton, QEvent::MouseMove);
        QCoreApplication::sendPostedEvents();
    }

    void Space() {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QWindowSystemInterface::handleKeyEvent<Delivery>(form->windowHandle(), type, Qt::Key_Space,
                                                             Qt::NoModifier, u" "_s);
        }
        QCoreApplication::sendPostedEvents();
    }

    // One interval of the timer passes and its event arrives.
    void Tick() {
        now += form->Timer1->Interval();
        auto* countdown = form->Timer1->findChild<QTimer*>();
        ASSERT_TRUE(countdown->isActive());
        QTimerEvent event(countdown->timerId());
        QCoreApplication::sendEvent(countdown, &event);
    }

    // The paint box's place in the designed layout: 2 pixels inside the panel, which lies below the
    // 37-pixel toolbar unless the toolbar is hidden.
    QRect PaintBoxDesigned(bool toolbar) const {
        return QRect(QPoint(0, 0), form->size()).adjusted(2, toolbar ? 39 : 2, -2, -2);
    }

    QString ScreenMismatch(const QRect& deviceArea, int cell) const {
        return testing_board::BoardMismatch(Screen(), deviceArea, cell, form->Board.Color1,
                                            form->Board.Color2);
    }

    std::int64_t now = 1'000'000;
    Main::Forms form;
    int factor = 1;
};

TEST_F(ScaledMainWindowTest, toolbarButtonsAreTheirDesignedSizeTimesTheFactorOnTheScreen) {
    EXPECT_EQ(Screen().size(), form->size() * factor) << "the backing store holds device pixels";

    struct Item {
        const char* name;
        int left;
    };
    const std::vector<Item> buttons = {
        {"ToolButton2", 0}, {"ToolButton1", 89}, {"ToolButton5", 186}, {"ToolButton3", 283}};
    // The strip of the toolbar that holds the buttons, with a margin to the right of the last one.
    const QRect buttonStrip = Device(QRect(0, 0, 400, 37));
    // Over the board, no button shows an edge.
    PointerTo(QPoint(form->width() / 2, form->height() / 2));
    const QImage resting = Screen().copy();
    for (const Item& item : buttons) {
        SCOPED_TRACE(item.name);
        auto* button = form->findChild<QToolButton*>(QString::fromLatin1(item.name));
        ASSERT_NE(button, nullptr);
        const QRect designed(item.left, 1, 89, 36);
        EXPECT_EQ(Device(QRect(button->mapTo(form.get(), QPoint(0, 0)), button->size())), Device(designed));

        // The raised edge that the pointer brings out outlines the button's pixels on the screen.
        PointerTo(designed.center());
        ASSERT_TRUE(button->underMouse());
        EXPECT_EQ(testing_board::ChangedArea(resting, Screen(), buttonStrip), Device(designed));
        PointerTo(QPoint(form->width() / 2, form->height() / 2));
    }
    if (factor == 2) {
        EXPECT_EQ(Device(QRect(89, 1, 89, 36)), QRect(178, 2, 178, 72));
    }
}

TEST_F(ScaledMainWindowTest, panelBevelsAreOneDesignedPixelEachOnTheScreen) {
    const QImage screen = Screen();
    const QRgb light = form->palette().color(QPalette::Light).rgb();
    const QRgb dark = form->palette().color(QPalette::Dark).rgb();
    const QRect panel = Device(QRect(0, 37, form->width(), form->height() - 37));
    const QRect paintBox = Device(PaintBoxDesigned(true));
    ASSERT_EQ(paintBox, panel.adjusted(2 * factor, 2 * factor, -2 * factor, -2 * factor));

    // Outward from the paint box at the middle of each side: the lowered inner bevel, then the raised outer
    // one, each `factor` device pixels wide.
    struct Side {
        const char* name;
        QPoint first; // the panel's outermost pixel on this side
        QPoint inward;
        QRgb outer;
        QRgb inner;
    };
    const int midX = paintBox.center().x();
    const int midY = paintBox.center().y();
    const std::vector<Side> sides = {
        {"top", {midX, panel.top()}, {0, 1}, light, dark},
        {"left", {panel.left(), midY}, {1, 0}, light, dark},
        {"bottom", {midX, panel.bottom()}, {0, -1}, dark, light},
        {"right", {panel.right(), midY}, {-1, 0}, dark, light},
    };
    for (const Side& side : sides) {
        SCOPED_TRACE(side.name);
        for (int i = 0; i < 2 * factor; ++i) {
            const QPoint at = side.first + side.inward * i;
            EXPECT_EQ(screen.pixel(at), i < factor ? side.outer : side.inner) << "device pixel " << i;
        }
        EXPECT_TRUE(paintBox.contains(side.first + side.inward * 2 * factor));
    }
    EXPECT_EQ(ScreenMismatch(paintBox, form->Board.MinCellSize), QString());
}

TEST_F(ScaledMainWindowTest, paintBoxCoversEveryDevicePixel) {
    const auto expectFits = [this] {
        EXPECT_EQ(testing_support::ShownPixels(*form->im).size(), form->im->size() * factor);
        EXPECT_EQ(form->im->Width(), form->im->width() * factor);
        EXPECT_EQ(form->im->Height(), form->im->height() * factor);
        EXPECT_EQ(form->im->devicePixelRatioF(), factor);
    };
    {
        SCOPED_TRACE("stopped");
        expectFits();
    }
    Space();
    {
        SCOPED_TRACE("running, the toolbar hidden");
        EXPECT_EQ(form->im->size(), PaintBoxDesigned(false).size());
        expectFits();
    }
    Space();
    {
        SCOPED_TRACE("stopped again");
        expectFits();
    }
}

TEST_F(ScaledMainWindowTest, boardHasOneDevicePixelGridLinesAtEveryDrawingPath) {
    {
        SCOPED_TRACE("first paint at the minimum cell size");
        EXPECT_EQ(ScreenMismatch(Device(PaintBoxDesigned(true)), 30), QString());
    }

    // The ticks draw over the whole window; an odd cell size too.
    Space();
    const QRect running = Device(PaintBoxDesigned(false));
    Tick();
    EXPECT_EQ(form->Board.CellSize, 34);
    EXPECT_EQ(ScreenMismatch(running, 34), QString());
    form->Board.CellSize = 33;
    Tick();
    EXPECT_EQ(ScreenMismatch(running, 35), QString());

    // A repaint that the platform asks for in logical pixels covers exactly their device pixels.
    Space();
    form->Board.MinCellSize = 45;
    const QRect part(101, 51, 61, 41);
    form->im->update(part);
    QCoreApplication::sendPostedEvents();
    const QRect stopped = Device(PaintBoxDesigned(true));
    const QRect devicePart = Device(part);
    const QImage shown = testing_support::ShownPixels(*form->im);
    EXPECT_EQ(testing_board::BoardMismatch(shown, QRect(QPoint(0, 0), stopped.size()), 45, form->Board.Color1,
                                           form->Board.Color2, devicePart),
              QString());
    // Just outside the part, the stop's repaint at 30 is still there.
    const QRect rowAbove(devicePart.left(), devicePart.top() - 1, devicePart.width(), 1);
    const QRect columnLeft(devicePart.left() - 1, devicePart.top(), 1, devicePart.height());
    for (const QRect& outside : {rowAbove, columnLeft}) {
        EXPECT_EQ(testing_board::BoardMismatch(shown, QRect(QPoint(0, 0), stopped.size()), 30,
                                               form->Board.Color1, form->Board.Color2, outside),
                  QString());
    }
}

} // namespace
