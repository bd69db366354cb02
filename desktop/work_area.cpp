// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/work_area.h"

#include "desktop/platform_kind.h"
#include "desktop/wayland.h"
#include "desktop/x11.h"

#include <optional>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointF>
#include <QScreen>
#include <QSizeF>
#include <QWidget>

namespace desktop {

// The window manager's announcements of a new work area: a change of the root window's _NET_WORKAREA.
class WorkAreaWatcher::Announcements : public QAbstractNativeEventFilter {
public:
    explicit Announcements(WorkAreaWatcher& watcher)
        : watcher_(watcher), workAreaAtom_(x11::Atom("_NET_WORKAREA")), root_(x11::RootWindow()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~Announcements() override {
        if (QCoreApplication::instance() != nullptr) {
            QCoreApplication::instance()->removeNativeEventFilter(this);
        }
    }
    Announcements(const Announcements&) = delete;
    Announcements& operator=(const Announcements&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != QByteArrayLiteral("xcb_generic_event_t")) {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (change->atom == workAreaAtom_ && change->window == root_) {
                // After Qt has seen the event too, and outside its event handling.
                QMetaObject::invokeMethod(&watcher_, &WorkAreaWatcher::Notify, Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    WorkAreaWatcher& watcher_;
    xcb_atom_t workAreaAtom_;
    xcb_window_t root_;
};

QRect WorkArea() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return {};
    }
    if (CurrentPlatform() != PlatformKind::X11) {
        return screen->availableGeometry();
    }
    // Qt keeps its own copy of the work area, which goes stale when a screen comes while another is still
    // there (it then counts the screen as one of several and ignores the work area), and which counts for
    // nothing on a desktop of several monitors. The window manager's own figure, cut to the primary screen,
    // is the work area every time.
    const QRect native = x11::NativeGeometry(*screen);
    const std::optional<QRect> announced = x11::AnnouncedWorkArea();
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
    if (CurrentPlatform() == PlatformKind::X11) {
        announcements_ = std::make_unique<Announcements>(*this);
    }
    for (QScreen* screen : QGuiApplication::screens()) {
        Watch(screen);
    }
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &WorkAreaWatcher::Watch);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &WorkAreaWatcher::Notify);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &WorkAreaWatcher::Notify);
}

WorkAreaWatcher::~WorkAreaWatcher() = default;

void WorkAreaWatcher::Watch(QScreen* screen) {
    // Unique connections: a screen that becomes the primary one again is not watched twice.
    connect(screen, &QScreen::geometryChanged, this, &WorkAreaWatcher::Notify, Qt::UniqueConnection);
    connect(screen, &QScreen::availableGeometryChanged, this, &WorkAreaWatcher::Notify, Qt::UniqueConnection);
    Notify();
}

void WorkAreaWatcher::Notify() {
    Q_EMIT Changed();
}

WorkAreaCover::WorkAreaCover(QWidget* window) : QObject(window), window_(window) {
    auto* watcher = new WorkAreaWatcher(this);
    connect(watcher, &WorkAreaWatcher::Changed, this, &WorkAreaCover::Cover);
    window->installEventFilter(this);
}

void WorkAreaCover::Cover() {
    if (window_ == nullptr || !window_->isVisible() || window_->isMinimized()) {
        return;
    }
    if (CurrentPlatform() == PlatformKind::Wayland) {
        wayland::AskToBeMaximised(window_);
        return;
    }
    window_->setGeometry(WorkArea());
}

bool WorkAreaCover::eventFilter(QObject* watched, QEvent* event) {
    // A window manager that moves or resizes the window all the same (or a screen change that does) is
    // answered by putting it back on the work area. One read of the work area: setting the geometry it
    // already has changes nothing. A compositor that places windows is never argued with.
    if (watched == window_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        event->spontaneous() && CurrentPlatform() != PlatformKind::Wayland) {
        Cover();
    }
    return false;
}

} // namespace desktop
