// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/bevel.h"
#include "platform/panel.h"
#include "platform/tool_bar.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QRegion>
#include <QSizeF>
#include <QStyle>
#include <QStyleFactory>
#include <QTransform>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// Opaque alpha is part of each constant, because QImage::pixel() reports 0xFF alpha for
// Format_RGB32. The three must stay distinct, or Pattern() could not tell the sides apart.
constexpr QRgb kLight = 0xFFFFFFFF;
constexpr QRgb kDark = 0xFF9F9F9F;
constexpr QRgb kFace = 0xFFEFEFEF;

// Window and Button share the face colour, so a fill with either reads as untouched in Pattern(),
// and only Light and Dark strokes show up as letters.
QPalette Colors() {
    QPalette colors;
    colors.setColor(QPalette::Light, QColor::fromRgb(kLight));
    colors.setColor(QPalette::Dark, QColor::fromRgb(kDark));
    colors.setColor(QPalette::Window, QColor::fromRgb(kFace));
    colors.setColor(QPalette::Button, QColor::fromRgb(kFace));
    colors.setColor(QPalette::WindowText, Qt::black);
    return colors;
}

// The image as rows of L (light), D (dark) and . (untouched face).
std::vector<std::string> Pattern(const QImage& image) {
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Any other colour, such as one blended by smoothing, becomes '?' and so cannot match
            // an expected row by accident.
            row += pixel == kLight ? 'L' : pixel == kDark ? 'D' : pixel == kFace ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// The face fill comes first, so whatever the callback leaves alone reads as '.'. With an empty
// callback the result is a blank reference of that size.
QImage Painted(QSize size, const std::function<void(QPainter&)>& paint) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(kFace);
    QPainter painter(&image);
    paint(painter);
    return image;
}

