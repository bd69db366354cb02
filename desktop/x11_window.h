// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "desktop/x11.h"

#include <optional>

#include <QColor>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <xcb/xcb.h>

class QWidget;

// A window of the program as the X server sees it, and what the program asks of the window manager for it:
// the geometry that Qt believes it has set is not always the one the server ended with.
namespace desktop::x11 {

// What the server says of a top-level window right now.
struct ServerView {
    bool viewable = false;
    // Unmapped with no window manager's state (WM_STATE) on it: neither minimised nor hidden by the
    // window manager, but left unmapped, as a window manager that hands the display over may leave it.
    bool withdrawn = false;
    // The client area on the root window, in the server's pixels.
    QRect client;
    // The frame that the window manager put round it (_NET_FRAME_EXTENTS); none for a bare window.
    QMargins frame;
    // The window manager holds it full-screen, above every panel, or maximised; either state overrides any
    // size the client asks for.
    bool fullScreen = false;
    bool maximised = false;
};

// The server's view of `window`; none when it has no native window yet or the server does not answer.
std::optional<ServerView> ViewOf(const QWidget& window);

// Maps `window` again, for the window manager to take it on.
void MapAgain(const QWidget& window);

// Asks for the client area of `window` at `client`, given in the server's pixels on the root window: the
// exact pixels, which Qt's scaled geometry cannot always express.
void ConfigureClient(const QWidget& window, const QRect& client);

// Tells Qt, as the server's own notice would, that the client area of `window` is `client` (the server's
// pixels on the root window). A window manager may announce a geometry that the window does not have (KWin,
// as it puts a frame round a window that had none), and Qt would lay the window out for that one.
void ReportGeometryToQt(const QWidget& window, const QRect& client);

// Takes the resize increment and base size out of the size hints of `window`: Qt asks for sizes in steps of
// its scale factor, which a window manager applies to any size asked for, the work area's exact one too.
void AllowEveryPixelSize(const QWidget& window);

// The colour that the server fills the window with where the program has drawn nothing, such as the last
// column of server pixels that a scaled window's backing store does not reach.
void SetBackground(const QWidget& window, const QColor& colour);

// Says on `window` whether its keeper has settled (the property _KLYETNIK_SETTLED: 1 when it has nothing
// scheduled, 0 while a correction or a look is still to come), for whoever drives the program from outside,
// such as its tests, to wait on. Nothing before the window has a native window.
void SaySettled(const QWidget& window, bool settled);

// Tells whenever the server reports something that may have moved `window` away from where it belongs: it
// was configured, re-parented or mapped, its window-manager states or frame changed, or another window
// manager took over the display; and when the window manager put it on another workspace.
class ServerEvents : public QObject, public ServerListener {
    Q_OBJECT

public:
    // Lives as long as `parent`, or as `window` when none is given.
    explicit ServerEvents(QWidget* window, QObject* parent = nullptr);

    void Seen(const xcb_generic_event_t& event) override;

Q_SIGNALS:
    // Something of the window changed on the server.
    void WindowChanged();
    // A window manager came or was replaced.
    void WindowManagerChanged();
    // The window's workspace changed (_NET_WM_DESKTOP).
    void WorkspaceChanged();

private:
    QPointer<QWidget> window_;
    xcb_window_t root_;
    xcb_atom_t state_;
    xcb_atom_t wmState_;
    xcb_atom_t frameExtents_;
    xcb_atom_t desktop_;
    xcb_atom_t supportingCheck_;
};

} // namespace desktop::x11
