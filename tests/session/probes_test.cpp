// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The probes that ask a display server or the session bus whether it answers, against servers made here:
// one that accepts and stays silent, one that answers, one that hangs up, and none at all.

#include "desktop/probes.h"
#include "desktop/session.h"
#include "tests/session/silent_tcp_server.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace desktop {

void PrintTo(const Endpoint& endpoint, std::ostream* out) {
    static constexpr const char* kKinds[] = {"file", "abstract", "tcp", "name"};
    *out << kKinds[static_cast<int>(endpoint.kind)] << ' ' << endpoint.address << ' ' << endpoint.port;
}

namespace {

using namespace std::chrono_literals;
using Kind = Endpoint::Kind;
using Endpoints = std::optional<std::vector<Endpoint>>;

// ---- Where the clients connect ----

struct X11Case {
    const char* name;
    const char* display;
    Endpoints expected;
};
void PrintTo(const X11Case& row, std::ostream* out) {
    *out << row.name;
}

class X11EndpointsTest : public ::testing::TestWithParam<X11Case> {};

TEST_P(X11EndpointsTest, followTheClientLibrary) {
    EXPECT_EQ(X11Endpoints(GetParam().display), GetParam().expected);
}

const std::vector<Endpoint> kLocalDisplay63{{Kind::Abstract, "/tmp/.X11-unix/X63", 0},
                                            {Kind::File, "/tmp/.X11-unix/X63", 0},
                                            {Kind::Tcp, "::1", 6063},
                                            {Kind::Tcp, "127.0.0.1", 6063}};

INSTANTIATE_TEST_SUITE_P(
    Displays, X11EndpointsTest,
    ::testing::Values(
        X11Case{"LocalSocketThenTcp", ":63", kLocalDisplay63},
        X11Case{"ScreenNumberIgnored", ":63.1", kLocalDisplay63},
        X11Case{"UnixHostSocketsOnly", "unix:5",
                std::vector<Endpoint>{{Kind::Abstract, "/tmp/.X11-unix/X5", 0},
                                      {Kind::File, "/tmp/.X11-unix/X5", 0}}},
        X11Case{"SshForwardingOnLocalhost", "localhost:10.0",
                std::vector<Endpoint>{{Kind::Tcp, "::1", 6010}, {Kind::Tcp, "127.0.0.1", 6010}}},
        X11Case{"NumericHost", "tcp/192.0.2.7:1", std::vector<Endpoint>{{Kind::Tcp, "192.0.2.7", 6001}}},
        X11Case{"BracketedIpv6", "[2001:db8::1]:0", std::vector<Endpoint>{{Kind::Tcp, "2001:db8::1", 6000}}},
        X11Case{"SocketPath", "/run/user/1000/xsocket",
                std::vector<Endpoint>{{Kind::File, "/run/user/1000/xsocket", 0}}},
        // Looked up when probed, within the probe's time.
        X11Case{"HostName", "workstation.example:0",
                std::vector<Endpoint>{{Kind::Name, "workstation.example", 6000}}},
        X11Case{"HostNameOverInet6", "inet6/workstation.example:2",
                std::vector<Endpoint>{{Kind::Name, "workstation.example", 6002}}},
        // The client library fails at once on these: nothing to wait for.
        X11Case{"Empty", "", std::vector<Endpoint>{}}, X11Case{"NoColon", "garbage", std::vector<Endpoint>{}},
        X11Case{"NoNumber", ":", std::vector<Endpoint>{}},
        X11Case{"NegativeNumber", ":-1", std::vector<Endpoint>{}},
        X11Case{"TrailingText", ":0x", std::vector<Endpoint>{}},
        X11Case{"NumberBeyondPorts", ":70000", std::vector<Endpoint>{}},
        X11Case{"UnknownProtocol", "decnet/host:0", std::vector<Endpoint>{}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(WaylandEndpointsTest, nameInTheRuntimeFolderOrAbsolute) {
    EXPECT_EQ(WaylandEndpoints(nullptr, "wayland-1", "/run/user/1000"),
              (Endpoints{{{Kind::File, "/run/user/1000/wayland-1", 0}}}));
    EXPECT_EQ(WaylandEndpoints(nullptr, nullptr, "/run/user/1000"),
              (Endpoints{{{Kind::File, "/run/user/1000/wayland-0", 0}}}));
    EXPECT_EQ(WaylandEndpoints(nullptr, "/tmp/compositor", nullptr),
              (Endpoints{{{Kind::File, "/tmp/compositor", 0}}}));
    // The client library refuses these at once.
    EXPECT_EQ(WaylandEndpoints(nullptr, "wayland-1", nullptr), Endpoints{std::vector<Endpoint>{}});
    EXPECT_EQ(WaylandEndpoints(nullptr, std::string(200, 'w').c_str(), "/run/user/1000"),
              Endpoints{std::vector<Endpoint>{}});
    // A connection handed down by the compositor is its own business.
    EXPECT_EQ(WaylandEndpoints("5", "wayland-1", "/run/user/1000"), std::nullopt);
}

TEST(SessionBusEndpointsTest, unixSocketsAndTcp) {
    EXPECT_EQ(SessionBusEndpoints("unix:path=/run/user/1000/bus"),
              (Endpoints{{{Kind::File, "/run/user/1000/bus", 0}}}));
    EXPECT_EQ(SessionBusEndpoints("unix:abstract=/tmp/dbus-Xyz,guid=0123abcd"),
              (Endpoints{{{Kind::Abstract, "/tmp/dbus-Xyz", 0}}}));
    EXPECT_EQ(SessionBusEndpoints("unix:path=/tmp/a%20b;unix:abstract=c"),
              (Endpoints{{{Kind::File, "/tmp/a b", 0}, {Kind::Abstract, "c", 0}}}));
    EXPECT_EQ(SessionBusEndpoints("tcp:host=127.0.0.1,port=4000,guid=0123abcd"),
              (Endpoints{{{Kind::Tcp, "127.0.0.1", 4000}}}));
    EXPECT_EQ(SessionBusEndpoints("unix:path=/tmp/a;tcp:host=localhost,port=1"),
              (Endpoints{{{Kind::File, "/tmp/a", 0}, {Kind::Tcp, "::1", 1}, {Kind::Tcp, "127.0.0.1", 1}}}));
    // libdbus's default host, limited to one family.
    EXPECT_EQ(SessionBusEndpoints("tcp:port=7,family=ipv4"), (Endpoints{{{Kind::Tcp, "127.0.0.1", 7}}}));
    EXPECT_EQ(SessionBusEndpoints("nonce-tcp:host=%3a%3a1,port=9,noncefile=/tmp/n"),
              (Endpoints{{{Kind::Tcp, "::1", 9}}}));
    EXPECT_EQ(SessionBusEndpoints("tcp:host=bus.example,port=55"),
              (Endpoints{{{Kind::Name, "bus.example", 55}}}));
    // Which of these libdbus reaches cannot be told from here, or it reaches none at once.
    EXPECT_EQ(SessionBusEndpoints("disabled:"), std::nullopt);
    EXPECT_EQ(SessionBusEndpoints("tcp:host=127.0.0.1"), std::nullopt);
    EXPECT_EQ(SessionBusEndpoints("tcp:host=127.0.0.1,port=0"), std::nullopt);
    EXPECT_EQ(SessionBusEndpoints("tcp:host=127.0.0.1,port=70000"), std::nullopt);
    EXPECT_EQ(SessionBusEndpoints("tcp:port=1,family=ipx"), std::nullopt);
    EXPECT_EQ(SessionBusEndpoints("unix:path=/tmp/a;autolaunch:"), std::nullopt);
    EXPECT_EQ(SessionBusEndpoints("unixexec:path=/bin/true"), std::nullopt);
    EXPECT_EQ(SessionBusEndpoints("unix:tmpdir=/tmp"), std::nullopt);
    EXPECT_EQ(SessionBusEndpoints("unix:path=/tmp/%zz"), std::nullopt);
    EXPECT_EQ(SessionBusEndpoints("unix:path=/tmp/a%2"), std::nullopt);
    EXPECT_EQ(SessionBusEndpoints(""), std::nullopt);
}

TEST(GreetingsTest, areWhatTheServersExpect) {
    EXPECT_EQ(SessionBusGreeting(1000), std::string("\0AUTH EXTERNAL 31303030\r\n", 25));
    const std::string x11 = X11Greeting();
    ASSERT_EQ(x11.size(), 12u);
    EXPECT_EQ(x11[0], 'l');
    EXPECT_EQ(x11[2], 11);
    const std::string wayland = WaylandGreeting();
    ASSERT_EQ(wayland.size(), 12u);
    // Object 1, the display; size 12 in the upper half of the second word; new object 2.
    EXPECT_EQ(wayland[0], 1);
    EXPECT_EQ(wayland[6], 12);
    EXPECT_EQ(wayland[8], 2);
}

// ---- Asking servers ----

// A Unix socket that listens in a private folder and never accepts, as a stopped server does: the kernel
// completes the connection, and nothing ever answers.
class Listener {
public:
    explicit Listener(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof(address.sun_path) - 1);
        ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
              ::listen(fd_, 4) == 0;
    }
    ~Listener() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    bool Ok() const { return ok_; }
    int Fd() const { return fd_; }

private:
    int fd_;
    bool ok_ = false;
};

class ProbeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }
    std::string PathOf(const char* name) const {
        return folder_.filePath(QString::fromLatin1(name)).toStdString();
    }

    QTemporaryDir folder_;
};

TEST_F(ProbeTest, aServerThatAcceptsAndStaysSilentIsSilent) {
    const Listener silent(PathOf("silent"));
    ASSERT_TRUE(silent.Ok());
    EXPECT_EQ(Probe({{Kind::File, PathOf("silent"), 0}}, X11Greeting(), 300ms).answer, Answer::Silent);
}

TEST_F(ProbeTest, aServerThatAnswersOrHangsUpHasAnswered) {
    for (const bool hangUp : {false, true}) {
        const Listener server(PathOf(hangUp ? "hangs-up" : "answers"));
        ASSERT_TRUE(server.Ok());
        std::string received;
        std::thread serve([&server, &received, hangUp] {
            const int client = ::accept(server.Fd(), nullptr, nullptr);
            if (client < 0) {
                return;
            }
            if (!hangUp) {
                char buffer[64];
                const ssize_t size = ::read(client, buffer, sizeof(buffer));
                received.assign(buffer, size > 0 ? static_cast<std::size_t>(size) : 0);
                ::write(client, "OK", 2);
            }
            ::close(client);
        });
        // A limit far beyond what a local answer takes: only a probe that ignores the answer reaches it.
        const Reply reply =
            Probe({{Kind::File, PathOf(hangUp ? "hangs-up" : "answers"), 0}}, SessionBusGreeting(1000), 20s);
        EXPECT_EQ(reply.answer, Answer::Answered) << (hangUp ? "hanging up" : "answering");
        serve.join();
        if (!hangUp) {
            EXPECT_EQ(received, SessionBusGreeting(1000));
            // Kept open for the caller: an X server would start over when it closed.
            EXPECT_GE(reply.connection.Fd(), 0);
        }
    }
}

TEST_F(ProbeTest, nothingListeningIsUnreachable) {
    EXPECT_EQ(
        Probe({{Kind::File, PathOf("nobody"), 0}, {Kind::Abstract, PathOf("nobody"), 0}}, X11Greeting(), 20s)
            .answer,
        Answer::Unreachable);
    EXPECT_EQ(Probe({}, X11Greeting(), 20s).answer, Answer::Unreachable);
}

TEST_F(ProbeTest, triesTheEndpointsInTurnAsTheClientDoes) {
    const Listener silent(PathOf("second"));
    ASSERT_TRUE(silent.Ok());
    EXPECT_EQ(Probe({{Kind::Abstract, PathOf("first"), 0},
                     {Kind::File, PathOf("nobody"), 0},
                     {Kind::File, PathOf("second"), 0}},
                    X11Greeting(), 300ms)
                  .answer,
              Answer::Silent);
}

TEST(TcpProbeTest, aSilentDisplayOrBusOverTcpIsSilent) {
    const session_test::SilentTcpServer silent;
    ASSERT_TRUE(silent.Ok());
    ASSERT_GT(silent.Port(), 6000);
    // The X11 port of display N is 6000 + N.
    const Endpoints display = X11Endpoints("127.0.0.1:" + std::to_string(silent.Port() - 6000));
    ASSERT_TRUE(display);
    EXPECT_EQ(Probe(*display, X11Greeting(), 300ms).answer, Answer::Silent);
    const Endpoints bus = SessionBusEndpoints("tcp:host=127.0.0.1,port=" + std::to_string(silent.Port()));
    ASSERT_TRUE(bus);
    EXPECT_EQ(Probe(*bus, SessionBusGreeting(1000), 300ms).answer, Answer::Silent);
}

TEST(TcpProbeTest, aHostNameIsLookedUpAndItsAddressesTriedInTurn) {
    const session_test::SilentTcpServer silent;
    ASSERT_TRUE(silent.Ok());
    const int port = silent.Port();
    // The first address has nobody listening, the second is the silent server.
    // Shared with the look-up's thread, which might outlive the test were the probe to give up on it.
    const auto asked = std::make_shared<std::vector<std::string>>();
    const Resolver resolver = [asked](const std::string& host, int at) {
        asked->push_back(host);
        return std::vector<Endpoint>{{Kind::Tcp, "::1", at}, {Kind::Tcp, "127.0.0.1", at}};
    };
    EXPECT_EQ(Probe({{Kind::Name, "display.example", port}}, X11Greeting(), 2s, resolver).answer,
              Answer::Silent);
    EXPECT_EQ(*asked, std::vector<std::string>{"display.example"});
    // A name the resolver does not know is reached by nobody, as the client library finds at once too.
    const Resolver unknown = [](const std::string&, int) { return std::vector<Endpoint>{}; };
    EXPECT_EQ(Probe({{Kind::Name, "nowhere.example", port}}, X11Greeting(), 300ms, unknown).answer,
              Answer::Unreachable);
}

// The system's resolver, on what it answers without a hosts file or a name server: a numeric address stands
// for itself, with the port it was given.
TEST(TcpProbeTest, theSystemResolverGivesANumericHostItself) {
    const session_test::SilentTcpServer silent;
    ASSERT_TRUE(silent.Ok());
    const int port = silent.Port();
    EXPECT_EQ(LookUp("127.0.0.1", port), (std::vector<Endpoint>{{Kind::Tcp, "127.0.0.1", port}}));
    EXPECT_EQ(Probe({{Kind::Name, "127.0.0.1", port}}, X11Greeting(), 300ms).answer, Answer::Silent);
}

TEST(TcpProbeTest, aLookUpThatHangsCountsAsSilenceWithinTheLimit) {
    // A name server that never answers: the look-up outlasts the test, on a thread the probe left behind.
    const Resolver hanging = [](const std::string&, int) {
        std::this_thread::sleep_for(60s);
        return std::vector<Endpoint>{};
    };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Probe({{Kind::Name, "display.example", 6000}}, X11Greeting(), 300ms, hanging).answer,
              Answer::Silent);
    // Far beyond the limit, far short of the look-up: a probe that waited for it would not be back yet.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}

// A free display number for a server of the test's own: no lock file, and its TCP port free.
std::optional<int> FreeDisplay() {
    for (int display = 170; display < 270; ++display) {
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display))) {
            continue;
        }
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(6000 + display));
        const bool free =
            fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
        if (free) {
            return display;
        }
    }
    return std::nullopt;
}

