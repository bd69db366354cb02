// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIcon>

namespace resources {

// The toolbar's image list, 16 x 16 with transparent backgrounds, by index: 0 tools, 1 alarm clock,
// 2 open door, 3 question mark.
inline constexpr int kToolbarImageCount = 4;
QIcon ToolbarImage(int index);

// The application icon: 32 x 32 in 16 colours, a red and yellow checkerboard, top-left square red.
QIcon MainIcon();

} // namespace resources
