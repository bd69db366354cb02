// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/session.h"

#include "desktop/platform_kind.h"
#include "desktop/wayland.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QString>
#include <QTranslator>
#include <QtGlobal>

namespace desktop {

using namespace Qt::StringLiterals;

namespace {

// A message of Qt's, kept until the platform is up. The file, function and category names that a message's
// context points to are string literals, so that keeping the pointers is safe.
struct HeldMessage {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};

struct Held {
    QtMessageHandler previous = nullptr;
    std::vector<HeldMessage> messages;
    QByteArray failureLine;
};

Held& HeldState() {
    static Held state;
    return state;
}

void HoldBack(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        // Only the platform's start can end the process this early, and the user is told why in one line;
        // Qt's own explanation (reinstalling) would mislead. No abort, so no core dump either.
        std::fputs(HeldState().failureLine.constData(), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    HeldState().messages.push_back(
        {type, context.file, context.line, context.function, context.category, text});
}

} // namespace

int& ReadySession(int& argc) {
    KeepSettingsInMemory();
    // "disabled:" names no transport that libdbus knows, so a connection to the session bus fails at once,
    // without launching a bus; a bus that is given is used as before.
    if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArrayLiteral("disabled:"));
    }
    HeldState().failureLine = NoDesktopSessionLine(std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"));
    HeldState().previous = qInstallMessageHandler(HoldBack);
    return argc;
}

void SessionStarted() {
    // The Wayland app id: the name of the desktop file, by which the desktop finds the program's name and
    // icon.
    QGuiApplication::setDesktopFileName(u"io.github.klyetnik.klyetnik"_s);
    Held& state = HeldState();
    if (state.previous == nullptr) {
        return;
    }
    qInstallMessageHandler(state.previous);
    for (const HeldMessage& message : state.messages) {
        state.previous(message.type,
                       QMessageLogContext(message.file, message.line, message.function, message.category),
                       message.text);
    }
    state.messages.clear();
    state.previous = nullptr;
}

QByteArray NoDesktopSessionLine(const char* waylandDisplay, const char* x11Display) {
    const auto given = [](const char* value) { return value != nullptr && *value != '\0'; };
    QString tried;
    if (given(waylandDisplay)) {
        tried = u"WAYLAND_DISPLAY=%1"_s.arg(QString::fromLocal8Bit(waylandDisplay));
    }
    if (given(x11Display)) {
        if (!tried.isEmpty()) {
            tried += u", "_s;
        }
        tried += u"DISPLAY=%1"_s.arg(QString::fromLocal8Bit(x11Display));
    }
    const QString line =
        tried.isEmpty() ? u"Клетник: нужен графический сеанс рабочего стола (X11 или Wayland), а дисплей "
                          u"не задан: нет ни DISPLAY, ни WAYLAND_DISPLAY"_s
                        : u"Клетник: нужен графический сеанс рабочего стола (X11 или Wayland), а дисплей "
                          u"не отвечает: %1"_s.arg(tried);
    return line.toUtf8();
}

void KeepSettingsInMemory() {
    // No folder can be made below the null device, so settings are neither found nor saved there.
    const QString nowhere = u"/dev/null/settings"_s;
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
            QSettings::setPath(format, scope, nowhere);
        }
    }
}

void LoadQtTranslations(QCoreApplication& application) {
    auto* translator = new QTranslator(&application);
    if (translator->load(QLocale(), u"qtbase"_s, u"_"_s,
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

int FinishSession(int exitCode) {
    if (CurrentPlatform() == PlatformKind::Wayland) {
        wayland::EndProcess(exitCode);
    }
    return exitCode;
}

} // namespace desktop
