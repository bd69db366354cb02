// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/window_manager.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QSizeF>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformscreen.h>

#include <xcb/xcb.h>

namespace platform {

namespace {

// The X server's connection, or null on another platform.
xcb_connection_t* XConnection() {
    const auto* x11 =
        qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_window_t RootWindow() {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    void* root =
        native != nullptr ? native->nativeResourceForIntegration(QByteArrayLiteral("rootwindow")) : nullptr;
    return static_cast<xcb_window_t>(reinterpret_cast<std::uintptr_t>(root));
}

xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The 32-bit values of a CARDINAL property of the root window.
std::optional<QList<std::uint32_t>> RootCardinals(xcb_connection_t* connection, xcb_atom_t property) {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, RootWindow(), property, XCB_ATOM_CARDINAL, 0, 1024);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (reply == nullptr || reply->type != XCB_ATOM_CARDINAL || reply->format != 32) {
        return std::nullopt;
    }
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const auto count = static_cast<qsizetype>(xcb_get_property_value_length(reply.get()) / 4);
    return QList<std::uint32_t>(values, values + count);
}

// The work area that the window manager announces for the current desktop, in the server's pixels.
std::optional<QRect> AnnouncedWorkArea(xcb_connection_t* connection) {
    const auto areas = RootCardinals(connection, Atom(connection, "_NET_WORKAREA"));
    if (!areas || areas->size() < 4) {
        return std::nullopt;
    }
    const auto desktop = RootCardinals(connection, Atom(connection, "_NET_CURRENT_DESKTOP"));
    qsizetype at = desktop && !desktop->isEmpty() ? static_cast<qsizetype>(desktop->first()) * 4 : 0;
    if (at + 4 > areas->size()) {
        at = 0;
    }
    return QRect(static_cast<int>(areas->at(at)), static_cast<int>(areas->at(at + 1)),
                 static_cast<int>(areas->at(at + 2)), static_cast<int>(areas->at(at + 3)));
}

// Motif's window manager hints: which functions the window manager offers and which decorations it draws.
constexpr std::uint32_t kHintFunctions = 1u << 0;
constexpr std::uint32_t kHintDecorations = 1u << 1;
constexpr std::uint32_t kFunctionResize = 1u << 1;
constexpr std::uint32_t kFunctionMove = 1u << 2;
constexpr std::uint32_t kFunctionClose = 1u << 5;
constexpr std::uint32_t kDecorationBorder = 1u << 1;
constexpr std::uint32_t kDecorationResizeHandle = 1u << 2;
constexpr std::uint32_t kDecorationTitle = 1u << 3;
constexpr std::uint32_t kDecorationMenu = 1u << 4;

void SetMotifHints(QWidget* window, WindowKind kind) {
    xcb_connection_t* connection = XConnection();
    if (connection == nullptr) {
        return;
    }
    // flags, functions, decorations, input mode, status. Closing stays, so that a close request of the
    // platform still ends the program or the dialog as its own rules say.
    std::array<std::uint32_t, 5> hints{kHintFunctions | kHintDecorations, kFunctionClose, 0, 0, 0};
    if (kind != WindowKind::Fixed) {
        hints[1] |= kFunctionMove;
        hints[2] = kDecorationBorder | kDecorationTitle | kDecorationMenu;
    }
    if (kind == WindowKind::ResizableDialog) {
        hints[1] |= kFunctionResize;
        hints[2] |= kDecorationResizeHandle;
    }
    const xcb_atom_t atom = Atom(connection, "_MOTIF_WM_HINTS");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), atom,
                        atom, 32, static_cast<std::uint32_t>(hints.size()), hints.data());
    xcb_flush(connection);
}

