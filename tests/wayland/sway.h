// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "tests/e2e_support/e2e.h"
#include "tests/wayland/weston.h"

#include <optional>

#include <QImage>
#include <QJsonObject>
#include <QPoint>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>

namespace wayland_test {

// Why the sway tests cannot run on this machine; empty when they can.
QString SwayMissingPieces();

// The command that runs `command` as an unprivileged user when this process is root (sway refuses root, and
// its clients then run as the same user); `command` itself otherwise.
QStringList AsUser(const QStringList& command);
// Hands `path` and everything below it to the user that AsUser runs as; true when nothing needed doing.
bool GiveToUser(const QString& path);

// A private sway with pixman drawing, its configuration the lines of `config`, on user folders of its own
// whose runtime folder holds its sockets; stopped on destruction. Its one output is a window of `output` size
// on a private Xvfb, whose pointer and keyboard give sway a seat: a headless sway has none, and takes neither
// the clicks of its IPC nor any but a virtual keyboard's keys.
class Sway {
public:
    explicit Sway(QSize output, const QStringList& config = {});
    ~Sway();
    Sway(const Sway&) = delete;
    Sway& operator=(const Sway&) = delete;

    // The name of its output.
    static QString Output();
    // False when sway did not come up with its IPC socket; error() says why.
    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }

    QString RuntimeDir() const { return folders_.RuntimeDir(); }
    // The clean environment on `folders` for a Qt client of this sway.
    QProcessEnvironment ClientEnvironment(const e2e::UserFolders& folders) const;

    // Runs swaymsg with `arguments`; its standard output, or nothing if it failed.
    std::optional<QString> Message(const QStringList& arguments) const;
    // The node tree; an empty object if sway did not answer.
    QJsonObject Tree() const;
    // The first view in the tree whose app id is `appId`, or an empty object.
    QJsonObject View(const QString& appId) const;
    // The whole output as sway composes it now, in the output's device pixels (RGB32); null on failure.
    QImage Screenshot() const;
    // Keys typed through wtype's virtual keyboard: `arguments` as wtype takes them ("-M alt -k F4 -m alt").
    bool Type(const QStringList& arguments) const;
    // A click of the left button at `at`, in the layout's coordinates.
    bool Click(QPoint at) const;
    // What sway wrote so far.
    QString Log() const;

private:
    QProcessEnvironment ToolEnvironment() const;

    e2e::XServer x_;
    e2e::UserFolders folders_;
    std::optional<Child> server_;
    QString display_;
    QString socket_;
    QString error_;
};

} // namespace wayland_test
