// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>

namespace Main {

class TForm1;

// Clears Form1, Form2 and Form3, then destroys the main window and the two dialogs with it.
struct FormsDeleter {
    void operator()(TForm1* form1) const;
};

// The three windows of the program, owned through the main window; when the owner lets go, the windows are
// destroyed and no global points at them any more.
using Forms = std::unique_ptr<TForm1, FormsDeleter>;

// Creates the three windows in their order, all hidden, each stored in its global: Form1, the main window,
// whose create handler runs in its constructor; Form2, the settings dialog; Form3, the About dialog. The
// dialogs belong to the main window. An error in the create handler is shown and creation goes on; any other
// error while a window is built leaves this function, with the globals cleared again.
Forms CreateForms();

// Everything after the application object: creates the three windows, runs the event loop, which first shows
// the main window, and destroys the windows when the loop has ended. Returns the loop's exit code.
int Run();

} // namespace Main
