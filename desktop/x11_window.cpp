// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/x11_window.h"

#include "desktop/x11.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include <QCoreApplication>
#include <QWidget>

namespace desktop::x11 {

namespace {

// Reads one window's true state from the X server and writes corrections straight to it, past Qt's
// own record of the window. ServerEvents turns the events that concern the window, its workspace
// or the window manager into queued calls, and ViewOf then gives a snapshot of position, frame and
// states. The other functions send one-way requests and flush them, so their effect shows up only
// in later events or a fresh ViewOf. Each relies on internalWinId(), which yields zero instead of
// creating a native window, so a widget that has none yet is left alone.
xcb_window_t NativeWindow(const QWidget& window) {
    return static_cast<xcb_window_t>(window.internalWinId());
}

// The frame round `window`: its outermost ancestor below the root, as far as it reaches past `client`.
// KWin, for one, draws a title bar and announces no extents for it.
QMargins FrameAround(xcb_connection_t* connection, xcb_window_t window, const QRect& client) {
    const xcb_window_t root = RootWindow();
    xcb_window_t outermost = window;
    // A window manager nests a client a few windows deep at most; the bound guards against a broken tree.
    for (int depth = 0; depth < 16; ++depth) {
        const auto tree =
            Owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, outermost), nullptr));
        // A missing reply means the window vanished during the climb, and the walk then keeps the
        // last ancestor it reached. A client directly under the root stops in the first round,
        // with `outermost` still the window itself.
        if (tree == nullptr || tree->parent == XCB_WINDOW_NONE || tree->parent == root) {
            break;
        }
        outermost = tree->parent;
    }
    if (outermost == window) {
        return {};
    }
    // xcb hands over an allocated error when the window is gone, so it has to be freed here;
    // freeing null does nothing.
    xcb_generic_error_t* error = nullptr;
    const auto geometry =
        Owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, outermost), &error));
    std::free(error);
    if (geometry == nullptr) {
        return {};
    }
    const int border = geometry->border_width;
    // X reports a size without the border, while x and y already name the border's outer corner,
    // hence twice the border in each direction.
    const QRect outer(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
    // A client at 105,130 of 800x600 in a frame at 100,100 of 808x634 with border 1 gives an outer
    // size of 810x636 and margins of left 5, top 30, right 5, bottom 6. QRect's right and bottom
    // are one less than the true edge, but on both rectangles, so the difference is exact. A side
    // where the frame does not reach past the client counts as 0.
    return QMargins(std::max(0, client.left() - outer.left()), std::max(0, client.top() - outer.top()),
                    std::max(0, outer.right() - client.right()),
                    std::max(0, outer.bottom() - client.bottom()));
}

} // namespace

