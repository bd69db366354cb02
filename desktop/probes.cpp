// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/probes.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace desktop {

namespace {

using Clock = std::chrono::steady_clock;

// Longer values are no display or bus address that a client library accepts.
constexpr std::size_t kLongestAddress = 1024;
// X11 servers listen on TCP port 6000 + the display number.
constexpr int kX11TcpBase = 6000;
constexpr std::string_view kX11SocketBase = "/tmp/.X11-unix/X";

constexpr std::size_t kSocketPathSize = sizeof(sockaddr_un::sun_path);

bool FileExists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// A whole number made only of digits, below `limit`.
std::optional<int> Number(std::string_view digits, int limit) {
    int value = 0;
    const auto* end = digits.data() + digits.size();
    const auto [next, error] = std::from_chars(digits.data(), end, value);
    if (digits.empty() || digits.front() == '-' || error != std::errc() || next != end || value >= limit) {
        return std::nullopt;
    }
    return value;
}

bool NumericHost(const std::string& host) {
    std::array<unsigned char, sizeof(in6_addr)> address{};
    return ::inet_pton(AF_INET, host.c_str(), address.data()) == 1 ||
           ::inet_pton(AF_INET6, host.c_str(), address.data()) == 1;
}

// %xx escapes of a D-Bus address value; none when one is malformed.
std::optional<std::string> Unescaped(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            out += value[i];
            continue;
        }
        if (i + 2 >= value.size()) {
            return std::nullopt;
        }
        int byte = 0;
        const auto [next, error] = std::from_chars(value.data() + i + 1, value.data() + i + 3, byte, 16);
        if (error != std::errc() || next != value.data() + i + 3) {
            return std::nullopt;
        }
        out += static_cast<char>(byte);
        i += 2;
    }
    return out;
}

// The endpoints of "localhost" as the resolver gives them, IPv6 first, without asking it; `family` limits
// them to "ipv4" or "ipv6".
std::vector<Endpoint> Localhost(int port, std::string_view family = {}) {
    std::vector<Endpoint> endpoints;
    if (family != "ipv4") {
        endpoints.push_back({Endpoint::Kind::Tcp, "::1", port});
    }
    if (family != "ipv6") {
        endpoints.push_back({Endpoint::Kind::Tcp, "127.0.0.1", port});
    }
    return endpoints;
}

// The key=value pairs of one D-Bus address after its transport, values unescaped; none when one is
// malformed.
std::optional<std::vector<std::pair<std::string_view, std::string>>> AddressPairs(std::string_view entry) {
    std::vector<std::pair<std::string_view, std::string>> pairs;
    while (!entry.empty()) {
        const std::size_t comma = entry.find(',');
        const std::string_view pair = entry.substr(0, comma);
        entry = comma == std::string_view::npos ? std::string_view() : entry.substr(comma + 1);
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos) {
            return std::nullopt;
        }
        std::optional<std::string> value = Unescaped(pair.substr(equals + 1));
        if (!value) {
            return std::nullopt;
        }
        pairs.emplace_back(pair.substr(0, equals), std::move(*value));
    }
    return pairs;
}

// A Unix socket address of the bus: its path or abstract name.
std::optional<std::vector<Endpoint>> UnixBusEndpoints(std::string_view entry) {
    const auto pairs = AddressPairs(entry);
    if (!pairs) {
        return std::nullopt;
    }
    std::optional<Endpoint> endpoint;
    for (const auto& [key, value] : *pairs) {
        if (key != "path" && key != "abstract") {
            continue;
        }
        if (value.empty() || endpoint) {
            return std::nullopt;
        }
        endpoint = Endpoint{key == "path" ? Endpoint::Kind::File : Endpoint::Kind::Abstract, value, 0};
    }
    // A server's listening address (dir=, tmpdir=, runtime=) names no socket to connect to.
    if (!endpoint) {
        return std::nullopt;
    }
    return std::vector<Endpoint>{*endpoint};
}

// A TCP address of the bus: its host, "localhost" unless given, its port, and the address family it may be
// limited to.
std::optional<std::vector<Endpoint>> TcpBusEndpoints(std::string_view entry) {
    const auto pairs = AddressPairs(entry);
    if (!pairs) {
        return std::nullopt;
    }
    std::string host = "localhost";
    std::string family;
    std::optional<int> port;
    for (const auto& [key, value] : *pairs) {
        if (key == "host") {
            host = value;
        } else if (key == "port") {
            port = Number(value, 1 << 16);
            if (!port || *port == 0) {
                return std::nullopt;
            }
        } else if (key == "family") {
            if (value != "ipv4" && value != "ipv6") {
                return std::nullopt;
            }
            family = value;
        }
    }
    if (!port || host.empty()) {
        return std::nullopt;
    }
    if (host == "localhost") {
        return Localhost(*port, family);
    }
    return std::vector<Endpoint>{
        {NumericHost(host) ? Endpoint::Kind::Tcp : Endpoint::Kind::Name, host, *port}};
}

