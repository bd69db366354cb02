// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "board/color.h"
#include "board/draw_pole.h"
#include "board/raster_canvas.h"
#include "platform/paint_box.h"
#include "tests/support/shown_pixels.h"

#include <cstdint>
#include <functional>
#include <vector>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPixmap>
#include <QTest>
#include <QVBoxLayout>
#include <QVector>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

constexpr board::Color kRed = 0x000000FF;
constexpr board::Color kGreen = 0x0000FF00;

// A window that holds a paint box 3 pixels inside its edges and records every Paint it gets.
class PaintBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(3, 3, 3, 3);
        box = new platform::PaintBox(&window);
        layout->addWidget(box);
        window.setGeometry(40, 30, 200, 120);
        QObject::connect(box, &platform::PaintBox::Paint, box, [this] {
            // During a paint the canvas is the window's pixels, clipped to the rectangle being painted.
            clips.append(dynamic_cast<board::RasterCanvas&>(box->Canvas()).Clip());
            if (paintBoard) {
                board::DrawPole(box->Canvas(), kRed, kGreen, 7, 5);
            } else {
                Fill(paintColor);
            }
        });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::sendPostedEvents();
    }

    // Covers the whole paint area with one colour (the canvas' clip still applies).
    void Fill(board::Color color) {
        board::Canvas& canvas = box->Canvas();
        canvas.SetPenColor(color);
        canvas.SetBrushColor(color);
        canvas.Rectangle(0, 0, canvas.Width(), canvas.Height());
    }

    QImage OnScreen() const { return testing_support::ShownPixels(*box); }

    static board::Color At(const QImage& image, int x, int y) { return board::FromPixel(image.pixel(x, y)); }

    QWidget window;
    platform::PaintBox* box = nullptr;
    QVector<board::PixelRect> clips;
    board::Color paintColor = kGreen;
    // The Paint handler draws a board of 7 x 5 cells in place of paintColor.
    bool paintBoard = false;
};

TEST_F(PaintBoxTest, firstShowPaintsTheWholeAreaInDevicePixels) {
    ASSERT_EQ(clips.size(), 1);
    const qreal ratio = box->devicePixelRatioF();
    EXPECT_EQ(box->Width(), qRound(194 * ratio));
    EXPECT_EQ(box->Height(), qRound(114 * ratio));
    EXPECT_EQ(clips[0], (board::PixelRect{0, 0, box->Width(), box->Height()}));
    const QImage screen = OnScreen();
    EXPECT_EQ(At(screen, 0, 0), kGreen);
    EXPECT_EQ(At(screen, box->Width() - 1, box->Height() - 1), kGreen);
}

TEST_F(PaintBoxTest, drawingOutsideAPaintReachesTheScreenAtOnceWithoutPaint) {
    clips.clear();
    // A one-pixel ring: each of its lines must be exactly one screen pixel wide.
    board::Canvas& canvas = box->Canvas();
    canvas.SetPenColor(kRed);
    canvas.SetBrushColor(kGreen);
    canvas.Rectangle(10, 10, 20, 20);
    box->Flush();

    EXPECT_TRUE(clips.isEmpty());
    const QImage screen = OnScreen();
    EXPECT_EQ(At(screen, 10, 10), kRed);
    EXPECT_EQ(At(screen, 19, 15), kRed);
    EXPECT_EQ(At(screen, 11, 11), kGreen);
    EXPECT_EQ(At(screen, 20, 15), kGreen);
    EXPECT_EQ(At(screen, 10, 15), kRed);
}

TEST_F(PaintBoxTest, repaintRequestPaintsEachRequestedRectangleAlone) {
    paintColor = kRed;
    clips.clear();
    Fill(kGreen);
    box->Flush();

    QRegion requested(QRect(5, 6, 10, 4));
    requested += QRect(50, 40, 8, 9);
    box->update(requested);
    QCoreApplication::sendPostedEvents();

    const qreal ratio = box->devicePixelRatioF();
    const auto device = [ratio](int l, int t, int r, int b) {
        return board::PixelRect{qRound(l * ratio), qRound(t * ratio), qRound(r * ratio), qRound(b * ratio)};
    };
    EXPECT_EQ(clips, (QVector<board::PixelRect>{device(5, 6, 15, 10), device(50, 40, 58, 49)}));
    const QImage screen = OnScreen();
    EXPECT_EQ(At(screen, qRound(5 * ratio), qRound(6 * ratio)), kRed);
    EXPECT_EQ(At(screen, qRound(57 * ratio), qRound(48 * ratio)), kRed);
    EXPECT_EQ(At(screen, qRound(15 * ratio), qRound(6 * ratio)), kGreen);
    EXPECT_EQ(At(screen, qRound(4 * ratio), qRound(6 * ratio)), kGreen);
    EXPECT_EQ(At(screen, 0, 0), kGreen);
}

