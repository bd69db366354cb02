// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Sequences of boards through the real main window. After every step the paint box must show, pixel for
// pixel, what a full redraw by the rectangle passes gives for the boards that step leaves: the whole area one
// board after a tick, a drawing call, a start or stop, a resize; the repaint's board inside a part that the
// platform asked to repaint and the earlier board around it. Any mixture of two boards, a stale row or a
// shifted frame shows as a mismatch.

#include "board/color.h"
#include "board/draw_pole.h"
#include "board/raster_canvas.h"
#include "platform/paint_box.h"
#include "platform/timer.h"
#include "tests/support/shown_pixels.h"
#include "ui/main/main_window.h"
#include "ui/main/start_up.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <QBackingStore>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QScreen>
#include <QSize>
#include <QString>
#include <QTest>
#include <QTransform>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

enum class Kind {
    Tick,        // the animation's tick
    Draw,        // DrawPole with the step's colours and cell width and height
    ColoursTick, // new colours in the board parameters, then a tick
    Resize,      // the window gets the step's size
    AskBox,      // the platform asks to repaint the step's rectangle of the paint box
    Uncover,     // a widget over the step's rectangle of the window goes away, over the paint box's edge
    StartOrStop, // the run button: the toolbar hides or shows and the paint box changes size
    LostStore,   // the window's image is made anew and loses its pixels, then a tick
    Grab,        // the window is painted into a picture of it (a screenshot, a print)
    CoveredTick, // a widget covers the step's rectangle of the window during a tick and then goes away
};

struct Step {
    Kind kind = Kind::Tick;
    board::Color first = 0;
    board::Color second = 0;
    std::int32_t cellWidth = 0;
    std::int32_t cellHeight = 0;
    QRect rect;
};

Step Plain(Kind kind) {
    Step step;
    step.kind = kind;
    return step;
}
Step Ask(Kind kind, const QRect& rect) {
    Step step = Plain(kind);
    step.rect = rect;
    return step;
}

std::string Describe(const Step& step) {
    const auto rect = [&step] {
        return std::to_string(step.rect.x()) + "," + std::to_string(step.rect.y()) + " " +
               std::to_string(step.rect.width()) + "x" + std::to_string(step.rect.height());
    };
    switch (step.kind) {
    case Kind::Tick:
        return "tick";
    case Kind::Draw:
        return "draw " + std::to_string(step.cellWidth) + "x" + std::to_string(step.cellHeight);
    case Kind::ColoursTick:
        return "colours, tick";
    case Kind::Resize:
        return "resize to " + rect();
    case Kind::AskBox:
        return "repaint of the paint box at " + rect();
    case Kind::Uncover:
        return "uncovered window part at " + rect();
    case Kind::StartOrStop:
        return "start or stop";
    case Kind::LostStore:
        return "window image made anew, tick";
    case Kind::Grab:
        return "grab";
    case Kind::CoveredTick:
        return "tick under a widget at " + rect();
    }
    return {};
}

// A table row: a name and the steps, made from a seed so that a failing row can be replayed.
struct SequenceCase {
    const char* name;
    std::uint32_t seed;
    std::function<std::vector<Step>(std::mt19937&)> steps;
};
void PrintTo(const SequenceCase& row, std::ostream* out) {
    *out << row.name;
}

board::Color RandomColor(std::mt19937& random) {
    return std::uniform_int_distribution<board::Color>(0, 0xFFFFFF)(random);
}

// Ticks of whole default cycles (137 ticks each) after the start, the first one more, so that the cycle's
// turning points and its return to the start are all drawn.
std::vector<Step> DefaultCycles(int cycles, int askEvery) {
    std::vector<Step> steps{Plain(Kind::StartOrStop)};
    for (int tick = 1; tick <= 137 * cycles + 1; ++tick) {
        steps.push_back(Plain(Kind::Tick));
        if (askEvery > 0 && tick % askEvery == 0) {
            steps.push_back(Ask(Kind::AskBox, QRect(tick % 300, tick % 170, 97, 61)));
        }
    }
    return steps;
}

