// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace e2e {

using namespace std::chrono_literals;

// Empty user folders in one private temporary folder: a home folder with the freedesktop folders for
// configuration, data, cache and state inside it, and a runtime folder beside it that only its owner may
// enter.
class UserFolders {
public:
    UserFolders();

    // False when the folders could not be made.
    bool Ok() const { return ok_; }
    QString Path() const { return root_.path(); }
    QString RuntimeDir() const;
    // `environment` with HOME and the XDG user folders pointing at these.
    QProcessEnvironment Apply(QProcessEnvironment environment) const;
    // Sets them in the environment of this process, for tests that run the windows in-process.
    void ApplyHere() const;
    // Every file and folder below them that was not there when they were made, sorted.
    QStringList Written() const;

private:
    QTemporaryDir root_;
    QStringList made_;
    bool ok_ = false;
};

// A clean session on `folders`: nothing of the developer's own environment but the search path and the
// sanitizers' options, so that no Qt setting, style, theme, locale or home folder of the developer's reaches
// the program or the window manager. The locale is C.UTF-8 unless a test sets another; no session bus is
// given, as in a bare X session, where the program itself keeps libdbus from starting one.
QProcessEnvironment CleanEnvironment(const UserFolders& folders);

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
    // The clean environment on the server's own user folders (which the window manager uses), with DISPLAY
    // pointing at this server.
    QProcessEnvironment environment() const;
    // The clean environment on `folders`, with DISPLAY pointing at this server.
    QProcessEnvironment EnvironmentFor(const UserFolders& folders) const;
    // Where Xvfb keeps its frame buffer as an XWD file.
    QString frameBufferFile() const;

private:
    QSize size_;
    UserFolders folders_;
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

// Runs xdotool with `args` on the server's display; returns its standard output, trimmed. A search that finds
// no window returns an empty string; any other failure of xdotool throws, so that the test ends at once with
// xdotool's own message instead of waiting in vain for what the command should have done.
QString Xdotool(const XServer& server, const QStringList& args);

// The whole screen as it is now, read from the server's frame buffer (RGB32).
QImage GrabScreen(const XServer& server);

// Polls `condition` every 20 ms until it holds or `timeout` passes; returns whether it held.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s);

// The user's hands: the pointer moved to `to`; a click of the left button at `at`; keys pressed one after
// the other (xdotool key names, such as "ctrl+a" or "Return"); `text` typed character by character.
void MovePointerTo(const XServer& server, QPoint to);
void LeftClick(const XServer& server, QPoint at);
void PressKeys(const XServer& server, const QStringList& keys);
void TypeText(const XServer& server, const QString& text);

// The X window ids of the visible windows whose title is exactly `title`.
QStringList WindowsTitled(const XServer& server, const QString& title);
// Waits until no visible window has the title `title`; returns whether none had in time.
bool WaitForWindowGone(const XServer& server, const QString& title, std::chrono::milliseconds timeout = 10s);
// The X window id of the window that has the input focus, as the window manager reports it; empty while it
// reports none.
QString ActiveWindow(const XServer& server);
// The title of the window `id` as a window list shows it. A window that sets no title of its own gets the
// program's name there from Qt, but an empty legacy title, which is the one that WindowsTitled and
// App::waitForWindow search.
QString WindowTitle(const XServer& server, const QString& id);
// Whether the window `id` is mapped and viewable.
bool WindowViewable(const XServer& server, const QString& id);
// Where the client area of the window `id` lies on the screen (inside any window manager's frame); an
// empty rectangle when the window is unknown.
QRect ClientRect(const XServer& server, const QString& id);

// The work area that the window manager announces (_NET_WORKAREA, current desktop); empty when there is none.
QRect AnnouncedWorkArea(const XServer& server);
// Returns once the window manager has handled every request and input event sent before the call: it is
// asked to change the number of desktops, and that change is awaited.
bool WindowManagerRoundTrip(const XServer& server);

// A panel along the top (or the bottom) of the screen that reserves `height` rows with _NET_WM_STRUT_PARTIAL,
// as a task bar does, `width` pixels wide from the left edge (0: the whole screen). Gone on destruction.
class Panel {
public:
    enum class Edge { Top, Bottom };

