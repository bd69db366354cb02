// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "desktop/platform_kind.h"

#include <QByteArray>
#include <QList>

class QCoreApplication;

namespace desktop {

// The variables that decide which display Qt starts on (null where unset).
struct DisplayEnvironment {
    const char* qpaPlatform = nullptr;
    const char* sessionType = nullptr;
    const char* waylandDisplay = nullptr;
    const char* waylandSocket = nullptr;
    const char* runtimeDir = nullptr;
    const char* x11Display = nullptr;

    // This process's own.
    static DisplayEnvironment Current();
};

// Readies the process for a desktop session before the application object exists; lasts until
// SessionStarted(). It returns `argc`, so that it can run in the initialiser of the application object.
// - Where no session bus is given, none may be started on the program's behalf: libdbus would otherwise
//   launch one (and write below HOME) when Qt's accessibility bridge asks for the bus.
// - A session bus that does not answer in time is not used: the program starts without screen-reader support
//   and says so in one line, instead of waiting until the bus gives up.
// - The display that Qt will start on is asked first whether it answers; one that accepts the connection but
//   stays silent would hold Qt forever.
// - Qt's messages are held back meanwhile. Should the platform fail to start (no display given, or one that
//   does not answer), the user reads one line saying that a graphical desktop session is needed and which
//   platform and display were tried, and the process ends with status 1 instead of aborting.
// - Standard error may be a pipe that nobody reads any more: a write to it fails, and the process goes on.
// - Without XDG_RUNTIME_DIR, Qt's start would make a runtime folder in the temporary folder; it is kept from
//   doing so.
// - Settings stay in memory (KeepSettingsInMemory).
int& ReadySession(int& argc, char** argv);

// The platform is up: the messages held back go out, and Qt's own go through as before.
void SessionStarted();

// Qt's platform plugins that it tries in turn, the first that starts being used: the `-platform` argument,
// else QT_QPA_PLATFORM, else Wayland where a Wayland session or display is given, then X11.
QList<QByteArray> PlatformsQtTries(int argc, const char* const* argv, const DisplayEnvironment& environment);

// Which kind of desktop a plugin of Qt's (such as "xcb" or "wayland-egl") serves.
PlatformKind KindOfPlatform(const QByteArray& plugin);

// The one line for a start without a usable display, naming the platforms tried and their displays.
QByteArray NoDesktopSessionLine(const QList<QByteArray>& platforms, const DisplayEnvironment& environment);

// The one line for a session bus that does not answer, from its address.
QByteArray SilentBusLine(const char* address);

// Keeps every setting that Qt's own dialogs would read or write (the colour dialog's custom colours) in
// memory only: the program reads and writes no file. ReadySession does it; tests that make their own
// application object call it before that.
void KeepSettingsInMemory();

// Installs Qt's own translations for the user's locale, so that the colour dialog and the message box
// buttons speak the user's language as the rest of the program does.
void LoadQtTranslations(QCoreApplication& application);

// Hands the exit code of the event loop back to main(), after whatever the desktop needs at the end: on
// Wayland the process ends here.
int FinishSession(int exitCode);

} // namespace desktop