// `count` random steps: drawing calls with unequal cell sides in [minCell, maxCell], colour changes, resizes
// between ticks, repaints asked for parts of the box and of the window, starts and stops.
std::vector<Step> RandomSteps(std::mt19937& random, int count, std::int32_t minCell, std::int32_t maxCell) {
    const auto between = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    std::vector<Step> steps{Plain(Kind::StartOrStop)};
    for (int i = 0; i < count; ++i) {
        Step step;
        switch (between(0, 9)) {
        case 0:
        case 1:
        case 2: {
            step.kind = Kind::Draw;
            step.first = RandomColor(random);
            step.second = RandomColor(random);
            step.cellWidth = between(minCell, maxCell);
            do {
                step.cellHeight = between(minCell, maxCell);
            } while (step.cellHeight == step.cellWidth && minCell != maxCell);
            break;
        }
        case 3:
        case 4:
            step.kind = Kind::Tick;
            break;
        case 5:
            step.kind = Kind::ColoursTick;
            step.first = RandomColor(random);
            step.second = RandomColor(random);
            break;
        case 6:
            // A size, then a tick at once: the tick must draw for the new size.
            step.kind = Kind::Resize;
            step.rect = QRect(0, 0, between(120, 640), between(90, 470));
            steps.push_back(step);
            step = Plain(Kind::Tick);
            break;
        case 7:
            step.kind = Kind::AskBox;
            step.rect = QRect(between(-20, 400), between(-20, 300), between(1, 250), between(1, 200));
            break;
        case 8:
            step.kind = Kind::Uncover;
            step.rect = QRect(between(0, 300), between(0, 200), between(1, 300), between(1, 200));
            break;
        default:
            step.kind = Kind::StartOrStop;
            break;
        }
        steps.push_back(step);
    }
    return steps;
}

// Ticks with, between them, every event after which the window's pixels are not known to hold the last board
// whole, so that the next tick must write all of it: a resize, new colours, a repaint asked by the platform,
// a part covered during a tick, an image made anew, a grab, a drawing call, a start or stop.
std::vector<Step> FallBackCauses(std::mt19937& random, int count) {
    const auto between = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    std::vector<Step> steps{Plain(Kind::StartOrStop)};
    for (int i = 0; i < count; ++i) {
        for (int tick = between(1, 3); tick > 0; --tick) {
            steps.push_back(Plain(Kind::Tick));
        }
        Step step;
        switch (i % 8) {
        case 0:
            step = Ask(Kind::Resize, QRect(0, 0, between(120, 640), between(90, 470)));
            break;
        case 1:
            step.kind = Kind::ColoursTick;
            step.first = RandomColor(random);
            step.second = RandomColor(random);
            break;
        case 2:
            step = Ask(Kind::AskBox,
                       QRect(between(-20, 300), between(-20, 200), between(1, 250), between(1, 200)));
            break;
        case 3:
            step = Ask(Kind::CoveredTick,
                       QRect(between(0, 300), between(0, 200), between(1, 300), between(1, 200)));
            break;
        case 4:
            step = Plain(Kind::LostStore);
            break;
        case 5:
            step = Plain(Kind::Grab);
            break;
        case 6:
            step.kind = Kind::Draw;
            step.first = RandomColor(random);
            step.second = RandomColor(random);
            step.cellWidth = between(1, 200);
            step.cellHeight = between(1, 200);
            break;
        default:
            step = Plain(Kind::StartOrStop);
            break;
        }
        steps.push_back(step);
    }
    return steps;
}