// Looks `host` up with `resolver` on a thread of its own and waits for it until `deadline`: none when the
// look-up takes longer, and the thread is left to finish it alone.
std::optional<std::vector<Endpoint>> LookUpUntil(const Resolver& resolver, const std::string& host, int port,
                                                 Clock::time_point deadline) {
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<std::vector<Endpoint>> found;
    };
    const auto shared = std::make_shared<Shared>();
    try {
        std::thread([shared, resolver, host, port] {
            std::vector<Endpoint> found;
            try {
                found = resolver(host, port);
            } catch (const std::exception&) {
                found.clear();
            }
            const std::lock_guard lock(shared->mutex);
            shared->found = std::move(found);
            shared->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to wait for: the name is left to the client library.
        return std::vector<Endpoint>{};
    }
    std::unique_lock lock(shared->mutex);
    shared->done.wait_until(lock, deadline, [&shared] { return shared->found.has_value(); });
    return shared->found;
}

// Waits for `events` on `fd` until `deadline`; returns the events seen, or 0 when the time ran out.
short WaitUntil(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return 0;
        }
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready > 0) {
            return entry.revents;
        }
        if (ready < 0 && errno != EINTR) {
            return POLLERR;
        }
    }
}

enum class Outcome { Open, Refused, Stalled };

Outcome Connect(const OpenSocket& socket, const Endpoint& endpoint, Clock::time_point deadline) {
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (endpoint.kind == Endpoint::Kind::Tcp) {
        if (auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
            ::inet_pton(AF_INET, endpoint.address.c_str(), &v4->sin_addr) == 1) {
            v4->sin_family = AF_INET;
            v4->sin_port = htons(static_cast<std::uint16_t>(endpoint.port));
            length = sizeof(sockaddr_in);
        } else if (auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
                   ::inet_pton(AF_INET6, endpoint.address.c_str(), &v6->sin6_addr) == 1) {
            v6->sin6_family = AF_INET6;
            v6->sin6_port = htons(static_cast<std::uint16_t>(endpoint.port));
            length = sizeof(sockaddr_in6);
        } else {
            return Outcome::Refused;
        }
    } else {
        auto* unix = reinterpret_cast<sockaddr_un*>(&storage);
        unix->sun_family = AF_UNIX;
        // An abstract name starts with a zero byte, which the sockaddr already holds.
        const std::size_t offset = endpoint.kind == Endpoint::Kind::Abstract ? 1 : 0;
        if (endpoint.address.size() + offset >= kSocketPathSize) {
            return Outcome::Refused;
        }
        std::memcpy(unix->sun_path + offset, endpoint.address.data(), endpoint.address.size());
        length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + endpoint.address.size() +
                                        (endpoint.kind == Endpoint::Kind::File ? 1 : 0));
    }
    if (::connect(socket.Fd(), reinterpret_cast<const sockaddr*>(&storage), length) == 0) {
        return Outcome::Open;
    }
    if (errno == EAGAIN) {
        // A Unix socket whose queue is full: its server takes no one.
        return Outcome::Stalled;
    }
    if (errno != EINPROGRESS) {
        return Outcome::Refused;
    }
    if (WaitUntil(socket.Fd(), POLLOUT, deadline) == 0) {
        return Outcome::Stalled;
    }
    int error = 0;
    socklen_t size = sizeof(error);
    if (::getsockopt(socket.Fd(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
        return Outcome::Refused;
    }
    return Outcome::Open;
}

} // namespace

OpenSocket::~OpenSocket() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

