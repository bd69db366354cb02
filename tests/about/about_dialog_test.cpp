// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/about/about_dialog.h"

#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QFontInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using namespace Qt::StringLiterals;
using About::TForm3;

// What a user or the program does to the open dialog.
enum class Act {
    ClickButton,
    AltClickButton,
    EnterOnButton,
    ShiftEnterOnButton,
    SpaceOnButton,
    Tab,
    Backtab,
    Escape,
    CloseBox,   // the caption bar's close button or the window menu's Close: a close request of the system
    CloseCall,  // close() from code
    RejectCall, // reject() from code, as QDialog's own paths do
    AltF4Keys,  // Alt+F4 delivered as keys, as with no window manager
    AltF4WindowManager,     // Alt reaches the dialog, the window manager takes F4 and requests the close
    AltF4WindowManagerLate, // the same, with Alt let go before the dialog gets to the request
    AltF4AltFromBefore,     // the same, with Alt pressed before the dialog had the keyboard
    F4,
    AltShiftF4,
    AltCtrlF4,
    AltTapped,             // Alt pressed and let go alone
    AltReleasedElsewhere,  // Alt pressed here, let go while another window was active, then back here
    AltTakenThenMouseOver, // Alt pressed here, let go into a window manager's grab, then the mouse moves here
    KeypadEnterOnButton,
    WindowClose, // QWindow::close(): how Qt hands on a Wayland compositor's close request, not spontaneous
    AltF4Compositor, // Alt reaches the dialog, the compositor takes F4 and asks to close by QWindow::close()
};

const char* Name(Act act) {
    switch (act) {
    case Act::ClickButton:
        return "click on the button";
    case Act::AltClickButton:
        return "click on the button with Alt held";
    case Act::EnterOnButton:
        return "Enter";
    case Act::ShiftEnterOnButton:
        return "Shift+Enter";
    case Act::SpaceOnButton:
        return "Space";
    case Act::Tab:
        return "Tab";
    case Act::Backtab:
        return "Shift+Tab";
    case Act::Escape:
        return "Escape";
    case Act::CloseBox:
        return "close box";
    case Act::CloseCall:
        return "close()";
    case Act::RejectCall:
        return "reject()";
    case Act::AltF4Keys:
        return "Alt+F4 as keys";
    case Act::AltF4WindowManager:
        return "Alt+F4 taken by the window manager";
    case Act::AltF4WindowManagerLate:
        return "Alt+F4 taken by the window manager, Alt up before the request is handled";
    case Act::AltF4AltFromBefore:
        return "Alt+F4 taken by the window manager, Alt pressed before the dialog had the keyboard";
    case Act::F4:
        return "F4";
    case Act::AltShiftF4:
        return "Alt+Shift+F4";
    case Act::AltCtrlF4:
        return "Alt+Ctrl+F4";
    case Act::AltTapped:
        return "Alt tapped";
    case Act::AltReleasedElsewhere:
        return "Alt let go in another window";
    case Act::AltTakenThenMouseOver:
        return "Alt let go into a grab, then the mouse over the dialog";
    case Act::KeypadEnterOnButton:
        return "keypad Enter";
    case Act::WindowClose:
        return "QWindow::close()";
    case Act::AltF4Compositor:
        return "Alt+F4 taken by the compositor, which requests the close by QWindow::close()";
    }
    return "?";
}

using Delivery = QWindowSystemInterface::SynchronousDelivery;

// One key event as X11 reports it, with the modifiers held just before it; QKeyEvent::modifiers() then adds
// a pressed modifier key's own modifier and drops a released one's.
void Key(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers heldBefore) {
    QWindowSystemInterface::handleKeyEvent<Delivery>(window, type, key, heldBefore);
}