// Every kind of step but a change of the window's size, which the X server carries out in its own time: the
// rows that the screen of a real X server checks as well, where a part of a board missing from a flush shows.
std::vector<Step> FlushCauses(std::mt19937& random, int count) {
    const auto between = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    std::vector<Step> steps{Plain(Kind::StartOrStop)};
    for (int i = 0; i < count; ++i) {
        for (int tick = between(1, 4); tick > 0; --tick) {
            steps.push_back(Plain(Kind::Tick));
        }
        Step step;
        switch (i % 8) {
        case 0:
            step.kind = Kind::ColoursTick;
            step.first = RandomColor(random);
            step.second = RandomColor(random);
            break;
        case 1:
            step = Ask(Kind::AskBox,
                       QRect(between(-20, 300), between(-20, 200), between(1, 250), between(1, 200)));
            break;
        case 2:
            step =
                Ask(Kind::Uncover, QRect(between(0, 300), between(0, 200), between(1, 300), between(1, 200)));
            break;
        case 3:
            step = Ask(Kind::CoveredTick,
                       QRect(between(0, 300), between(0, 200), between(1, 300), between(1, 200)));
            break;
        case 4:
            step = Plain(Kind::LostStore);
            break;
        case 5:
            step = Plain(Kind::Grab);
            break;
        case 6:
            step.kind = Kind::Draw;
            step.first = RandomColor(random);
            step.second = RandomColor(random);
            step.cellWidth = between(1, 200);
            step.cellHeight = between(1, 200);
            break;
        default:
            // Ticks go on while the toolbar is shown as well, where the box lies lower in the window.
            step = Plain(Kind::StartOrStop);
            break;
        }
        steps.push_back(step);
    }
    return steps;
}

class FrameIdentityTest : public ::testing::TestWithParam<SequenceCase> {
public:
    void SetUp() override {
        form = Main::CreateForms();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        Settle();
        expected = Redrawn(form->Board.MinCellSize, form->Board.MinCellSize);
    }

    void TearDown() override { form.reset(); }

    // The widget whose window shows the paint box's pixels: the box, or a native window over it.
    QWidget* ShowerOfBox() const {
        QWidget* parent = form->im->parentWidget();
        QWidget* top = parent->childAt(form->im->geometry().center());
        return top != nullptr ? top : form->im;
    }

    // Covers `rect` of the window with `cover`, a widget of the window.
    static void Cover(QWidget& cover, const QRect& rect) {
        cover.setAutoFillBackground(true);
        cover.setGeometry(rect);
        cover.show();
    }

    // Qt repaints what `cover` covered once it has gone. Where a native window of its own shows the box's
    // pixels, the window's widgets lie beneath it, and Qt asks that window for the part.
    void Uncover(QWidget& cover) {
        const QRect part = cover.geometry();
        cover.hide();
        if (QWidget* shower = ShowerOfBox(); shower != form->im) {
            shower->update(QRect(shower->mapFrom(form.get(), part.topLeft()), part.size()));
        }
    }

