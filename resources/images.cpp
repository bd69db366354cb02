// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "resources/images.h"

#include <array>

#include <QString>

namespace resources {

using namespace Qt::StringLiterals;

// Builds the toolbar and application icons from Qt resource paths; a toolbar index outside the
// list yields a null icon.
QIcon ToolbarImage(int index) {
    static const std::array<QString, kToolbarImageCount> kPaths = {
        u":/images/tools.xpm"_s, u":/images/alarm_clock.xpm"_s, u":/images/open_door.xpm"_s,
        u":/images/question_mark.xpm"_s};
    // Tested while still signed: -1 would become a huge subscript in the cast below.
    if (index < 0 || index >= kToolbarImageCount) {
        return {};
    }
    return QIcon(kPaths[static_cast<std::size_t>(index)]);
}

QIcon MainIcon() {
    return QIcon(u":/images/main_icon.ico"_s);
}

} // namespace resources