TEST(Bevel, eachKindDrawsItsRingsOnePixelWideInLightAndDark) {
    struct Row {
        const char* name;
        QSize size;
        std::function<void(QPainter&, const QRect&)> paint;
        std::vector<std::string> expected;
    };
    // Turns a kind into a paint function for the table. The kind is captured by value, since the
    // parameter is gone by the time the row is painted.
    const auto bevel = [](platform::BevelKind kind) {
        return [kind](QPainter& painter, const QRect& bounds) {
            platform::DrawBevel(painter, Colors(), bounds, kind);
        };
    };
    const std::vector<Row> rows = {
        // The bottom and right sides take the top-right and bottom-left corners.
        {"raised", {5, 4}, bevel(platform::BevelKind::Raised), {"LLLLD", "L...D", "L...D", "DDDDD"}},
        {"lowered", {5, 4}, bevel(platform::BevelKind::Lowered), {"DDDDL", "D...L", "D...L", "LLLLL"}},
        {"raised and lowered: a panel",
         {5, 4},
         bevel(platform::BevelKind::RaisedAndLowered),
         {"LLLLD", "LDDLD", "LLLLD", "DDDDD"}},
        {"etched: a soft groove",
         {5, 4},
         bevel(platform::BevelKind::Etched),
         {"DDDDL", "DLLDL", "DDDDL", "LLLLL"}},
        {"horizontal groove: a rule",
         {6, 2},
         [](QPainter& painter, const QRect& bounds) {
             // The dark line runs the full 6 pixels while the light one below stops a pixel short,
             // hence the '.' that ends the second row.
             platform::DrawGroove(painter, Colors(), bounds, Qt::Horizontal);
         },
         {"DDDDDD", "LLLLL."}},
        {"vertical groove: a separator at the middle",
         {8, 5},
         [](QPainter& painter, const QRect& bounds) {
             // In a width of 8 the dark line falls on column 3 and the light one on column 4.
             // Column 4 is dark in the top row and bare in the bottom row, so the two lines are
             // offset by one pixel at the ends.
             platform::DrawGroove(painter, Colors(), bounds, Qt::Vertical);
         },
         {"...DD...", "...DL...", "...DL...", "...DL...", "...D...."}},
        {"top edge",
         {4, 2},
         [](QPainter& painter, const QRect& bounds) { platform::DrawTopEdge(painter, Colors(), bounds); },
         {"LLLL", "...."}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The bounds start at 0,0 and fill the image exactly, so a 5x4 row needs four strings of
        // five letters.
        const QImage image =
            Painted(row.size, [&](QPainter& painter) { row.paint(painter, QRect(QPoint(), row.size)); });
        EXPECT_EQ(Pattern(image), row.expected);
    }
}

// The widget alone, without its children or a background, as `style` would have it drawn.
QImage Rendered(QWidget& widget, QStyle* style) {
    // QWidget::setStyle() does not take ownership, so the caller's style has to outlive the
    // widget's use of it. The tests declare their styles before the widgets, which are therefore
    // destroyed first.
    widget.setStyle(style);
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(kFace);
    // Empty flags leave out DrawWindowBackground and DrawChildren, so a pixel the widget does not
    // paint itself keeps the face colour filled in above.
    widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// Widgets of the program's own art, and the Qt frame that drew the same thing before, if any.
struct OwnArt {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    // Empty where there is no Qt counterpart; the comparison with Qt's frames skips such entries,
    // the comparison between styles still takes them.
    std::function<std::unique_ptr<QWidget>()> makeQtFrame;
};

// Sets palette and size explicitly, so that both widgets of a pair are drawn with the same colours
// over the same area.
std::unique_ptr<QWidget> Sized(std::unique_ptr<QWidget> widget, QSize size) {
    widget->setPalette(Colors());
    widget->resize(size);
    return widget;
}

std::unique_ptr<QWidget> SunkenLine(QFrame::Shape shape, QSize size) {
    auto frame = std::make_unique<QFrame>();
    frame->setFrameShape(shape);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setLineWidth(1);
    return Sized(std::move(frame), size);
}

std::unique_ptr<QWidget> Framed(std::unique_ptr<QLabel> label) {
    label->setText(u"Varnox"_s);
    // A label's automatic indent depends on its frame and font; fixing it at 0 keeps it from
    // shifting the text in one label and not in the other.
    label->setIndent(0);
    label->adjustSize();
    // Read before the call below: the order in which arguments are evaluated is unspecified, so
    // the label might already have been moved from if size() were called inside it.
    const QSize size = label->size();
    return Sized(std::move(label), size);
}

// The static list holds factories, not widgets. Each call of a factory yields a fresh widget that
// dies within the test, so none carries a style over or outlives the QApplication.
const std::vector<OwnArt>& OwnArts() {
    static const std::vector<OwnArt> arts = {
        {"separator",
         [] {
             return Sized(std::make_unique<platform::Rule>(Qt::Vertical, nullptr), {8, 36});
         },
         [] {
             return SunkenLine(QFrame::VLine, {8, 36});
         }},
        {"rule",
         [] {
             return Sized(std::make_unique<platform::Rule>(Qt::Horizontal, nullptr), {441, 2});
         },
         [] {
             return SunkenLine(QFrame::HLine, {441, 2});
         }},
        {"framed text",
         [] { return Framed(std::make_unique<platform::FramedLabel>(platform::BevelKind::Etched, nullptr)); },
         [] {
             // The Qt counterpart of the etched bevel: a sunken box with lines of 1 and nothing
             // between them.
             auto label = std::make_unique<QLabel>();
             label->setFrameStyle(QFrame::Box | QFrame::Sunken);
             label->setLineWidth(1);
             label->setMidLineWidth(0);
             return Framed(std::move(label));
         }},
        {"panel",
         [] {
             return Sized(std::make_unique<platform::Panel>(), {40, 30});
         },
         nullptr},
        {"raised panel",
         [] {
             return Sized(std::make_unique<platform::Panel>(nullptr, platform::Panel::Bevels::Raised),
                          {40, 30});
         },
         nullptr},
        {"toolbar",
         [] {
             return Sized(std::make_unique<platform::ToolBar>(), {60, 37});
         },
         nullptr},
    };
    return arts;
}

// Where Qt's sunken frames drew these under Fusion, the program's own painter draws the same pixels.
TEST(Bevel, separatorRuleAndFramedTextKeepThePixelsOfQtsSunkenFramesUnderFusion) {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(u"Fusion"_s));
    ASSERT_NE(fusion, nullptr);
    for (const OwnArt& art : OwnArts()) {
        if (!art.makeQtFrame) {
            continue;
        }
        SCOPED_TRACE(art.name);
        const auto own = art.make();
        const auto qt = art.makeQtFrame();
        // The framed texts get their size from adjustSize(), so this also checks that both labels
        // ask for the same room, before any pixels are compared.
        ASSERT_EQ(own->size(), qt->size());
        EXPECT_EQ(Rendered(*own, fusion.get()), Rendered(*qt, fusion.get()));
    }
}

TEST(Bevel, ownBevelsRulesAndSeparatorsLookTheSameUnderEveryStyle) {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(u"Fusion"_s));
    const std::unique_ptr<QStyle> windows(QStyleFactory::create(u"Windows"_s));
    ASSERT_NE(fusion, nullptr);
    ASSERT_NE(windows, nullptr);
    for (const OwnArt& art : OwnArts()) {
        SCOPED_TRACE(art.name);
        const auto widget = art.make();
        const QImage underFusion = Rendered(*widget, fusion.get());
        // Without this check, a widget that drew nothing under either style would pass the
        // comparison below.
        EXPECT_NE(Pattern(underFusion), Pattern(Painted(widget->size(), [](QPainter&) {})))
            << "nothing drawn";
        // The same widget is rendered again after a change of style, so a difference can come only
        // from the style.
        EXPECT_EQ(Rendered(*widget, windows.get()), underFusion);
    }
}

