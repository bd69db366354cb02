// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board/color.h"

#include <chrono>
#include <optional>

#include <QImage>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

namespace wayland_test {

using namespace std::chrono_literals;

// Why the Wayland tests cannot run on this machine (weston or Qt's Wayland platform plugin not installed);
// empty when they can.
QString MissingPieces();

// A child process started without Qt, so that it can exist before the application object: `command` runs in
// `folder` with `environment`, its standard output and error appended to `outputFile`. It dies with the test
// process, and is killed on destruction if still running.
class Child {
public:
    Child(const QStringList& command, const QProcessEnvironment& environment, const QString& folder,
          const QString& outputFile);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Empty when the process was started; else why not.
    QString error() const { return error_; }
    pid_t pid() const { return pid_; }
    bool Running();
    // Waits for the process to end; returns its exit code, or -1 if it did not end in time or died of a
    // signal.
    int WaitForExit(std::chrono::milliseconds timeout);
    void Signal(int signal);

private:
    bool Reap(int options);

    pid_t pid_ = -1;
    std::optional<int> status_;
    QString error_;
};

// A private weston with the desktop shell (panel on top) and pixman drawing, so that its screen can be read
// back; in a private runtime folder of mode 0700. Stopped on destruction.
class Weston {
public:
    // Headless: one output of `output` size in memory and no seat at all. With `xDisplay`: one X window of
    // that size on that display, with a seat fed by the window's keyboard and pointer.
    explicit Weston(QSize output, const QString& xDisplay = {});
    ~Weston();
    Weston(const Weston&) = delete;
    Weston& operator=(const Weston&) = delete;

    // False when weston did not come up with its shell ready; error() says why.
    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }

    QString RuntimeDir() const { return runtimeDir_.path(); }
    static QString Socket();
    // The caller's environment for a Qt client of this weston: on the wayland platform, with no X display.
    QProcessEnvironment ClientEnvironment() const;
    // The whole output as weston composes it now (RGB32); a null image if the screenshot failed.
    QImage Screenshot() const;
    // What weston wrote to its log so far.
    QString Log() const;

private:
    QTemporaryDir runtimeDir_;
    std::optional<Child> server_;
    QString error_;
};

// Empty user folders: HOME and the XDG user folders point into one temporary folder.
class UserFolders {
public:
    UserFolders();
    QString Path() const { return home_.path(); }
    // `environment` with the user folders set to these.
    QProcessEnvironment Apply(QProcessEnvironment environment) const;
    // Sets them in the environment of this process.
    void ApplyHere() const;
    // Every file that something has written below the folders.
    QStringList Written() const;

private:
    QTemporaryDir home_;
};

// The paint box inside a main window at `window`: 2 pixels inside the panel, which lies below the 37-pixel
// toolbar unless the toolbar is hidden.
QRect PaintArea(const QRect& window, bool toolbar);

// A maximised main window on `screen` showing the board with `cell`-pixel cells below its toolbar: full
// width, from below whatever the compositor keeps at the top down to the bottom edge, its frame on both ends.
// Returns the window's bounds, or nothing if the screen shows no such window.
std::optional<QRect> MaximisedWindowOnScreen(const QImage& screen, int cell, board::Color first,
                                             board::Color second);

// The cell size of the exact board that `screen` shows inside `area`, if it shows one.
std::optional<int> BoardCellOnScreen(const QImage& screen, const QRect& area, board::Color first,
                                     board::Color second);

} // namespace wayland_test