// Gives nothing when there is no connection, no native window, or the window disappears while it
// is being asked about.
std::optional<ServerView> ViewOf(const QWidget& window) {
    xcb_connection_t* connection = Connection();
    const xcb_window_t id = NativeWindow(window);
    if (connection == nullptr || id == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    // All the questions at once, then the answers: one round trip.
    const auto attributesCookie = xcb_get_window_attributes(connection, id);
    const auto geometryCookie = xcb_get_geometry(connection, id);
    // The geometry's own x and y are relative to the parent, which is a frame once the window
    // manager has reparented the window, so the client's corner is translated to the root instead.
    const auto originCookie = xcb_translate_coordinates(connection, id, RootWindow(), 0, 0);
    const auto frameCookie =
        xcb_get_property(connection, 0, id, Atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4);
    const auto statesCookie =
        xcb_get_property(connection, 0, id, Atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64);
    const xcb_atom_t wmState = Atom("WM_STATE");
    // The property's type is the atom WM_STATE itself, so the same atom serves as name and type.
    const auto wmStateCookie = xcb_get_property(connection, 0, id, wmState, wmState, 0, 2);
    const auto attributes = Owned(xcb_get_window_attributes_reply(connection, attributesCookie, nullptr));
    const auto geometry = Owned(xcb_get_geometry_reply(connection, geometryCookie, nullptr));
    const auto origin = Owned(xcb_translate_coordinates_reply(connection, originCookie, nullptr));
    const auto frame = Owned(xcb_get_property_reply(connection, frameCookie, nullptr));
    const auto states = Owned(xcb_get_property_reply(connection, statesCookie, nullptr));
    const auto managed = Owned(xcb_get_property_reply(connection, wmStateCookie, nullptr));
    // Only these three are indispensable. An absent property still brings a reply, with no type
    // and no data, and the checks below then skip it.
    if (attributes == nullptr || geometry == nullptr || origin == nullptr) {
        return std::nullopt;
    }
    ServerView view;
    // Viewable means that the window and all its ancestors are mapped; a mapped window inside an
    // unmapped frame is not.
    view.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    view.client = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    // WM_STATE's first value: 0 withdrawn, 1 normal, 3 iconic.
    const bool hasState = managed != nullptr && managed->format == 32 &&
                          xcb_get_property_value_length(managed.get()) >= 4 &&
                          *static_cast<const std::uint32_t*>(xcb_get_property_value(managed.get())) != 0;
    // Being unmapped is not enough, since an iconified window may be unmapped too: with WM_STATE
    // at 3 it is not withdrawn, with 0 or no such property it is.
    view.withdrawn = attributes->map_state == XCB_MAP_STATE_UNMAPPED && !hasState;
    view.frame = FrameAround(connection, id, view.client);
    if (frame != nullptr && frame->type == XCB_ATOM_CARDINAL && frame->format == 32 &&
        xcb_get_property_value_length(frame.get()) == 16) {
        // What the window manager announces, where it is more than what the window tree shows (a
        // compositing manager may draw its frame without a window of its own).
        const auto* extents = static_cast<const std::uint32_t*>(xcb_get_property_value(frame.get()));
        // The property lists left, right, top, bottom, but QMargins takes left, top, right,
        // bottom: 5, 5, 30, 6 becomes QMargins(5, 30, 5, 6).
        const QMargins announced(static_cast<int>(extents[0]), static_cast<int>(extents[2]),
                                 static_cast<int>(extents[1]), static_cast<int>(extents[3]));
        view.frame = QMargins(std::max(view.frame.left(), announced.left()),
                              std::max(view.frame.top(), announced.top()),
                              std::max(view.frame.right(), announced.right()),
                              std::max(view.frame.bottom(), announced.bottom()));
    }
    if (states != nullptr && states->type == XCB_ATOM_ATOM && states->format == 32) {
        const xcb_atom_t fullScreen = Atom("_NET_WM_STATE_FULLSCREEN");
        const xcb_atom_t maximisedVertically = Atom("_NET_WM_STATE_MAXIMIZED_VERT");
        const xcb_atom_t maximisedHorizontally = Atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(states.get()));
        const int count = xcb_get_property_value_length(states.get()) / 4;
        for (int i = 0; i < count; ++i) {
            view.fullScreen = view.fullScreen || atoms[i] == fullScreen;
            // One direction is enough, so a window maximised only vertically counts as maximised.
            view.maximised =
                view.maximised || atoms[i] == maximisedVertically || atoms[i] == maximisedHorizontally;
        }
    }
    return view;
}

// Sends the bare map request without going through QWidget, so Qt's own notion of whether the
// window is shown stays as it was.
void MapAgain(const QWidget& window) {
    xcb_connection_t* connection = Connection();
    const xcb_window_t id = NativeWindow(window);
    if (connection == nullptr || id == XCB_WINDOW_NONE) {
        return;
    }
    xcb_map_window(connection, id);
    // xcb only buffers requests; without the flush this one could wait until something else sends
    // the buffer.
    xcb_flush(connection);
}