// A panel paints every pixel of its own, bevels and inside, so that nothing needs to be painted beneath it:
// what lay in the image before leaves no trace, at any scale, whether the whole panel or only its frame
// beside the contents (as the paint box asks for with every frame of the animation) is painted.
TEST(Bevel, panelPaintsEveryPixelOfItsOwnAtAnyScale) {
    // A colour that is not in the palette, so a pixel still holding it was not painted by the
    // panel.
    constexpr QRgb kBeneath = 0xFFFF00FF;
    const QSize size(40, 30);
    for (const auto bevels : {platform::Panel::Bevels::Raised, platform::Panel::Bevels::RaisedAndLowered}) {
        const auto panel = Sized(std::make_unique<platform::Panel>(nullptr, bevels), size);
        // Sized() returns a plain QWidget; the cast holds because the line above made a Panel.
        const int frame = static_cast<platform::Panel&>(*panel).frameWidth();
        // The full-width band between the top and bottom frame, less the contents. With a frame of
        // 2, say, two strips remain: columns 0-1 and 38-39, rows 2 to 27.
        const QRegion beside = QRegion(0, frame, size.width(), size.height() - 2 * frame) -
                               QRect(frame, frame, size.width() - 2 * frame, size.height() - 2 * frame);
        for (const qreal scale : {1.0, 1.25, 1.5, 1.75, 2.0}) {
            for (const QRegion& part : {QRegion(QRect(QPoint(), size)), beside}) {
                SCOPED_TRACE(testing::Message() << "frame " << frame << ", scale " << scale << ", "
                                                << part.rectCount() << " rectangles");
                // The size is in device pixels and gets rounded: at scale 1.25, 40x30 becomes
                // 50x37.5 and so 50x38.
                QImage image((QSizeF(size) * scale).toSize(), QImage::Format_RGB32);
                image.setDevicePixelRatio(scale);
                image.fill(kBeneath);
                // render() puts the part's bounding rectangle at the offset given.
                panel->render(&image, part.boundingRect().topLeft(), part, QWidget::RenderFlags());
                // The part in device pixels, the coordinates in which image.pixel() is read below.
                const QRect painted = QTransform::fromScale(scale, scale).map(part).boundingRect();
                int left = 0;
                for (int y = painted.top(); y <= painted.bottom(); ++y) {
                    for (int x = painted.left(); x <= painted.right(); ++x) {
                        // The bounding rectangle of the two strips also spans the contents between
                        // them, which are rightly left unpainted, so each pixel is tested against
                        // the region itself.
                        const bool inside =
                            QTransform::fromScale(scale, scale).map(part).contains(QPoint(x, y));
                        left += inside && image.pixel(x, y) == kBeneath ? 1 : 0;
                    }
                }
                // Checked once per part rather than per pixel, so a failure gives one count
                // instead of a message for every pixel.
                EXPECT_EQ(left, 0) << "pixels that kept what lay beneath";
            }
        }
    }
}

} // namespace