TEST_F(PaintBoxTest, drawingKeptOutsideAPaintNeverCoversWhatALaterPaintDrew) {
    constexpr board::Color kBlue = 0x00FF0000;
    // Drawn outside a paint and not flushed: the screen keeps its pixels for now.
    Fill(kRed);
    paintColor = kBlue;
    const QRect part(20, 10, 30, 20);
    box->update(part);
    QCoreApplication::sendPostedEvents();
    const qreal ratio = box->devicePixelRatioF();
    const QPoint inside = (part.topLeft() + QPoint(5, 5)) * ratio;
    const QPoint outside = QPoint(100, 60) * ratio;
    EXPECT_EQ(At(OnScreen(), inside.x(), inside.y()), kBlue);
    EXPECT_EQ(At(OnScreen(), outside.x(), outside.y()), kGreen);

    // The flush shows the kept drawing everywhere else; the repaint drew over it in its part, and stays.
    box->Flush();
    EXPECT_EQ(At(OnScreen(), inside.x(), inside.y()), kBlue);
    EXPECT_EQ(At(OnScreen(), outside.x(), outside.y()), kRed);
}

TEST_F(PaintBoxTest, rectangleDrawnOverAKeptBoardShowsOnTopOfIt) {
    board::DrawPole(box->Canvas(), kRed, kGreen, 7, 5);
    board::Canvas& canvas = box->Canvas();
    canvas.SetPenColor(kGreen);
    canvas.SetBrushColor(kGreen);
    canvas.Rectangle(30, 20, 60, 40);
    box->Flush();

    board::RasterCanvas expected(box->Width(), box->Height());
    board::DrawPoleByRectangles(expected, kRed, kGreen, 7, 5);
    expected.SetPenColor(kGreen);
    expected.SetBrushColor(kGreen);
    expected.Rectangle(30, 20, 60, 40);
    const QImage screen = OnScreen();
    int wrong = 0;
    for (int y = 0; y < box->Height(); ++y) {
        for (int x = 0; x < box->Width(); ++x) {
            wrong += At(screen, x, y) != expected.ColorAt(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(PaintBoxTest, resizeRepaintsTheNewArea) {
    clips.clear();
    window.resize(300, 90);
    QCoreApplication::sendPostedEvents();

    const qreal ratio = box->devicePixelRatioF();
    EXPECT_EQ(box->Width(), qRound(294 * ratio));
    EXPECT_EQ(box->Height(), qRound(84 * ratio));
    ASSERT_FALSE(clips.isEmpty());
    EXPECT_EQ(clips.back(), (board::PixelRect{0, 0, box->Width(), box->Height()}));
}

// The run control's stop sets the box's bounds; the layout must win.
TEST_F(PaintBoxTest, boundsSetByCodeAreTakenBackByTheLayoutAtOnce) {
    box->SetBounds(QRect(0, 0, 200, 120));
    EXPECT_EQ(box->geometry(), QRect(3, 3, 194, 114));
}

TEST_F(PaintBoxTest, canvasFollowsTheWindowsPixelsWhenACopyOfThemIsHeld) {
    const QImage before = OnScreen();
    Fill(kRed);
    box->Flush();
    EXPECT_EQ(At(before, 0, 0), kGreen);
    EXPECT_EQ(At(OnScreen(), 0, 0), kRed);
}

} // namespace

namespace {

// Where the box is painted into something other than its window's backing store (a grab, a print, a
// picture), or into an image the canvas cannot write, the box must come out as its window shows it.
TEST_F(PaintBoxTest, paintingIntoOtherDevicesShowsTheSameBoard) {
    paintBoard = true;
    const qreal ratio = box->devicePixelRatioF();
    const QPoint offset(5, 7);
    // Renders the box at `offset` into an image of this format, through the device that `render` makes.
    using Render = std::function<void(QImage&)>;
    const auto intoImage = [&](QImage& image) { box->render(&image, offset); };
    const auto intoPixmap = [&](QImage& image) {
        QPixmap pixmap = QPixmap::fromImage(image);
        box->render(&pixmap, offset);
        image = pixmap.toImage().convertToFormat(image.format());
    };
    const auto throughPicture = [&](QImage& image) {
        QPicture picture;
        box->render(&picture, offset);
        QPainter painter(&image);
        painter.drawPicture(0, 0, picture);
    };
    struct Row {
        const char* name;
        QImage::Format format;
        Render render;
    };
    const std::vector<Row> rows = {
        {"32-bit image, written in place", QImage::Format_ARGB32_Premultiplied, intoImage},
        {"16-bit image", QImage::Format_RGB16, intoImage},
        {"pixmap", QImage::Format_RGB32, intoPixmap},
        {"picture", QImage::Format_RGB32, throughPicture},
    };

    board::RasterCanvas reference(box->Width(), box->Height());
    board::DrawPoleByRectangles(reference, kRed, kGreen, 7, 5);
    constexpr board::Color kBlue = 0x00FF0000;
    const QRect area(offset * ratio, QSize(box->Width(), box->Height()));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QImage image(area.right() + 9, area.bottom() + 9, row.format);
        image.setDevicePixelRatio(ratio);
        image.fill(QColor(Qt::blue));
        row.render(image);
        const QImage rendered = image.convertToFormat(QImage::Format_RGB32);
        int wrong = 0;
        for (int y = 0; y < rendered.height(); ++y) {
            for (int x = 0; x < rendered.width(); ++x) {
                const board::Color expected =
                    area.contains(x, y) ? reference.ColorAt(x - area.left(), y - area.top()) : kBlue;
                wrong += At(rendered, x, y) != expected ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