TEST(TcpProbeTest, aRealXServerOverTcpAnswers) {
    const std::optional<int> display = FreeDisplay();
    ASSERT_TRUE(display);
    QProcess server;
    server.start(QStringLiteral("Xvfb"),
                 {QStringLiteral(":%1").arg(*display), QStringLiteral("-listen"), QStringLiteral("tcp"),
                  QStringLiteral("-nolisten"), QStringLiteral("unix"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("320x200x24")});
    ASSERT_TRUE(server.waitForStarted(10000));
    const Endpoints endpoints = X11Endpoints("127.0.0.1:" + std::to_string(*display));
    ASSERT_TRUE(endpoints);
    // The server takes a moment to listen; until then nobody does.
    Reply reply;
    for (int attempt = 0; attempt < 200; ++attempt) {
        reply = Probe(*endpoints, X11Greeting(), 2s);
        if (reply.answer != Answer::Unreachable) {
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(reply.answer, Answer::Answered);
    // The server's own answer to the connection setup: failed (0), success (1) or authenticate (2).
    unsigned char first = 0xff;
    ASSERT_EQ(::recv(reply.connection.Fd(), &first, 1, MSG_PEEK), 1);
    EXPECT_LE(first, 2);
    server.terminate();
    server.waitForFinished(5000);
}

// ---- Which platform Qt starts on, and the line that names it ----

struct PlatformCase {
    const char* name;
    std::vector<const char*> arguments;
    DisplayEnvironment environment;
    QList<QByteArray> expected;
};
void PrintTo(const PlatformCase& row, std::ostream* out) {
    *out << row.name;
}

class PlatformsQtTriesTest : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(PlatformsQtTriesTest, asQtChoosesThem) {
    std::vector<const char*> argv{"klyetnik"};
    argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    argv.push_back(nullptr);
    EXPECT_EQ(PlatformsQtTries(static_cast<int>(argv.size()) - 1, argv.data(), GetParam().environment),
              GetParam().expected);
}

DisplayEnvironment With(const char* qpaPlatform, const char* sessionType, const char* waylandDisplay,
                        const char* x11Display) {
    DisplayEnvironment environment;
    environment.qpaPlatform = qpaPlatform;
    environment.sessionType = sessionType;
    environment.waylandDisplay = waylandDisplay;
    environment.x11Display = x11Display;
    return environment;
}

INSTANTIATE_TEST_SUITE_P(
    Choices, PlatformsQtTriesTest,
    ::testing::Values(
        PlatformCase{"NothingGivenX11", {}, With(nullptr, nullptr, nullptr, nullptr), {"xcb"}},
        PlatformCase{"X11Session", {}, With(nullptr, "x11", nullptr, ":0"), {"xcb"}},
        // Qt 6.4 prefers Wayland wherever it is given, and falls back to X11.
        PlatformCase{
            "WaylandDisplayFirst", {}, With(nullptr, nullptr, "wayland-0", ":0"), {"wayland", "xcb"}},
        PlatformCase{"WaylandSession", {}, With(nullptr, "wayland", nullptr, ":0"), {"wayland", "xcb"}},
        PlatformCase{"EnvironmentForces", {}, With("wayland", nullptr, nullptr, ":0"), {"wayland"}},
        PlatformCase{"EmptyEnvironmentIsUnset", {}, With("", nullptr, nullptr, ":0"), {"xcb"}},
        PlatformCase{"ListWithPluginArguments",
                     {},
                     With("xcb:foo=1;wayland-egl", nullptr, nullptr, nullptr),
                     {"xcb", "wayland-egl"}},
        PlatformCase{"ArgumentBeatsEnvironment",
                     {"-platform", "wayland"},
                     With("xcb", nullptr, nullptr, ":0"),
                     {"wayland"}},
        PlatformCase{"TwoDashesAndTheLastWins",
                     {"--platform", "xcb", "-platform", "offscreen"},
                     With(nullptr, nullptr, nullptr, nullptr),
                     {"offscreen"}},
        PlatformCase{"ArgumentWithoutValueIgnored",
                     {"-platform"},
                     With("wayland", nullptr, nullptr, nullptr),
                     {"wayland"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(NoDesktopSessionLineTest, namesThePlatformsAndDisplaysTried) {
    const DisplayEnvironment both = With(nullptr, nullptr, "no-compositor-here", ":67");
    const QString forcedWayland = QString::fromUtf8(NoDesktopSessionLine({"wayland"}, both));
    EXPECT_TRUE(
        forcedWayland.endsWith(QStringLiteral("не отвечает: Wayland (WAYLAND_DISPLAY=no-compositor-here)")))
        << forcedWayland.toStdString();
    EXPECT_FALSE(forcedWayland.contains(QStringLiteral(":67")));

    const QString inTurn = QString::fromUtf8(NoDesktopSessionLine({"wayland", "xcb"}, both));
    EXPECT_TRUE(
        inTurn.endsWith(QStringLiteral("Wayland (WAYLAND_DISPLAY=no-compositor-here), X11 (DISPLAY=:67)")))
        << inTurn.toStdString();

    const QString x11Only =
        QString::fromUtf8(NoDesktopSessionLine({"xcb"}, With(nullptr, "wayland", nullptr, ":5")));
    EXPECT_TRUE(x11Only.endsWith(QStringLiteral("не отвечает: X11 (DISPLAY=:5)"))) << x11Only.toStdString();

    const QString none =
        QString::fromUtf8(NoDesktopSessionLine({"xcb"}, With(nullptr, nullptr, nullptr, nullptr)));
    EXPECT_TRUE(none.endsWith(QStringLiteral("не задан: нет ни DISPLAY, ни WAYLAND_DISPLAY")))
        << none.toStdString();
}

TEST(NoDesktopSessionLineTest, staysOneLineWhateverTheVariablesHold) {
    const QByteArray line =
        NoDesktopSessionLine({"xcb"}, With(nullptr, nullptr, nullptr, ":0\nвторая\tстрока"));
    EXPECT_FALSE(line.contains('\n'));
    EXPECT_FALSE(line.contains('\t'));
    EXPECT_FALSE(SilentBusLine("unix:path=/a\r\nb").contains('\n'));
    EXPECT_LT(SilentBusLine(std::string(5000, 'a').c_str()).size(), 1000);
}

// The screen numbers that the client library would read as negative, and Qt not survive.
TEST(X11ScreenNumberTest, onlyAPlainNumberBelowTwoToTheThirtyFirstPasses) {
    struct Row {
        const char* display;
        bool plain;
    };
    const Row rows[] = {
        {":0", true},
        {":0.0", true},
        {":7.1", true},
        {":7.+0", true},
        {"host:7.2", true},
        {"unix:7.0", true},
        {":7.2147483646", true},
        {"/tmp/.X11-unix/X7.-1", true}, // a socket's own path, dots and all
        {":7.-1", false},
        {"unix:7.-1", false},
        {":7.2147483648", false},
        {":7.4294967295", false},
        {":7.", false},
        {":7.1x", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(X11ScreenNumberIsPlain(row.display), row.plain) << row.display;
    }
}

} // namespace

} // namespace desktop
