// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window in-process on Qt's Wayland platform, against a private headless weston: the windows built
// as the entry point builds them, the real event loop, the real timer, and keys through the platform window.

#include "board/oscillation.h"
#include "board/params.h"
#include "desktop/session.h"
#include "platform/application.h"
#include "platform/paint_box.h"
#include "platform/timer.h"
#include "tests/main/board_rule.h"
#include "tests/support/shown_pixels.h"
#include "tests/wayland/weston.h"
#include "ui/main/main_window.h"
#include "ui/main/start_up.h"
#include "ui/settings/settings_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr QSize kOutput(1280, 800);

// Why the tests cannot run here; empty when they can.
QString& SkipReason() {
    static QString reason;
    return reason;
}

wayland_test::Weston*& Compositor() {
    static wayland_test::Weston* weston = nullptr;
    return weston;
}

// Every warning Qt reports, the Wayland plugin's among them; still printed as usual.
QStringList& Warnings() {
    static QStringList warnings;
    return warnings;
}
QtMessageHandler previousHandler = nullptr;

void RecordMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg) {
        Warnings().append(QString::fromLatin1(context.category) + u": "_s + message);
    }
    previousHandler(type, context, message);
}

class WaylandMainWindowTest : public ::testing::Test {
public:
    void SetUp() override {
        if (!SkipReason().isEmpty()) {
            GTEST_SKIP() << SkipReason().toStdString();
        }
        ASSERT_TRUE(QGuiApplication::platformName().startsWith(u"wayland"_s))
            << QGuiApplication::platformName().toStdString();
        Warnings().clear();
        platform::SetMessageHook([this](QWidget*, const QString& text) { messages.append(text); });

        // The three windows as the entry point creates them, then its show.
        form = Main::CreateForms();
        createdSize = form->size();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        onScreen = WaitForScreen(form->Board.MinCellSize);
        ASSERT_TRUE(onScreen.has_value()) << "weston never showed the window maximised with the board";
    }

    void TearDown() override {
        if (!SkipReason().isEmpty()) {
            return;
        }
        form.reset();
        platform::SetMessageHook({});
        QCoreApplication::processEvents();
        EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join(u'\n').toStdString();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    }

    // Waits, with the event loop running, until weston's screen shows the window maximised at the size the
    // program has, with the board of `cell`-pixel cells below the toolbar; returns its bounds there.
    std::optional<QRect> WaitForScreen(int cell) {
        std::optional<QRect> window;
        const bool shown = QTest::qWaitFor(
            [&] {
                window = wayland_test::MaximisedWindowOnScreen(Compositor()->Screenshot(), cell,
                                                               form->Board.Color1, form->Board.Color2);
                return window.has_value() && window->size() == form->size();
            },
            10000);
        return shown ? window : std::nullopt;
    }

    QToolButton* Button(const char* name) {
        auto* button = form->findChild<QToolButton*>(QString::fromLatin1(name));
        EXPECT_NE(button, nullptr) << name;
        return button;
    }
    bool ToolbarVisible() const { return form->findChild<QWidget*>(u"ToolBar1"_s)->isVisible(); }

    QString BufferMismatch(int cell) const {
        return testing_board::BoardMismatch(testing_support::ShownPixels(*form->im),
                                            QRect(0, 0, form->im->Width(), form->im->Height()), cell,
                                            form->Board.Color1, form->Board.Color2);
    }

    Main::Forms form;
    QSize createdSize;
    std::optional<QRect> onScreen;
    QStringList messages;
};

TEST_F(WaylandMainWindowTest, maximisedWithoutFrameAndDrawnForTheSizeTheCompositorGave) {
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(form->windowHandle()->windowStates().testFlag(Qt::WindowMaximized));

    // Weston keeps its panel along the top out of a maximised window: the window fills the rest of the
    // output.
    EXPECT_GT(onScreen->top(), 0);
    EXPECT_EQ(onScreen->bottom(), kOutput.height() - 1);
    EXPECT_EQ(onScreen->width(), kOutput.width());
    // The panel is 32 pixels tall, so the window (800 - 32 = 768) came out shorter than the bounds that the
    // create handler gave it (800 - 30 = 770): the compositor resized it after the show, and the paint box
    // was repainted for the new size.
    EXPECT_NE(form->size(), createdSize);
    EXPECT_EQ(form->im->Width(), form->width() - 4);
    EXPECT_EQ(form->im->Height(), form->height() - 41);
    EXPECT_TRUE(BufferMismatch(form->Board.MinCellSize).isEmpty())
        << BufferMismatch(form->Board.MinCellSize).toStdString();
}

