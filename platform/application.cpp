// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/application.h"

#include "platform/window_manager.h"

#include <exception>
#include <utility>

#include <QGuiApplication>
#include <QMessageBox>
#include <QString>
#include <QStringList>

namespace platform {

using namespace Qt::StringLiterals;

namespace {

MessageHook& InstalledMessageHook() {
    static MessageHook hook;
    return hook;
}

// Texts of the error boxes open right now, innermost last.
QStringList& OpenErrorTexts() {
    static QStringList texts;
    return texts;
}

} // namespace

Application::Application(int& argc, char** argv) : QApplication(ReadySession(argc), argv) {
    SessionStarted();
    LoadQtTranslations(*this);
}

Application::~Application() = default;

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowError(error);
        return false;
    }
}

bool CompositorPlacesWindows() {
    return QGuiApplication::platformName().startsWith(u"wayland"_s);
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
    AskWindowManager(&box, WindowKind::Dialog);
    box.exec();
}

void SetMessageHook(MessageHook hook) {
    InstalledMessageHook() = std::move(hook);
}

} // namespace platform
