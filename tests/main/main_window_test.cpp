// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "board/color.h"
#include "board/params.h"
#include "desktop/work_area.h"
#include "platform/application.h"
#include "platform/paint_box.h"
#include "platform/timer.h"
#include "tests/main/board_rule.h"
#include "tests/support/shown_pixels.h"
#include "ui/about/about_dialog.h"
#include "ui/main/main_window.h"
#include "ui/main/start_up.h"
#include "ui/settings/settings_dialog.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QBackingStore>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <QToolButton>
#include <qpa/qplatformbackingstore.h>
#include <qpa/qplatformscreen.h>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

const QString kStartCaption = u"Начало - пробел"_s;
const QString kStopCaption = u"Завершить - пробел"_s;

// The run state as the window's controls carry it.
struct RunState {
    bool timerEnabled;
    QString caption;
    bool settingsEnabled;
    bool aboutEnabled;
    bool toolbarVisible;

    friend bool operator==(const RunState&, const RunState&) = default;
    friend void PrintTo(const RunState& s, std::ostream* out) {
        *out << "{timer " << s.timerEnabled << ", \"" << s.caption.toStdString() << "\", settings "
             << s.settingsEnabled << ", about " << s.aboutEnabled << ", toolbar " << s.toolbarVisible << "}";
    }
};

const RunState kStopped{false, kStartCaption, true, true, true};
const RunState kRunning{true, kStopCaption, false, false, false};

// Moves the primary screen's work area, as a task bar that is moved or resized does.
void SetWorkArea(const QRect& workArea) {
    QScreen* screen = QGuiApplication::primaryScreen();
    QWindowSystemInterface::handleScreenGeometryChange(screen, screen->geometry(), workArea);
    QWindowSystemInterface::flushWindowSystemEvents();
}

// A second monitor, as the window system reports one.
class SecondScreen : public QPlatformScreen {
public:
    explicit SecondScreen(const QRect& geometry) : geometry_(geometry) {}
    QRect geometry() const override { return geometry_; }
    int depth() const override { return 32; }
    QImage::Format format() const override { return QImage::Format_RGB32; }

private:
    QRect geometry_;
};

// The windows as start-up creates them, on a clock that only the test moves; the main window shown and
// active, all events of its first show handled.
class MainWindowTest : public ::testing::Test {
public:
    void SetUp() override {
        SetWorkArea(QGuiApplication::primaryScreen()->geometry());
        platform::SetMessageHook([this](QWidget*, const QString& text) { messages.append(text); });
        form = Main::CreateForms();
        form->Timer1->SetClockForTests([this] { return now; });
        createdGeometry = form->geometry();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QCoreApplication::sendPostedEvents();
    }

    void TearDown() override {
        form.reset();
        platform::SetMessageHook({});
        platform::Timer::SetTimersExhaustedForTests(false);
        SetWorkArea(QGuiApplication::primaryScreen()->geometry());
    }

