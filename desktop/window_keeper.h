// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "desktop/window_kind.h"

class QWidget;

namespace desktop {

// Asks the desktop, each time `window` is shown, to offer only what its kind allows. A dialog stays with its
// owner: on its workspace, minimised with it and shown again with it; minimised alone, it comes back at once,
// as it blocks its owner.
void KeepWindow(QWidget* window, WindowKind kind);

// Whether the keepers of `window` have nothing scheduled: every look at the window and every correction they
// meant to make is made, until the desktop says something new.
bool Settled(const QWidget& window);

// Keeps `dialog` on the screen that `owner` lies on, when it would open on another one, at its place relative
// to the top left corner of the screen: a dialog opens over the main window whichever monitor is the primary
// one. Call it before each showing.
void PlaceOverOwner(QWidget* dialog, const QWidget* owner);

// Tells the keeper of `dialog` that the dialog has just been built again at a new scale: a dialog drawn
// smaller to fit its screen is fitted again from the sizes it has now.
void Rebuilt(QWidget* dialog);

} // namespace desktop
