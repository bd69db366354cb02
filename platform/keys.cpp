// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/keys.h"

#include <cstdint>

#include <QKeyEvent>

namespace platform {

// Turns a Qt key event into a virtual-key code from event.key() alone, so held modifiers don't
// alter the result: ranges that map by arithmetic come first, then a table, and 0 for the rest.
std::uint16_t VirtualKeyOf(const QKeyEvent& event) {
    const int key = event.key();
    // Space, digits and letters carry the same code in both schemes.
    if (key == Qt::Key_Space || (key >= Qt::Key_0 && key <= Qt::Key_9) ||
        (key >= Qt::Key_A && key <= Qt::Key_Z)) {
        return static_cast<std::uint16_t>(key);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        // Qt numbers F1 to F24 consecutively, so the offset carries over: F4 gives 112 + 3 = 115,
        // which is VK_F4.
        return static_cast<std::uint16_t>(112 + (key - Qt::Key_F1));
    }
    // Qt's values here exceed 16 bits, so a bare cast would yield another key's code: Key_Left,
    // 0x01000012, would become 18, Alt's.
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    // Qt reports Shift+Tab as Key_Backtab.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    // Key_Enter is the keypad's; callers can't tell the two apart.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        return 0;
    }
}

} // namespace platform
