// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "board/params.h"
#include "fields/fields.h"
#include "platform/application.h"
#include "tests/settings/qstring_printer.h"
#include "ui/settings/controls.h"
#include "ui/settings/settings_dialog.h"

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using Make::TForm2;

// Drives a real settings dialog through its widgets, found by object name, and checks what the
// fields, swatches, board parameters and message list hold afterwards. The fixture owns a board
// and a dialog built on it; "Ok" carries values from the widgets to the board and to the dialog's
// own delay, and an opening carries them back. A message hook collects the dialog's complaints, so
// a refusal can be compared as text. Modal windows block the code that opens them, so their
// answers are queued on the event loop beforehand by a polling helper. Several table tests reopen
// one dialog row after row and rely on the opening to reload the fields.
const QString Rejected = u"Некорректный ввод!"_s;

// Runs `action` on a later turn of the event loop once `ready` holds. Gives up after a few hundred turns, so
// that a window which never comes leaves nothing behind for later tests.
void Await(std::function<bool()> ready, std::function<void()> action, int turnsLeft = 500) {
    // A zero timer fires when an event loop next turns, and that may be the nested loop of a modal
    // window, which is how the action gets to run while the test itself is still blocked in the
    // call that opened the window. The lambda is mutable so that both functions can be moved on to
    // the next attempt.
    QTimer::singleShot(0, qApp, [ready = std::move(ready), action = std::move(action), turnsLeft]() mutable {
        if (ready()) {
            action();
        } else if (turnsLeft > 0) {
            // Queues a new single shot with one turn less. The default of 500 thus allows at most
            // 501 looks at `ready`, counting the last one at zero turns left.
            Await(std::move(ready), std::move(action), turnsLeft - 1);
        } else {
            ADD_FAILURE() << "awaited window never came";
        }
    });
}

// Runs `action` on the modal window of type `Window` once it is in front.
template <typename Window>
void WhenInFront(std::function<void(Window*)> action) {
    // The type decides as well as the modality: another modal window in front casts to null and
    // the waiting goes on. Looking the window up again in the action is sound because both
    // functions run in the same turn, one right after the other. Being the active window is not
    // asked for here.
    Await([] { return qobject_cast<Window*>(QApplication::activeModalWidget()) != nullptr; },
          [action = std::move(action)] { action(qobject_cast<Window*>(QApplication::activeModalWidget())); });
}

// googletest builds a new fixture object for each test, so a test starts with default board
// values, an empty message list and a dialog that has not been shown. The dialog works on `board`
// itself: what a test writes there before an opening turns up in the fields, and "Ok" changes it
// in place.
class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook captures the fixture, so it must not outlive it; TearDown() replaces it with an
        // empty function. It is installed before the dialog is built, so that no message of the
        // dialog can precede it.
        platform::SetMessageHook([this](QWidget*, const QString& text) { messages.append(text); });
        dialog = std::make_unique<TForm2>(board);
    }

    void TearDown() override {
        // The dialog goes while the hook is still in place, so a message raised during its
        // destruction would still reach a living list.
        dialog.reset();
        platform::SetMessageHook({});
    }

    // Shows the dialog with `separator` as the locale's and waits until it is the active window.
    bool Open(char separator = ',') {
        // The separator has to be set before the dialog is shown, because the opening writes the
        // delay text with it: 0.01 seconds reads "0,01" with a comma and "0.01" with a point.
        dialog->SetDecimalSeparator(separator);
        dialog->show();
        // Focus checks and key clicks mean something only in the active window, so callers assert
        // this result before they go on.
        return QTest::qWaitForWindowActive(dialog.get()) && dialog->isActiveWindow();
    }

    // Both name and type must match, so a control of another class under the right name counts as
    // not found. Throwing instead of returning null lets callers use the result unchecked;
    // googletest turns the escaped exception into a failure of the running test, with the missing
    // name in it.
    template <typename W = QWidget>
    W* Child(const QString& name) const {
        auto* widget = dialog->findChild<W*>(name);
        if (widget == nullptr) {
            throw std::logic_error("no control " + name.toStdString());
        }
        return widget;
    }
    QLineEdit* Edit(const QString& name) const { return Child<QLineEdit>(name); }
    QPushButton* Button(const QString& name) const { return Child<QPushButton>(name); }
    Make::Swatch* Swatch(const QString& name) const { return Child<Make::Swatch>(name); }

    // The order follows the numbers in the field names, so the text of "Edit1" is at index 0 and
    // that of "Edit4" at index 3. Tests that change one expected text index into the list by that
    // rule.
    QStringList FieldTexts() const {
        return {Edit(u"Edit1"_s)->text(), Edit(u"Edit2"_s)->text(), Edit(u"Edit3"_s)->text(),
                Edit(u"Edit4"_s)->text()};
    }

    // With no focus widget it gives a text that matches none of the expected names, so the
    // comparison fails readably instead of dereferencing null.
    static QString FocusName() {
        const QWidget* focus = QApplication::focusWidget();
        return focus != nullptr ? focus->objectName() : u"(none)"_s;
    }

    // Puts the focus into `field` and types `text` over what it held.
    static void Type(QLineEdit* field, const QString& text) {
        // Setting the focus matters as much as the text: only a field that has the focus can be
        // left, and leaving is what starts the check. Tests that want a text in place without that
        // use setText() on a field without focus. An empty `text` leaves the field empty, since
        // the old content is cleared first.
        field->setFocus(Qt::TabFocusReason);
        field->clear();
        QTest::keyClicks(field, text);
    }

    // Declared before `dialog`, which was built on it: members are destroyed in reverse order, so
    // the board outlives the dialog even if TearDown() has not reset it.
    board::BoardParams board;
    std::unique_ptr<TForm2> dialog;
    // Texts handed to the hook since the last clear(), oldest first. Tests clear the list just
    // before the step they examine, so that a list of exactly one entry proves that this step
    // complained once and not twice.
    QStringList messages;
};

// ---------------------------------------------------------------------------------------------------------
// The window

struct Placement {
    const char* name;
    const char* parent;
    // Position within the parent and size, in pixels of the design at 96 dots per inch.
    QRect designed;
    // The text expected on a label, button or field. For an arrow it stands for the direction,
    // which is compared instead of a button text. An empty caption on a label asks for the exact
    // size check; a caption allows the label to be wider.
    QString caption;
    // Font height at 96 dots per inch, scaled by the logical resolution alone: at 120 dots per
    // inch, 11 becomes qRound(13.75) = 14.
    int fontPixels;
};

