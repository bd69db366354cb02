// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/x11.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>
#include <QMetaObject>
#include <QScreen>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/randr.h>

namespace desktop::x11 {

namespace {

// The 32-bit values of a CARDINAL property of the root window.
std::optional<QList<std::uint32_t>> RootCardinals(xcb_connection_t* connection, xcb_atom_t property) {
    const auto reply = Owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, RootWindow(), property, XCB_ATOM_CARDINAL, 0, 1024),
        nullptr));
    if (reply == nullptr || reply->type != XCB_ATOM_CARDINAL || reply->format != 32) {
        return std::nullopt;
    }
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const auto count = static_cast<qsizetype>(xcb_get_property_value_length(reply.get()) / 4);
    return QList<std::uint32_t>(values, values + count);
}

QString AtomName(xcb_connection_t* connection, xcb_atom_t atom) {
    const auto reply =
        Owned(xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr));
    if (reply == nullptr) {
        return {};
    }
    return QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                               xcb_get_atom_name_name_length(reply.get()));
}

// Motif's window manager hints: which functions the window manager offers and which decorations it draws.
constexpr std::uint32_t kHintFunctions = 1u << 0;
constexpr std::uint32_t kHintDecorations = 1u << 1;
constexpr std::uint32_t kFunctionResize = 1u << 1;
constexpr std::uint32_t kFunctionMove = 1u << 2;
constexpr std::uint32_t kFunctionMinimize = 1u << 3;
constexpr std::uint32_t kFunctionClose = 1u << 5;
constexpr std::uint32_t kDecorationBorder = 1u << 1;
constexpr std::uint32_t kDecorationResizeHandle = 1u << 2;
constexpr std::uint32_t kDecorationTitle = 1u << 3;
constexpr std::uint32_t kDecorationMenu = 1u << 4;

constexpr std::uint32_t kStateRemove = 0;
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

} // namespace

xcb_connection_t* Connection() {
    const auto* x11 =
        qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

int ScreenNumber() {
    char* host = nullptr;
    int displayNumber = 0;
    int screenNumber = 0;
    if (xcb_parse_display(nullptr, &host, &displayNumber, &screenNumber) == 0) {
        screenNumber = 0;
    }
    std::free(host);
    return screenNumber;
}

xcb_window_t RootWindow() {
    xcb_connection_t* connection = Connection();
    if (connection == nullptr) {
        return XCB_WINDOW_NONE;
    }
    const int screenNumber = ScreenNumber();
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 1; ++i) {
        xcb_screen_next(&screens);
    }
    return screens.rem > 0 ? screens.data->root : xcb_window_t{XCB_WINDOW_NONE};
}

xcb_atom_t Atom(std::string_view name) {
    xcb_connection_t* connection = Connection();
    if (connection == nullptr) {
        return XCB_ATOM_NONE;
    }
    const auto reply = Owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr));
    return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

namespace {

// The program's one native event filter: it hands every event of the server on to the listeners.
class ServerEventFilter : public QAbstractNativeEventFilter {
public:
    static ServerEventFilter& Instance() {
        static auto* filter = new ServerEventFilter;
        return *filter;
    }

    void Add(ServerListener* listener) {
        if (installedOn_ != QCoreApplication::instance()) {
            installedOn_ = QCoreApplication::instance();
            if (installedOn_ != nullptr) {
                installedOn_->installNativeEventFilter(this);
            }
        }
        listeners_.push_back(listener);
    }

    void Remove(ServerListener* listener) { std::erase(listeners_, listener); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != QByteArrayLiteral("xcb_generic_event_t")) {
            return false;
        }
        const auto& event = *static_cast<const xcb_generic_event_t*>(message);
        // A listener may end another's life; one removed on the way hears nothing more.
        const std::vector<ServerListener*> listeners = listeners_;
        for (ServerListener* listener : listeners) {
            if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) {
                listener->Seen(event);
            }
        }
        return false;
    }

private:
    std::vector<ServerListener*> listeners_;
    // The filter lives as long as the process, and goes with each application object that it was given to.
    QPointer<QCoreApplication> installedOn_;
};

} // namespace

ServerListener::ServerListener() {
    ServerEventFilter::Instance().Add(this);
}

ServerListener::~ServerListener() {
    ServerEventFilter::Instance().Remove(this);
}

RootPropertyWatcher::RootPropertyWatcher(xcb_atom_t atom, QObject* context, std::function<void()> changed)
    : atom_(atom), root_(RootWindow()), context_(context), changed_(std::move(changed)) {}

