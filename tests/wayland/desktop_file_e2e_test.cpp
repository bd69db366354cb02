// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The names by which a desktop finds the program's desktop file, and with it the program's name and icon: the
// X11 window class that GNOME matches against StartupWMClass, read from the real program under Xvfb.

#include "tests/e2e_support/e2e.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

const QString kDesktopFile = QStringLiteral(KL_SOURCE_DIR "/packaging/io.github.klyetnik.klyetnik.desktop");

// The value of `key` in the desktop file's main group; empty when it has none.
QString DesktopFileValue(const QString& key) {
    QFile file(kDesktopFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(key + u'=')) {
            return line.mid(key.size() + 1).trimmed();
        }
    }
    return {};
}

TEST(DesktopFile, theX11WindowClassIsTheStartupWmClassOfTheDesktopFile) {
    const QString startupClass = DesktopFileValue(u"StartupWMClass"_s);
    ASSERT_FALSE(startupClass.isEmpty()) << "no StartupWMClass in " << kDesktopFile.toStdString();

    e2e::XServer server(QSize(1280, 800));
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    e2e::App app(server, QStringLiteral(KL_APP_PATH));
    const QString window = app.waitForWindow(u"Клетник"_s);
    ASSERT_FALSE(window.isEmpty()) << "the main window never showed";

    // xprop prints: WM_CLASS(STRING) = "instance", "class"
    const e2e::RunResult result = e2e::Run(server, {u"xprop"_s, u"-id"_s, window, u"WM_CLASS"_s});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    QStringList names;
    for (const QRegularExpressionMatch& match :
         QRegularExpression(u"\"([^\"]*)\""_s).globalMatch(result.out)) {
        names.append(match.captured(1));
    }
    ASSERT_EQ(names.size(), 2) << result.out.toStdString();
    // GNOME tries the instance first, then the class.
    EXPECT_EQ(names.first(), startupClass) << result.out.toStdString();
}

} // namespace