// The dialog stays unshown here, so the geometry, the captions and the "0" in the fields are what
// its construction left. An opening would already have replaced the field texts with the values of
// the board.
TEST_F(SettingsDialogTest, controlsSitWhereDesignedInProportionToTheScreen) {
    const std::array<Placement, 25> table{{
        {"Panel1", "Form2", {0, 216, 467, 45}, {}, 11},
        {"Button1", "Panel1", {8, 8, 105, 25}, u"Ok"_s, 11},
        {"Button2", "Panel1", {352, 8, 105, 25}, u"Отмена"_s, 11},
        {"Panel2", "Form2", {0, 0, 467, 216}, {}, 11},
        {"Label1", "Panel2", {433, 15, 25, 16}, u"сек."_s, 13},
        {"Label4", "Panel2", {17, 15, 218, 16}, u"Время задержки доски на экране"_s, 13},
        {"Label2", "Panel2", {17, 56, 25, 16}, u"Шаг"_s, 13},
        {"Label3", "Panel2", {256, 180, 80, 25}, {}, 11},
        {"Label5", "Panel2", {352, 180, 80, 25}, {}, 11},
        {"Label6", "Panel2", {17, 184, 155, 16}, u"Цвета шахматной доски"_s, 13},
        {"Bevel1", "Panel2", {11, 170, 441, 2}, {}, 11},
        {"Label7", "Panel2", {17, 94, 178, 16}, u"Минимальный размер поля"_s, 13},
        {"Label8", "Panel2", {17, 134, 184, 16}, u"Максимальный размер поля"_s, 13},
        {"Edit1", "Panel2", {248, 8, 161, 32}, u"0"_s, 21},
        {"Button3", "Panel2", {409, 8, 15, 16}, u"▲"_s, 11},
        {"Button4", "Panel2", {409, 25, 15, 16}, u"▼"_s, 11},
        {"Edit2", "Form2", {248, 48, 161, 32}, u"0"_s, 21},
        {"Button5", "Form2", {409, 65, 15, 16}, u"▼"_s, 11},
        {"Button6", "Form2", {409, 48, 15, 16}, u"▲"_s, 11},
        {"Edit3", "Form2", {248, 88, 161, 32}, u"0"_s, 21},
        {"Button7", "Form2", {409, 88, 15, 16}, u"▲"_s, 11},
        {"Button8", "Form2", {409, 105, 15, 16}, u"▼"_s, 11},
        {"Edit4", "Form2", {248, 128, 161, 32}, u"0"_s, 21},
        {"Button9", "Form2", {409, 128, 15, 16}, u"▲"_s, 11},
        {"Button10", "Form2", {409, 145, 15, 16}, u"▼"_s, 11},
    }};
    // Device pixels per designed pixel: the screen's dots per inch over the designed 96.
    const double dpr = dialog->devicePixelRatioF();
    // At 120 logical dots per inch and a pixel ratio of 1 the scale is 1.25, so the designed width
    // of 467 is expected at 583.75 device pixels, and 583 or 584 passes. At 96 dots per inch and a
    // ratio of 2 the scale is 2 and the width 934.
    const double scale = dialog->logicalDpiY() * dpr / 96.0;
    const auto device = [dpr](int logical) { return qRound(logical * dpr); };
    // One device pixel either way absorbs the rounding of scaled positions and sizes to whole
    // pixels.
    const auto near = [](int actual, double expected) { return std::abs(actual - expected) <= 1.0; };

    EXPECT_EQ(dialog->windowTitle(), u"Настройки"_s);
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "fixed size";
    EXPECT_FALSE(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(near(device(dialog->width()), 467 * scale)) << dialog->width();
    EXPECT_TRUE(near(device(dialog->height()), 261 * scale)) << dialog->height();
    // The position is compared as it stands, in logical coordinates; unlike the sizes it does not
    // grow with the resolution.
    EXPECT_EQ(dialog->pos(), QPoint(170, 130));

    for (const Placement& row : table) {
        SCOPED_TRACE(row.name);
        const QWidget* control = Child(QString::fromLatin1(row.name));
        EXPECT_EQ(control->parentWidget()->objectName(), QString::fromLatin1(row.parent));
        EXPECT_EQ(control->font().pixelSize(), qRound(row.fontPixels * dialog->logicalDpiY() / 96.0));
        EXPECT_TRUE(near(device(control->x()), row.designed.x() * scale)) << control->x();
        EXPECT_TRUE(near(device(control->y()), row.designed.y() * scale)) << control->y();
        if (const auto* label = qobject_cast<const QLabel*>(control);
            label != nullptr && !row.caption.isEmpty()) {
            EXPECT_EQ(label->text(), row.caption);
            // A caption label grows with its text where the face is wider than the designed one, never
            // shrinks.
            EXPECT_GE(device(label->width()) + 1, row.designed.width() * scale);
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                << "caption clipped";
            // A captioned label may be wider than designed and its height is left open, so the
            // exact size checks below are skipped for it. A label without a caption does reach
            // them.
            continue;
        }
        EXPECT_TRUE(near(device(control->width()), row.designed.width() * scale)) << control->width();
        EXPECT_TRUE(near(device(control->height()), row.designed.height() * scale)) << control->height();
        // Arrows have to be tried first: they are QPushButtons as well, which is how Button()
        // finds them, and in the next branch their caption would be compared with a button text
        // instead of their direction.
        if (const auto* arrow = qobject_cast<const Make::ArrowButton*>(control); arrow != nullptr) {
            EXPECT_EQ(arrow->Direction() == Qt::UpArrow ? u"▲"_s : u"▼"_s, row.caption);
        } else if (const auto* button = qobject_cast<const QPushButton*>(control); button != nullptr) {
            EXPECT_EQ(button->text(), row.caption);
            // Room left for the bevel and the focus frame on either side.
            EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width() - 8)
                << "caption clipped";
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(control); edit != nullptr) {
            EXPECT_EQ(edit->text(), row.caption) << "until first shown";
        }
    }
    EXPECT_EQ(Swatch(u"Label3"_s)->Color(), Make::kSwatchGreen) << "until first shown";
    EXPECT_EQ(Swatch(u"Label5"_s)->Color(), Make::kSwatchGreen) << "until first shown";
}

TEST_F(SettingsDialogTest, focusCyclesThroughButtonsAndFieldsStartingOnOk) {
    // The step's arrows come in the opposite order to the other pairs: Button5, its down arrow,
    // precedes Button6, its up arrow, while the other three pairs go up first. The swatches are
    // not part of the cycle.
    const QStringList cycle{u"Button1"_s, u"Button2"_s, u"Edit1"_s,   u"Button3"_s, u"Button4"_s,
                            u"Edit2"_s,   u"Button5"_s, u"Button6"_s, u"Edit3"_s,   u"Button7"_s,
                            u"Button8"_s, u"Edit4"_s,   u"Button9"_s, u"Button10"_s};
    ASSERT_TRUE(Open());
    EXPECT_EQ(FocusName(), cycle.first());
    // Runs one past the last index on purpose: Tab number 14 gives 14 % 14 = 0, the way from the
    // last arrow back to "Ok".
    for (qsizetype i = 1; i <= cycle.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(FocusName(), cycle.at(i % cycle.size())) << "Tab number " << i;
    }
    // The focus is on "Ok" again after the full round, so the first Shift+Tab must wrap backwards
    // to the last entry, and the loop ends on "Ok" once more.
    for (qsizetype i = cycle.size() - 1; i >= 0; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(FocusName(), cycle.at(i)) << "Shift+Tab back to " << i;
    }

    // Every opening starts on "Ok" again, wherever the focus was at the last closing.
    Edit(u"Edit3"_s)->setFocus(Qt::TabFocusReason);
    Button(u"Button2"_s)->click();
    ASSERT_TRUE(Open());
    EXPECT_EQ(FocusName(), cycle.first());
}