    // Delivers what the step posted, up to the paints that the platform asks for. A real window system
    // answers some steps with events of its own (the exposure of a window that grew): those are delivered
    // too, once the window system has caught up with everything asked of it.
    static void Settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            QGuiApplication::sync();
            QCoreApplication::sendPostedEvents();
        }
    }

    // The paint box after a full redraw of one board by the rectangle passes, in its device pixels.
    QImage Redrawn(std::int32_t cellWidth, std::int32_t cellHeight, board::Color first,
                   board::Color second) const {
        QImage image(form->im->Width(), form->im->Height(), QImage::Format_RGB32);
        board::RasterCanvas canvas(reinterpret_cast<board::Pixel*>(image.bits()), image.width(),
                                   image.height(),
                                   image.bytesPerLine() / static_cast<qsizetype>(sizeof(board::Pixel)));
        board::DrawPoleByRectangles(canvas, first, second, cellWidth, cellHeight);
        return image;
    }
    QImage Redrawn(std::int32_t cellWidth, std::int32_t cellHeight) const {
        return Redrawn(cellWidth, cellHeight, form->Board.Color1, form->Board.Color2);
    }

    // The repaint's board inside `logical` (paint box coordinates), the earlier pixels around it. Qt maps the
    // window's regions to device pixels edge by edge, so at a fractional scale the part's device pixels
    // depend on where the box lies in the window.
    void ExpectRepaintOf(const QRect& logical) {
        const qreal ratio = form->im->devicePixelRatioF();
        const QTransform scale = QTransform::fromScale(ratio, ratio);
        const QPoint offset = form->im->mapTo(form.get(), QPoint(0, 0));
        const QPoint box = scale.map(QRegion(QRect(offset, form->im->size()))).boundingRect().topLeft();
        const QRect device =
            scale.map(QRegion(logical.translated(offset))).boundingRect().translated(-box) & expected.rect();
        const QImage repaint = Redrawn(form->Board.MinCellSize, form->Board.MinCellSize);
        for (int y = device.top(); y <= device.bottom(); ++y) {
            std::memcpy(expected.scanLine(y) + device.left() * 4,
                        repaint.constScanLine(y) + device.left() * 4,
                        static_cast<std::size_t>(device.width()) * 4);
        }
    }

    void Run(const Step& step) {
        switch (step.kind) {
        case Kind::Tick:
            form->Timer1Timer(form->Timer1);
            expected = Redrawn(form->Board.CellSize, form->Board.CellSize);
            break;
        case Kind::Draw:
            form->DrawPole(step.first, step.second, step.cellWidth, step.cellHeight);
            expected = Redrawn(step.cellWidth, step.cellHeight, step.first, step.second);
            break;
        case Kind::ColoursTick:
            form->Board.Color1 = step.first;
            form->Board.Color2 = step.second;
            form->Timer1Timer(form->Timer1);
            expected = Redrawn(form->Board.CellSize, form->Board.CellSize);
            break;
        case Kind::Resize:
            form->resize(step.rect.size());
            Settle();
            expected = Redrawn(form->Board.MinCellSize, form->Board.MinCellSize);
            break;
        case Kind::AskBox:
            // The platform asks the window that shows the box: on X11 a native window of its own over it.
            if (QWidget* shower = ShowerOfBox(); shower != form->im) {
                const QPoint inWindow = form->im->mapTo(form.get(), step.rect.topLeft());
                shower->update(QRect(shower->mapFrom(form.get(), inWindow), step.rect.size()));
            } else {
                form->im->update(step.rect);
            }
            Settle();
            ExpectRepaintOf(step.rect);
            break;
        case Kind::Uncover: {
            // Something inside the window covered the part and goes away: the window repaints what was under
            // it.
            QWidget cover(form.get());
            Cover(cover, step.rect);
            Settle();
            Uncover(cover);
            Settle();
            ExpectRepaintOf(step.rect.translated(-form->im->mapTo(form.get(), QPoint(0, 0))));
            break;
        }
        case Kind::LostStore: {
            // The store is resized and back, then cleared inside a paint of its own: whether or not the new
            // image lies where the old one did, it no longer holds the board.
            QBackingStore* store = form->backingStore();
            const QSize size = store->size();
            store->resize(size + QSize(1, 1));
            store->resize(size);
            const QRect all(QPoint(0, 0), size);
            store->beginPaint(all);
            {
                QPainter painter(store->paintDevice());
                painter.fillRect(all, Qt::black);
            }
            store->endPaint();
            form->Timer1Timer(form->Timer1);
            expected = Redrawn(form->Board.CellSize, form->Board.CellSize);
            break;
        }
        case Kind::Grab:
            // The picture is the window's business; the screen keeps what it showed.
            static_cast<void>(form->grab());
            break;
        case Kind::CoveredTick: {
            QWidget cover(form.get());
            Cover(cover, step.rect);
            Settle();
            form->Timer1Timer(form->Timer1);
            expected = Redrawn(form->Board.CellSize, form->Board.CellSize);
            Uncover(cover);
            Settle();
            ExpectRepaintOf(step.rect.translated(-form->im->mapTo(form.get(), QPoint(0, 0))));
            break;
        }
        case Kind::StartOrStop:
            form->ToolButton2Click(form.get());
            // The test ticks by itself.
            form->Timer1->SetEnabled(false);
            Settle();
            expected = Redrawn(form->Board.MinCellSize, form->Board.MinCellSize);
            break;
        }
    }

    // Where `shown`, the paint box's pixels, differ from `expected`: an empty text when every pixel matches.
    std::string Mismatch(const QImage& shown) const {
        if (shown.size() != expected.size()) {
            return QStringLiteral("the paint box shows %1x%2 pixels, not %3x%4")
                .arg(shown.width())
                .arg(shown.height())
                .arg(expected.width())
                .arg(expected.height())
                .toStdString();
        }
        for (int y = 0; y < shown.height(); ++y) {
            const auto* row = reinterpret_cast<const board::Pixel*>(shown.constScanLine(y));
            const auto* want = reinterpret_cast<const board::Pixel*>(expected.constScanLine(y));
            for (int x = 0; x < shown.width(); ++x) {
                if (board::FromPixel(row[x]) != board::FromPixel(want[x])) {
                    return QStringLiteral("pixel (%1, %2) is %3, not %4")
                        .arg(x)
                        .arg(y)
                        .arg(board::FromPixel(row[x]), 6, 16, QLatin1Char('0'))
                        .arg(board::FromPixel(want[x]), 6, 16, QLatin1Char('0'))
                        .toStdString();
                }
            }
        }
        return {};
    }

    // Where the pixels the platform shows differ from `expected`. On X11 those the server shows, so a part of
    // a board left out of a put shows there alone; a part the server was asked to show again by an expose
    // event comes when that event has come, so a difference there is looked at again until it has.
    std::string Mismatch() const {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            const std::string found = Mismatch(testing_support::ShownPixels(*form->im));
            return found.empty() ? found : "in the window's image: " + found;
        }
        QDeadlineTimer exposed(5000);
        std::string found = Mismatch(testing_support::ShownPixels(*form->im));
        while (!found.empty() && !exposed.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            found = Mismatch(testing_support::ShownPixels(*form->im));
        }
        return found.empty() ? found : "on the screen: " + found;
    }

    Main::Forms form;
    QImage expected;
};

