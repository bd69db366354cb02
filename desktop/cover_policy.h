// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "desktop/agenda.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace desktop {

// What the keeper of the main window holds it to: a borderless window over the work area. Cover() puts it
// there, and it is put back whenever the work area changes or the desktop moves or resizes the window all the
// same, as long as it is shown and not minimised. Where the desktop places windows itself (Wayland), the
// window asks to be maximised instead, which gives the same picture.
//
// On X11 the window is held to the work area's exact server pixels, whatever Qt's scaled geometry can say,
// and whatever the window manager did: what the server reports of the window is compared with the work area,
// and a window manager's full-screen or maximised state, a frame it added or a new window manager that
// placed the window elsewhere is answered by putting the window back, its frame's outer edge on the work
// area. A window manager that refuses is asked again a few times, later each time, and then left alone until
// the desktop says something new.
class CoverPolicy : public QObject {
public:
    // A child of `parent`.
    CoverPolicy(QWidget* window, Agenda& agenda, QObject* parent);

    // Puts the window on the work area now, if it is visible and not minimised.
    void Cover();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A fresh reason to put the window back: the work area, the screens or the window manager changed.
    void Renew();
    // Compares the server's view of the window with the work area, and puts the window back on a mismatch.
    void Reconcile();
    // Looks at the window at once, unless a look is due already.
    void Look();
    void FollowUp();

    QPointer<QWidget> window_;
    Agenda& agenda_;
    Agenda::Entry look_;
    Agenda::Entry followUp_;
    // Corrections in a row that the server has not shown yet.
    int corrections_ = 0;
    // Looks still to come after a change that the server may carry out in several steps.
    int followUps_ = 0;
};

} // namespace desktop