struct KeyCase {
    const char* name;
    QString focus;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool closes;
    // The field whose text the key changes. Empty means that all four texts must stay as they were
    // on opening.
    QString field;
    QString textAfter;
};

TEST_F(SettingsDialogTest, enterAndSpacePressOnlyTheFocusedButtonAndEscapeDoesNothing) {
    const KeyCase table[] = {
        {"Enter on Отмена closes", u"Button2"_s, Qt::Key_Return, Qt::NoModifier, true, {}, {}},
        {"keypad Enter on Отмена closes", u"Button2"_s, Qt::Key_Enter, Qt::KeypadModifier, true, {}, {}},
        {"Space on Отмена closes", u"Button2"_s, Qt::Key_Space, Qt::NoModifier, true, {}, {}},
        {"Enter on Ok closes", u"Button1"_s, Qt::Key_Return, Qt::NoModifier, true, {}, {}},
        {"Shift+Enter on Отмена presses nothing",
         u"Button2"_s,
         Qt::Key_Return,
         Qt::ShiftModifier,
         false,
         {},
         {}},
        {"Enter on the step's up arrow steps up", u"Button6"_s, Qt::Key_Return, Qt::NoModifier, false,
         u"Edit2"_s, u"3"_s},
        // Enter counts only with no modifier key held; the keypad's Enter is Enter.
        {"Ctrl+Enter on Отмена presses nothing",
         u"Button2"_s,
         Qt::Key_Return,
         Qt::ControlModifier,
         false,
         {},
         {}},
        {"Alt+Enter on Ok presses nothing", u"Button1"_s, Qt::Key_Return, Qt::AltModifier, false, {}, {}},
        {"Meta+Enter on Отмена presses nothing",
         u"Button2"_s,
         Qt::Key_Return,
         Qt::MetaModifier,
         false,
         {},
         {}},
        {"keypad Enter on the step's down arrow steps down", u"Button5"_s, Qt::Key_Enter, Qt::KeypadModifier,
         false, u"Edit2"_s, u"1"_s},
        {"Space on the minimum's down arrow steps down", u"Button8"_s, Qt::Key_Space, Qt::NoModifier, false,
         u"Edit3"_s, u"29"_s},
        {"Enter in a field presses nothing", u"Edit2"_s, Qt::Key_Return, Qt::NoModifier, false, {}, {}},
        {"Escape in a field does nothing", u"Edit1"_s, Qt::Key_Escape, Qt::NoModifier, false, {}, {}},
        {"Escape on Отмена does nothing", u"Button2"_s, Qt::Key_Escape, Qt::NoModifier, false, {}, {}},
    };
    // All rows share one dialog and one board. They can, because the changed texts are dropped by
    // close(), and the "Ok" row writes back only what was just loaded. So the step starts at 2 in
    // both rows that use it: the up arrow gives 3, and the later down arrow gives 1, not 2.
    for (const KeyCase& row : table) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Open());
        QStringList expected = FieldTexts();
        if (!row.field.isEmpty()) {
            // The digit that ends the name gives the index: "Edit2" has the digit 2, so entry 1 is
            // replaced.
            expected[row.field.back().digitValue() - 1] = row.textAfter;
        }
        QWidget* target = Child(row.focus);
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, row.key, row.modifiers);

        EXPECT_EQ(dialog->isVisible(), !row.closes);
        EXPECT_EQ(FieldTexts(), expected);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        // Rows that leave the dialog open need this, since only a dialog that was hidden is opened
        // anew and reloads its fields for the next row.
        dialog->close();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Opening and closing

TEST_F(SettingsDialogTest, openingLoadsTheFieldsFromTheBoardWithTheLocalesSeparator) {
    board.Step = -2; // stopped while shrinking
    // A minimum above the maximum and a negative step load just as they are; the opening neither
    // swaps nor limits them.
    board.MinCellSize = 50;
    board.MaxCellSize = 40;
    board.Color1 = 0x00123456;
    board.Color2 = board::clBlack;
    // The delay is kept on the dialog and not on the board, so it is set separately. The default
    // interval becomes 0.01 seconds, expected as "0,01" at the first opening and as "0.01" at the
    // second.
    dialog->DelaySeconds = fields::DelaySecondsFromInterval(board::kDefaultTimerInterval);

    ASSERT_TRUE(Open(','));
    EXPECT_EQ(FieldTexts(), (QStringList{u"0,01"_s, u"-2"_s, u"50"_s, u"40"_s}));
    EXPECT_EQ(Swatch(u"Label3"_s)->Color(), board.Color1);
    EXPECT_EQ(Swatch(u"Label5"_s)->Color(), board.Color2);

    // Whatever the fields held is overwritten at the next opening.
    Edit(u"Edit2"_s)->setText(u"99"_s);
    Swatch(u"Label3"_s)->SetColor(board::clYellow);
    Button(u"Button2"_s)->click();
    // If the dialog were still visible, the next show() would not be an opening, and the reload
    // checked below would not be put to the test.
    ASSERT_FALSE(dialog->isVisible());
    ASSERT_TRUE(Open('.'));
    EXPECT_EQ(FieldTexts(), (QStringList{u"0.01"_s, u"-2"_s, u"50"_s, u"40"_s}));
    EXPECT_EQ(Swatch(u"Label3"_s)->Color(), board.Color1);
}

TEST_F(SettingsDialogTest, everyWayOfClosingEndsTheModalRunAndOnlyOkWrites) {
    struct Row {
        const char* name;
        std::function<void(TForm2&)> close;
        bool writes;
    };
    // The last row closes the QWindow underneath instead of pressing a control, which is the route
    // a close request from the window system takes.
    const Row table[] = {
        {"Ok", [](TForm2& d) { d.findChild<QPushButton*>(u"Button1"_s)->click(); }, true},
        {"Отмена", [](TForm2& d) { d.findChild<QPushButton*>(u"Button2"_s)->click(); }, false},
        {"close box", [](TForm2& d) { d.windowHandle()->close(); }, false},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        // "Ok" in the first row has put 44 into the board and 2.5 into the dialog. Both are reset,
        // because the rows that must write nothing compare against the defaults and 0.01.
        board = {};
        dialog->DelaySeconds = 0.01;
        dialog->SetDecimalSeparator(',');
        // Queued before ShowModal(), which returns only when the dialog has closed: the edits and
        // the closing run inside its modal loop. One edited value belongs to the dialog and one to
        // the board, so both targets of a write are covered.
        WhenInFront<TForm2>([this, &row](TForm2* shown) {
            Edit(u"Edit1"_s)->setText(u"2,5"_s);
            Edit(u"Edit3"_s)->setText(u"44"_s);
            row.close(*shown);
            // If the row's way of closing did not work, reject() ends the modal run, so that the
            // test reports a failure instead of hanging in ShowModal().
            if (shown->isVisible()) {
                ADD_FAILURE() << "still open";
                shown->reject();
            }
        });
        dialog->ShowModal();

        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->DelaySeconds, row.writes ? 2.5 : 0.01);
        EXPECT_EQ(board.MinCellSize, row.writes ? 44 : board::BoardParams{}.MinCellSize);
    }
}

