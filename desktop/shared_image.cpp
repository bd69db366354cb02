// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/shared_image.h"

#include "desktop/platform_kind.h"
#include "desktop/x11.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include <QWidget>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

namespace desktop {

namespace {

// The server's pixels of a 24- or 32-bit window are 32 bits each, as the board's.
constexpr std::uint8_t kLeastDepth = 24;

std::optional<xcb_get_geometry_reply_t> Geometry(xcb_connection_t* connection, xcb_window_t window) {
    const auto reply =
        x11::Owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!reply) {
        return std::nullopt;
    }
    return *reply;
}

// Qt names every native window as it names the program's own windows. A window inside another is no window
// of the desktop's: without the names, searches for the program's windows (xdotool, scripts) find only those.
void Unname(xcb_connection_t* connection, xcb_window_t window) {
    for (const std::string_view name :
         {"WM_CLASS", "WM_NAME", "WM_ICON_NAME", "_NET_WM_NAME", "_NET_WM_ICON_NAME", "_NET_WM_PID"}) {
        xcb_delete_property(connection, window, x11::Atom(name));
    }
}

} // namespace

// The segment of memory shared with the server, attached on both sides, and the graphics context the puts
// go through.
struct SharedImage::Server {
    xcb_connection_t* connection = nullptr;
    xcb_shm_seg_t segment = 0;
    void* memory = nullptr;
    xcb_gcontext_t context = 0;
    std::uint8_t depth = 0;
    // The row that fills, one pixel high, and the context that tiles with it; made with the first fill.
    xcb_pixmap_t row = 0;
    int rowWidth = 0;
    xcb_gcontext_t tiling = 0;
    // The rectangles of a fill request, kept between frames so that a frame allocates nothing.
    std::vector<xcb_rectangle_t> batch;
    // The reply that says the server has handled the last put, requested right behind it.
    std::optional<xcb_get_input_focus_cookie_t> read;

    ~Server() {
        if (read) {
            std::free(xcb_get_input_focus_reply(connection, *read, nullptr));
        }
        if (tiling != 0) {
            xcb_free_gc(connection, tiling);
        }
        if (row != 0) {
            xcb_free_pixmap(connection, row);
        }
        if (context != 0) {
            xcb_free_gc(connection, context);
        }
        if (segment != 0) {
            xcb_shm_detach(connection, segment);
            xcb_flush(connection);
        }
        if (memory != nullptr) {
            shmdt(memory);
        }
    }
};

SharedImage::SharedImage(std::unique_ptr<Server> server, std::uintptr_t window, QSize size,
                         std::uint32_t* pixels)
    : server_(std::move(server)), window_(window), size_(size), pixels_(pixels) {}

SharedImage::~SharedImage() = default;

bool SharedImage::Possible() {
    if (CurrentPlatform() != PlatformKind::X11) {
        return false;
    }
    xcb_connection_t* connection = x11::Connection();
    if (connection == nullptr) {
        return false;
    }
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    return extension != nullptr && extension->present != 0;
}

QRect SharedImage::NativeGeometry(const QWidget& widget) {
    xcb_connection_t* connection = x11::Connection();
    const WId window = widget.internalWinId();
    if (connection == nullptr || window == 0) {
        return {};
    }
    const std::optional<xcb_get_geometry_reply_t> geometry =
        Geometry(connection, static_cast<xcb_window_t>(window));
    return geometry ? QRect(geometry->x, geometry->y, geometry->width, geometry->height) : QRect();
}

std::unique_ptr<SharedImage> SharedImage::For(const QWidget& widget, QSize size) {
    xcb_connection_t* connection = x11::Connection();
    const auto window = static_cast<xcb_window_t>(widget.internalWinId());
    if (connection == nullptr || window == 0 || !Possible()) {
        return nullptr;
    }
    const std::optional<xcb_get_geometry_reply_t> geometry = Geometry(connection, window);
    if (!geometry || geometry->depth < kLeastDepth || size.isEmpty()) {
        return nullptr;
    }
    Unname(connection, window);
    const std::size_t bytes = static_cast<std::size_t>(size.width()) *
                              static_cast<std::size_t>(size.height()) * sizeof(std::uint32_t);
    auto server = std::make_unique<Server>();
    server->connection = connection;
    server->depth = geometry->depth;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) {
        return nullptr;
    }
    void* memory = shmat(id, nullptr, 0);
    // shmat() says it failed with the address -1.
    if (reinterpret_cast<std::intptr_t>(memory) == -1) {
        shmctl(id, IPC_RMID, nullptr);
        return nullptr;
    }
    server->memory = memory;
    const xcb_shm_seg_t segment = xcb_generate_id(connection);
    // A server in another namespace of shared memory, or one that may not read ours, refuses to attach.
    const auto refused = x11::Owned(xcb_request_check(
        connection, xcb_shm_attach_checked(connection, segment, static_cast<std::uint32_t>(id), 0)));
    // Both sides hold it now; it goes when the last of them lets go.
    shmctl(id, IPC_RMID, nullptr);
    if (refused) {
        return nullptr;
    }
    server->segment = segment;
    server->context = xcb_generate_id(connection);
    // No exposure events for puts onto covered parts: the window's own expose events repaint those.
    const std::uint32_t noExposures = 0;
    xcb_create_gc(connection, server->context, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    return std::unique_ptr<SharedImage>(
        new SharedImage(std::move(server), window, size, static_cast<std::uint32_t*>(memory)));
}