// Takes `client` in the server's pixels. An empty rectangle is refused, because X rejects a width
// or height of zero.
void ConfigureClient(const QWidget& window, const QRect& client) {
    xcb_connection_t* connection = Connection();
    const xcb_window_t id = NativeWindow(window);
    if (connection == nullptr || id == XCB_WINDOW_NONE || client.isEmpty()) {
        return;
    }
    // Qt asks for static gravity, so the window manager takes the position as the client area's own.
    const std::array<std::uint32_t, 4> values{
        static_cast<std::uint32_t>(client.x()), static_cast<std::uint32_t>(client.y()),
        static_cast<std::uint32_t>(client.width()), static_cast<std::uint32_t>(client.height())};
    // The server reads the values in the order of the mask's bits, lowest first, so the array must
    // stay x, y, width, height. Negative positions survive the cast to unsigned, as the bits are
    // read back as signed.
    xcb_configure_window(connection, id,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values.data());
    xcb_flush(connection);
}

// Moves nothing on the server: it only sends the program's own window a notice that `client` is
// its geometry. ServerEvents sees that notice like a real one, so calling this on every
// WindowChanged without a condition would go round in a loop.
void ReportGeometryToQt(const QWidget& window, const QRect& client) {
    xcb_connection_t* connection = Connection();
    const xcb_window_t id = NativeWindow(window);
    if (connection == nullptr || id == XCB_WINDOW_NONE || client.isEmpty()) {
        return;
    }
    // A sent notice carries its position on the root window, which Qt takes as it stands.
    xcb_configure_notify_event_t notice{};
    notice.response_type = XCB_CONFIGURE_NOTIFY;
    notice.event = id;
    notice.window = id;
    notice.above_sibling = XCB_WINDOW_NONE;
    // The notice has 16-bit fields, so positions must lie within -32768 to 32767.
    notice.x = static_cast<std::int16_t>(client.x());
    notice.y = static_cast<std::int16_t>(client.y());
    notice.width = static_cast<std::uint16_t>(client.width());
    notice.height = static_cast<std::uint16_t>(client.height());
    // The mask picks the recipients: clients that selected structure events on this window, as Qt
    // does for its own.
    xcb_send_event(connection, 0, id, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&notice));
    xcb_flush(connection);
}

// Edits the hints already on the window, keeping limits and gravity. Whoever writes the property
// afresh later can bring the increments back, and this must then be called again.
void AllowEveryPixelSize(const QWidget& window) {
    xcb_connection_t* connection = Connection();
    const xcb_window_t id = NativeWindow(window);
    if (connection == nullptr || id == XCB_WINDOW_NONE) {
        return;
    }
    // WM_SIZE_HINTS: 18 values, the first the flags; bit 6 the resize increment, bit 8 the base size.
    constexpr std::uint32_t kResizeIncrement = 1u << 6;
    constexpr std::uint32_t kBaseSize = 1u << 8;
    const auto reply = Owned(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
        nullptr));
    // Only a full record of 18 values, 72 bytes, is edited; a missing or shorter one is left
    // alone.
    if (reply == nullptr || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 18 * 4) {
        return;
    }
    std::array<std::uint32_t, 18> hints{};
    std::copy_n(static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())), hints.size(),
                hints.begin());
    // Skipping a needless write also spares everyone watching the window a property event.
    if ((hints[0] & (kResizeIncrement | kBaseSize)) == 0) {
        return;
    }
    // Clearing the flags is enough, since the numbers behind them then go unread: flags of 0x150
    // become 0x010.
    hints[0] &= ~(kResizeIncrement | kBaseSize);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, static_cast<std::uint32_t>(hints.size()), hints.data());
    xcb_flush(connection);
}

void SetBackground(const QWidget& window, const QColor& colour) {
    xcb_connection_t* connection = Connection();
    const xcb_window_t id = NativeWindow(window);
    if (connection == nullptr || id == XCB_WINDOW_NONE) {
        return;
    }
    // The servers Qt draws on are true-colour ones, whose pixel value is the colour's red, green and blue.
    const std::uint32_t pixel = colour.rgb() & 0xFFFFFFu;
    // The mask drops the alpha byte, so 0xFF336699 is sent as 0x336699. The server fills newly
    // exposed areas with it before the program draws; what is already on screen stays.
    xcb_change_window_attributes(connection, id, XCB_CW_BACK_PIXEL, &pixel);
    xcb_flush(connection);
}

