// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "desktop/window_kind.h"

#include <functional>

#include <QSize>

class QWidget;

namespace desktop {

// Makes a fixed dialog no larger than `room`, the client area its screen's work area has for it: the dialog
// is built again smaller where it does not fit, and at its whole size where it does.
using FitToRoom = std::function<void(QSize room)>;

// Asks the desktop, each time `window` is shown, to offer only what its kind allows. A dialog stays with its
// owner: on its workspace, minimised with it and shown again with it; minimised alone, it comes back at once,
// as it blocks its owner. A fixed dialog is told through `fit` how much room it has whenever it is fitted to
// its screen: as it is shown, follows its owner, or its scale or size changes; under a compositor, which
// places windows itself, never.
void KeepWindow(QWidget* window, WindowKind kind, FitToRoom fit = {});

// Whether the keepers of `window` have nothing scheduled: every look at the window and every correction they
// meant to make is made, until the desktop says something new.
bool Settled(const QWidget& window);

// Keeps `dialog` on the screen that `owner` lies on, when it would open on another one, at its place relative
// to the top left corner of the screen: a dialog opens over the main window whichever monitor is the primary
// one. Call it before each showing.
void PlaceOverOwner(QWidget* dialog, const QWidget* owner);

} // namespace desktop
