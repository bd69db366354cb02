// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

class QKeyEvent;

namespace platform {

// Virtual-key codes of the keys the windows look at.
inline constexpr std::uint16_t VK_SPACE = 32;
inline constexpr std::uint16_t VK_F4 = 115;

// The platform-independent virtual-key code of a key event (Space 32, Enter 13, F1 112, letters and digits
// their upper-case ASCII code, ...); 0 for a key that has none.
std::uint16_t VirtualKeyOf(const QKeyEvent& event);

} // namespace platform
