// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "tests/e2e_support/e2e.h"

#include <memory>
#include <string>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What a screen reader sees of the program: a session bus with the accessibility bus on it.
namespace e2e {

// A process of the session, ended on destruction.
class Helper {
public:
    Helper(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment);
    ~Helper();
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    QProcess& process() { return process_; }

    // Waits for the next whole line on standard output; empty when none came.
    QString NextLine();

    // What the process said on standard error, once it has ended.
    std::string Complaint();

private:
    QProcess process_;
};

// A session bus with the accessibility bus on it, switched on as a screen reader does.
class AccessibilityBus {
public:
    explicit AccessibilityBus(const XServer& server);

    bool ok() const { return enabled_; }
    QString Address() const { return address_; }

    // The server's environment with this session bus given.
    QProcessEnvironment environment(const XServer& server) const;

    // What the program needs in its environment to be on this bus.
    QProcessEnvironment ForProgram() const;

private:
    std::unique_ptr<Helper> daemon_;
    std::unique_ptr<Helper> launcher_;
    QString address_;
    bool enabled_ = false;
};

} // namespace e2e