// ---------------------------------------------------------------------------------------------------------
// "Ok"

TEST_F(SettingsDialogTest, okWritesEveryValueWithoutRelatingThemAndRestartsAtTheMinimum) {
    ASSERT_TRUE(Open(','));
    // Each of the three numbers is acceptable by itself, and that is all "Ok" looks at: the
    // minimum of 50 is taken although the maximum is 40. The current cell size then becomes 50,
    // the new minimum, and is not brought down to the maximum.
    Edit(u"Edit2"_s)->setText(u"-3"_s);
    Edit(u"Edit3"_s)->setText(u"50"_s);
    Edit(u"Edit4"_s)->setText(u"40"_s);
    Swatch(u"Label3"_s)->SetColor(board::clBlack);
    Swatch(u"Label5"_s)->SetColor(0x00ABCDEF);
    QTest::mouseClick(Button(u"Button1"_s), Qt::LeftButton);

    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(board.Step, -3);
    EXPECT_EQ(board.MinCellSize, 50);
    EXPECT_EQ(board.MaxCellSize, 40);
    EXPECT_EQ(board.CellSize, 50);
    EXPECT_EQ(board.Color1, board::clBlack);
    EXPECT_EQ(board.Color2, 0x00ABCDEFu);
    EXPECT_TRUE(messages.isEmpty());
}

// The dialog keeps seconds only. The test therefore makes the conversion to milliseconds itself
// with the function from `fields`, and so covers the path from the typed text to the timer's
// interval.
TEST_F(SettingsDialogTest, okTurnsTheDelayTextIntoTheIntervalTheMainWindowSets) {
    struct Row {
        const char* name;
        char separator;
        QString delay;
        std::uint32_t interval;
    };
    // The two rounding rows need values that a double holds exactly, or there would be no true
    // tie: 0.0625 is 1/16 and 0.1875 is 3/16. They give 62.5 and 187.5 ms, which go to the even
    // neighbours 62 and 188. The last row is the largest value that fits the unsigned 32-bit
    // interval.
    const Row table[] = {
        {"unchanged first opening", ',', u"0,01"_s, 10},
        {"one and a half seconds", ',', u"1,5"_s, 1500},
        {"the same with a point locale", '.', u"1.5"_s, 1500},
        {"62.5 ms: an exact half rounds to even", ',', u"0,0625"_s, 62},
        {"187.5 ms: an exact half rounds to even", ',', u"0,1875"_s, 188},
        {"the double nearest 0.0005 lies just above it", ',', u"0,0005"_s, 1},
        {"below half a millisecond", ',', u"0,0004"_s, 0},
        {"the longest the timer runs", ',', u"4294967,295"_s, 4294967295u},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Open(row.separator));
        Edit(u"Edit1"_s)->setText(row.delay);
        Button(u"Button1"_s)->click();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(fields::IntervalFromDelaySeconds(dialog->DelaySeconds), row.interval);
    }
}

