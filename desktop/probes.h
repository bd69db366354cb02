// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

// Asks a display server or the session bus, with a time limit, whether it answers at all, before the
// libraries that would wait for it without one connect. The addresses come from the environment: they are
// parsed with bounded lengths and only ever connected to.
namespace desktop {

// A place where a server listens.
struct Endpoint {
    // Name: a host name, looked up when the probe comes to it, for the TCP endpoints it stands for.
    enum class Kind { File, Abstract, Tcp, Name };
    Kind kind = Kind::File;
    // A socket file's path, an abstract socket's name (without its leading zero byte), a numeric host or a
    // host name.
    std::string address;
    int port = 0;

    bool operator==(const Endpoint&) const = default;
};

enum class Answer {
    // Something came back, or the server hung up: a client library will not wait on it.
    Answered,
    // A connection was accepted, or is still being made, and nothing came back in time.
    Silent,
    // Nothing listens at any of the endpoints: a client library fails at once.
    Unreachable,
};

// Where an X11 client connects for `display` (the value of DISPLAY), in the order it tries them. Empty when
// the client fails at once (no display, a name it cannot parse).
std::optional<std::vector<Endpoint>> X11Endpoints(std::string_view display);

// Whether the screen that `display` names after its display number, if any, is a plain number below 2^31.
// The client library reads "-1" or a number past that as a negative screen, which Qt does not survive.
bool X11ScreenNumberIsPlain(std::string_view display);

// Where a Wayland client connects, from WAYLAND_SOCKET, WAYLAND_DISPLAY and XDG_RUNTIME_DIR (null where
// unset). Empty when the client fails at once; none for a connection handed down in WAYLAND_SOCKET.
std::optional<std::vector<Endpoint>> WaylandEndpoints(const char* waylandSocket, const char* waylandDisplay,
                                                      const char* runtimeDir);

// Where libdbus connects for the bus address `address`, in its order. None when any address of the list
// uses a transport other than a Unix socket or TCP: which one libdbus would reach could not be told.
std::optional<std::vector<Endpoint>> SessionBusEndpoints(std::string_view address);

// The first message of each protocol's client, which its server answers at once.
std::string X11Greeting();
std::string WaylandGreeting();
std::string SessionBusGreeting(uid_t uid);

// A socket, closed on destruction.
class OpenSocket {
public:
    OpenSocket() = default;
    explicit OpenSocket(int fd) : fd_(fd) {}
    ~OpenSocket();
    OpenSocket(OpenSocket&& other) noexcept;
    OpenSocket& operator=(OpenSocket&& other) noexcept;
    OpenSocket(const OpenSocket&) = delete;
    OpenSocket& operator=(const OpenSocket&) = delete;

    int Fd() const { return fd_; }

private:
    int fd_ = -1;
};

struct Reply {
    Answer answer = Answer::Unreachable;
    // The connection to a server that answered, still open: an X server whose last client leaves starts
    // over, and would hang up on the client that comes next.
    OpenSocket connection;
};

// The numeric TCP endpoints of `host` on `port`, in the order the resolver gives them; empty when it knows
// none. It may wait on the network for as long as the resolver's own time-outs.
using Resolver = std::function<std::vector<Endpoint>(const std::string& host, int port)>;
std::vector<Endpoint> LookUp(const std::string& host, int port);

// Connects to the first endpoint that accepts, sends `greeting` and waits for the first byte of the answer;
// all of it, host names looked up with `resolver` included, within `limit`. A look-up that takes longer
// counts as silence.
Reply Probe(const std::vector<Endpoint>& endpoints, std::string_view greeting,
            std::chrono::milliseconds limit, const Resolver& resolver = LookUp);

} // namespace desktop
