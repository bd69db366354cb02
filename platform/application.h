// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <exception>
#include <functional>
#include <utility>

#include <QApplication>

class QString;

namespace platform {

// The application object. Its event delivery is the program's default error handler: an error that leaves
// any event handler, also inside a modal dialog's loop, is shown in a message box with its own text, and the
// program runs on with its state as the handler left it.
//
// While a modal dialog is open, every window it blocks refuses every close request, whatever its source.
//
// It readies the desktop session before Qt's platform starts (desktop::ReadySession): no session bus is
// started for it, and a start without a usable display ends with one line that says so. Qt's own translations
// for the user's locale are loaded.
class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);
    ~Application() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Ends the desktop session that the constructor readied, and hands `exitCode`, the event loop's, back to
    // main(): on Wayland the process ends here.
    int Finish(int exitCode);
};

// Shows the error's own text in a message box, as the default error handler does. Returns when the box is
// closed, or at once while a box with the same text is already open.
void ShowError(const std::exception& error);

// Runs one of the program's event handlers and shows an error that leaves it, as the default error handler
// does. Call it where the toolkit calls in (slots, event overrides): the toolkit's own frames do not clean up
// after an exception unwinding through them, so it must stop here; notify() only catches what slips past.
template <class Handler>
void RunHandler(Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
        ShowError(error);
    }
}

// Connects `signal` of `sender` to `handler`, which runs through RunHandler. A queued handler runs on the
// next turn of the event loop, after the code that emitted the signal has returned: an accessibility action
// that presses a button gets its answer at once, even when the handler then runs a modal dialog.
template <class Sender, class Signal, class Handler>
void ConnectHandler(Sender* sender, Signal signal, QObject* context, Handler handler,
                    Qt::ConnectionType type = Qt::AutoConnection) {
    QObject::connect(
        sender, signal, context, [handler] { RunHandler(handler); }, type);
}

// Shows `text` in the platform's simple modal message box: one OK button, no icon. Returns when it is closed.
void ShowMessage(QWidget* parent, const QString& text);

// Replaces the box of ShowMessage (and so of the error handler) for tests; an empty function restores it.
using MessageHook = std::function<void(QWidget* parent, const QString& text)>;
void SetMessageHook(MessageHook hook);

} // namespace platform