// What the system answers when asked which modifiers are held. The offscreen platform answers
// queryKeyboardModifiers() with the modifiers of the latest input event, here a mouse move over `elsewhere`
// (to a new spot each time: a move that goes nowhere is dropped).
void SystemReportsHeld(QWindow* elsewhere, Qt::KeyboardModifiers held) {
    static int moves = 0;
    const QPointF spot((++moves % 2) + 1, 1);
    QWindowSystemInterface::handleMouseEvent<Delivery>(elsewhere, spot, spot, Qt::NoButton, Qt::NoButton,
                                                       QEvent::MouseMove, held);
    ASSERT_EQ(QGuiApplication::queryKeyboardModifiers(), held) << "the platform no longer answers as assumed";
}

// `key` pressed and let go while `modifiers` are held, each modifier key going down before it and up after.
void Chord(QWindow* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    struct ModifierKey {
        int key;
        Qt::KeyboardModifier modifier;
    };
    static constexpr ModifierKey order[] = {{Qt::Key_Alt, Qt::AltModifier},
                                            {Qt::Key_Shift, Qt::ShiftModifier},
                                            {Qt::Key_Control, Qt::ControlModifier}};
    Qt::KeyboardModifiers held;
    for (const ModifierKey& down : order) {
        if (modifiers & down.modifier) {
            Key(window, QEvent::KeyPress, down.key, held);
            held |= down.modifier;
        }
    }
    Key(window, QEvent::KeyPress, key, held);
    Key(window, QEvent::KeyRelease, key, held);
    for (auto up = std::rbegin(order); up != std::rend(order); ++up) {
        if (modifiers & up->modifier) {
            Key(window, QEvent::KeyRelease, up->key, held);
            held &= ~up->modifier;
        }
    }
}

void RequestCloseAsTheSystem(QWindow* window) {
    QWindowSystemInterface::handleCloseEvent<Delivery>(window);
}

// Closes `window` as Qt hands on a Wayland compositor's close request, and checks that the dialog's close
// event indeed came as not spontaneous: the case a check of spontaneous events alone would miss.
void RequestCloseAsTheCompositor(QWidget& dialog) {
    struct CloseEventSpy : QObject {
        int closeEvents = 0;
        bool anySpontaneous = false;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Close) {
                ++closeEvents;
                anySpontaneous = anySpontaneous || event->spontaneous();
            }
            return false;
        }
    } spy;
    dialog.installEventFilter(&spy);
    dialog.windowHandle()->close();
    dialog.removeEventFilter(&spy);
    EXPECT_EQ(spy.closeEvents, 1);
    EXPECT_FALSE(spy.anySpontaneous);
}

void Activate(QWindow* window) {
    QWindowSystemInterface::handleWindowActivated<Delivery>(window);
}

