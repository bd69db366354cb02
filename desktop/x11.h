// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "desktop/window_kind.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include <QMargins>
#include <QPointer>
#include <QRect>

#include <xcb/xcb.h>

class QScreen;
class QWidget;

// What the program asks of an X server and its window manager, through xcb and Qt's public native interface.
namespace desktop::x11 {

// A reply of xcb, freed with free() as xcb asks.
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPtr<Reply> Owned(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

// The X server's connection, or null on another platform.
xcb_connection_t* Connection();

// The screen that the display's name chose, as Qt chose it when it connected.
int ScreenNumber();

// The root window of the screen the program runs on.
xcb_window_t RootWindow();

// The atom of `name`, created if the server does not know it yet; XCB_ATOM_NONE when the server fails.
xcb_atom_t Atom(std::string_view name);

// Sees every event of the X server that reaches Qt, after Qt's own event filters and before Qt handles it;
// for as long as it lives. All listeners share the program's one native event filter, which is installed
// with the first of them.
class ServerListener {
public:
    ServerListener();
    virtual ~ServerListener();
    ServerListener(const ServerListener&) = delete;
    ServerListener& operator=(const ServerListener&) = delete;

    virtual void Seen(const xcb_generic_event_t& event) = 0;
};

// Calls `changed` on `context` whenever the root window's property `atom` changes, after Qt has seen the
// change too and outside its event handling; for as long as both live.
class RootPropertyWatcher : public ServerListener {
public:
    RootPropertyWatcher(xcb_atom_t atom, QObject* context, std::function<void()> changed);

    void Seen(const xcb_generic_event_t& event) override;

private:
    xcb_atom_t atom_;
    xcb_window_t root_;
    QPointer<QObject> context_;
    std::function<void()> changed_;
};

// The work area that the window manager announces for the current desktop, in the server's pixels; none
// without a window manager that announces one.
std::optional<QRect> AnnouncedWorkArea();

// Where `screen` lies in the server's pixels. Qt keeps only its scaled geometry in public, which at a
// fractional scale cannot say the exact pixels, so they are asked of the server (RandR's monitors).
QRect NativeGeometry(const QScreen& screen);

// Motif's window manager hints for `window`: what the window manager offers and draws for its kind.
void SetMotifHints(QWidget* window, WindowKind kind);

} // namespace desktop::x11

// The program's windows and the window manager's workspaces and size states.
namespace desktop::x11 {

// The workspace `window` is on (_NET_WM_DESKTOP): 0xFFFFFFFF for every one; none where the window manager
// has not said.
std::optional<std::uint32_t> WorkspaceOf(const QWidget& window);

// Puts `window` on `workspace`: before it is mapped through its own property, which the window manager reads
// when it takes the window on; once mapped through a request to the window manager.
void PutOnWorkspace(const QWidget& window, std::uint32_t workspace, bool mapped);

// Whether the window manager shows the desktop, the windows hidden (_NET_SHOWING_DESKTOP).
bool ShowingDesktop();

// Asks the window manager to take back whatever full-screen state, and with `maximised` maximised state, it
// gave `window`. Qt's own setWindowState() compares with the state Qt last asked for itself and sends nothing
// for a state that the window manager set on its own.
void ClearSizingStates(const QWidget& window, bool maximised);

// Asks the window manager to put the client area of `window` at `client`, in the server's pixels, whatever
// frame it draws around it.
void MoveClientTo(QWidget* window, const QRect& client);

} // namespace desktop::x11