OpenSocket::OpenSocket(OpenSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

OpenSocket& OpenSocket::operator=(OpenSocket&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

std::optional<std::vector<Endpoint>> X11Endpoints(std::string_view display) {
    using Kind = Endpoint::Kind;
    if (display.empty() || display.size() > kLongestAddress) {
        return std::vector<Endpoint>{};
    }
    // A socket's own path, optionally followed by a screen number.
    if (display.front() == '/') {
        std::string path(display);
        if (const std::size_t dot = path.rfind('.');
            !FileExists(path) && dot != std::string::npos && dot > path.rfind('/') &&
            Number(std::string_view(path).substr(dot + 1), 1 << 16)) {
            path.resize(dot);
        }
        return std::vector<Endpoint>{{Kind::File, path, 0}};
    }
    // [protocol/]host:display[.screen]
    std::string_view protocol;
    std::string_view rest = display;
    if (const std::size_t slash = rest.rfind('/'); slash != std::string_view::npos) {
        protocol = rest.substr(0, slash);
        rest = rest.substr(slash + 1);
    }
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos) {
        return std::vector<Endpoint>{};
    }
    std::string host(rest.substr(0, colon));
    std::string_view number = rest.substr(colon + 1);
    if (const std::size_t dot = number.find('.'); dot != std::string_view::npos) {
        if (!Number(number.substr(dot + 1), 1 << 16)) {
            return std::vector<Endpoint>{};
        }
        number = number.substr(0, dot);
    }
    const std::optional<int> displayNumber = Number(number, 65536 - kX11TcpBase);
    if (!displayNumber) {
        return std::vector<Endpoint>{};
    }
    const int port = kX11TcpBase + *displayNumber;
    if (protocol == "unix" || host.empty() || host == "unix") {
        if (!protocol.empty() && protocol != "unix") {
            return std::vector<Endpoint>{};
        }
        const std::string socket = std::string(kX11SocketBase) + std::to_string(*displayNumber);
        std::vector<Endpoint> endpoints{{Kind::Abstract, socket, 0}, {Kind::File, socket, 0}};
        if (protocol.empty() && host.empty()) {
            // With no socket the client falls back to TCP on this machine.
            endpoints.push_back({Kind::Tcp, "::1", port});
            endpoints.push_back({Kind::Tcp, "127.0.0.1", port});
        }
        return endpoints;
    }
    if (!protocol.empty() && protocol != "tcp" && protocol != "inet" && protocol != "inet6") {
        return std::vector<Endpoint>{};
    }
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    if (host == "localhost") {
        return std::vector<Endpoint>{{Kind::Tcp, "::1", port}, {Kind::Tcp, "127.0.0.1", port}};
    }
    return std::vector<Endpoint>{{NumericHost(host) ? Kind::Tcp : Kind::Name, host, port}};
}

bool X11ScreenNumberIsPlain(std::string_view display) {
    // A socket's own path keeps its dots; only a host:display name can name a screen.
    if (display.empty() || display.front() == '/') {
        return true;
    }
    const std::size_t colon = display.rfind(':');
    if (colon == std::string_view::npos) {
        return true;
    }
    const std::string_view number = display.substr(colon + 1);
    const std::size_t dot = number.find('.');
    if (dot == std::string_view::npos) {
        return true;
    }
    std::string_view screen = number.substr(dot + 1);
    // The client reads a plus sign as the number's own.
    if (!screen.empty() && screen.front() == '+') {
        screen.remove_prefix(1);
    }
    return Number(screen, std::numeric_limits<int>::max()).has_value();
}

std::optional<std::vector<Endpoint>> WaylandEndpoints(const char* waylandSocket, const char* waylandDisplay,
                                                      const char* runtimeDir) {
    if (waylandSocket != nullptr) {
        return std::nullopt;
    }
    const std::string name =
        waylandDisplay != nullptr && *waylandDisplay != '\0' ? waylandDisplay : "wayland-0";
    std::string path;
    if (name.front() == '/') {
        path = name;
    } else if (runtimeDir != nullptr && *runtimeDir != '\0') {
        path = std::string(runtimeDir) + '/' + name;
    }
    // The client refuses a path that does not fit a socket address, and a relative name without a runtime
    // folder.
    if (path.empty() || path.size() >= kSocketPathSize) {
        return std::vector<Endpoint>{};
    }
    return std::vector<Endpoint>{{Endpoint::Kind::File, path, 0}};
}

std::optional<std::vector<Endpoint>> SessionBusEndpoints(std::string_view address) {
    if (address.size() > kLongestAddress) {
        return std::nullopt;
    }
    std::vector<Endpoint> endpoints;
    while (!address.empty()) {
        const std::size_t end = address.find(';');
        std::string_view entry = address.substr(0, end);
        address = end == std::string_view::npos ? std::string_view() : address.substr(end + 1);
        if (entry.empty()) {
            continue;
        }
        constexpr std::string_view kUnix = "unix:";
        constexpr std::string_view kTcp = "tcp:";
        // A bus that wants a nonce first reads the greeting for one and hangs up: an answer all the same.
        constexpr std::string_view kNonceTcp = "nonce-tcp:";
        std::optional<std::vector<Endpoint>> found;
        if (entry.starts_with(kUnix)) {
            found = UnixBusEndpoints(entry.substr(kUnix.size()));
        } else if (entry.starts_with(kTcp)) {
            found = TcpBusEndpoints(entry.substr(kTcp.size()));
        } else if (entry.starts_with(kNonceTcp)) {
            found = TcpBusEndpoints(entry.substr(kNonceTcp.size()));
        }
        if (!found) {
            return std::nullopt;
        }
        endpoints.insert(endpoints.end(), found->begin(), found->end());
    }
    if (endpoints.empty()) {
        return std::nullopt;
    }
    return endpoints;
}

std::string X11Greeting() {
    // Connection setup, least significant byte first: protocol 11.0, no authorisation. A server answers it
    // with success, failure or a request to authenticate; any of them will do.
    return std::string("l\0\x0b\0\0\0\0\0\0\0\0\0", 12);
}

std::string WaylandGreeting() {
    // wl_display (object 1) .sync (opcode 0, 12 bytes) with the new callback object 2, in the machine's own
    // byte order, as the protocol is; the compositor answers with the callback's done event.
    const std::array<std::uint32_t, 3> words{1, 12u << 16u, 2};
    std::string message(sizeof(words), '\0');
    std::memcpy(message.data(), words.data(), sizeof(words));
    return message;
}

std::string SessionBusGreeting(uid_t uid) {
    // The authentication's first line: EXTERNAL with the user id as hexadecimal ASCII; the bus answers OK
    // or REJECTED.
    std::string hex;
    for (const char digit : std::to_string(uid)) {
        constexpr std::string_view kHex = "0123456789abcdef";
        hex += kHex[static_cast<unsigned char>(digit) >> 4u];
        hex += kHex[static_cast<unsigned char>(digit) & 0xfu];
    }
    return std::string(1, '\0') + "AUTH EXTERNAL " + hex + "\r\n";
}

std::vector<Endpoint> LookUp(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) {
        return {};
    }
    std::vector<Endpoint> endpoints;
    for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        std::array<char, INET6_ADDRSTRLEN> text{};
        const void* address = nullptr;
        if (entry->ai_family == AF_INET) {
            address = &reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr;
        } else if (entry->ai_family == AF_INET6) {
            address = &reinterpret_cast<const sockaddr_in6*>(entry->ai_addr)->sin6_addr;
        }
        if (address != nullptr &&
            ::inet_ntop(entry->ai_family, address, text.data(), text.size()) != nullptr) {
            Endpoint endpoint{Endpoint::Kind::Tcp, text.data(), port};
            if (std::find(endpoints.begin(), endpoints.end(), endpoint) == endpoints.end()) {
                endpoints.push_back(std::move(endpoint));
            }
        }
    }
    ::freeaddrinfo(list);
    return endpoints;
}

