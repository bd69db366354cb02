// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The colour dialog's custom colours live in memory only: with the user's folders pointing at an empty
// folder, a session that defines custom colours leaves it empty. Runs with a main of its own, because the
// settings location has to be fixed before the application object exists.
#include "board/params.h"
#include "desktop/session.h"
#include "tests/settings/qstring_printer.h"
#include "ui/settings/controls.h"
#include "ui/settings/settings_dialog.h"

#include <cstdlib>
#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QDirIterator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

QTemporaryDir* userFolder = nullptr;

// Every file and folder below the user's folder, hidden ones included.
QStringList Contents() {
    QStringList found;
    QDirIterator it(userFolder->path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        found.append(it.next());
    }
    return found;
}

// Runs `action` on the colour dialog once it is in front, looking again on later turns of the event loop.
void WhenColorDialogInFront(std::function<void(QColorDialog*)> action, int turnsLeft = 500) {
    QTimer::singleShot(0, qApp, [action = std::move(action), turnsLeft] {
        auto* front = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (front != nullptr && QApplication::activeWindow() == front) {
            action(front);
        } else if (turnsLeft > 0) {
            WhenColorDialogInFront(action, turnsLeft - 1);
        } else {
            ADD_FAILURE() << "the colour dialog never came to the front";
        }
    });
}

TEST(ColorMemoryTest, settingsAreLookedForNowhereOnDisk) {
    // The same kind of settings object through which the colour dialog reads its custom colours.
    for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
        QSettings settings(scope, u"QtProject"_s);
        EXPECT_TRUE(settings.fileName().startsWith(u"/dev/null/"_s)) << settings.fileName().toStdString();
        settings.setValue(u"probe"_s, 1);
        settings.sync();
        EXPECT_NE(settings.status(), QSettings::NoError) << "nothing can be saved there";
    }
    EXPECT_EQ(Contents(), QStringList{});
}

TEST(ColorMemoryTest, customColoursDefinedInASessionStayInMemoryAndLeaveTheUserFolderEmpty) {
    const QColor defined(0x10, 0x20, 0x30);
    {
        board::BoardParams board;
        Make::TForm2 dialog(board);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

        // The user adds a custom colour in the colour dialog, as its own button does it, and confirms.
        WhenColorDialogInFront([defined](QColorDialog* colorDialog) {
            colorDialog->setCurrentColor(defined);
            for (QAbstractButton* button : colorDialog->findChildren<QAbstractButton*>()) {
                if (button->text().contains(u"Custom"_s)) {
                    button->click();
                }
            }
            colorDialog->accept();
        });
        QTest::mouseClick(dialog.findChild<Make::Swatch*>(u"Label3"_s), Qt::LeftButton);
        EXPECT_EQ(QColorDialog::customColor(0).rgb(), defined.rgb());
        // The colour dialog, owned by the settings dialog, is destroyed here: that is when Qt saves.
    }
    EXPECT_EQ(QColorDialog::customColor(0).rgb(), defined.rgb()) << "kept for the rest of the run";
    EXPECT_EQ(Contents(), QStringList{});
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_FONT_DPI", "96", 0);
    QTemporaryDir runtimeDir;
    setenv("XDG_RUNTIME_DIR", QDir::toNativeSeparators(runtimeDir.path()).toLocal8Bit().constData(), 1);
    QTemporaryDir home;
    userFolder = &home;
    const QByteArray homePath = QDir::toNativeSeparators(home.path()).toLocal8Bit();
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        setenv(variable, homePath.constData(), 1);
    }

    desktop::KeepSettingsInMemory();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