    template <typename T = QWidget>
    T* Child(const char* name) {
        T* child = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QToolButton* Button(const char* name) { return Child<QToolButton>(name); }

    RunState State() {
        return {form->Timer1->Enabled(), Button("ToolButton2")->text(), Button("ToolButton1")->isEnabled(),
                Button("ToolButton5")->isEnabled(), Child("ToolBar1")->isVisible()};
    }

    // A key pressed and released on the main window's platform window, as the user types it; the toolkit
    // routes it from there.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false) {
        const QString text = key == Qt::Key_Space ? u" "_s : QString();
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
                form->windowHandle(), type, key, modifiers, text, autoRepeat);
        }
        QCoreApplication::sendPostedEvents();
    }

    void Click(const char* name) {
        QTest::mouseClick(Button(name), Qt::LeftButton);
        QCoreApplication::sendPostedEvents();
    }

    // Lets `milliseconds` pass on the timer's clock and delivers its pending event.
    void Elapse(std::int64_t milliseconds) {
        now += milliseconds;
        auto* countdown = form->Timer1->findChild<QTimer*>();
        ASSERT_TRUE(countdown->isActive());
        QTimerEvent event(countdown->timerId());
        QCoreApplication::sendEvent(countdown, &event);
    }

    // Runs `action` from inside the next modal loop, as the user acting in an open dialog. The toolbar's
    // handlers are queued, so the dialog comes a turn of the event loop after the click: the action waits
    // for it, a few hundred turns at most, so that a dialog which never comes leaves nothing behind.
    void WhileModal(std::function<void(QWidget* dialog)> action, int turnsLeft = 500) {
        QMetaObject::invokeMethod(
            form.get(),
            [this, action = std::move(action), turnsLeft]() mutable {
                if (QWidget* modal = QApplication::activeModalWidget()) {
                    action(modal);
                } else if (turnsLeft > 0) {
                    WhileModal(std::move(action), turnsLeft - 1);
                } else {
                    ADD_FAILURE() << "no modal dialog came";
                }
            },
            Qt::QueuedConnection);
    }

    QRect ImArea() const { return QRect(0, 0, form->im->Width(), form->im->Height()); }

    QString BufferMismatch(int cell, QRect only = {}) const {
        return testing_board::BoardMismatch(testing_support::ShownPixels(*form->im), ImArea(), cell,
                                            form->Board.Color1, form->Board.Color2, only);
    }

    // The paint box as the window's backing store holds it: what goes to the screen.
    QString ScreenMismatch(int cell) const {
        const QImage screen = form->backingStore()->handle()->toImage();
        const QRect area(form->im->mapTo(form.get(), QPoint(0, 0)), form->im->size());
        return testing_board::BoardMismatch(screen, area, cell, form->Board.Color1, form->Board.Color2);
    }

    std::int64_t now = 1'000'000;
    Main::Forms form;
    QRect createdGeometry;
    QStringList messages;
};

TEST_F(MainWindowTest, stateRightAfterStartUp) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(createdGeometry, QRect(0, 0, screen.width(), screen.height() - 30));
    EXPECT_EQ(form->geometry(), screen);
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(form->windowTitle(), u"Клетник"_s);
    EXPECT_FALSE(form->windowIcon().isNull());

    EXPECT_EQ(form->Board, (board::BoardParams{board::clBlue, board::clYellow, 2, 32, 30, 170}));
    EXPECT_EQ(form->Timer1->Interval(), 10u);
    EXPECT_EQ(State(), kStopped);
    EXPECT_EQ(QApplication::focusWidget(), form.get());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MainWindowTest, toolbarButtonsInOrderWithTheirCaptionsAndImages) {
    struct Item {
        const char* name;
        int left;
        int width;
        QString caption;
    };
    const std::vector<Item> items = {
        {"ToolButton2", 0, 89, kStartCaption}, {"ToolButton1", 89, 89, u"Настройки"_s},
        {"ToolButton6", 178, 8, {}},           {"ToolButton5", 186, 89, u"О программе"_s},
        {"ToolButton4", 275, 8, {}},           {"ToolButton3", 283, 89, u"Выход"_s},
    };
    QWidget* toolBar = Child("ToolBar1");
    EXPECT_EQ(toolBar->geometry(), QRect(0, 0, form->width(), 37));
    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        QWidget* widget = Child(item.name);
        EXPECT_EQ(widget->geometry(), QRect(item.left, 1, item.width, 36));
        EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus);
        if (auto* button = qobject_cast<QToolButton*>(widget)) {
            EXPECT_EQ(button->text(), item.caption);
            EXPECT_TRUE(button->isEnabled());
            EXPECT_EQ(button->icon().pixmap(16, 16).size(), QSize(16, 16));
        }
    }
    // Panel1 fills the rest, and the paint box lies 2 pixels inside it.
    EXPECT_EQ(Child("Panel1")->geometry(), QRect(0, 37, form->width(), form->height() - 37));
    EXPECT_EQ(form->im->geometry(), QRect(2, 2, form->width() - 4, form->height() - 41));
}

