// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "desktop/window_kind.h"

#include <cstdint>
#include <functional>
#include <optional>

#include <QSize>

class QWidget;

namespace desktop {

// Makes a fixed dialog no larger than `room`, the client area its screen's work area has for it: the dialog
// is built again smaller where it does not fit, and at its whole size where it does.
using FitToRoom = std::function<void(QSize room)>;

// Gives `window` its keeper, which asks the desktop, each time the window is shown, to offer only what its
// kind allows, and holds the window to what its kind wants: the main window (Fixed) covers the work area
// while it is shown and not minimised; a dialog stays with its owner: on its workspace, minimised with it and
// shown again with it; minimised alone, it comes back at once, as it blocks its owner. A fixed dialog is told
// through `fit` how much room it has whenever it is fitted to its screen: as it is shown, follows its owner,
// or its scale or size changes; under a compositor, which places windows itself, never.
void KeepWindow(QWidget* window, WindowKind kind, FitToRoom fit = {});

// Puts a window kept as Fixed on the work area now, if it is visible and not minimised.
void CoverWorkArea(QWidget& window);

// Whether the keeper of `window` has nothing scheduled: every correction it meant to make is made and seen,
// until the desktop says something new. On X11 the window says so to other programs too, in its property
// _KLYETNIK_SETTLED.
bool Settled(const QWidget& window);

// Test seams: the keeper of `window` reads `clock` (monotonic, in milliseconds) in place of the system's, and
// from then on nothing it schedules comes due by itself: RunKeeperForTests runs what is due by `clock`, and
// says when the next entry is due, if any.
void SetKeeperClockForTests(const QWidget& window, std::function<std::int64_t()> clock);
std::optional<std::int64_t> RunKeeperForTests(const QWidget& window);

// Keeps `dialog` on the screen that `owner` lies on, when it would open on another one, at its place relative
// to the top left corner of the screen: a dialog opens over the main window whichever monitor is the primary
// one. Call it before each showing.
void PlaceOverOwner(QWidget* dialog, const QWidget* owner);

} // namespace desktop
