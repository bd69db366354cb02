#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace e2e {

using namespace std::chrono_literals;

// A private Xvfb server on a free display, optionally with openbox as window manager. Stopped on destruction.
class XServer {
public:
    explicit XServer(QSize screen, bool windowManager = false);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // False when the server (or the window manager) did not come up; error() says why.
    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }

    QString display() const { return display_; }
    QSize size() const { return size_; }
    // The caller's environment with DISPLAY pointing at this server.
    QProcessEnvironment environment() const;
    // Where Xvfb keeps its frame buffer as an XWD file.
    QString frameBufferFile() const;

private:
    QSize size_;
    QTemporaryDir frameBufferDir_;
    QProcess server_;
    QProcess windowManager_;
    QString display_;
    QString error_;
};

struct RunResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a command on the server's display and waits for it (at most `timeout`).
RunResult Run(const XServer& server, const QStringList& command, std::chrono::milliseconds timeout = 20s);

// Runs xdotool with `args` on the server's display; returns its standard output, trimmed.
QString Xdotool(const XServer& server, const QStringList& args);

// The whole screen as it is now, read from the server's frame buffer (RGB32).
QImage GrabScreen(const XServer& server);

// Polls `condition` every 20 ms until it holds or `timeout` passes; returns whether it held.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s);

// The program under test, started on the server's display and killed on destruction if still running.
class App {
public:
    App(const XServer& server, const QString& program, const QProcessEnvironment& extraEnvironment = {});
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    QProcess& process() { return process_; }
    bool running() const { return process_.state() != QProcess::NotRunning; }
    // Waits for a visible window whose title is `title`; returns its X window id, or an empty string.
    QString waitForWindow(const QString& title, std::chrono::milliseconds timeout = 15s);
    // Waits for the process to end; returns its exit code, or -1 if it did not end in time or crashed.
    int waitForExit(std::chrono::milliseconds timeout = 10s);

private:
    const XServer& server_;
    QProcess process_;
};

} // namespace e2e