// Ok takes every value or none: a value that cannot be used is refused at its field as leaving the field
// refuses it, before anything is written.
TEST_F(SettingsDialogTest, okWithARejectedFieldWritesNothingAndStaysOpen) {
    struct Row {
        const char* name;
        QString field;
        QString text;
    };
    // The delay rows sit on different limits. 1e308 fits a double, but a thousand times as much
    // does not. 4294967,297 seconds are 4294967297 ms, which is 2^32 + 1 and would wrap to 1 in 32
    // bits. -0,001 seconds are -1 ms, which would wrap to 4294967295. In the integer fields a
    // trailing space and an empty text are refused as well.
    const Row table[] = {
        {"delay with the other separator", u"Edit1"_s, u"1.5"_s},
        {"delay too large for a double", u"Edit1"_s, u"1e400"_s},
        {"delay whose milliseconds overflow, once written after the sizes", u"Edit1"_s, u"1e308"_s},
        {"delay just past the longest the timer runs, once 1 ms", u"Edit1"_s, u"4294967,297"_s},
        {"negative delay, once 49.7 days", u"Edit1"_s, u"-0,001"_s},
        {"step", u"Edit2"_s, u"abc"_s},
        {"minimum", u"Edit3"_s, u"12 "_s},
        {"maximum, the last one converted", u"Edit4"_s, u""_s},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const board::BoardParams before = board;
        dialog->DelaySeconds = 0.01;
        ASSERT_TRUE(Open(','));
        // The fields that stay valid get values unlike those in force, and so does a swatch. If
        // "Ok" wrote even one of them before it met the refused field, the comparison with
        // `before` or with the delay of 0.01 would show it.
        Edit(u"Edit1"_s)->setText(u"2"_s);
        Edit(u"Edit2"_s)->setText(u"7"_s);
        Edit(u"Edit3"_s)->setText(u"8"_s);
        Edit(u"Edit4"_s)->setText(u"9"_s);
        Swatch(u"Label3"_s)->SetColor(board::clBlack);
        Edit(row.field)->setText(row.text);
        messages.clear();

        QTest::mouseClick(Button(u"Button1"_s), Qt::LeftButton);
        EXPECT_EQ(messages, QStringList{Rejected});
        // The focus was on "Ok" after the opening, so finding it here shows that the refusal took
        // the user to the field at fault.
        EXPECT_EQ(FocusName(), row.field);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(board, before);
        EXPECT_EQ(dialog->DelaySeconds, 0.01);

        // Nothing was half taken over, so closing leaves every setting as it was. The close box: a click on
        // "Отмена" would first leave the refused field and be lost.
        dialog->close();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(board, before);
        EXPECT_EQ(dialog->DelaySeconds, 0.01);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Arrow buttons

// Their bevel and triangle are the program's own: the style draws no part of them.
TEST_F(SettingsDialogTest, arrowButtonsLookTheSameUnderEveryStyleAndShowTheirPress) {
    // setStyle() does not take ownership, so both styles must live as long as an arrow uses them.
    // They are held here, and each arrow gets the application's style back before they are
    // destroyed.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(u"Fusion"_s));
    const std::unique_ptr<QStyle> windows(QStyleFactory::create(u"Windows"_s));
    ASSERT_NE(fusion, nullptr);
    ASSERT_NE(windows, nullptr);
    const auto rendered = [](QWidget& widget, QStyle* style) {
        widget.setStyle(style);
        QImage image(widget.size(), QImage::Format_RGB32);
        // The colour marks what was not painted: without render flags neither a window background
        // nor child widgets are drawn, so pixels the arrow leaves alone stay magenta in the image
        // and take part in the comparison.
        image.fill(Qt::magenta);
        widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    };
    for (const QString& name : {u"Button3"_s, u"Button4"_s}) {
        SCOPED_TRACE(name.toStdString());
        auto* arrow = Child<Make::ArrowButton>(name);
        const QImage up = rendered(*arrow, fusion.get());
        EXPECT_EQ(rendered(*arrow, windows.get()), up);
        // setDown() shows the pressed look without emitting a click, so the field beside the arrow
        // is not stepped.
        arrow->setDown(true);
        const QImage down = rendered(*arrow, fusion.get());
        EXPECT_EQ(rendered(*arrow, windows.get()), down);
        EXPECT_NE(down, up) << "a press shows";
        arrow->setDown(false);
        arrow->setStyle(QApplication::style());
    }
    // The up and the down arrow are told apart by their triangles.
    EXPECT_NE(rendered(*Child<Make::ArrowButton>(u"Button3"_s), QApplication::style()),
              rendered(*Child<Make::ArrowButton>(u"Button4"_s), QApplication::style()));
}

TEST_F(SettingsDialogTest, arrowButtonsStepTheirFieldsText) {
    struct Row {
        const char* name;
        char separator;
        QString field;
        QString button;
        QString before;
        // More than one click lets rounding errors add up: three steps of 0.1 from 0,01 have to
        // read 0,31.
        int clicks;
        QString after;
        // The message the click must raise; empty when it must raise none.
        QString error;
    };
    // The step's buttons are numbered the other way round from the rest: Button5 steps down and
    // Button6 up.
    const QString up1 = u"Button3"_s, down1 = u"Button4"_s, down2 = u"Button5"_s, up2 = u"Button6"_s;
    const QString up3 = u"Button7"_s, down3 = u"Button8"_s, up4 = u"Button9"_s, down4 = u"Button10"_s;
    const QString e1 = u"Edit1"_s, e2 = u"Edit2"_s, e3 = u"Edit3"_s, e4 = u"Edit4"_s;
    // The delay moves by 0.1 and goes down only from above 0.1, so 0,11 becomes 0,01 while 0,1
    // stays instead of reaching zero. It goes up only while the result keeps within the longest
    // interval: 4294967,2 would become 4294967,3, past 4294967,295, and stays. Sizes stop at 1 on
    // the way down, and a value already below that is left alone, not raised. The step has no such
    // floor and stops only at the ends of a 32-bit integer. $1F is 31, so one step up writes 32.
    const Row table[] = {
        {"delay below one tenth stays", ',', e1, down1, u"0,01"_s, 1, u"0,01"_s, {}},
        {"delay of one tenth stays", ',', e1, down1, u"0,1"_s, 1, u"0,1"_s, {}},
        {"delay of one tenth stays with a point locale", '.', e1, down1, u"0.1"_s, 1, u"0.1"_s, {}},
        {"delay just above one tenth", ',', e1, down1, u"0,11"_s, 1, u"0,01"_s, {}},
        {"delay 0,15 down to just above zero", ',', e1, down1, u"0,15"_s, 1, u"0,05"_s, {}},
        {"delay down", ',', e1, down1, u"0,3"_s, 1, u"0,2"_s, {}},
        {"delay down with a point locale", '.', e1, down1, u"0.3"_s, 1, u"0.2"_s, {}},
        {"negative delay stays", ',', e1, down1, u"-1"_s, 1, u"-1"_s, {}},
        {"delay up from zero", ',', e1, up1, u"0"_s, 1, u"0,1"_s, {}},
        {"negative delay up", ',', e1, up1, u"-1"_s, 1, u"-0,9"_s, {}},
        {"delay past the timer's longest stays on up", ',', e1, up1, u"1e20"_s, 1, u"1e20"_s, {}},
        {"delay up stops below the timer's longest", ',', e1, up1, u"4294967,2"_s, 1, u"4294967,2"_s, {}},
        {"three steps up carry no rounding residue", ',', e1, up1, u"0,01"_s, 3, u"0,31"_s, {}},
        {"three steps up with a point locale", '.', e1, up1, u"0.01"_s, 3, u"0.31"_s, {}},
        {"delay with the other separator", '.', e1, up1, u"0,5"_s, 1, u"0,5"_s,
         u"'0,5' is not a valid floating point value"_s},
        {"step down to negative", ',', e2, down2, u"0"_s, 1, u"-1"_s, {}},
        {"step down stops at the bottom", ',', e2, down2, u"-2147483648"_s, 1, u"-2147483648"_s, {}},
        {"step up stops at the top", ',', e2, up2, u"2147483647"_s, 1, u"2147483647"_s, {}},
        {"step not a number", ',', e2, up2, u"abc"_s, 1, u"abc"_s, u"'abc' is not a valid integer value"_s},
        {"minimum down to 1", ',', e3, down3, u"2"_s, 1, u"1"_s, {}},
        {"minimum of 1 stays", ',', e3, down3, u"1"_s, 1, u"1"_s, {}},
        {"minimum of 0 stays", ',', e3, down3, u"0"_s, 1, u"0"_s, {}},
        {"negative minimum stays", ',', e3, down3, u"-5"_s, 1, u"-5"_s, {}},
        {"minimum up", ',', e3, up3, u"170"_s, 1, u"171"_s, {}},
        {"minimum not a number", ',', e3, down3, u"abc"_s, 1, u"abc"_s,
         u"'abc' is not a valid integer value"_s},
        {"maximum down to 1", ',', e4, down4, u"2"_s, 1, u"1"_s, {}},
        {"maximum of -5 stays", ',', e4, down4, u"-5"_s, 1, u"-5"_s, {}},
        {"hexadecimal maximum comes back decimal", ',', e4, up4, u"$1F"_s, 1, u"32"_s, {}},
        {"maximum not a number", ',', e4, up4, u"abc"_s, 1, u"abc"_s,
         u"'abc' is not a valid integer value"_s},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Open(row.separator));
        const QStringList others = FieldTexts();
        // Set without giving the field the focus, which is still on "Ok". The mouse click
        // therefore leaves no field, no leaving check runs, and a message can come only from the
        // arrow.
        Edit(row.field)->setText(row.before);
        messages.clear();
        for (int i = 0; i < row.clicks; ++i) {
            QTest::mouseClick(Button(row.button), Qt::LeftButton);
        }
        // An arrow that cannot read its field quotes the text in its message, unlike the general
        // refusal that leaving a field or pressing "Ok" gives.
        EXPECT_EQ(messages, row.error.isEmpty() ? QStringList{} : QStringList{row.error});
        EXPECT_EQ(Edit(row.field)->text(), row.after);
        QStringList expected = others;
        expected[row.field.back().digitValue() - 1] = row.after;
        EXPECT_EQ(FieldTexts(), expected) << "only its own field changes";
        messages.clear();
        dialog->close();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Leaving a field

TEST_F(SettingsDialogTest, leavingAFieldChecksItOnceAndKeepsTheFocusOnARejection) {
    struct Row {
        const char* name;
        char separator;
        QString field;
        QString typed;
        QString after;
        bool rejected;
        QString next; // where Tab leads when the text passes
    };
    const QString e1 = u"Edit1"_s, e2 = u"Edit2"_s, e3 = u"Edit3"_s, e4 = u"Edit4"_s;
    // In the delay, the other separator is replaced before the check, and the replacement stays
    // even when the text is then refused: 4294967.297 is left as 4294967,297. Only the first one
    // is replaced, so 1.2.3 turns into 1,2.3 and fails. Integers may have a leading space but no
    // trailing one, and both $ and 0x introduce hexadecimal. Accepted integers keep the text as
    // typed; it is an arrow that rewrites 31 in decimal.
    const Row table[] = {
        {"delay with a point becomes a comma", ',', e1, u"0.5"_s, u"0,5"_s, false, u"Button3"_s},
        {"delay with two points: only the first changes", ',', e1, u"1.2.3"_s, u"1,2.3"_s, true, {}},
        {"empty delay", ',', e1, u""_s, u""_s, true, {}},
        {"delay too large for a double", ',', e1, u"1e400"_s, u"1e400"_s, true, {}},
        {"delay past the timer's longest", ',', e1, u"4294967.297"_s, u"4294967,297"_s, true, {}},
        {"the timer's longest delay", ',', e1, u"4294967.295"_s, u"4294967,295"_s, false, u"Button3"_s},
        {"negative delay", ',', e1, u"-0,001"_s, u"-0,001"_s, true, {}},
        {"point locale: delay with a point passes", '.', e1, u"0.5"_s, u"0.5"_s, false, u"Button3"_s},
        {"point locale: delay with a comma becomes a point", '.', e1, u"0,5"_s, u"0.5"_s, false,
         u"Button3"_s},
        {"point locale: whole delay", '.', e1, u"2"_s, u"2"_s, false, u"Button3"_s},
        {"step after a leading space", ',', e2, u" 12"_s, u" 12"_s, false, u"Button5"_s},
        {"step followed by a space", ',', e2, u"12 "_s, u"12 "_s, true, {}},
        {"step too large", ',', e2, u"2147483648"_s, u"2147483648"_s, true, {}},
        {"smallest step", ',', e2, u"-2147483648"_s, u"-2147483648"_s, false, u"Button5"_s},
        {"hexadecimal minimum", ',', e3, u"$1F"_s, u"$1F"_s, false, u"Button7"_s},
        {"minimum not a number", ',', e3, u"abc"_s, u"abc"_s, true, {}},
        {"hexadecimal maximum", ',', e4, u"0x1F"_s, u"0x1F"_s, false, u"Button9"_s},
        {"empty maximum", ',', e4, u""_s, u""_s, true, {}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Open(row.separator));
        QLineEdit* field = Edit(row.field);
        Type(field, row.typed);
        messages.clear();

        // Tab is the leaving under test. When the text passes, the focus goes to the next stop in
        // the cycle, which for the step is its down arrow, Button5.
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_EQ(field->text(), row.after);
        EXPECT_EQ(messages, row.rejected ? QStringList{Rejected} : QStringList{});
        EXPECT_EQ(FocusName(), row.rejected ? row.field : row.next);

        messages.clear();
        // In the refused rows the field still has the focus and its bad text here, so a check tied
        // to closing would add a message.
        dialog->close();
        EXPECT_TRUE(messages.isEmpty()) << "closing is no leave";
    }
}

// A paste longer than a field takes stays whole in the field and is refused on leaving it; cut to the field's
// length it would read as another number (here zero, where the whole text is a tiny delay or a large size).
TEST_F(SettingsDialogTest, anOverLongPasteIsRefusedWholeNeverCut) {
    const auto longest = static_cast<qsizetype>(fields::kLongestFieldText);
    struct Row {
        const char* name;
        QString field;
        QString pasted;
        QString next;
    };
    // Both texts are exactly one character too long: "0," with longest - 2 zeros and a 1 makes 2 +
    // (longest - 2) + 1, and the size has `longest` zeros and a 7. The digit that gives the value
    // comes last, so it is the one a cut would lose. With a limit of 10, for example, the size
    // would be ten zeros and a 7, and a cut would leave ten zeros.
    const Row table[] = {
        {"delay", u"Edit1"_s, u"0,"_s + QString(longest - 2, u'0') + u"1"_s, u"Button3"_s},
        {"minimum", u"Edit3"_s, QString(longest, u'0') + u"7"_s, u"Button7"_s},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Open(','));
        QLineEdit* field = Edit(row.field);
        field->setFocus();
        // With everything selected, the paste replaces the old text instead of being inserted into
        // it.
        field->selectAll();
        QGuiApplication::clipboard()->setText(row.pasted);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field->text(), row.pasted);
        messages.clear();

        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_EQ(messages, QStringList{Rejected});
        EXPECT_EQ(FocusName(), row.field);

        // One character less fits the field and passes.
        field->setText(row.pasted.mid(1));
        // Dropping the first character takes away a leading zero and leaves the value alone. The
        // size still reads as 7, and the delay now begins with its separator, which is accepted
        // too.
        messages.clear();
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_EQ(FocusName(), row.next);
        dialog->close();
    }
}

TEST_F(SettingsDialogTest, clickOnAnotherButtonWithARejectedFieldIsLost) {
    // "Ok", "Отмена" and an arrow of another field. Even cancelling is held back while the focused
    // field is refused; the text has to be mended first, or the dialog closed by its close box.
    const QString buttons[] = {u"Button1"_s, u"Button2"_s, u"Button9"_s};
    for (const QString& name : buttons) {
        SCOPED_TRACE(name.toStdString());
        const board::BoardParams before = board;
        ASSERT_TRUE(Open());
        const QStringList texts = FieldTexts();
        Type(Edit(u"Edit3"_s), u"abc"_s);
        messages.clear();

        // A mouse click, and not click(), because it is the move of the focus away from Edit3 that
        // sets off the check. The click is lost with it: the dialog stays open, and Edit4, which
        // Button9 would step, keeps its text.
        QTest::mouseClick(Button(name), Qt::LeftButton);
        EXPECT_EQ(messages, QStringList{Rejected});
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(FocusName(), u"Edit3"_s);
        EXPECT_EQ(FieldTexts(), (QStringList{texts[0], texts[1], u"abc"_s, texts[3]}));
        EXPECT_EQ(board, before);

        // With the text mended, the next click counts.
        Edit(u"Edit3"_s)->setText(u"5"_s);
        messages.clear();
        // Closing with "Отмена" writes nothing, so the 5 just entered does not reach the board and
        // the next name starts from the same values.
        QTest::mouseClick(Button(u"Button2"_s), Qt::LeftButton);
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_FALSE(dialog->isVisible());
    }
}

TEST_F(SettingsDialogTest, losingTheFocusToAnotherWindowRunsNoCheck) {
    ASSERT_TRUE(Open());
    Type(Edit(u"Edit2"_s), u"abc"_s);

    // A second top-level window takes the activation and gives it back. Edit2 keeps its place as
    // the dialog's focus widget meanwhile, with a text that any check would refuse, so an empty
    // message list shows that none ran.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(FocusName(), u"Edit2"_s);

    // Moving the focus within the dialog is a real leave, so the same text is refused now.
    QTest::keyClick(Edit(u"Edit2"_s), Qt::Key_Tab);
    EXPECT_EQ(messages, QStringList{Rejected});
}

TEST_F(SettingsDialogTest, messageBoxTakingTheFocusRunsNoSecondCheck) {
    // A real box this time: it takes the focus, and the user closes it once it is in front.
    platform::SetMessageHook([this](QWidget* parent, const QString& text) {
        messages.append(text);
        QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parent);
        // Queued before exec(), which blocks until the box is closed. Capturing the box by
        // reference works because exec() returns only after this click, so the box still exists
        // when the functions run.
        Await([&box] { return QApplication::activeWindow() == &box; },
              [&box] { box.button(QMessageBox::Ok)->click(); });
        box.exec();
    });
    ASSERT_TRUE(Open());
    Type(Edit(u"Edit4"_s), u"x"_s);

    QTest::keyClick(Edit(u"Edit4"_s), Qt::Key_Tab);
    // The activation comes back to the dialog some time after the box has closed; the focus is
    // read only after that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    // The focus went from the field to the box and back while the text was still "x". A check on
    // that round trip would have added a second entry.
    EXPECT_EQ(messages, QStringList{Rejected});
    EXPECT_EQ(FocusName(), u"Edit4"_s);
    EXPECT_EQ(Edit(u"Edit4"_s)->text(), u"x"_s);
}

