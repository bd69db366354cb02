// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/application.h"
#include "ui/main/start_up.h"
#include "ui/settings/settings_dialog.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    // Before the application object exists, so that the colour dialog never reads or writes a settings file.
    Make::KeepColorDialogInMemory();
    platform::Application application(argc, argv);

    const int exitCode = Main::Run();

    if (platform::CompositorPlacesWindows()) {
        // Qt 6.4's Wayland plugin can deadlock while it stops its event threads (a read that this thread
        // prepared is never taken), so the process ends before that; the compositor frees what it held on the
        // disconnect.
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
    return exitCode;
}
