// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>

class QCoreApplication;

namespace desktop {

// Readies the process for a desktop session before the application object exists; lasts until
// SessionStarted(). It returns `argc`, so that it can run in the initialiser of the application object.
// - Where no session bus is given, none may be started on the program's behalf: libdbus would otherwise
//   launch one (and write below HOME) when Qt's accessibility bridge asks for the bus.
// - Qt's messages are held back meanwhile. Should the platform fail to start (no display given, or one that
//   does not answer), the user reads one line saying that a graphical desktop session is needed and which
//   display was tried, and the process ends with status 1 instead of aborting.
// - Settings stay in memory (KeepSettingsInMemory).
int& ReadySession(int& argc);

// The platform is up: the messages held back go out, and Qt's own go through as before.
void SessionStarted();

// The one line for a start without a usable display, from the values of WAYLAND_DISPLAY and DISPLAY (null
// where unset).
QByteArray NoDesktopSessionLine(const char* waylandDisplay, const char* x11Display);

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
