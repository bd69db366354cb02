// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A panel for the end-to-end tests: a dock window along the top of the screen that reserves its height with
// _NET_WM_STRUT_PARTIAL, as a desktop's task bar does. Usage: e2e_dock HEIGHT [WIDTH [bottom]]; a WIDTH of 0
// spans the screen, and "bottom" puts the panel along the bottom edge. It prints "ready" once mapped and
// stays until killed.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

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

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: e2e_dock HEIGHT [WIDTH [bottom]]\n");
        return 2;
    }
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        std::fprintf(stderr, "e2e_dock: no display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const auto height = static_cast<std::uint16_t>(std::atoi(argv[1]));
    const int askedWidth = argc > 2 ? std::atoi(argv[2]) : 0;
    const auto width = static_cast<std::uint16_t>(askedWidth > 0 ? askedWidth : screen->width_in_pixels);
    const bool bottom = argc > 3 && std::strcmp(argv[3], "bottom") == 0;
    const auto top = static_cast<std::int16_t>(bottom ? screen->height_in_pixels - height : 0);

    const xcb_window_t window = xcb_generate_id(connection);
    const std::uint32_t values[] = {screen->black_pixel};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, top, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);

    const xcb_atom_t dock = Atom(connection, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, Atom(connection, "_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &dock);
    // left, right, top, bottom, then the start and end of each edge's stretch.
    const std::uint32_t strut[12] = {0, 0, height, 0, 0, 0, 0, 0, 0, static_cast<std::uint32_t>(width) - 1u,
                                     0, 0};
    // The same along the bottom edge: the bottom's height and stretch in place of the top's.
    const std::uint32_t bottomStrut[12] = {0, 0, 0, height, 0, 0,
                                           0, 0, 0, 0,      0, static_cast<std::uint32_t>(width) - 1u};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, Atom(connection, "_NET_WM_STRUT_PARTIAL"),
                        XCB_ATOM_CARDINAL, 32, 12, bottom ? bottomStrut : strut);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, Atom(connection, "_NET_WM_STRUT"),
                        XCB_ATOM_CARDINAL, 32, 4, bottom ? bottomStrut : strut);
    // On every desktop, as a task bar is, so that it reserves its rows on each of them.
    const std::uint32_t allDesktops = 0xFFFFFFFFu;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, Atom(connection, "_NET_WM_DESKTOP"),
                        XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    // WM_NORMAL_HINTS with the position that the user asked for: a window manager leaves it at its edge.
    std::uint32_t sizeHints[18] = {};
    sizeHints[0] = 1u | 4u;
    sizeHints[2] = static_cast<std::uint32_t>(top);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, sizeHints);
    const char title[] = "e2e dock";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof title - 1, title);
    xcb_map_window(connection, window);
    xcb_flush(connection);
    std::printf("ready\n");
    std::fflush(stdout);

    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        std::free(event);
    }
    xcb_disconnect(connection);
    return 0;
}
