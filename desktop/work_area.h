// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>

#include <QObject>
#include <QPointer>
#include <QRect>

class QScreen;
class QWidget;

namespace desktop {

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
    class Announcements;

    void Watch(QScreen* screen);
    void Notify();

    std::unique_ptr<Announcements> announcements_;
};

// Keeps a borderless window over the work area: Cover() puts it there, and it is put back whenever the work
// area changes or the desktop moves or resizes the window all the same. Where the desktop places windows
// itself (Wayland), the window asks to be maximised instead, which gives the same picture.
class WorkAreaCover : public QObject {
    Q_OBJECT

public:
    explicit WorkAreaCover(QWidget* window);

    // Puts the window on the work area now, if it is visible and not minimised.
    void Cover();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
};

} // namespace desktop
