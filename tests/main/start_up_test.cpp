// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "board/color.h"
#include "board/params.h"
#include "ui/about/about_dialog.h"
#include "ui/main/main_window.h"
#include "ui/main/start_up.h"
#include "ui/settings/settings_dialog.h"

#include <functional>
#include <ostream>
#include <string>

#include <QCoreApplication>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

TEST(CreateFormsTest, threeHiddenWindowsInTheirGlobalsUntilTheOwnerLetsGo) {
    Main::Forms forms = Main::CreateForms();

    ASSERT_EQ(Main::Form1, forms.get());
    ASSERT_NE(Make::Form2, nullptr);
    ASSERT_NE(About::Form3, nullptr);
    // The main window's create handler has run; the dialogs belong to it.
    EXPECT_EQ(Main::Form1->Board, (board::BoardParams{board::clBlue, board::clYellow, 2, 32, 30, 170}));
    EXPECT_EQ(Make::Form2->parentWidget(), Main::Form1);
    EXPECT_EQ(About::Form3->parentWidget(), Main::Form1);
    EXPECT_FALSE(Main::Form1->isVisible());
    EXPECT_FALSE(Make::Form2->isVisible());
    EXPECT_FALSE(About::Form3->isVisible());

    forms.reset();
    EXPECT_EQ(Main::Form1, nullptr);
    EXPECT_EQ(Make::Form2, nullptr);
    EXPECT_EQ(About::Form3, nullptr);
}

// Ends the event loop with -1 after `turnsLeft` more of its turns, unless `context` is gone by then: a loop
// that should have ended fails the test instead of hanging it.
void EndLoopAfter(QObject* context, int turnsLeft) {
    QMetaObject::invokeMethod(
        context,
        [context, turnsLeft] {
            if (turnsLeft > 0) {
                EndLoopAfter(context, turnsLeft - 1);
                return;
            }
            ADD_FAILURE() << "the event loop did not end";
            QCoreApplication::exit(-1);
        },
        Qt::QueuedConnection);
}

struct LoopEnd {
    const char* name;
    std::function<void()> end;
    int exitCode;

    friend void PrintTo(const LoopEnd& row, std::ostream* out) { *out << row.name; }
};

class RunTest : public ::testing::TestWithParam<LoopEnd> {};

TEST_P(RunTest, showsOnlyTheMainWindowAndReturnsTheLoopsExitCodeWithTheWindowsGone) {
    QObject guard;
    bool mainShown = false;
    bool dialogsHidden = false;
    // Runs once the loop runs, with the windows created.
    QMetaObject::invokeMethod(
        &guard,
        [&] {
            mainShown = Main::Form1 != nullptr && Main::Form1->isVisible();
            dialogsHidden = Make::Form2 != nullptr && !Make::Form2->isVisible() && About::Form3 != nullptr &&
                            !About::Form3->isVisible();
            GetParam().end();
            EndLoopAfter(&guard, 500);
        },
        Qt::QueuedConnection);

    EXPECT_EQ(Main::Run(), GetParam().exitCode);

    EXPECT_TRUE(mainShown);
    EXPECT_TRUE(dialogsHidden);
    EXPECT_EQ(Main::Form1, nullptr);
    EXPECT_EQ(Make::Form2, nullptr);
    EXPECT_EQ(About::Form3, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    LoopEnds, RunTest,
    ::testing::Values(
        // The user's way out: closing the main window ends the loop with 0.
        LoopEnd{"ExitButton", [] { Main::Form1->findChild<QToolButton*>(u"ToolButton3"_s)->click(); }, 0},
        // Whatever code the loop ends with is the one handed back.
        LoopEnd{"ExitWithCode3", [] { QCoreApplication::exit(3); }, 3}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
