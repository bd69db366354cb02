// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/x11.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace desktop::x11 {

namespace {

// _NET_WM_DESKTOP's value for a window on every desktop.
constexpr std::uint32_t kEveryDesktop = 0xFFFFFFFFu;
constexpr std::uint32_t kStateRemove = 0;
constexpr std::uint32_t kStateAdd = 1;
// Sent on behalf of the user's own request, which window managers carry out without second thoughts.
constexpr std::uint32_t kSourceUser = 2;
// _NET_MOVERESIZE_WINDOW: which of x, y, width and height are given, for the client area itself (static
// gravity).
constexpr std::uint32_t kStaticGravity = 10;
constexpr std::uint32_t kXGiven = 1u << 8;
constexpr std::uint32_t kYGiven = 1u << 9;
constexpr std::uint32_t kWidthGiven = 1u << 10;
constexpr std::uint32_t kHeightGiven = 1u << 11;
constexpr std::uint32_t kSourceShift = 12;

// A request to the window manager about `window`, sent to the root window as the window manager protocols
// ask.
void SendRequest(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t type,
                 const std::array<std::uint32_t, 5>& data) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    for (std::size_t i = 0; i < data.size(); ++i) {
        message.data.data32[i] = data.at(i);
    }
    xcb_send_event(connection, 0, RootWindow(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

std::optional<std::uint32_t> WindowCardinal(xcb_connection_t* connection, xcb_window_t window,
                                            xcb_atom_t property) {
    auto* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    std::optional<std::uint32_t> value;
    if (reply != nullptr && reply->type == XCB_ATOM_CARDINAL && reply->format == 32 &&
        xcb_get_property_value_length(reply) >= 4) {
        value = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    }
    std::free(reply);
    return value;
}

// Whether the ATOM list `property` of `window` holds `atom`.
bool HasAtom(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t atom) {
    auto* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 64), nullptr);
    bool found = false;
    if (reply != nullptr && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count && !found; ++i) {
            found = atoms[i] == atom;
        }
    }
    std::free(reply);
    return found;
}

// Watches one window's desktop, which the window manager keeps in _NET_WM_DESKTOP, and asks for every
// desktop again whenever it names a single one.
class WorkspaceWatch : public QObject, public QAbstractNativeEventFilter {
public:
    static constexpr QLatin1StringView kName{"kl_workspace_watch"};

    explicit WorkspaceWatch(QWidget* window)
        : QObject(window), window_(window), id_(static_cast<xcb_window_t>(window->winId())),
          desktopAtom_(Atom("_NET_WM_DESKTOP")), stateAtom_(Atom("_NET_WM_STATE")),
          stickyAtom_(Atom("_NET_WM_STATE_STICKY")) {
        setObjectName(kName);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~WorkspaceWatch() override {
        if (QCoreApplication::instance() != nullptr) {
            QCoreApplication::instance()->removeNativeEventFilter(this);
        }
    }
    WorkspaceWatch(const WorkspaceWatch&) = delete;
    WorkspaceWatch& operator=(const WorkspaceWatch&) = delete;

    xcb_window_t Id() const { return id_; }

    // Before mapping, the window's own properties say it; once mapped, only a request to the window manager
    // does.
    void AskForEveryDesktop(bool mapped) {
        xcb_connection_t* connection = Connection();
        if (connection == nullptr) {
            return;
        }
        if (mapped) {
            SendRequest(connection, id_, desktopAtom_, {kEveryDesktop, kSourceUser, 0, 0, 0});
            SendRequest(connection, id_, stateAtom_, {kStateAdd, stickyAtom_, 0, kSourceUser, 0});
        } else {
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id_, desktopAtom_, XCB_ATOM_CARDINAL, 32,
                                1, &kEveryDesktop);
            // Qt writes its own states into this property when it maps the window and keeps the others.
            if (!HasAtom(connection, id_, stateAtom_, stickyAtom_)) {
                xcb_change_property(connection, XCB_PROP_MODE_APPEND, id_, stateAtom_, XCB_ATOM_ATOM, 32, 1,
                                    &stickyAtom_);
            }
        }
        xcb_flush(connection);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != QByteArrayLiteral("xcb_generic_event_t")) {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
            return false;
        }
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (change->window != id_ || change->atom != desktopAtom_ ||
            change->state != XCB_PROPERTY_NEW_VALUE || window_ == nullptr || !window_->isVisible()) {
            return false;
        }
        const std::optional<std::uint32_t> desktop = WindowCardinal(Connection(), id_, desktopAtom_);
        if (desktop && *desktop != kEveryDesktop) {
            AskForEveryDesktop(true);
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
    xcb_window_t id_;
    xcb_atom_t desktopAtom_;
    xcb_atom_t stateAtom_;
    xcb_atom_t stickyAtom_;
};

} // namespace

