// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/scale.h"

#include "desktop/platform_kind.h"
#include "desktop/x11.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>

namespace desktop {

namespace {

// The density Qt falls back to where the desktop sets none.
constexpr double kDefaultDpi = 96.0;

std::string PropertyBytes(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    // Resources of a few hundred kilobytes are not unheard of.
    const auto reply = x11::Owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 20),
        nullptr));
    if (reply == nullptr || reply->format != 8) {
        return {};
    }
    return {static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
}

// Xft.dpi of the X resources, as Qt reads it: a whole number, or one with a fraction that is rounded.
std::optional<double> ResourceDpi(xcb_connection_t* connection) {
    const std::string resources = PropertyBytes(connection, x11::RootWindow(), XCB_ATOM_RESOURCE_MANAGER);
    constexpr std::string_view kKey = "Xft.dpi:";
    std::size_t at = 0;
    while (at < resources.size()) {
        const std::size_t end = std::min(resources.find('\n', at), resources.size());
        const std::string_view line(resources.data() + at, end - at);
        if (line.substr(0, kKey.size()) == kKey) {
            const std::string value(line.substr(kKey.size()));
            char* parsed = nullptr;
            const double dpi = std::strtod(value.c_str(), &parsed);
            if (parsed != value.c_str() && dpi > 0) {
                return std::round(dpi);
            }
        }
        at = end + 1;
    }
    return std::nullopt;
}

// Xft/DPI of the XSETTINGS manager that owns the screen's selection, in 1024ths of a dot per inch, as the
// XSETTINGS protocol lays the settings out.
std::optional<double> SettingsDpi(xcb_connection_t* connection) {
    const xcb_atom_t selection = x11::Atom("_XSETTINGS_S" + std::to_string(x11::ScreenNumber()));
    const auto owner = x11::Owned(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    if (owner == nullptr || owner->owner == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    const std::string data = PropertyBytes(connection, owner->owner, x11::Atom("_XSETTINGS_SETTINGS"));
    if (data.size() < 12) {
        return std::nullopt;
    }
    const bool mostFirst = data[0] != 0;
    const auto number = [&data, mostFirst](std::size_t at, std::size_t size) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const auto byte = static_cast<std::uint8_t>(data[at + (mostFirst ? i : size - 1 - i)]);
            value = (value << 8) | byte;
        }
        return value;
    };
    const auto padded = [](std::size_t size) { return (size + 3) & ~std::size_t{3}; };
    const std::uint32_t count = number(8, 4);
    std::size_t at = 12;
    for (std::uint32_t i = 0; i < count && at + 4 <= data.size(); ++i) {
        const auto type = static_cast<std::uint8_t>(data[at]);
        const std::size_t nameLength = number(at + 2, 2);
        const std::size_t nameAt = at + 4;
        const std::size_t valueAt = nameAt + padded(nameLength) + 4;
        if (valueAt + 4 > data.size()) {
            return std::nullopt;
        }
        const std::string_view name(data.data() + nameAt, nameLength);
        // An integer, a string (its length, then its bytes) or a colour (four 16-bit channels).
        if (type == 0 && name == "Xft/DPI") {
            const auto value = static_cast<std::int32_t>(number(valueAt, 4));
            return value > 0 ? std::optional<double>(value / 1024) : std::nullopt;
        }
        at = valueAt + (type == 0 ? 4 : type == 1 ? 4 + padded(number(valueAt, 4)) : 8);
    }
    return std::nullopt;
}

// The density the desktop sets now, with Qt's precedence: the XSETTINGS manager's, else the X resources'.
double DesktopDpi() {
    xcb_connection_t* connection = x11::Connection();
    if (connection == nullptr) {
        return kDefaultDpi;
    }
    if (const std::optional<double> settings = SettingsDpi(connection)) {
        return *settings;
    }
    return ResourceDpi(connection).value_or(kDefaultDpi);
}

double PrimaryRatio() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->devicePixelRatio() : 1.0;
}

// The desktop's density and Qt's ratio when the program started, and the density now; read afresh whenever a
// watcher hears of a change, not at every scaling.
struct Densities {
    double startDpi = DesktopDpi();
    double startRatio = PrimaryRatio();
    double dpi = startDpi;
};

Densities& Known() {
    static Densities densities;
    return densities;
}

} // namespace

double ScaleBeyondQt() {
    if (CurrentPlatform() != PlatformKind::X11) {
        return 1.0;
    }
    const Densities& known = Known();
    const double followed = PrimaryRatio() / known.startRatio;
    const double beyond = known.dpi / known.startDpi / followed;
    // Within a rounding of Qt's ratio, Qt follows.
    return std::abs(beyond - 1.0) < 0.01 ? 1.0 : beyond;
}

ScaleWatcher::ScaleWatcher(QObject* parent) : QObject(parent) {
    // Made with the first watcher, and gone with the application object.
    static QPointer<ScaleWatcher> shared;
    if (shared == nullptr) {
        shared = new ScaleWatcher(Shared{});
    }
    connect(shared, &ScaleWatcher::Changed, this, &ScaleWatcher::Changed);
}

ScaleWatcher::ScaleWatcher(Shared) : QObject(qGuiApp) {
    if (CurrentPlatform() == PlatformKind::X11) {
        // The densities at start are taken before anything can change them.
        Known();
        // The X resources changed: a new RESOURCE_MANAGER property on the root window.
        resources_ =
            std::make_unique<x11::RootPropertyWatcher>(XCB_ATOM_RESOURCE_MANAGER, this, [this] { Notify(); });
    }
    for (QScreen* screen : QGuiApplication::screens()) {
        Watch(screen);
    }
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        Watch(screen);
        Notify();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &ScaleWatcher::Notify);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &ScaleWatcher::Notify);
}

ScaleWatcher::~ScaleWatcher() = default;

void ScaleWatcher::Watch(QScreen* screen) {
    // Qt announces a new ratio of a screen through its densities and its scaled geometry.
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, &ScaleWatcher::Notify, Qt::UniqueConnection);
    connect(screen, &QScreen::physicalDotsPerInchChanged, this, &ScaleWatcher::Notify, Qt::UniqueConnection);
    connect(screen, &QScreen::geometryChanged, this, &ScaleWatcher::Notify, Qt::UniqueConnection);
}

void ScaleWatcher::Notify() {
    // One announcement for the burst of signals that one change brings, after Qt has handled all of it.
    if (!pending_) {
        pending_ = true;
        QMetaObject::invokeMethod(this, &ScaleWatcher::Announce, Qt::QueuedConnection);
    }
}

void ScaleWatcher::Announce() {
    pending_ = false;
    if (CurrentPlatform() == PlatformKind::X11) {
        Known().dpi = DesktopDpi();
    }
    Q_EMIT Changed();
}

} // namespace desktop