    Panel(const XServer& server, int height, int width = 0, Edge edge = Edge::Top);
    ~Panel();
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    // Whether the panel is up.
    bool ok() const { return ok_; }

private:
    QProcess process_;
    bool ok_ = false;
};

// A desktop's settings daemon: the XSETTINGS manager of the server's screen, announcing Xft/DPI as `dpi`.
// Gone on destruction.
class XSettingsDaemon {
public:
    XSettingsDaemon(const XServer& server, int dpi);
    ~XSettingsDaemon();
    XSettingsDaemon(const XSettingsDaemon&) = delete;
    XSettingsDaemon& operator=(const XSettingsDaemon&) = delete;

    // Whether it owns the screen's settings.
    bool ok() const { return ok_; }
    // Announces a new Xft/DPI; returns once it is on the server.
    bool SetDpi(int dpi);

private:
    QProcess process_;
    bool ok_ = false;
};

// Sets Xft.dpi in the X resources of the server, as `xrdb -merge` does; returns whether xrdb succeeded.
bool MergeResourceDpi(const XServer& server, int dpi);

// Every file and folder below `folder`, hidden ones included, sorted.
QStringList FolderContents(const QString& folder);

// The program under test, started on the server's display in the clean environment on user folders of its
// own, with `extraEnvironment` added; killed on destruction if still running. A program that cannot be
// started throws, so that the test ends at once.
class App {
public:
    App(const XServer& server, const QString& program, const QProcessEnvironment& extraEnvironment = {},
        const QStringList& arguments = {});
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    QProcess& process() { return process_; }
    const UserFolders& Folders() const { return folders_; }
    bool running() const { return process_.state() != QProcess::NotRunning; }
    // Waits for a visible window whose title is `title`; returns its X window id, or an empty string.
    QString waitForWindow(const QString& title, std::chrono::milliseconds timeout = 15s);
    // Waits for the process to end; returns its exit code, or -1 if it did not end in time or crashed.
    int waitForExit(std::chrono::milliseconds timeout = 10s);

private:
    const XServer& server_;
    UserFolders folders_;
    QProcess process_;
};

// The screen as the program left it: the program is paused while the screen is read, so that no frame of
// an animation is half written.
QImage GrabStillScreen(const XServer& server, App& app);

} // namespace e2e

// Window managers besides openbox, and their workspaces.
namespace e2e {

// A session bus of the test's own, a child of the test: a bus that dbus-run-session starts outlives a program
// stopped from outside, and holds the test's output open after the test has ended. Stopped on destruction.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Its address for DBUS_SESSION_BUS_ADDRESS; empty when it did not start.
    QString address() const { return address_; }

private:
    QProcess process_;
    QString address_;
};

// A window manager started on a server that runs none of its own: "icewm", "fluxbox", "metacity", "xfwm4" or
// "kwin_x11". Those that want a session bus get a private one. Stopped on destruction.
class WindowManager {
public:
    WindowManager(const XServer& server, const QString& name);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // False when it did not take over the display in time; error() says why.
    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }

private:
    std::unique_ptr<PrivateBus> bus_;
    QProcess process_;
    QString error_;
};

// The workspace the window `id` is on (_NET_WM_DESKTOP; 0xFFFFFFFF for every one), or -1 when it has none.
qint64 DesktopOf(const XServer& server, const QString& id);
// The workspace the user looks at (_NET_CURRENT_DESKTOP), or -1.
qint64 CurrentDesktop(const XServer& server);
// Whether the program's keeper of the window `id` has nothing scheduled: every correction it meant to make is
// made and seen (the window's _KLYETNIK_SETTLED), until the desktop says something new.
bool KeeperSettled(const XServer& server, const QString& id);
// Waits until the keepers of all of `ids` have settled, once the window manager has handled what came before
// (see WindowManagerRoundTrip).
bool WaitUntilSettled(const XServer& server, const QStringList& ids, std::chrono::milliseconds timeout = 10s);
// Where the window manager's frame around the window `id` lies: its client area and _NET_FRAME_EXTENTS.
QRect FrameRect(const XServer& server, const QString& id);

} // namespace e2e