// The toolbar and the font are designed at 96 dots per inch and scaled by the screen's logical dots per inch
// over 96, as the dialogs are; the bevels and the toolbar's edge stay one pixel each. CTest runs this once
// more at 144 dpi, where Qt rounds its own scale to 2 and the window must shrink its logical sizes by a
// quarter.
TEST_F(MainWindowTest, toolbarAndFontFollowTheScreensDotsPerInch) {
    const double scale = form->logicalDpiY() / 96.0;
    const auto px = [scale](int designed) { return qRound(designed * scale); };
    struct Item {
        const char* name;
        int width;
    };
    const Item leftToRight[] = {{"ToolButton2", 89}, {"ToolButton1", 89}, {"ToolButton6", 8},
                                {"ToolButton5", 89}, {"ToolButton4", 8},  {"ToolButton3", 89}};
    int left = 0;
    for (const Item& item : leftToRight) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(Child(item.name)->geometry(), QRect(left, 1, px(item.width), px(36)));
        left += px(item.width);
    }
    EXPECT_EQ(form->font().pixelSize(), px(11));
    const int toolBarHeight = px(36) + 1;
    // On a screen narrower than the toolbar, the toolbar is cut off rather than the window widened.
    EXPECT_EQ(Child("ToolBar1")->pos(), QPoint(0, 0));
    EXPECT_EQ(Child("ToolBar1")->height(), toolBarHeight);
    EXPECT_EQ(Child("Panel1")->geometry(),
              QRect(0, toolBarHeight, form->width(), form->height() - toolBarHeight));
    EXPECT_EQ(form->im->geometry(), Child("Panel1")->rect().adjusted(2, 2, -2, -2));
}

TEST_F(MainWindowTest, firstPaintShowsTheBoardAtTheMinimumCellSize) {
    EXPECT_EQ(BufferMismatch(30), QString());
    EXPECT_EQ(ScreenMismatch(30), QString());
}

TEST_F(MainWindowTest, showHandlerDrawsTenPixelCells) {
    form->FormShow(form.get());
    EXPECT_EQ(ScreenMismatch(10), QString());
}

TEST_F(MainWindowTest, partialRepaintPutsTheMinimumCellSizeIntoThatPartAlone) {
    form->Board.MinCellSize = 45;
    const QRect part(100, 50, 60, 40);
    form->im->update(part);
    QCoreApplication::sendPostedEvents();

    EXPECT_EQ(BufferMismatch(45, part), QString());
    EXPECT_EQ(BufferMismatch(30, QRect(0, 0, ImArea().width(), 50)), QString());
    EXPECT_NE(BufferMismatch(30, part), QString());
}

struct RunControlCase {
    const char* name;
    std::vector<std::function<void(MainWindowTest&)>> steps;
    RunState expected;
};
void PrintTo(const RunControlCase& row, std::ostream* out) {
    *out << row.name;
}

class RunControlTest : public MainWindowTest, public ::testing::WithParamInterface<RunControlCase> {};

// Steps of the table.
const auto kClickStart = [](MainWindowTest& t) { t.Click("ToolButton2"); };
std::function<void(MainWindowTest&)> Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                                           bool autoRepeat = false) {
    return [=](MainWindowTest& t) { t.Key(key, modifiers, autoRepeat); };
}

TEST_P(RunControlTest, endsInTheExpectedState) {
    for (const auto& step : GetParam().steps) {
        step(*this);
    }
    EXPECT_EQ(State(), GetParam().expected);
    EXPECT_TRUE(messages.isEmpty());
}

