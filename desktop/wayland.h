// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QWidget;

// What the program asks of a Wayland compositor, which places every window itself.
namespace desktop::wayland {

// Asks the compositor to maximise `window`: a client cannot place its window or learn the work area, and a
// frameless maximised window gives the same picture as one laid over the work area.
void AskToBeMaximised(QWidget* window);

// Ends the process with `exitCode` at once, without Qt's clean-up of its Wayland connection.
[[noreturn]] void EndProcess(int exitCode);

} // namespace desktop::wayland
