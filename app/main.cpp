// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/application.h"
#include "ui/main/start_up.h"

int main(int argc, char** argv) {
    platform::Application application(argc, argv);
    return application.Finish(Main::Run());
}