const std::vector<RunControlCase> kRunControlCases = {
    {"ClickStarts", {kClickStart}, kRunning},
    {"SpaceStarts", {Press(Qt::Key_Space)}, kRunning},
    {"SpaceAfterClickStops", {kClickStart, Press(Qt::Key_Space)}, kStopped},
    {"ShiftSpaceStartsAndStops", {Press(Qt::Key_Space, Qt::ShiftModifier)}, kRunning},
    {"CtrlSpaceStartsAndStops",
     {Press(Qt::Key_Space, Qt::ControlModifier), Press(Qt::Key_Space, Qt::ControlModifier)},
     kStopped},
    {"AltSpaceStarts", {Press(Qt::Key_Space, Qt::AltModifier)}, kRunning},
    {"OtherKeysChangeNothingWhileStopped",
     {Press(Qt::Key_Return), Press(Qt::Key_Escape), Press(Qt::Key_Left), Press(Qt::Key_Down),
      Press(Qt::Key_A), Press(Qt::Key_Tab)},
     kStopped},
    {"OtherKeysChangeNothingWhileRunning",
     {Press(Qt::Key_Space), Press(Qt::Key_Return), Press(Qt::Key_Escape), Press(Qt::Key_Up),
      Press(Qt::Key_Z)},
     kRunning},
    // A held key repeats its press: every repeated press toggles again.
    {"HeldSpaceTogglesOnEveryRepeat",
     {Press(Qt::Key_Space), Press(Qt::Key_Space, Qt::NoModifier, true),
      Press(Qt::Key_Space, Qt::NoModifier, true)},
     kRunning},
};