bool SharedImage::Fits(const QWidget& widget, QSize size) const {
    return widget.internalWinId() == window_ && size == size_;
}

void SharedImage::WaitUntilRead() {
    if (server_->read) {
        // The server answers in order, so the reply comes only once it has handled the put before it; it has
        // nearly always come by the next frame.
        std::free(xcb_get_input_focus_reply(server_->connection, *server_->read, nullptr));
        server_->read.reset();
    }
}

void SharedImage::Put(const QRect& rect) {
    const QRect part = rect & QRect(QPoint(0, 0), size_);
    if (part.isEmpty()) {
        return;
    }
    WaitUntilRead();
    xcb_connection_t* connection = server_->connection;
    // Whole rows of the image, as these are, the server copies row by row; a narrower part goes through a
    // general blit.
    xcb_shm_put_image(connection, static_cast<xcb_drawable_t>(window_), server_->context,
                      static_cast<std::uint16_t>(size_.width()), static_cast<std::uint16_t>(size_.height()),
                      static_cast<std::uint16_t>(part.x()), static_cast<std::uint16_t>(part.y()),
                      static_cast<std::uint16_t>(part.width()), static_cast<std::uint16_t>(part.height()),
                      static_cast<std::int16_t>(part.x()), static_cast<std::int16_t>(part.y()),
                      server_->depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, server_->segment, 0);
    server_->read = xcb_get_input_focus(connection);
    xcb_flush(connection);
}

void SharedImage::FillWithRow(const std::uint32_t* row, int width, int left, std::span<const QRect> rects) {
    if (rects.empty() || width <= 0) {
        return;
    }
    Server& server = *server_;
    xcb_connection_t* connection = server.connection;
    const auto window = static_cast<xcb_drawable_t>(window_);
    if (server.row == 0 || server.rowWidth != width) {
        if (server.row != 0) {
            xcb_free_pixmap(connection, server.row);
        }
        server.row = xcb_generate_id(connection);
        xcb_create_pixmap(connection, server.depth, server.row, window, static_cast<std::uint16_t>(width), 1);
        server.rowWidth = width;
    }
    if (server.tiling == 0) {
        server.tiling = xcb_generate_id(connection);
        const std::uint32_t values[] = {XCB_FILL_STYLE_TILED, 0};
        xcb_create_gc(connection, server.tiling, window, XCB_GC_FILL_STYLE | XCB_GC_GRAPHICS_EXPOSURES,
                      values);
    }
    // The server handles requests in order: a fill before has used the row before it is written again.
    xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, server.row, server.context,
                  static_cast<std::uint16_t>(width), 1, 0, 0, 0, server.depth,
                  static_cast<std::uint32_t>(width) * sizeof(std::uint32_t),
                  reinterpret_cast<const std::uint8_t*>(row));
    const std::uint32_t tile[] = {server.row, static_cast<std::uint32_t>(left), 0};
    xcb_change_gc(connection, server.tiling,
                  XCB_GC_TILE | XCB_GC_TILE_STIPPLE_ORIGIN_X | XCB_GC_TILE_STIPPLE_ORIGIN_Y, tile);
    // In requests well below the smallest length every server takes.
    constexpr std::size_t kRectanglesPerRequest = 8000;
    std::vector<xcb_rectangle_t>& batch = server.batch;
    const QRect area(QPoint(0, 0), size_);
    for (std::size_t first = 0; first < rects.size(); first += kRectanglesPerRequest) {
        batch.clear();
        for (const QRect& rect :
             rects.subspan(first, std::min(kRectanglesPerRequest, rects.size() - first))) {
            const QRect part = rect & area;
            if (!part.isEmpty()) {
                batch.push_back({static_cast<std::int16_t>(part.x()), static_cast<std::int16_t>(part.y()),
                                 static_cast<std::uint16_t>(part.width()),
                                 static_cast<std::uint16_t>(part.height())});
            }
        }
        xcb_poly_fill_rectangle(connection, window, server.tiling, static_cast<std::uint32_t>(batch.size()),
                                batch.data());
    }
    xcb_flush(connection);
}

} // namespace desktop
