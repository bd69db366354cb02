// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real program on a screen reader's bus: a real AT-SPI client presses the toolbar buttons that open the
// dialogs, and its press is answered while the dialog is open.

#include "tests/e2e_support/accessibility.h"
#include "tests/e2e_support/e2e.h"
#include "tests/settings/qstring_printer.h"

#include <memory>
#include <ostream>
#include <string>

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

using e2e::AccessibilityBus;
using e2e::Helper;

struct PressCase {
    const char* name;
    QString button;
    QString dialog;
    QString closer;
};
void PrintTo(const PressCase& row, std::ostream* out) {
    *out << row.name;
}

class ToolbarPressTest : public ::testing::TestWithParam<PressCase> {};

TEST_P(ToolbarPressTest, isAnsweredWhileItsModalDialogIsOpen) {
    const PressCase& row = GetParam();
    e2e::XServer server(QSize(1024, 768));
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    AccessibilityBus bus(server);
    ASSERT_TRUE(bus.ok()) << "no accessibility bus";
    e2e::App app(server, QStringLiteral(KL_APP_PATH), bus.ForProgram());
    ASSERT_FALSE(app.waitForWindow(u"Клетник"_s).isEmpty());

    // Debian's own interpreter, which has the AT-SPI bindings.
    Helper reader(u"/usr/bin/python3"_s,
                  {QStringLiteral(KL_PRESS_SCRIPT), row.button, row.dialog, row.closer},
                  bus.environment(server));
    ASSERT_EQ(reader.NextLine(), u"answered"_s) << reader.Complaint();
    ASSERT_EQ(reader.NextLine(), u"open"_s) << reader.Complaint();

    // The dialog is modal while the answered press has left it open.
    const QStringList dialogs = e2e::WindowsTitled(server, row.dialog);
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(e2e::Run(server, {u"xprop"_s, u"-id"_s, dialogs.first(), u"_NET_WM_STATE"_s})
                    .out.contains(u"_NET_WM_STATE_MODAL"_s));

    reader.process().write("\n");
    EXPECT_EQ(reader.NextLine(), u"closed"_s) << reader.Complaint();
    EXPECT_TRUE(reader.process().waitForFinished(10000));
    EXPECT_EQ(reader.process().exitCode(), 0);
    EXPECT_EQ(app.process().state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(ThroughAtSpi, ToolbarPressTest,
                         ::testing::Values(PressCase{"Settings", u"Настройки"_s, u"Настройки"_s, u"Отмена"_s},
                                           PressCase{"About", u"О программе"_s, u"О программе"_s,
                                                     u"Молодцы!!!"_s}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