// ---------------------------------------------------------------------------------------------------------
// Colours

// Answers the next colour dialog once it has the focus: notes the colour it opened at, then confirms `pick`,
// or moves to white and cancels when `pick` is invalid.
void AnswerColorDialog(QColor pick, QColor* openedAt) {
    // The answer runs later, from the event loop, so `openedAt` must still be valid then; the
    // callers pass a member of the fixture. Asking for the active window too, and not only for the
    // modal one, keeps the answer back until the dialog has really come to the front.
    Await(
        [] {
            QWidget* front = QApplication::activeModalWidget();
            return qobject_cast<QColorDialog*>(front) != nullptr && QApplication::activeWindow() == front;
        },
        [pick, openedAt] {
            auto* colorDialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            *openedAt = colorDialog->currentColor();
            if (pick.isValid()) {
                colorDialog->setCurrentColor(pick);
                colorDialog->accept();
            } else {
                // Moving to white first gives the cancel something to forget: if the dialog kept
                // the colour last shown and not the one last confirmed, its next opening would be
                // at white.
                colorDialog->setCurrentColor(Qt::white);
                colorDialog->reject();
            }
        });
}

// Adds the steps around the colour dialog. One test has a single colour dialog behind both
// swatches, so the order of the choices matters: the colour confirmed for one swatch is where the
// dialog opens for the other.
class ColourChoiceTest : public SettingsDialogTest {
protected:
    // Clicks `swatch`, answers the colour dialog, and waits until the settings dialog is in front again.
    bool Choose(const QString& swatch, QColor pick) {
        // The answer is queued before the click, so that it is already waiting when the colour
        // dialog opens and takes over the event loop.
        AnswerColorDialog(pick, &openedAt);
        QTest::mouseClick(Swatch(swatch), Qt::LeftButton);
        return QTest::qWaitFor([this] { return dialog->isActiveWindow(); });
    }