TEST_F(WaylandMainWindowTest, spaceRunsTheAnimationOnTheRealTimerForTwentyTicksAndStopsIt) {
    int ticks = 0;
    QObject::connect(form->Timer1, &platform::Timer::Tick, form.get(), [&ticks] { ++ticks; });
    const board::BoardParams before = form->Board;

    QTest::keyClick(form->windowHandle(), Qt::Key_Space);
    EXPECT_TRUE(form->Timer1->Enabled());
    EXPECT_FALSE(ToolbarVisible());

    // A tick every 10 ms: twenty come within a fifth of a second, and well within the limit even in a slow
    // sanitizer build on a loaded machine.
    ASSERT_TRUE(QTest::qWaitFor([&ticks] { return ticks > 20; }, 20000)) << ticks << " ticks";
    // Each tick moved the cell size exactly one step of the oscillation.
    board::BoardParams expected = before;
    for (int tick = 0; tick < ticks; ++tick) {
        board::AdvanceCellSize(expected);
    }
    EXPECT_EQ(form->Board.CellSize, expected.CellSize);
    EXPECT_EQ(form->Board.Step, expected.Step);
    // With the toolbar gone the paint box fills the window, and holds the board of the last tick.
    EXPECT_EQ(form->im->Width(), form->width() - 4);
    EXPECT_EQ(form->im->Height(), form->height() - 4);
    EXPECT_TRUE(BufferMismatch(form->Board.CellSize).isEmpty())
        << BufferMismatch(form->Board.CellSize).toStdString();

    QTest::keyClick(form->windowHandle(), Qt::Key_Space);
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_TRUE(ToolbarVisible());
    const std::optional<QRect> stopped = WaitForScreen(form->Board.MinCellSize);
    ASSERT_TRUE(stopped.has_value()) << "no board at the minimum cell size below the toolbar after the stop";
    EXPECT_EQ(*stopped, *onScreen);
    EXPECT_TRUE(BufferMismatch(form->Board.MinCellSize).isEmpty())
        << BufferMismatch(form->Board.MinCellSize).toStdString();
}

TEST_F(WaylandMainWindowTest, exitButtonEndsTheLoopWithCodeZero) {
    QMetaObject::invokeMethod(
        form.get(), [this] { QTest::mouseClick(Button("ToolButton3"), Qt::LeftButton); },
        Qt::QueuedConnection);
    // Should the loop not end, this ends it with a code the test rejects.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(3); });
    guard.start(5000);

    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(form->isVisible());
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    // As the entry point does, before the application object exists.
    desktop::KeepSettingsInMemory();
    std::optional<e2e::UserFolders> folders(std::in_place);
    folders->ApplyHere();

    std::unique_ptr<wayland_test::Weston> weston;
    SkipReason() = wayland_test::MissingPieces();
    if (SkipReason().isEmpty()) {
        weston = std::make_unique<wayland_test::Weston>(kOutput);
        if (!weston->ok()) {
            std::cerr << weston->error().toStdString() << '\n';
            return 1;
        }
        const QProcessEnvironment client = weston->ClientEnvironment();
        for (const QString& name : {u"WAYLAND_DISPLAY"_s, u"XDG_RUNTIME_DIR"_s, u"QT_QPA_PLATFORM"_s}) {
            setenv(name.toLocal8Bit().constData(), client.value(name).toLocal8Bit().constData(), 1);
        }
        unsetenv("DISPLAY");
        Compositor() = weston.get();
    } else {
        // Only so that the tests can report why they skip.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    previousHandler = qInstallMessageHandler(RecordMessage);

    auto app = std::make_unique<platform::Application>(argc, argv);
    const int result = RUN_ALL_TESTS();
    if (!weston) {
        return result;
    }
    // The entry point ends without Qt's teardown of its Wayland connection, which can deadlock in Qt 6.4, and
    // so does this. Weston must outlive the connection, or Qt ends the process on the break: it dies with the
    // process, and only its folder goes first.
    folders.reset();
    QDir(weston->RuntimeDir()).removeRecursively();
    std::fflush(nullptr);
    std::_Exit(result);
}
