// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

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

// Keeps a borderless window over the work area: Cover() puts it there, and it is put back whenever the work
// area changes or the desktop moves or resizes the window all the same. Where the desktop places windows
// itself (Wayland), the window asks to be maximised instead, which gives the same picture.
//
// On X11 the window is held to the work area's exact server pixels, whatever Qt's scaled geometry can say,
// and whatever the window manager did: what the server reports of the window is compared with the work area,
// and a window manager's full-screen or maximised state, a frame it added or a new window manager that
// placed the window elsewhere is answered by putting the window back, its frame's outer edge on the work
// area.
class WorkAreaCover : public QObject {
    Q_OBJECT

public:
    explicit WorkAreaCover(QWidget* window);

    // Puts the window on the work area now, if it is visible and not minimised.
    void Cover();

    // No look at the window still to come.
    bool Idle() const { return !verifyTimer_.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A fresh reason to put the window back: the work area, the screens or the window manager changed.
    void Renew();
    // Compares the server's view of the window with the work area, and puts the window back on a mismatch.
    void Verify();
    void ScheduleVerify();

    QPointer<QWidget> window_;
    QTimer verifyTimer_;
    // Corrections in a row that the server has not shown yet: a window manager that refuses is not
    // argued with for ever.
    int corrections_ = 0;
    // Looks still to come after a change that the server may carry out in several steps.
    int followUps_ = 0;
};

} // namespace desktop