void RootPropertyWatcher::Seen(const xcb_generic_event_t& event) {
    if (context_ == nullptr || (event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
        return;
    }
    const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    if (change.atom == atom_ && change.window == root_) {
        QMetaObject::invokeMethod(context_, changed_, Qt::QueuedConnection);
    }
}

std::optional<QRect> AnnouncedWorkArea() {
    xcb_connection_t* connection = Connection();
    if (connection == nullptr) {
        return std::nullopt;
    }
    const auto areas = RootCardinals(connection, Atom("_NET_WORKAREA"));
    if (!areas || areas->size() < 4) {
        return std::nullopt;
    }
    const auto desktop = RootCardinals(connection, Atom("_NET_CURRENT_DESKTOP"));
    qsizetype at = desktop && !desktop->isEmpty() ? static_cast<qsizetype>(desktop->first()) * 4 : 0;
    if (at + 4 > areas->size()) {
        at = 0;
    }
    return QRect(static_cast<int>(areas->at(at)), static_cast<int>(areas->at(at + 1)),
                 static_cast<int>(areas->at(at + 2)), static_cast<int>(areas->at(at + 3)));
}

QRect NativeGeometry(const QScreen& screen) {
    // Qt keeps a screen's top left corner unscaled and divides its size by the device pixel ratio.
    const QRect scaled = screen.geometry();
    QRect estimate(scaled.topLeft(), (QSizeF(scaled.size()) * screen.devicePixelRatio()).toSize());
    xcb_connection_t* connection = Connection();
    if (connection == nullptr) {
        return estimate;
    }
    // A desktop without any monitor (every output turned off) leaves Qt a placeholder screen of no size; the
    // root window is then the whole screen.
    if (estimate.isEmpty()) {
        const auto root =
            Owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, RootWindow()), nullptr));
        if (root != nullptr) {
            estimate = QRect(0, 0, root->width, root->height);
        }
    }
    const auto monitors = Owned(xcb_randr_get_monitors_reply(
        connection, xcb_randr_get_monitors(connection, RootWindow(), 1), nullptr));
    if (monitors == nullptr) {
        return estimate;
    }
    // Qt names a screen after its RandR monitor; the one that starts where the screen starts will do else.
    std::optional<QRect> sameCorner;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem > 0;
         xcb_randr_monitor_info_next(&it)) {
        const QRect geometry(it.data->x, it.data->y, it.data->width, it.data->height);
        if (AtomName(connection, it.data->name) == screen.name()) {
            return geometry;
        }
        if (geometry.topLeft() == scaled.topLeft() && !sameCorner) {
            sameCorner = geometry;
        }
    }
    return sameCorner.value_or(estimate);
}

void SetMotifHints(QWidget* window, WindowKind kind) {
    xcb_connection_t* connection = Connection();
    if (connection == nullptr) {
        return;
    }
    // flags, functions, decorations, input mode, status. Closing stays, so that a close request of the
    // platform still ends the program or the dialog as its own rules say. Minimising too, with no button for
    // it: the user may step away from the program (a task bar, "show desktop"), and a dialog goes with its
    // owner.
    std::array<std::uint32_t, 5> hints{kHintFunctions | kHintDecorations, kFunctionClose | kFunctionMinimize,
                                       0, 0, 0};
    if (kind != WindowKind::Fixed) {
        hints[1] |= kFunctionMove;
        hints[2] = kDecorationBorder | kDecorationTitle | kDecorationMenu;
    }
    if (kind == WindowKind::ResizableDialog) {
        hints[1] |= kFunctionResize;
        hints[2] |= kDecorationResizeHandle;
    }
    const xcb_atom_t atom = Atom("_MOTIF_WM_HINTS");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), atom,
                        atom, 32, static_cast<std::uint32_t>(hints.size()), hints.data());
    xcb_flush(connection);
}

std::optional<std::uint32_t> WorkspaceOf(const QWidget& window) {
    xcb_connection_t* connection = Connection();
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    if (connection == nullptr || id == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    return WindowCardinal(connection, id, Atom("_NET_WM_DESKTOP"));
}

void PutOnWorkspace(const QWidget& window, std::uint32_t workspace, bool mapped) {
    xcb_connection_t* connection = Connection();
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    if (connection == nullptr || id == XCB_WINDOW_NONE) {
        return;
    }
    const xcb_atom_t desktop = Atom("_NET_WM_DESKTOP");
    if (mapped) {
        SendRequest(connection, id, desktop, {workspace, kSourceUser, 0, 0, 0});
    } else {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1,
                            &workspace);
    }
    xcb_flush(connection);
}

bool ShowingDesktop() {
    xcb_connection_t* connection = Connection();
    if (connection == nullptr) {
        return false;
    }
    const std::optional<std::uint32_t> showing =
        WindowCardinal(connection, RootWindow(), Atom("_NET_SHOWING_DESKTOP"));
    return showing.value_or(0) != 0;
}

void ClearSizingStates(const QWidget& window, bool maximised) {
    xcb_connection_t* connection = Connection();
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    if (connection == nullptr || id == XCB_WINDOW_NONE) {
        return;
    }
    const xcb_atom_t state = Atom("_NET_WM_STATE");
    SendRequest(connection, id, state, {kStateRemove, Atom("_NET_WM_STATE_FULLSCREEN"), 0, kSourceUser, 0});
    if (maximised) {
        SendRequest(connection, id, state,
                    {kStateRemove, Atom("_NET_WM_STATE_MAXIMIZED_VERT"), Atom("_NET_WM_STATE_MAXIMIZED_HORZ"),
                     kSourceUser, 0});
    }
    xcb_flush(connection);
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