// Does `act` to the open dialog the way the window system delivers it: keys go to the dialog's window, not
// straight to a widget, so that they pass the dialog's key preview first. `elsewhere` is another window,
// which gets the input that the dialog does not see. Every act ends with all keys up.
void Perform(TForm3& dialog, Act act, QWindow* elsewhere) {
    QWindow* window = dialog.windowHandle();
    switch (act) {
    case Act::ClickButton:
        QTest::mouseClick(dialog.findChild<QPushButton*>(u"Button1"_s), Qt::LeftButton);
        break;
    case Act::AltClickButton:
        SystemReportsHeld(elsewhere, Qt::AltModifier);
        QTest::mouseClick(dialog.findChild<QPushButton*>(u"Button1"_s), Qt::LeftButton, Qt::AltModifier);
        break;
    case Act::EnterOnButton:
        Chord(window, Qt::Key_Return);
        break;
    case Act::ShiftEnterOnButton:
        Chord(window, Qt::Key_Return, Qt::ShiftModifier);
        break;
    case Act::SpaceOnButton:
        Chord(window, Qt::Key_Space);
        break;
    case Act::Tab:
        Chord(window, Qt::Key_Tab);
        break;
    case Act::Backtab:
        Chord(window, Qt::Key_Backtab, Qt::ShiftModifier);
        break;
    case Act::Escape:
        Chord(window, Qt::Key_Escape);
        break;
    case Act::CloseBox:
        RequestCloseAsTheSystem(window);
        break;
    case Act::CloseCall:
        dialog.close();
        break;
    case Act::RejectCall:
        dialog.reject();
        break;
    case Act::AltF4Keys:
        Chord(window, Qt::Key_F4, Qt::AltModifier);
        break;
    case Act::AltF4WindowManager:
        // The F4 key-down and, through the manager's grab, the Alt release never reach the dialog.
        Key(window, QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
        SystemReportsHeld(elsewhere, Qt::AltModifier);
        RequestCloseAsTheSystem(window);
        break;
    case Act::AltF4WindowManagerLate:
        Key(window, QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
        SystemReportsHeld(elsewhere, Qt::NoModifier);
        RequestCloseAsTheSystem(window);
        break;
    case Act::AltF4AltFromBefore:
        SystemReportsHeld(elsewhere, Qt::AltModifier);
        RequestCloseAsTheSystem(window);
        break;
    case Act::F4:
        Chord(window, Qt::Key_F4);
        break;
    case Act::AltShiftF4:
        Chord(window, Qt::Key_F4, Qt::AltModifier | Qt::ShiftModifier);
        break;
    case Act::AltCtrlF4:
        Chord(window, Qt::Key_F4, Qt::AltModifier | Qt::ControlModifier);
        break;
    case Act::AltTapped:
        Chord(window, Qt::Key_Alt);
        break;
    case Act::AltReleasedElsewhere:
        Key(window, QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
        Activate(nullptr);
        Key(elsewhere, QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
        Activate(window);
        break;
    case Act::AltTakenThenMouseOver:
        Key(window, QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
        QTest::mouseMove(&dialog, QPoint(5, 5));
        break;
    case Act::KeypadEnterOnButton:
        Key(window, QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
        Key(window, QEvent::KeyRelease, Qt::Key_Enter, Qt::KeypadModifier);
        break;
    case Act::WindowClose:
        RequestCloseAsTheCompositor(dialog);
        break;
    case Act::AltF4Compositor:
        // As under the window manager: the F4 key-down and the Alt release never reach the dialog.
        Key(window, QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
        SystemReportsHeld(elsewhere, Qt::AltModifier);
        RequestCloseAsTheCompositor(dialog);
        break;
    }
    SystemReportsHeld(elsewhere, Qt::NoModifier);
}

struct Step {
    Act act;
    bool openAfter;
    bool allowCloseAfter;
};

using Showing = std::vector<Step>;

struct Scenario {
    const char* name;
    std::vector<Showing> showings;
};

// Runs `whileOpen` inside ShowModal's own event loop and returns once ShowModal has returned. A dialog that
// is still open afterwards is hidden, so that a wrong answer fails the test rather than hanging it.
void DuringShowModal(TForm3& dialog, const std::function<void()>& whileOpen) {
    QTimer::singleShot(0, &dialog, [&] {
        whileOpen();
        if (dialog.isVisible()) {
            ADD_FAILURE() << "the dialog is still open after the last step";
            dialog.hide();
        }
    });
    dialog.ShowModal();
}

class AboutDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fresh run of the program: the flag starts false.
        About::AllowClose = false;
        dialog = std::make_unique<TForm3>();
        About::Form3 = dialog.get();
    }
    void TearDown() override { About::Form3 = nullptr; }

    template <typename Widget = QWidget>
    Widget* Child(const QString& name) const {
        auto* child = dialog->findChild<Widget*>(name);
        EXPECT_NE(child, nullptr) << name.toStdString();
        return child;
    }

    std::unique_ptr<TForm3> dialog;
    QWindow elsewhere;
};

class AboutCloseRuleTest : public AboutDialogTest, public ::testing::WithParamInterface<Scenario> {};

TEST_P(AboutCloseRuleTest, closesExactlyAsTheFlagAnswersAcrossShowings) {
    const Scenario& scenario = GetParam();
    for (std::size_t showing = 0; showing < scenario.showings.size(); ++showing) {
        DuringShowModal(*dialog, [&] {
            for (const Step& step : scenario.showings[showing]) {
                SCOPED_TRACE("showing " + std::to_string(showing + 1) + ", " + Name(step.act));
                ASSERT_TRUE(dialog->isVisible()) << "a step after the dialog closed";
                Perform(*dialog, step.act, &elsewhere);
                EXPECT_EQ(dialog->isVisible(), step.openAfter);
                EXPECT_EQ(About::AllowClose, step.allowCloseAfter);
            }
        });
        ASSERT_FALSE(dialog->isVisible());
    }
}

constexpr bool open = true;
constexpr bool closed = false;

INSTANTIATE_TEST_SUITE_P(
    StateTable, AboutCloseRuleTest,
    ::testing::Values(
        Scenario{"first showing: only the button closes, by a click",
                 {{{Act::CloseBox, open, false},
                   {Act::CloseCall, open, false},
                   {Act::RejectCall, open, false},
                   {Act::AltF4Keys, open, false},
                   {Act::AltF4WindowManager, open, false},
                   {Act::AltF4WindowManagerLate, open, false},
                   {Act::AltF4AltFromBefore, open, false},
                   {Act::Escape, open, false},
                   {Act::ClickButton, closed, true}}}},
        Scenario{"first showing: Enter closes, Shift+Enter does not",
                 {{{Act::ShiftEnterOnButton, open, false}, {Act::EnterOnButton, closed, true}}}},
        Scenario{"first showing: Space closes", {{{Act::SpaceOnButton, closed, true}}}},
        Scenario{"after the button the close box and close() close at once",
                 {{{Act::ClickButton, closed, true}},
                  {{Act::CloseBox, closed, true}},
                  {{Act::CloseCall, closed, true}}}},
        Scenario{
            "Alt+F4 as keys is refused and re-arms the refusal until the button",
            {{{Act::ClickButton, closed, true}},
             {{Act::AltF4Keys, open, false}, {Act::CloseBox, open, false}, {Act::ClickButton, closed, true}},
             {{Act::CloseBox, closed, true}}}},
        Scenario{"Alt+F4 taken by the window manager, Alt up before the request, is still refused",
                 {{{Act::ClickButton, closed, true}},
                  {{Act::AltF4WindowManagerLate, open, false}, {Act::ClickButton, closed, true}},
                  {{Act::AltF4AltFromBefore, open, false}, {Act::SpaceOnButton, closed, true}}}},
        Scenario{"Alt+F4 taken by the window manager is refused and re-arms the refusal",
                 {{{Act::SpaceOnButton, closed, true}},
                  {{Act::AltF4WindowManager, open, false},
                   {Act::CloseBox, open, false},
                   {Act::EnterOnButton, closed, true}},
                  {{Act::RejectCall, closed, true}}}},
        Scenario{"F4 alone, with Alt and Shift or with Alt and Ctrl leaves the flag",
                 {{{Act::F4, open, false},
                   {Act::AltShiftF4, open, false},
                   {Act::AltCtrlF4, open, false},
                   {Act::CloseBox, open, false},
                   {Act::ClickButton, closed, true}},
                  {{Act::F4, open, true},
                   {Act::AltShiftF4, open, true},
                   {Act::AltCtrlF4, open, true},
                   {Act::CloseBox, closed, true}}}},
        Scenario{
            "Escape does nothing even where the close box would close",
            {{{Act::ClickButton, closed, true}}, {{Act::Escape, open, true}, {Act::CloseBox, closed, true}}}},
        Scenario{
            "Tab and Shift+Tab keep the focus on the button, which Enter then presses",
            {{{Act::Tab, open, false}, {Act::Backtab, open, false}, {Act::EnterOnButton, closed, true}}}},
        Scenario{"an Alt let go before the close box is no Alt+F4",
                 {{{Act::ClickButton, closed, true}},
                  {{Act::AltTapped, open, true}, {Act::CloseBox, closed, true}}}},
        Scenario{"an Alt let go while another window was active is forgotten",
                 {{{Act::ClickButton, closed, true}},
                  {{Act::AltReleasedElsewhere, open, true}, {Act::CloseBox, closed, true}}}},
        Scenario{"an Alt let go into a grab is forgotten once the mouse moves over the dialog without it",
                 {{{Act::ClickButton, closed, true}},
                  {{Act::AltTakenThenMouseOver, open, true}, {Act::CloseBox, closed, true}}}},
        Scenario{"keypad Enter presses the focused button", {{{Act::KeypadEnterOnButton, closed, true}}}},
        Scenario{"a close request through QWindow::close, as a compositor makes it, follows the rule",
                 {{{Act::WindowClose, open, false}, {Act::ClickButton, closed, true}},
                  {{Act::WindowClose, closed, true}},
                  {{Act::AltF4Compositor, open, false},
                   {Act::WindowClose, open, false},
                   {Act::CloseBox, open, false},
                   {Act::SpaceOnButton, closed, true}},
                  {{Act::AltTapped, open, true}, {Act::WindowClose, closed, true}}}},
        Scenario{"the button closes with Alt held, at the first showing and after Alt+F4",
                 {{{Act::AltClickButton, closed, true}},
                  {{Act::AltF4Keys, open, false}, {Act::AltClickButton, closed, true}}}}),
    [](const ::testing::TestParamInfo<Scenario>& row) {
        std::string name;
        for (const char c : std::string(row.param.name)) {
            if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
                name += c;
            } else if (!name.empty() && name.back() != '_') {
                name += '_';
            }
        }
        return name;
    });

TEST_F(AboutDialogTest, appearsAtItsPlaceFirstAndWhereTheUserLeftItLater) {
    const double scale = dialog->logicalDpiY() / 96.0;
    const QPoint designed(qRound(307 * scale), qRound(218 * scale));
    const QPoint movedTo = designed + QPoint(-150, 90);
    DuringShowModal(*dialog, [&] {
        EXPECT_EQ(dialog->pos(), designed);
        dialog->move(movedTo);
        Perform(*dialog, Act::ClickButton, &elsewhere);
    });
    DuringShowModal(*dialog, [&] {
        EXPECT_EQ(dialog->pos(), movedTo);
        Perform(*dialog, Act::ClickButton, &elsewhere);
    });
}

// Device pixels per designed pixel are the screen's dots per inch over the designed 96, whether Qt scales
// by itself (device pixel ratio) or leaves it to the dialog (logical dots per inch).
TEST_F(AboutDialogTest, controlsSitWhereDesignedInProportionToTheScreen) {
    struct Placement {
        const char* name;
        const char* parent;
        QRect designed;
    };
    const Placement fixed[] = {
        {"Panel1", "", {0, 0, 251, 73}},
        {"Panel2", "", {0, 73, 251, 41}},
        {"Button1", "Panel2", {16, 8, 217, 25}},
    };
    const double dpr = dialog->devicePixelRatioF();
    const double scale = dialog->logicalDpiY() * dpr / 96.0;
    const auto device = [dpr](int logical) { return qRound(logical * dpr); };
    const auto near = [](int actual, double expected) { return std::abs(actual - expected) <= 1.5; };
    const auto px = [&](int designed) { return qRound(designed * dialog->logicalDpiY() / 96.0); };

    EXPECT_EQ(dialog->windowTitle(), u"О программе"_s);
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "fixed size";
    EXPECT_FALSE(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(near(device(dialog->width()), 251 * scale)) << dialog->width();
    EXPECT_TRUE(near(device(dialog->height()), 114 * scale)) << dialog->height();
    for (const Placement& row : fixed) {
        SCOPED_TRACE(row.name);
        const QWidget* control = Child(QString::fromLatin1(row.name));
        const QString parent =
            control->parentWidget() == dialog.get() ? QString() : control->parentWidget()->objectName();
        EXPECT_EQ(parent, QString::fromLatin1(row.parent));
        EXPECT_TRUE(near(device(control->x()), row.designed.x() * scale)) << control->x();
        EXPECT_TRUE(near(device(control->y()), row.designed.y() * scale)) << control->y();
        EXPECT_TRUE(near(device(control->width()), row.designed.width() * scale)) << control->width();
        EXPECT_TRUE(near(device(control->height()), row.designed.height() * scale)) << control->height();
    }
    // Panel2's two bevels are one pixel each, Panel1's one.
    EXPECT_EQ(Child<QFrame>(u"Panel1"_s)->frameWidth(), 1);
    EXPECT_EQ(Child<QFrame>(u"Panel2"_s)->frameWidth(), 2);

    const auto* title = Child<QLabel>(u"Label1"_s);
    EXPECT_EQ(title->text(), u"Виталон"_s);
    EXPECT_EQ(title->pos(), QPoint(px(40), px(8)));
    EXPECT_EQ(title->font().pixelSize(), px(29));
    EXPECT_TRUE(title->font().bold());
    const QString titleFace = QFontInfo(title->font()).family();
    EXPECT_TRUE(titleFace == u"Times New Roman"_s || titleFace == u"Liberation Serif"_s ||
                titleFace == u"DejaVu Serif"_s)
        << titleFace.toStdString();

    const auto* maker = Child<QLabel>(u"StaticText1"_s);
    EXPECT_EQ(maker->text(), u"Varnox"_s);
    EXPECT_EQ(maker->pos(), QPoint(px(128), px(48)));
    EXPECT_EQ(maker->font().pixelSize(), px(11));
    EXPECT_EQ(maker->frameWidth(), 2) << "soft bevel";

    // The labels size themselves to their texts, whatever face stands in, and stay inside their panel.
    for (const QLabel* label : {title, maker}) {
        SCOPED_TRACE(label->objectName().toStdString());
        const QFontMetrics metrics = label->fontMetrics();
        EXPECT_GE(label->width(), metrics.horizontalAdvance(label->text()) + 2 * label->frameWidth());
        EXPECT_GE(label->height(), metrics.height() + 2 * label->frameWidth());
        EXPECT_TRUE(label->parentWidget()->contentsRect().contains(label->geometry()));
    }

    const auto* button = Child<QPushButton>(u"Button1"_s);
    EXPECT_EQ(button->text(), u"Молодцы!!!"_s);
    EXPECT_FALSE(button->isDefault());
    EXPECT_FALSE(button->autoDefault());
    // Room left for the bevel and the focus frame on either side.
    EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width() - 8);
    for (const QWidget* widget : dialog->findChildren<QWidget*>()) {
        EXPECT_EQ((widget->focusPolicy() & Qt::TabFocus) != 0, widget == button)
            << widget->objectName().toStdString() << " and the button are not the only tab stop";
    }
}

TEST_F(AboutDialogTest, screenReaderFindsTheNamedButtonAndItsPressCloses) {
    DuringShowModal(*dialog, [&] {
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(dialog.get());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->text(QAccessible::Name), u"О программе"_s);

        // The only control that takes input, named by its caption.
        QList<QWidget*> inputs;
        for (QWidget* widget : dialog->findChildren<QWidget*>()) {
            if (qobject_cast<QAbstractButton*>(widget) != nullptr ||
                qobject_cast<QLineEdit*>(widget) != nullptr) {
                inputs.append(widget);
            }
        }
        ASSERT_EQ(inputs, QList<QWidget*>{Child(u"Button1"_s)});
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(inputs.first());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(QAccessible::Name), u"Молодцы!!!"_s);
        EXPECT_EQ(button->role(), QAccessible::Button);
        EXPECT_TRUE(button->state().focused) << "where the screen reader starts";
        ASSERT_NE(button->actionInterface(), nullptr);
        ASSERT_TRUE(
            button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

        // A press by the screen reader is the button's own: the dialog closes, whatever the flag was.
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }));
    });
    EXPECT_TRUE(About::AllowClose);
}

} // namespace