    const QColor red{255, 0, 0};
    const QColor green{0, 128, 0};
    // A default QColor is invalid, which AnswerColorDialog() takes as the order to cancel.
    const QColor cancel;
    // The colour shown when the dialog last opened. It is invalid until an answer has run, so its
    // validity also tells whether a dialog appeared.
    QColor openedAt;
};

TEST_F(ColourChoiceTest, colourDialogOpensAtTheColourLastConfirmedForEitherSwatch) {
    ASSERT_TRUE(Open());

    ASSERT_TRUE(Choose(u"Label3"_s, red));
    EXPECT_EQ(openedAt.rgb(), QColor(Qt::black).rgb()) << "black before the first confirmation";
    // A board colour has red in its lowest byte and green in the next: (255, 0, 0) is 0x000000FF
    // and (0, 128, 0) is 0x00008000.
    EXPECT_EQ(Swatch(u"Label3"_s)->Color(), 0x000000FFu);

    ASSERT_TRUE(Choose(u"Label5"_s, cancel));
    EXPECT_EQ(openedAt.rgb(), red.rgb()) << "not at the second swatch's own colour";
    EXPECT_EQ(Swatch(u"Label5"_s)->Color(), board.Color2) << "a cancel changes nothing";

    ASSERT_TRUE(Choose(u"Label5"_s, green));
    EXPECT_EQ(openedAt.rgb(), red.rgb()) << "the cancelled choice is forgotten";
    EXPECT_EQ(Swatch(u"Label5"_s)->Color(), 0x00008000u);

    // The choice reaches the board only through "Ok".
    EXPECT_EQ(board.Color1, board::BoardParams{}.Color1);
    Button(u"Button1"_s)->click();
    EXPECT_EQ(board.Color1, 0x000000FFu);
    EXPECT_EQ(board.Color2, 0x00008000u);
}

// Two memories are kept apart here. The swatch takes its colour from the board at an opening, so
// the red given up with "Отмена" is gone from it. The colour dialog remembers what was confirmed
// in itself, and there red was confirmed.
TEST_F(ColourChoiceTest, colourChosenThenCancelledIsReloadedFromTheBoardButTheDialogKeepsIt) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Choose(u"Label3"_s, red));
    Button(u"Button2"_s)->click();
    EXPECT_EQ(board.Color1, board::clBlue);

    ASSERT_TRUE(Open());
    EXPECT_EQ(Swatch(u"Label3"_s)->Color(), board::clBlue);
    ASSERT_TRUE(Choose(u"Label5"_s, cancel));
    EXPECT_EQ(openedAt.rgb(), red.rgb()) << "the colour dialog lives on between openings";
}

// ---------------------------------------------------------------------------------------------------------
// Assistive technology

QAccessibleInterface* Accessible(QWidget* widget) {
    // The interface belongs to Qt's accessibility cache, so callers must not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    if (accessible == nullptr) {
        throw std::logic_error("no accessible interface for " + widget->objectName().toStdString());
    }
    return accessible;
}

// What a screen reader does to a control: its press action.
void PressAsAScreenReader(QWidget* widget) {
    QAccessibleActionInterface* actions = Accessible(widget)->actionInterface();
    // Within this helper a fatal assertion ends the helper only; the test goes on after the call
    // and fails through the recorded failure.
    ASSERT_NE(actions, nullptr) << widget->objectName().toStdString();
    actions->doAction(QAccessibleActionInterface::pressAction());
}