namespace {

// Asks one numeric endpoint; none when nothing listens there, so that the next is tried.
std::optional<Reply> Ask(const Endpoint& endpoint, std::string_view greeting, Clock::time_point deadline) {
    const int family = endpoint.kind != Endpoint::Kind::Tcp              ? AF_UNIX
                       : endpoint.address.find(':') == std::string::npos ? AF_INET
                                                                         : AF_INET6;
    OpenSocket socket(::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.Fd() < 0) {
        return std::nullopt;
    }
    switch (Connect(socket, endpoint, deadline)) {
    case Outcome::Refused:
        return std::nullopt;
    case Outcome::Stalled:
        return Reply{Answer::Silent, {}};
    case Outcome::Open:
        break;
    }
    // A server that has gone away mid-way counts as an answer: the client's library fails at once too.
    if (::send(socket.Fd(), greeting.data(), greeting.size(), MSG_NOSIGNAL) < 0 && errno != EAGAIN) {
        return Reply{Answer::Answered, {}};
    }
    if (WaitUntil(socket.Fd(), POLLIN, deadline) == 0) {
        return Reply{Answer::Silent, {}};
    }
    return Reply{Answer::Answered, std::move(socket)};
}

} // namespace

Reply Probe(const std::vector<Endpoint>& endpoints, std::string_view greeting,
            std::chrono::milliseconds limit, const Resolver& resolver) {
    const Clock::time_point deadline = Clock::now() + limit;
    for (const Endpoint& endpoint : endpoints) {
        if (endpoint.kind != Endpoint::Kind::Name) {
            if (std::optional<Reply> reply = Ask(endpoint, greeting, deadline)) {
                return std::move(*reply);
            }
            continue;
        }
        // The client library would wait for the name server as long as it takes.
        const std::optional<std::vector<Endpoint>> found =
            LookUpUntil(resolver, endpoint.address, endpoint.port, deadline);
        if (!found) {
            return {Answer::Silent, {}};
        }
        for (const Endpoint& numeric : *found) {
            if (std::optional<Reply> reply = Ask(numeric, greeting, deadline)) {
                return std::move(*reply);
            }
        }
    }
    return {Answer::Unreachable, {}};
}

} // namespace desktop
