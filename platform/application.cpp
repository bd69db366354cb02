// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/application.h"

#include "desktop/session.h"
#include "desktop/window_keeper.h"

#include <exception>
#include <utility>

#include <QEvent>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace platform {

using namespace Qt::StringLiterals;

namespace {

MessageHook& InstalledMessageHook() {
    static MessageHook hook;
    return hook;
}

// Whether `receiver` is a window that a modal dialog of the program keeps input from.
bool BlockedByModalDialog(const QObject* receiver) {
    if (!receiver->isWidgetType()) {
        return false;
    }
    const auto* window = static_cast<const QWidget*>(receiver);
    const QWidget* modal = QApplication::activeModalWidget();
    return window->isWindow() && modal != nullptr && modal != window && !modal->isAncestorOf(window);
}

// Texts of the error boxes open right now, innermost last.
QStringList& OpenErrorTexts() {
    static QStringList texts;
    return texts;
}

} // namespace

Application::Application(int& argc, char** argv) : QApplication(desktop::ReadySession(argc, argv), argv) {
    desktop::SessionStarted();
    desktop::LoadQtTranslations(*this);
}

Application::~Application() = default;

int Application::Finish(int exitCode) {
    return desktop::FinishSession(exitCode);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    // Qt refuses a window system's close request for a window that a modal dialog blocks, but a Wayland
    // compositor's comes as QWindow::close(), which it lets through: the main window would close under its
    // open dialog, and the program end. While a modal dialog is open, the only ways out stay its own.
    if (event->type() == QEvent::Close && BlockedByModalDialog(receiver)) {
        event->ignore();
        return true;
    }
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowError(error);
        return false;
    }
}

void ShowError(const std::exception& error) {
    const QString text = QString::fromUtf8(error.what());
    // The box runs its own loop; an error that repeats there (a tick, a repaint) must not stack a second box
    // with the same text on the first.
    if (OpenErrorTexts().contains(text)) {
        return;
    }
    OpenErrorTexts().append(text);
    struct Pop {
        ~Pop() { OpenErrorTexts().removeLast(); }
    } pop;
    QWidget* parent = QApplication::activeModalWidget();
    if (parent == nullptr) {
        parent = QApplication::activeWindow();
    }
    ShowMessage(parent, text);
}

void ShowMessage(QWidget* parent, const QString& text) {
    if (InstalledMessageHook()) {
        InstalledMessageHook()(parent, text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    desktop::KeepWindow(&box, desktop::WindowKind::Dialog);
    box.exec();
}

void SetMessageHook(MessageHook hook) {
    InstalledMessageHook() = std::move(hook);
}

} // namespace platform