TEST_F(SettingsDialogTest, everyControlTakingInputIsNamedAndPressableOrEditable) {
    // Decides which role and which accessibility interface a control must offer: an action
    // interface with the press action, or an editable text.
    enum class Kind { Press, Edit };
    struct Row {
        Kind kind;
        QString name;
    };
    // Captioned controls carry their caption; the fields the caption of the label beside them; the arrows
    // and the swatches say what they do.
    const std::map<QString, Row> table{
        {u"Button1"_s, {Kind::Press, u"Ok"_s}},
        {u"Button2"_s, {Kind::Press, u"Отмена"_s}},
        {u"Edit1"_s, {Kind::Edit, u"Время задержки доски на экране"_s}},
        {u"Button3"_s, {Kind::Press, u"Увеличить задержку"_s}},
        {u"Button4"_s, {Kind::Press, u"Уменьшить задержку"_s}},
        {u"Edit2"_s, {Kind::Edit, u"Шаг"_s}},
        {u"Button5"_s, {Kind::Press, u"Уменьшить шаг"_s}},
        {u"Button6"_s, {Kind::Press, u"Увеличить шаг"_s}},
        {u"Edit3"_s, {Kind::Edit, u"Минимальный размер поля"_s}},
        {u"Button7"_s, {Kind::Press, u"Увеличить минимальный размер поля"_s}},
        {u"Button8"_s, {Kind::Press, u"Уменьшить минимальный размер поля"_s}},
        {u"Edit4"_s, {Kind::Edit, u"Максимальный размер поля"_s}},
        {u"Button9"_s, {Kind::Press, u"Увеличить максимальный размер поля"_s}},
        {u"Button10"_s, {Kind::Press, u"Уменьшить максимальный размер поля"_s}},
        {u"Label3"_s, {Kind::Press, u"Выбрать первый цвет"_s}},
        {u"Label5"_s, {Kind::Press, u"Выбрать второй цвет"_s}},
    };
    ASSERT_TRUE(Open());
    EXPECT_EQ(Accessible(dialog.get())->text(QAccessible::Name), u"Настройки"_s);

    // Every control of the window that takes input, not only those the table knows.
    QList<QWidget*> inputs;
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        if (qobject_cast<QAbstractButton*>(widget) != nullptr ||
            qobject_cast<QLineEdit*>(widget) != nullptr || qobject_cast<Make::Swatch*>(widget) != nullptr) {
            // The colour dialog is Qt's own, with its own names.
            if (widget->window() == dialog.get()) {
                inputs.append(widget);
            }
        }
    }
    // The controls come from the window and not from the table, so a new control without a row
    // fails the lookup below. The equal count covers the other direction, a row whose control is
    // gone.
    EXPECT_EQ(inputs.size(), static_cast<qsizetype>(table.size()));
    for (QWidget* widget : inputs) {
        SCOPED_TRACE(widget->objectName().toStdString());
        const auto row = table.find(widget->objectName());
        ASSERT_NE(row, table.end()) << "a control without a name in the table";
        QAccessibleInterface* accessible = Accessible(widget);
        EXPECT_EQ(accessible->text(QAccessible::Name), row->second.name);
        EXPECT_FALSE(accessible->state().invisible);
        EXPECT_FALSE(accessible->state().disabled);
        if (row->second.kind == Kind::Press) {
            // This holds for the two swatches as well, which have to present themselves as buttons
            // although they are collected by a class of their own.
            EXPECT_EQ(accessible->role(), QAccessible::Button);
            ASSERT_NE(accessible->actionInterface(), nullptr);
            EXPECT_TRUE(accessible->actionInterface()->actionNames().contains(
                QAccessibleActionInterface::pressAction()));
        } else {
            EXPECT_EQ(accessible->role(), QAccessible::EditableText);
            EXPECT_NE(accessible->editableTextInterface(), nullptr);
            EXPECT_FALSE(accessible->state().readOnly);
        }
    }
}

TEST_F(SettingsDialogTest, screenReaderPressOfAnArrowDoesWhatAClickDoes) {
    struct Row {
        const char* arrow;
        const char* field;
    };
    const Row table[] = {{"Button3", "Edit1"}, {"Button4", "Edit1"}, {"Button5", "Edit2"},
                         {"Button6", "Edit2"}, {"Button7", "Edit3"}, {"Button8", "Edit3"},
                         {"Button9", "Edit4"}, {"Button10", "Edit4"}};
    // The values leave room for a step either way, since the test needs each arrow to change its
    // field. The default delay of 0.01 would not do: the down arrow leaves it as it is, while 0.5
    // goes down to 0.4.
    board.Step = 2;
    board.MinCellSize = 30;
    board.MaxCellSize = 170;
    dialog->DelaySeconds = 0.5;
    ASSERT_TRUE(Open());
    for (const Row& row : table) {
        SCOPED_TRACE(row.arrow);
        QPushButton* arrow = Button(QString::fromLatin1(row.arrow));
        QLineEdit* field = Edit(QString::fromLatin1(row.field));
        const QString before = field->text();
        arrow->click();
        const QString clicked = field->text();
        ASSERT_NE(clicked, before);
        // The old text is put back so that the press starts from the same value as the click; only
        // then must both end at the same text.
        field->setText(before);

        PressAsAScreenReader(arrow);
        // The effect of the press may come on a later turn of the event loop, so the test waits
        // for the text to change before comparing it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return field->text() != before; }));
        EXPECT_EQ(field->text(), clicked);
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SettingsDialogTest, screenReaderPressOfOkTakesTheFieldsAndOfCancelCloses) {
    ASSERT_TRUE(Open());
    Edit(u"Edit2"_s)->setText(u"7"_s);
    PressAsAScreenReader(Button(u"Button1"_s));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !dialog->isVisible(); }));
    EXPECT_EQ(board.Step, 7);

    ASSERT_TRUE(Open());
    Edit(u"Edit2"_s)->setText(u"9"_s);
    PressAsAScreenReader(Button(u"Button2"_s));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !dialog->isVisible(); }));
    // The step is still the 7 that "Ok" wrote; the 9 typed after reopening went with the closing.
    EXPECT_EQ(board.Step, 7);
}

TEST_F(ColourChoiceTest, screenReaderPressOfASwatchOpensTheColourChoice) {
    ASSERT_TRUE(Open());
    struct Row {
        const char* swatch;
        QColor pick;
        board::Color expected;
    };
    const Row table[] = {{"Label3", red, 0x000000FFu}, {"Label5", green, 0x00008000u}};
    for (const Row& row : table) {
        SCOPED_TRACE(row.swatch);
        Make::Swatch* swatch = Swatch(QString::fromLatin1(row.swatch));
        // Has to be queued before the press, as for a click, since it answers the dialog which
        // that press brings up.
        AnswerColorDialog(row.pick, &openedAt);
        PressAsAScreenReader(swatch);
        // The press returns at once; the colour dialog runs from the event loop.
        EXPECT_NE(swatch->Color(), row.expected);
        // Both conditions are needed: the new colour shows that the answer was taken, and the
        // active window that the colour dialog has given the front back, so that the next press
        // starts from the settings dialog.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return swatch->Color() == row.expected && dialog->isActiveWindow(); }));
    }
    // `openedAt` is from the last row here. For Label3 the dialog opened before any confirmation;
    // for Label5 it opened at the red just confirmed, as it would after clicks.
    EXPECT_EQ(openedAt.rgb(), red.rgb()) << "the same colour dialog as a click opens";

    // A cancelled choice changes nothing, as with a click.
    openedAt = QColor();
    AnswerColorDialog(cancel, &openedAt);
    PressAsAScreenReader(Swatch(u"Label3"_s));
    // An unchanged swatch alone could also mean that no dialog came. `openedAt` was made invalid
    // just before, so its turning valid proves that the dialog opened and was answered.
    EXPECT_TRUE(QTest::qWaitFor([this] { return openedAt.isValid() && dialog->isActiveWindow(); }));
    EXPECT_EQ(Swatch(u"Label3"_s)->Color(), 0x000000FFu);
}

} // namespace
