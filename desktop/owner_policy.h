// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "desktop/agenda.h"
#include "desktop/window_keeper.h"
#include "desktop/window_kind.h"

#include <QObject>

class QWidget;

namespace desktop {

// What the keeper of a dialog holds it to: its owner. The dialog opens over its owner, on its owner's screen
// and workspace, where it was left the time before; it stays whole within the area of its screen, follows its
// owner to another screen or workspace, is minimised with it and shown again with it, and minimised alone
// comes back at once, as it blocks its owner. A size or state the window manager forces on it is put back.
class OwnerPolicy : public QObject {
public:
    using QObject::QObject;

    // Before a showing: the dialog opens on the screen `owner` lies on, at its place relative to that
    // screen's top left corner.
    virtual void PlaceOver(const QWidget& owner) = 0;
};

// Holds `window`, a dialog of `kind`, to its owner, doing what it cannot do at once through `agenda`; a fixed
// dialog is told through `fit` how much room it has. The policy is a child of `parent`.
OwnerPolicy* KeepWithOwner(QWidget* window, WindowKind kind, FitToRoom fit, Agenda& agenda, QObject* parent);

} // namespace desktop
