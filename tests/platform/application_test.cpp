// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "errors/error.h"
#include "platform/application.h"

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// Runs `action` from the event loop, as an event handler would.
template <typename F>
void Post(QObject* context, F action) {
    QMetaObject::invokeMethod(context, action, Qt::QueuedConnection);
}

class ErrorHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetMessageHook([this](QWidget*, const QString& text) {
            shown.append(text);
            if (onShow) {
                onShow();
            }
        });
    }
    void TearDown() override { platform::SetMessageHook({}); }

    QObject context;
    QStringList shown;
    std::function<void()> onShow;
};

TEST_F(ErrorHandlerTest, errorLeavingAHandlerIsShownAndTheProgramGoesOn) {
    int state = 0;
    Post(&context, [&] {
        state = 1;
        throw errors::Error("Что-то пошло не так");
    });
    Post(&context, [&] { state += 10; });
    QCoreApplication::sendPostedEvents();

    EXPECT_EQ(shown, QStringList{u"Что-то пошло не так"_s});
    // What the failing handler did before the error stays done, and the next event still runs.
    EXPECT_EQ(state, 11);
}

TEST_F(ErrorHandlerTest, sameErrorWhileItsBoxIsOpenDoesNotStackASecondBox) {
    const auto fail = [] { throw errors::Error("Not enough timers available"); };
    int repeats = 0;
    onShow = [&] {
        // The box's own loop meets the same error again (a tick, a repaint) before the user closes it.
        if (repeats++ == 0) {
            Post(&context, fail);
            Post(&context, fail);
            Post(&context, [] { throw errors::Error("другая ошибка"); });
            QCoreApplication::sendPostedEvents();
        }
    };
    Post(&context, fail);
    QCoreApplication::sendPostedEvents();

    EXPECT_EQ(shown, (QStringList{u"Not enough timers available"_s, u"другая ошибка"_s}));

    // Once the box has closed, the same error gets a box again.
    shown.clear();
    Post(&context, fail);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shown, QStringList{u"Not enough timers available"_s});
}

TEST_F(ErrorHandlerTest, errorStoppedAtTheHandlerLeavesTheClickedButtonUsable) {
    QPushButton button(u"Пуск"_s);
    button.show();
    int runs = 0;
    QObject::connect(&button, &QPushButton::clicked, &button, [&] {
        platform::RunHandler([&] {
            ++runs;
            throw errors::Error("Not enough timers available");
        });
    });

    // A real press and release each time: the toolkit's mouse delivery must finish normally around the error.
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);

    EXPECT_EQ(runs, 2);
    EXPECT_EQ(shown, (QStringList{u"Not enough timers available"_s, u"Not enough timers available"_s}));
    EXPECT_FALSE(button.isDown());
}

TEST_F(ErrorHandlerTest, errorInsideAModalLoopLeavesTheDialogRunning) {
    QDialog dialog;
    Post(&dialog, [] { throw errors::Error("внутри диалога"); });
    bool stillRunning = false;
    Post(&dialog, [&] {
        stillRunning = dialog.isVisible();
        dialog.accept();
    });

    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(shown, QStringList{u"внутри диалога"_s});
    EXPECT_TRUE(stillRunning);
}

TEST(ShowMessageTest, plainBoxWithTheTextAndOneOkButton) {
    QString text;
    QMessageBox::Icon icon = QMessageBox::Critical;
    qsizetype buttons = 0;
    QObject context;
    Post(&context, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            ADD_FAILURE() << "no message box is open";
            return;
        }
        text = box->text();
        icon = box->icon();
        buttons = box->buttons().size();
        box->button(QMessageBox::Ok)->click();
    });

    platform::ShowMessage(nullptr, u"Некорректный ввод!"_s);

    EXPECT_EQ(text, u"Некорректный ввод!"_s);
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_EQ(buttons, 1);
}

} // namespace
