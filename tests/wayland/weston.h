// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "board/color.h"
#include "tests/e2e_support/e2e.h"

#include <chrono>
#include <optional>

#include <QImage>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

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
    // Everything it has written to its standard output and error so far.
    QString Printed() const;

private:
    bool Reap(int options);

    QString outputFile_;
    pid_t pid_ = -1;
    std::optional<int> status_;
    QString error_;
};

// A private weston with the desktop shell (panel on top) and pixman drawing, so that its screen can be read
// back; in the clean environment on user folders of its own, whose runtime folder holds its socket. Stopped
// on destruction.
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

    QString RuntimeDir() const { return folders_.RuntimeDir(); }
    static QString Socket();
    // The clean environment on `folders` for a Qt client of this weston: on the wayland platform, with this
    // weston's runtime folder and no X display.
    QProcessEnvironment ClientEnvironment(const e2e::UserFolders& folders) const;
    // The same on weston's own user folders, for its own clients.
    QProcessEnvironment ClientEnvironment() const { return ClientEnvironment(folders_); }
    // The whole output as weston composes it now (RGB32); a null image if the screenshot failed.
    QImage Screenshot() const;
    // What weston wrote to its log so far.
    QString Log() const;

private:
    e2e::UserFolders folders_;
    std::optional<Child> server_;
    QString error_;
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