INSTANTIATE_TEST_SUITE_P(Table, RunControlTest, ::testing::ValuesIn(kRunControlCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(MainWindowTest, startHidesTheToolbarAndTheFirstTickComesOneIntervalLater) {
    Key(Qt::Key_Space);
    EXPECT_EQ(Child("Panel1")->geometry(), form->rect());
    EXPECT_EQ(form->im->geometry(), form->rect().adjusted(2, 2, -2, -2));
    EXPECT_EQ(form->Timer1->RemainingTime(), 10);
    // The paint box's new size was painted by the paint handler.
    EXPECT_EQ(ScreenMismatch(30), QString());
}

TEST_F(MainWindowTest, stopPutsToolbarPanelAndPaintBoxBackAndRepaints) {
    Key(Qt::Key_Space);
    Elapse(10);
    Key(Qt::Key_Space);

    EXPECT_EQ(State(), kStopped);
    EXPECT_EQ(Child("ToolBar1")->geometry(), QRect(0, 0, form->width(), 37));
    EXPECT_EQ(Child("Panel1")->geometry(), QRect(0, 37, form->width(), form->height() - 37));
    EXPECT_EQ(form->im->geometry(), QRect(2, 2, form->width() - 4, form->height() - 41));
    EXPECT_EQ(ScreenMismatch(30), QString());
}

TEST_F(MainWindowTest, eachTickDrawsTheNextSizeOfTheOscillation) {
    Key(Qt::Key_Space);
    Elapse(10);
    EXPECT_EQ(form->Board.CellSize, 34);
    EXPECT_EQ(BufferMismatch(34), QString());
    EXPECT_EQ(ScreenMismatch(34), QString());

    Elapse(10);
    EXPECT_EQ(form->Board.CellSize, 36);
    EXPECT_EQ(ScreenMismatch(36), QString());

    // At the top the tick turns: 168 is drawn twice, then the cells shrink.
    form->Board.CellSize = 168;
    Elapse(10);
    EXPECT_EQ(form->Board.CellSize, 168);
    EXPECT_EQ(form->Board.Step, -2);
    EXPECT_EQ(ScreenMismatch(168), QString());
}

TEST_F(MainWindowTest, intervalZeroHidesTheToolbarButNeverTicks) {
    form->Timer1->SetInterval(0);
    Key(Qt::Key_Space);
    EXPECT_EQ(State(), kRunning);
    EXPECT_EQ(form->Timer1->RemainingTime(), -1);
    Key(Qt::Key_Space);
    EXPECT_EQ(State(), kStopped);
}

struct FailureCase {
    const char* name;
    bool startByClick;
    bool recoverByClick;
};
void PrintTo(const FailureCase& row, std::ostream* out) {
    *out << row.name;
}

class TimerFailureTest : public MainWindowTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(TimerFailureTest, errorBoxThenTheNextPressStops) {
    platform::Timer::SetTimersExhaustedForTests(true);
    GetParam().startByClick ? Click("ToolButton2") : Key(Qt::Key_Space);

    EXPECT_EQ(messages, QStringList{u"Not enough timers available"_s});
    // The steps after the enabling were skipped: the caption has changed, the toolbar has not.
    EXPECT_EQ(State(), (RunState{true, kStopCaption, true, true, true}));

    platform::Timer::SetTimersExhaustedForTests(false);
    GetParam().recoverByClick ? Click("ToolButton2") : Key(Qt::Key_Space);
    EXPECT_EQ(State(), kStopped);
    EXPECT_EQ(messages.size(), 1);

    // And a start works again.
    Key(Qt::Key_Space);
    EXPECT_EQ(State(), kRunning);
}

INSTANTIATE_TEST_SUITE_P(Paths, TimerFailureTest,
                         ::testing::Values(FailureCase{"ClickThenSpace", true, false},
                                           FailureCase{"SpaceThenClick", false, true}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(MainWindowTest, spaceActsRightAfterAToolbarClickWithoutFocusMoving) {
    Click("ToolButton2");
    EXPECT_EQ(QApplication::focusWidget(), form.get());
    Key(Qt::Key_Space);
    EXPECT_EQ(State(), kStopped);
}

TEST_F(MainWindowTest, settingsCancelledKeepTheIntervalAndRedrawAtTheCellSize) {
    double shownDelay = -1;
    QWidget* dialog = nullptr;
    WhileModal([&](QWidget* modal) {
        dialog = modal;
        shownDelay = Make::Form2->DelaySeconds;
        Make::Form2->reject();
    });
    Click("ToolButton1");

    EXPECT_EQ(dialog, Make::Form2);
    EXPECT_DOUBLE_EQ(shownDelay, 0.01);
    EXPECT_EQ(form->Timer1->Interval(), 10u);
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_EQ(ScreenMismatch(32), QString());
    // The main window is active again, and Space acts at once.
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    Key(Qt::Key_Space);
    EXPECT_EQ(State(), kRunning);
}

struct DelayCase {
    const char* name;
    double delaySeconds;
    std::uint32_t interval;
};
void PrintTo(const DelayCase& row, std::ostream* out) {
    *out << row.name;
}

class SettingsDelayTest : public MainWindowTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(SettingsDelayTest, delayLeftInTheDialogBecomesTheInterval) {
    WhileModal([](QWidget*) {
        Make::Form2->DelaySeconds = GetParam().delaySeconds;
        Make::Form2->reject();
    });
    Click("ToolButton1");
    EXPECT_EQ(form->Timer1->Interval(), GetParam().interval);
    EXPECT_TRUE(messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Delays, SettingsDelayTest,
                         ::testing::Values(DelayCase{"OneAndAHalfSeconds", 1.5, 1500u},
                                           DelayCase{"HalfRoundsToEven", 0.0625, 62u},
                                           DelayCase{"BelowHalfAMillisecond", 0.0004, 0u},
                                           DelayCase{"TheLongestTheTimerRuns", 4294967.295, 4294967295u}),
                         [](const auto& row) { return std::string(row.param.name); });

class UnusableDelayTest : public MainWindowTest, public ::testing::WithParamInterface<DelayCase> {};

// A delay whose milliseconds the timer cannot take is never wrapped into a short interval: the settings
// dialog refuses such a delay, and should one reach the main window all the same, it leaves timer and board
// alone.
TEST_P(UnusableDelayTest, leavesTimerAndBoardAlone) {
    WhileModal([](QWidget*) {
        Make::Form2->DelaySeconds = GetParam().delaySeconds;
        Make::Form2->reject();
    });
    Click("ToolButton1");

    EXPECT_EQ(messages, QStringList{u"Invalid floating point operation"_s});
    EXPECT_EQ(form->Timer1->Interval(), 10u);
    EXPECT_FALSE(form->Timer1->Enabled());
    // No repaint at CellSize: the board of the first paint is still there.
    EXPECT_EQ(ScreenMismatch(30), QString());
    Key(Qt::Key_Space);
    EXPECT_EQ(State(), kRunning);
}

INSTANTIATE_TEST_SUITE_P(Delays, UnusableDelayTest,
                         ::testing::Values(DelayCase{"BeyondSixtyFourBits", 1e16, 0},
                                           DelayCase{"MinusOneSecondOnceNearly50Days", -1.0, 0},
                                           DelayCase{"OneMillisecondPastTheLongestOnce1ms", 4294967.297, 0},
                                           DelayCase{"FiveBillionMs", 5e6, 0}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(MainWindowTest, settingsKeepARunningTimerRunning) {
    form->Timer1->SetEnabled(true);
    WhileModal([](QWidget*) {
        Make::Form2->DelaySeconds = 0.02;
        Make::Form2->reject();
    });
    form->ToolButton1Click(form.get());
    EXPECT_TRUE(form->Timer1->Enabled());
    EXPECT_EQ(form->Timer1->RemainingTime(), 20);
}

TEST_F(MainWindowTest, aboutOpensModallyAndLeavesTheMainWindowActive) {
    QWidget* dialog = nullptr;
    WhileModal([&](QWidget* modal) {
        dialog = modal;
        // The dialog refuses every close request until its own button is pressed.
        About::Form3->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    });
    Click("ToolButton5");

    EXPECT_EQ(dialog, About::Form3);
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    Key(Qt::Key_Space);
    EXPECT_EQ(State(), kRunning);
}

// A close request for the main window while a modal dialog is open, from each source there is.
enum class CloseSource { Compositor, WindowSystem, Program };

struct BlockedCloseCase {
    const char* name;
    bool about; // the About dialog, else the settings dialog
    CloseSource source;
};
void PrintTo(const BlockedCloseCase& row, std::ostream* out) {
    *out << row.name;
}

class BlockedCloseTest : public MainWindowTest, public ::testing::WithParamInterface<BlockedCloseCase> {};

TEST_P(BlockedCloseTest, theMainWindowStaysAndSoDoesTheDialog) {
    const BlockedCloseCase& row = GetParam();
    QWidget* const expected = row.about ? static_cast<QWidget*>(About::Form3) : Make::Form2;
    bool mainVisible = false;
    QWidget* modalAfter = nullptr;
    WhileModal([&](QWidget* dialog) {
        switch (row.source) {
        case CloseSource::Compositor:
            // A Wayland compositor's close request reaches the window as QWindow::close().
            form->windowHandle()->close();
            break;
        case CloseSource::WindowSystem:
            QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
                form->windowHandle());
            break;
        case CloseSource::Program:
            form->close();
            break;
        }
        QCoreApplication::sendPostedEvents();
        mainVisible = form->isVisible();
        modalAfter = dialog->isVisible() ? QApplication::activeModalWidget() : nullptr;
        // The dialog's own way out.
        if (row.about) {
            About::Form3->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        } else {
            Make::Form2->reject();
        }
    });
    Click(row.about ? "ToolButton5" : "ToolButton1");

    EXPECT_TRUE(mainVisible);
    EXPECT_EQ(modalAfter, expected);
    // Once the dialog has closed, the main window is as it was, and closes as before.
    EXPECT_TRUE(form->isVisible());
    Key(Qt::Key_Space);
    EXPECT_EQ(State(), kRunning);
    form->windowHandle()->close();
    EXPECT_FALSE(form->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Sources, BlockedCloseTest,
    ::testing::Values(BlockedCloseCase{"AboutCompositor", true, CloseSource::Compositor},
                      BlockedCloseCase{"AboutWindowSystem", true, CloseSource::WindowSystem},
                      BlockedCloseCase{"AboutProgram", true, CloseSource::Program},
                      BlockedCloseCase{"SettingsCompositor", false, CloseSource::Compositor},
                      BlockedCloseCase{"SettingsWindowSystem", false, CloseSource::WindowSystem},
                      BlockedCloseCase{"SettingsProgram", false, CloseSource::Program}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(MainWindowTest, windowFollowsTheWorkArea) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // A task bar 40 pixels tall along the top.
    const QRect workArea(0, 40, screen.width(), screen.height() - 40);
    SetWorkArea(workArea);
    EXPECT_EQ(form->geometry(), workArea);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(form->im->geometry(), QRect(2, 2, workArea.width() - 4, workArea.height() - 41));
    EXPECT_EQ(ScreenMismatch(30), QString());

    // While the animation runs, too.
    Key(Qt::Key_Space);
    SetWorkArea(QRect(100, 0, screen.width() - 100, screen.height()));
    EXPECT_EQ(form->geometry(), QRect(100, 0, screen.width() - 100, screen.height()));
}

TEST_F(MainWindowTest, windowFollowsThePrimaryScreenToAnotherMonitorAndBack) {
    QPlatformScreen* first = QGuiApplication::primaryScreen()->handle();
    const QRect firstArea = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect secondArea(firstArea.right() + 1, 0, 800, 600);
    auto* second = new SecondScreen(secondArea);
    QWindowSystemInterface::handleScreenAdded(second);

    QWindowSystemInterface::handlePrimaryScreenChanged(second);
    EXPECT_EQ(form->geometry(), secondArea);
    QWindowSystemInterface::handlePrimaryScreenChanged(first);
    EXPECT_EQ(form->geometry(), firstArea);
    // A task bar on the first monitor again, after it has been the primary one twice.
    const QRect workArea = firstArea.adjusted(0, 0, 0, -40);
    SetWorkArea(workArea);
    EXPECT_EQ(form->geometry(), workArea);
    QWindowSystemInterface::handleScreenRemoved(second);
}

TEST_F(MainWindowTest, eachScreenIsWatchedOnceHoweverOftenItBecomesThePrimaryOne) {
    QPlatformScreen* first = QGuiApplication::primaryScreen()->handle();
    const QRect firstArea = QGuiApplication::primaryScreen()->availableGeometry();
    auto* second = new SecondScreen(QRect(firstArea.right() + 1, 0, 800, 600));
    QWindowSystemInterface::handleScreenAdded(second);
    desktop::WorkAreaWatcher watcher;
    QWindowSystemInterface::handlePrimaryScreenChanged(second);
    QWindowSystemInterface::handlePrimaryScreenChanged(first);
    QWindowSystemInterface::handlePrimaryScreenChanged(second);
    QWindowSystemInterface::handlePrimaryScreenChanged(first);

    QSignalSpy changed(&watcher, &desktop::WorkAreaWatcher::Changed);
    SetWorkArea(firstArea.adjusted(0, 40, 0, 0));
    EXPECT_EQ(changed.count(), 1);
    QWindowSystemInterface::handleScreenRemoved(second);
}

TEST_F(MainWindowTest, workAreaSetBeforeTheFirstShowHoldsFromThere) {
    form.reset();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect workArea(0, 40, screen.width(), screen.height() - 40);
    SetWorkArea(workArea);
    Main::TForm1 other;
    EXPECT_EQ(other.geometry(), QRect(0, 0, screen.width(), screen.height() - 30));
    other.show();
    EXPECT_EQ(other.geometry(), workArea);
}

// The real loop: a close ends it with code 0, whatever the run state.
class ExitTest : public MainWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ExitTest, closingEndsTheLoopWithCodeZero) {
    const bool running = GetParam();
    if (running) {
        Key(Qt::Key_Space);
    }
    QMetaObject::invokeMethod(
        form.get(),
        [this, running] {
            if (running) {
                // A close request of the platform, as from the task bar.
                QWindowSystemInterface::handleCloseEvent(form->windowHandle());
            } else {
                QTest::mouseClick(Button("ToolButton3"), Qt::LeftButton);
            }
        },
        Qt::QueuedConnection);
    // Should the loop not end, this ends it with a code the test rejects.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(3); });
    guard.start(5000);

    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(ByButtonOrPlatform, ExitTest, ::testing::Values(false, true), [](const auto& row) {
    return std::string(row.param ? "PlatformWhileRunning" : "ExitButton");
});

} // namespace
