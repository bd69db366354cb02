// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "desktop/window_kind.h"

class QWidget;

// What the program asks of a Wayland compositor, which places every window itself.
namespace desktop::wayland {

// Asks the compositor to maximise `window`: a client cannot place its window or learn the work area, and a
// frameless maximised window gives the same picture as one laid over the work area.
void AskToBeMaximised(QWidget* window);

// Keeps `window` as its kind wants it for as long as it lives:
// - a Fixed window asks to be maximised again whenever the compositor takes that state away;
// - a dialog drops a maximised state that Qt's own frame buttons ask for;
// - the window is drawn afresh at the output's new scale when that scale changes under it;
// - a window blocked by a modal dialog that takes the focus (a click on it, or the compositor hiding the
//   dialog) hands the focus on to the dialog; should the compositor not give the dialog the focus, the dialog
//   is mapped afresh, which shows it again wherever the compositor had put it.
void KeepWindow(QWidget* window, WindowKind kind);

// Ends the process with `exitCode` at once, without Qt's clean-up of its Wayland connection.
[[noreturn]] void EndProcess(int exitCode);

} // namespace desktop::wayland
