// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// An XSETTINGS manager for the end-to-end tests, as a desktop's settings daemon is: it owns the screen's
// _XSETTINGS_S0 selection and announces one setting, Xft/DPI. Usage: e2e_xsettings DPI. It prints "ready"
// once it owns the selection; each further line on its standard input is a new DPI, announced at once and
// answered with "set". It stays until killed or its input ends.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include <xcb/xcb.h>

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

void Append32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&value);
    bytes.insert(bytes.end(), raw, raw + 4);
}

// The _XSETTINGS_SETTINGS property in the machine's own byte order: the header, then one integer setting
// whose value is the DPI times 1024.
std::vector<std::uint8_t> Settings(std::uint32_t serial, int dpi) {
    const std::uint16_t one = 1;
    std::uint8_t lowFirst = 0;
    std::memcpy(&lowFirst, &one, 1);
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(lowFirst == 1 ? 0 : 1), 0, 0, 0};
    Append32(bytes, serial);
    Append32(bytes, 1);
    constexpr std::string_view kName = "Xft/DPI";
    const auto nameLength = static_cast<std::uint16_t>(kName.size());
    bytes.push_back(0); // an integer
    bytes.push_back(0);
    const auto* length = reinterpret_cast<const std::uint8_t*>(&nameLength);
    bytes.insert(bytes.end(), length, length + 2);
    bytes.insert(bytes.end(), kName.begin(), kName.end());
    while (bytes.size() % 4 != 0) {
        bytes.push_back(0);
    }
    Append32(bytes, serial);
    Append32(bytes, static_cast<std::uint32_t>(dpi * 1024));
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: e2e_xsettings DPI\n");
        return 2;
    }
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        std::fprintf(stderr, "e2e_xsettings: no display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t settingsAtom = Atom(connection, "_XSETTINGS_SETTINGS");
    const xcb_atom_t selection = Atom(connection, "_XSETTINGS_S0");

    std::uint32_t serial = 0;
    const auto announce = [&](int dpi) {
        const std::vector<std::uint8_t> bytes = Settings(serial++, dpi);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, settingsAtom, settingsAtom, 8,
                            static_cast<std::uint32_t>(bytes.size()), bytes.data());
        xcb_flush(connection);
    };
    announce(std::atoi(argv[1]));

    xcb_set_selection_owner(connection, window, selection, XCB_CURRENT_TIME);
    // Clients that wait for a manager learn of this one from a MANAGER message on the root window.
    xcb_client_message_event_t manager{};
    manager.response_type = XCB_CLIENT_MESSAGE;
    manager.format = 32;
    manager.window = screen->root;
    manager.type = Atom(connection, "MANAGER");
    manager.data.data32[0] = XCB_CURRENT_TIME;
    manager.data.data32[1] = selection;
    manager.data.data32[2] = window;
    xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&manager));
    xcb_flush(connection);
    std::printf("ready\n");
    std::fflush(stdout);

    char line[64];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        const int dpi = std::atoi(line);
        if (dpi > 0) {
            announce(dpi);
            std::printf("set\n");
            std::fflush(stdout);
        }
    }
    xcb_disconnect(connection);
    return 0;
}
