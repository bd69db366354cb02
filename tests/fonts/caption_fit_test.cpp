// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Every caption of the toolbar and of both dialogs shows whole in the one font package that CTest lets
// fontconfig see: its text fits its control, and no parent cuts the control off. --sans and --serif name that
// package's families, which the windows must have picked.

#include "platform/tool_button.h"
#include "ui/about/about_dialog.h"
#include "ui/main/main_window.h"
#include "ui/main/start_up.h"
#include "ui/settings/controls.h"
#include "ui/settings/settings_dialog.h"

#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRegion>
#include <QStringList>
#include <QStyle>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// The value of `--name=` on the command line, which CTest passes on.
QString Argument(const QString& name) {
    const QString prefix = u"--"_s + name + u'=';
    for (const QString& argument : QCoreApplication::arguments()) {
        if (argument.startsWith(prefix)) {
            return argument.mid(prefix.size());
        }
    }
    return {};
}

// Where a control draws its caption, in its own coordinates; empty for a control without one.
QRect CaptionRect(const QWidget& control) {
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText) {
            return {};
        }
        const int flags = label->wordWrap() ? Qt::TextWordWrap : 0;
        return control.style()->itemTextRect(label->fontMetrics(), label->contentsRect(),
                                             static_cast<int>(label->alignment()) | flags, true,
                                             label->text());
    }
    // The arrows draw a glyph, not a caption.
    if (qobject_cast<const Make::ArrowButton*>(&control) != nullptr) {
        return {};
    }
    if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
        if (button->text().isEmpty()) {
            return {};
        }
        // Room left for the bevel and the focus frame on either side.
        const int width = button->fontMetrics().horizontalAdvance(button->text()) + 8;
        return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, {width, button->height()},
                                   button->rect());
    }
    if (const auto* button = qobject_cast<const platform::ToolButton*>(&control)) {
        // Centred across the button under its image.
        const int width = button->fontMetrics().horizontalAdvance(button->text());
        return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, {width, button->height()},
                                   button->rect());
    }
    return {};
}

// The captions of `window`'s shown controls that do not show whole, one line each.
std::vector<std::string> CutCaptions(const QWidget& window) {
    std::vector<std::string> cut;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        const QRect caption = CaptionRect(*control);
        if (!control->isVisible() || caption.isEmpty()) {
            continue;
        }
        // Beyond the control's own bounds, or beyond what its parents leave of it.
        if (!control->rect().contains(caption) || !(QRegion(caption) - control->visibleRegion()).isEmpty()) {
            const auto* label = qobject_cast<const QLabel*>(control);
            const auto* button = qobject_cast<const QAbstractButton*>(control);
            const QString text = label != nullptr    ? label->text()
                                 : button != nullptr ? button->text()
                                                     : QString();
            cut.push_back(control->objectName().toStdString() + " «" + text.toStdString() + "» in " +
                          QFontInfo(control->font()).family().toStdString() + ": needs " +
                          std::to_string(caption.width()) + "x" + std::to_string(caption.height()) + " at " +
                          std::to_string(caption.x()) + "," + std::to_string(caption.y()) + ", has " +
                          std::to_string(control->width()) + "x" + std::to_string(control->height()) + ", " +
                          std::to_string(control->visibleRegion().boundingRect().width()) + " wide in view");
        }
    }
    return cut;
}

class CaptionFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(sans.isEmpty()) << "run with --sans=FAMILY --serif=FAMILY";
        forms = Main::CreateForms();
        ASSERT_TRUE(Show(*Main::Form1));
    }

    static bool Show(QWidget& window) {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    template <typename Widget = QWidget>
    Widget* Child(const QWidget& window, const char* name) {
        auto* child = window.findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    const QString sans = Argument(u"sans"_s);
    const QString serif = Argument(u"serif"_s);
    Main::Forms forms;
};

TEST_F(CaptionFitTest, theToolbarShowsEveryCaptionWhole) {
    for (const char* name : {"ToolButton2", "ToolButton1", "ToolButton5", "ToolButton3"}) {
        SCOPED_TRACE(name);
        const QWidget* button = Child(*Main::Form1, name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(QFontInfo(button->font()).family(), sans);
        EXPECT_FALSE(CaptionRect(*button).isEmpty()) << "a caption the check does not see";
    }
    EXPECT_EQ(CutCaptions(*Main::Form1), std::vector<std::string>{});
}

TEST_F(CaptionFitTest, theSettingsDialogShowsEveryCaptionWhole) {
    Make::TForm2& dialog = *Make::Form2;
    ASSERT_TRUE(Show(dialog));
    const QWidget* ok = Child(dialog, "Button1");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(QFontInfo(ok->font()).family(), sans);
    EXPECT_FALSE(CaptionRect(*ok).isEmpty()) << "a caption the check does not see";
    const QWidget* delayCaption = Child(dialog, "Label1");
    ASSERT_NE(delayCaption, nullptr);
    EXPECT_FALSE(CaptionRect(*delayCaption).isEmpty()) << "a caption the check does not see";
    EXPECT_EQ(CutCaptions(dialog), std::vector<std::string>{});
}

TEST_F(CaptionFitTest, theAboutDialogShowsEveryCaptionWhole) {
    About::TForm3& dialog = *About::Form3;
    ASSERT_TRUE(Show(dialog));
    const QWidget* title = Child(dialog, "Label1");
    const QWidget* button = Child(dialog, "Button1");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(QFontInfo(title->font()).family(), serif);
    EXPECT_EQ(QFontInfo(button->font()).family(), sans);
    EXPECT_FALSE(CaptionRect(*title).isEmpty()) << "a caption the check does not see";
    EXPECT_EQ(CutCaptions(dialog), std::vector<std::string>{});
}

} // namespace