// Sets the hints before each mapping and undoes a minimising.
class WindowKeeper : public QObject {
public:
    WindowKeeper(QWidget* window, WindowKind kind) : QObject(window), window_(window), kind_(kind) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) {
            return false;
        }
        if (event->type() == QEvent::Show) {
            // The native window exists by now and is not yet mapped, so the window manager reads the hints
            // when it takes the window on.
            SetMotifHints(window_, kind_);
        } else if (event->type() == QEvent::WindowStateChange && window_->isMinimized()) {
            // Some window managers offer minimising whatever the hints say; a window of this program that
            // goes is brought back, so that the screen never ends up empty with nothing to bring it back by.
            QMetaObject::invokeMethod(
                this, [this] { BringBack(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void BringBack() {
        if (window_ == nullptr || !window_->isVisible() || !window_->isMinimized()) {
            return;
        }
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
        window_->raise();
        // A modal dialog that is open keeps the focus.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == window_) {
            window_->activateWindow();
        }
    }

    QPointer<QWidget> window_;
    WindowKind kind_;
};

} // namespace

QRect WorkArea() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return {};
    }
    xcb_connection_t* connection = XConnection();
    if (connection == nullptr) {
        return screen->availableGeometry();
    }
    // Qt keeps its own copy of the work area, which goes stale when a screen comes while another is still
    // there (it then counts the screen as one of several and ignores the work area), and which counts for
    // nothing on a desktop of several monitors. The window manager's own figure, cut to the primary screen,
    // is the work area every time.
    const QRect native = screen->handle()->geometry();
    const std::optional<QRect> announced = AnnouncedWorkArea(connection);
    const QRect area = announced ? *announced & native : native;
    if (area.isEmpty()) {
        return screen->geometry();
    }
    // From the server's pixels to the widgets' ones, which differ on a screen that Qt scales.
    const qreal ratio = screen->devicePixelRatio();
    const QPointF offset = QPointF(area.topLeft() - native.topLeft()) / ratio;
    return QRect(screen->geometry().topLeft() + offset.toPoint(), (QSizeF(area.size()) / ratio).toSize());
}

WorkAreaWatcher::WorkAreaWatcher(QObject* parent) : QObject(parent) {
    if (xcb_connection_t* connection = XConnection()) {
        workAreaAtom_ = Atom(connection, "_NET_WORKAREA");
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    for (QScreen* screen : QGuiApplication::screens()) {
        Watch(screen);
    }
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &WorkAreaWatcher::Watch);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &WorkAreaWatcher::Notify);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &WorkAreaWatcher::Notify);
}

WorkAreaWatcher::~WorkAreaWatcher() {
    if (workAreaAtom_ != 0 && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool WorkAreaWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != QByteArrayLiteral("xcb_generic_event_t")) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (change->atom == workAreaAtom_ && change->window == RootWindow()) {
            // After Qt has seen the event too, and outside its event handling.
            QMetaObject::invokeMethod(this, &WorkAreaWatcher::Notify, Qt::QueuedConnection);
        }
    }
    return false;
}

void WorkAreaWatcher::Watch(QScreen* screen) {
    // Unique connections: a screen that becomes the primary one again is not watched twice.
    connect(screen, &QScreen::geometryChanged, this, &WorkAreaWatcher::Notify, Qt::UniqueConnection);
    connect(screen, &QScreen::availableGeometryChanged, this, &WorkAreaWatcher::Notify, Qt::UniqueConnection);
    Notify();
}

void WorkAreaWatcher::Notify() {
    Q_EMIT Changed();
}

void AskWindowManager(QWidget* window, WindowKind kind) {
    new WindowKeeper(window, kind);
}

void PlaceOnScreenOf(QWidget* window, const QWidget* owner) {
    if (owner == nullptr) {
        return;
    }
    QScreen* target = QGuiApplication::screenAt(owner->geometry().center());
    QScreen* current = QGuiApplication::screenAt(window->frameGeometry().center());
    if (target == nullptr || current == target) {
        return;
    }
    const QPoint origin = current != nullptr ? current->geometry().topLeft() : QPoint();
    window->move(window->pos() - origin + target->geometry().topLeft());
}

} // namespace platform
