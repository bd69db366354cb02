// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>

#include <QObject>
#include <QRect>

class QScreen;
class QWidget;

namespace desktop {

namespace x11 {
class RootPropertyWatcher;
} // namespace x11

// The desktop work area of the primary screen: the screen less the bars that reserve its edges. Read afresh
// at every call, in the coordinates that widgets use. Where the desktop does not tell it (Wayland), the
// screen's available geometry as Qt knows it.
QRect WorkArea();

// Tells whenever the work area may have changed: the window manager announced a new one, a screen changed
// size, came, went, or another became the primary one. Each screen is watched once, however often it
// becomes the primary one.
class WorkAreaWatcher : public QObject {
    Q_OBJECT

public:
    explicit WorkAreaWatcher(QObject* parent = nullptr);
    ~WorkAreaWatcher() override;

Q_SIGNALS:
    void Changed();

private:
    void Watch(QScreen* screen);
    void Notify();

    std::unique_ptr<x11::RootPropertyWatcher> announcements_;
};

} // namespace desktop