TEST_P(FrameIdentityTest, everyStepShowsExactlyItsBoards) {
    ASSERT_EQ(Mismatch(), "") << "after the first show";
    std::mt19937 random(GetParam().seed);
    const std::vector<Step> steps = GetParam().steps(random);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        Run(steps[i]);
        ASSERT_EQ(Mismatch(), "") << "after step " << i << ": " << Describe(steps[i]);
    }
}

const std::vector<SequenceCase> kSequences = {
    {"DefaultCycle", 0, [](std::mt19937&) { return DefaultCycles(1, 0); }},
    {"DefaultCyclesWithRepaintsAsked", 0, [](std::mt19937&) { return DefaultCycles(2, 17); }},
    {"RandomSmallCells", 11, [](std::mt19937& random) { return RandomSteps(random, 60, 1, 12); }},
    {"RandomLargeCells", 12, [](std::mt19937& random) { return RandomSteps(random, 60, 100, 200); }},
    {"RandomAnyCells", 13, [](std::mt19937& random) { return RandomSteps(random, 150, 1, 200); }},
    {"FallBackCauses", 14, [](std::mt19937& random) { return FallBackCauses(random, 64); }},
    {"FlushCauses", 15, [](std::mt19937& random) { return FlushCauses(random, 48); }},
};

INSTANTIATE_TEST_SUITE_P(Sequences, FrameIdentityTest, ::testing::ValuesIn(kSequences),
                         [](const ::testing::TestParamInfo<SequenceCase>& row) { return row.param.name; });

} // namespace
