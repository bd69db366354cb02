// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/application.h"
#include "ui/about/about_dialog.h"
#include "ui/main/main_window.h"
#include "ui/settings/settings_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
    // Before the application object exists, so that the colour dialog never reads or writes a settings file.
    Make::KeepColorDialogInMemory();
    platform::Application application(argc, argv);

    // The three windows in this order, all hidden; the dialogs belong to the main window and die with it.
    auto form1 = std::make_unique<Main::TForm1>();
    Main::Form1 = form1.get();
    Make::Form2 = new Make::TForm2(Main::Form1->Board, Main::Form1);
    About::Form3 = new About::TForm3(Main::Form1);

    Main::Form1->show();
    platform::Application::exec();

    form1.reset();
    if (platform::CompositorPlacesWindows()) {
        // Qt 6.4's Wayland plugin can deadlock while it stops its event threads (a read that this thread
        // prepared is never taken), so the process ends before that; the compositor frees what it held on the
        // disconnect.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return 0;
}