// Publishes the state as a property on the window, readable by other X clients. Unsettled is
// written as 0, not removed, so it differs from a window that never said anything.
void SaySettled(const QWidget& window, bool settled) {
    xcb_connection_t* connection = Connection();
    const xcb_window_t id = NativeWindow(window);
    const xcb_atom_t atom = Atom("_KLYETNIK_SETTLED");
    if (connection == nullptr || id == XCB_WINDOW_NONE || atom == XCB_ATOM_NONE) {
        return;
    }
    const std::uint32_t value = settled ? 1 : 0;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom, XCB_ATOM_CARDINAL, 32, 1, &value);
    xcb_flush(connection);
}

// Without a parent given, the object belongs to the window and goes with it. The atoms are fetched
// once here, so that Seen can compare numbers without asking the server at each event.
ServerEvents::ServerEvents(QWidget* window, QObject* parent)
    : QObject(parent != nullptr ? parent : window), window_(window), root_(RootWindow()),
      state_(Atom("_NET_WM_STATE")), wmState_(Atom("WM_STATE")), frameExtents_(Atom("_NET_FRAME_EXTENTS")),
      desktop_(Atom("_NET_WM_DESKTOP")), supportingCheck_(Atom("_NET_SUPPORTING_WM_CHECK")) {}

void ServerEvents::Seen(const xcb_generic_event_t& event) {
    if (window_ == nullptr) {
        return;
    }
    // Looked up anew for each event, because Qt may recreate the native window under another id.
    const xcb_window_t own = NativeWindow(*window_);
    bool windowChanged = false;
    bool managerChanged = false;
    bool workspaceChanged = false;
    // The top bit marks events sent by a client. Masking it makes a sent configure notice, 0x96,
    // match the plain 0x16, and window managers do report moves that way.
    switch (event.response_type & 0x7f) {
    case XCB_CONFIGURE_NOTIFY:
        windowChanged = reinterpret_cast<const xcb_configure_notify_event_t&>(event).window == own;
        break;
    // Reparenting puts the window into a frame or takes it out, which changes the margins that
    // FrameAround finds.
    case XCB_REPARENT_NOTIFY:
        windowChanged = reinterpret_cast<const xcb_reparent_notify_event_t&>(event).window == own;
        break;
    case XCB_MAP_NOTIFY:
        windowChanged = reinterpret_cast<const xcb_map_notify_event_t&>(event).window == own;
        break;
    case XCB_PROPERTY_NOTIFY: {
        const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        // These properties feed ViewOf's states, withdrawn flag and frame.
        windowChanged = change.window == own &&
                        (change.atom == state_ || change.atom == wmState_ || change.atom == frameExtents_);
        workspaceChanged = change.window == own && change.atom == desktop_;
        // This root property names the running window manager's check window, so it changes when a
        // manager starts or is replaced.
        managerChanged = change.window == root_ && change.atom == supportingCheck_;
        break;
    }
    default:
        break;
    }
    // Answered after Qt has seen the event too, and outside its event handling.
    if (windowChanged) {
        // Each matching event queues its own call, with no merging. Qt drops calls still queued
        // when this object is destroyed.
        QMetaObject::invokeMethod(this, &ServerEvents::WindowChanged, Qt::QueuedConnection);
    }
    if (managerChanged) {
        QMetaObject::invokeMethod(this, &ServerEvents::WindowManagerChanged, Qt::QueuedConnection);
    }
    if (workspaceChanged) {
        QMetaObject::invokeMethod(this, &ServerEvents::WorkspaceChanged, Qt::QueuedConnection);
    }
}

} // namespace desktop::x11