void KeepOnEveryWorkspace(QWidget* window) {
    if (Connection() == nullptr) {
        return;
    }
    // One watch a native window: a window whose native window was made anew gets a new one.
    const auto id = static_cast<xcb_window_t>(window->winId());
    WorkspaceWatch* watch = nullptr;
    // Only this function makes children of this name.
    for (QObject* child :
         window->findChildren<QObject*>(QString(WorkspaceWatch::kName), Qt::FindDirectChildrenOnly)) {
        auto* existing = static_cast<WorkspaceWatch*>(child);
        if (existing->Id() == id) {
            watch = existing;
        } else {
            existing->deleteLater();
        }
    }
    if (watch == nullptr) {
        watch = new WorkspaceWatch(window);
    }
    watch->AskForEveryDesktop(false);
}

void ClearSizeStates(QWidget* window) {
    xcb_connection_t* connection = Connection();
    if (connection == nullptr) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t state = Atom("_NET_WM_STATE");
    SendRequest(connection, id, state,
                {kStateRemove, Atom("_NET_WM_STATE_MAXIMIZED_VERT"), Atom("_NET_WM_STATE_MAXIMIZED_HORZ"),
                 kSourceUser, 0});
    SendRequest(connection, id, state, {kStateRemove, Atom("_NET_WM_STATE_FULLSCREEN"), 0, kSourceUser, 0});
    xcb_flush(connection);
}

std::optional<QPoint> ClientPosition(QWidget* window) {
    xcb_connection_t* connection = Connection();
    if (connection == nullptr) {
        return std::nullopt;
    }
    const auto id = static_cast<xcb_window_t>(window->winId());
    auto* reply = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, RootWindow(), 0, 0), nullptr);
    std::optional<QPoint> at;
    if (reply != nullptr) {
        at = QPoint(reply->dst_x, reply->dst_y);
    }
    std::free(reply);
    return at;
}

std::optional<QMargins> FrameExtents(QWidget* window) {
    xcb_connection_t* connection = Connection();
    if (connection == nullptr) {
        return std::nullopt;
    }
    const auto reply = Owned(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, static_cast<xcb_window_t>(window->winId()),
                                                Atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4),
                               nullptr));
    if (reply == nullptr || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < 16) {
        return std::nullopt;
    }
    // Left, right, top, bottom.
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return QMargins(static_cast<int>(values[0]), static_cast<int>(values[2]), static_cast<int>(values[1]),
                    static_cast<int>(values[3]));
}

void MoveClientTo(QWidget* window, const QRect& client) {
    xcb_connection_t* connection = Connection();
    if (connection == nullptr) {
        return;
    }
    // The size too: fluxbox takes a missing one for zero and makes up its own.
    SendRequest(
        connection, static_cast<xcb_window_t>(window->winId()), Atom("_NET_MOVERESIZE_WINDOW"),
        {kStaticGravity | kXGiven | kYGiven | kWidthGiven | kHeightGiven | (kSourceUser << kSourceShift),
         static_cast<std::uint32_t>(client.x()), static_cast<std::uint32_t>(client.y()),
         static_cast<std::uint32_t>(client.width()), static_cast<std::uint32_t>(client.height())});
    xcb_flush(connection);
}

} // namespace desktop::x11
