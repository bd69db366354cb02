// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>

#include <QObject>

class QScreen;

namespace desktop {

namespace x11 {
class RootPropertyWatcher;
} // namespace x11

// The part of the desktop's scale that Qt's device pixel ratio does not carry: 1 wherever Qt follows the
// desktop. On X11 Qt 6.4 takes the X resources' Xft.dpi once, at start, and follows only the XSETTINGS
// Xft/DPI while it runs; a new Xft.dpi in the resources alone leaves its ratio as it was. This is the
// desktop's density now over the one that Qt's ratio stands for: the density at start, times what the ratio
// has grown by since.
double ScaleBeyondQt();

// Tells, a moment after it happened, that the scale the windows are drawn at may have changed: a screen's
// density, ratio or size, a screen that came, went or became the primary one, or a new Xft.dpi in the X
// resources. ScaleBeyondQt() has the new figure by then. All watchers hear it from one shared watch of the
// desktop, which reads the density once for each change.
class ScaleWatcher : public QObject {
    Q_OBJECT

public:
    explicit ScaleWatcher(QObject* parent = nullptr);
    ~ScaleWatcher() override;

Q_SIGNALS:
    void Changed();

private:
    // The shared watch itself.
    struct Shared {};
    explicit ScaleWatcher(Shared);

    void Watch(QScreen* screen);
    void Notify();
    void Announce();

    std::unique_ptr<x11::RootPropertyWatcher> resources_;
    bool pending_ = false;
};

} // namespace desktop
