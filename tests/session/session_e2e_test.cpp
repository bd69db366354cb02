// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real program started the ways a user starts it outside a full desktop session: without a display,
// with a display that does not answer, and in an X session without a session bus; with servers that accept
// the connection and stay silent; with standard error a pipe that nobody reads; without a runtime folder.

#include "tests/e2e_support/e2e.h"
#include "tests/session/silent_tcp_server.h"
#include "tests/settings/qstring_printer.h"

#include <csignal>
#include <optional>
#include <ostream>
#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// A display number that no X server on this machine serves.
QString DisplayWithoutServer() {
    for (int number = 4000;; ++number) {
        if (!QFile::exists(u"/tmp/.X11-unix/X%1"_s.arg(number)) &&
            !QFile::exists(u"/tmp/.X%1-lock"_s.arg(number))) {
            return u":%1"_s.arg(number);
        }
    }
}

struct NoSessionCase {
    const char* name;
    // Variables given to the program; every other display variable is removed.
    QStringList variables;
    // The display the program must name as tried; empty when it was given none.
    QString tried;
};
void PrintTo(const NoSessionCase& row, std::ostream* out) {
    *out << row.name;
}

class NoDesktopSessionTest : public ::testing::TestWithParam<NoSessionCase> {};

TEST_P(NoDesktopSessionTest, saysSoInOneLineAndEndsWithStatusOne) {
    const NoSessionCase& row = GetParam();
    // The clean environment has no display variable of its own.
    const e2e::UserFolders folders;
    ASSERT_TRUE(folders.Ok());
    QProcessEnvironment env = e2e::CleanEnvironment(folders);
    for (const QString& variable : row.variables) {
        env.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    }

    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KL_APP_PATH));
    ASSERT_TRUE(program.waitForFinished(20000));
    // Ended by itself, not by a signal such as the abort that leaves a core dump.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
    const QStringList lines =
        QString::fromUtf8(program.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.first().contains(u"графический сеанс рабочего стола (X11 или Wayland)"_s))
        << lines.first().toStdString();
    if (!row.tried.isEmpty()) {
        EXPECT_TRUE(lines.first().contains(row.tried)) << lines.first().toStdString();
    } else {
        EXPECT_TRUE(lines.first().contains(u"не задан"_s)) << lines.first().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Started, NoDesktopSessionTest,
                         ::testing::Values(NoSessionCase{"WithoutAnyDisplay", {}, {}},
                                           NoSessionCase{"OnAnXDisplayWithoutServer",
                                                         {u"DISPLAY="_s + DisplayWithoutServer()},
                                                         u"DISPLAY="_s + DisplayWithoutServer()},
                                           NoSessionCase{"OnAWaylandDisplayWithoutCompositor",
                                                         {u"WAYLAND_DISPLAY=no-compositor-here"_s,
                                                          u"QT_QPA_PLATFORM=wayland"_s},
                                                         u"WAYLAND_DISPLAY=no-compositor-here"_s}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(SessionEndToEnd, withoutASessionBusNoneIsStartedAndHomeStaysEmpty) {
    // libdbus launches a bus through dbus-launch (dbus-x11) when asked for one that is not given; without
    // that program this test could not fail.
    ASSERT_FALSE(QStandardPaths::findExecutable(u"dbus-launch"_s).isEmpty()) << "dbus-x11 is not installed";
    e2e::XServer server(QSize(800, 600));
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    // An X session as a bare startx or ssh -X gives it: no session bus, and the user folders empty. The
    // clean environment is such a session; should it ever give a bus, this test would prove nothing.
    e2e::App app(server, QStringLiteral(KL_APP_PATH));
    const QProcessEnvironment given = app.process().processEnvironment();
    ASSERT_FALSE(given.contains(u"DBUS_SESSION_BUS_ADDRESS"_s));
    ASSERT_FALSE(given.contains(u"AT_SPI_BUS_ADDRESS"_s));

    ASSERT_FALSE(app.waitForWindow(u"Клетник"_s).isEmpty());
    // The exit button.
    e2e::LeftClick(server, QPoint(327, 18));
    EXPECT_EQ(app.waitForExit(10s), 0);
    EXPECT_EQ(app.Folders().Written(), QStringList());
}

// ---- Servers that accept the connection and never answer ----

// A Unix socket that listens and never accepts, as a stopped server does: the kernel completes the
// connection, and nothing ever answers. Removed on destruction.
class SilentServer {
public:
    explicit SilentServer(const QString& path)
        : path_(path), fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        if (fd_ < 0 || name.size() >= static_cast<qsizetype>(sizeof(address.sun_path))) {
            return;
        }
        std::copy(name.begin(), name.end(), address.sun_path);
        ok_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
              ::listen(fd_, 8) == 0;
    }
    ~SilentServer() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (ok_) {
            QFile::remove(path_);
        }
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    bool Ok() const { return ok_; }

private:
    QString path_;
    int fd_;
    bool ok_ = false;
};

// The program, started in `env` with `arguments`; with `closedStandardError`, its standard error is a pipe
// whose reading end is already closed, and SIGPIPE is left at its default, which ends a process.
void Start(QProcess& program, const QProcessEnvironment& env, const QStringList& arguments = {},
           bool closedStandardError = false) {
    program.setProcessEnvironment(env);
    int ends[2] = {-1, -1};
    if (closedStandardError) {
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        ::close(ends[0]);
        const int writeEnd = ends[1];
        program.setChildProcessModifier([writeEnd] {
            ::dup2(writeEnd, STDERR_FILENO);
            std::signal(SIGPIPE, SIG_DFL);
        });
    }
    program.start(QStringLiteral(KL_APP_PATH), arguments);
    if (closedStandardError) {
        ::close(ends[1]);
    }
    ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();
}

// Waits for the program to end by itself (the limit is far beyond any answer's time limit of the program);
// its standard error, split in lines.
QStringList LinesOfEnded(QProcess& program) {
    EXPECT_TRUE(program.waitForFinished(60000)) << "still running";
    return QString::fromUtf8(program.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
}

// A free display number with a socket of its own in the X server's folder, which accepts and never answers.
struct SilentDisplay {
    SilentDisplay() {
        QDir().mkpath(u"/tmp/.X11-unix"_s);
        for (int number = 4100; number < 4200 && !server; ++number) {
            const QString socket = u"/tmp/.X11-unix/X%1"_s.arg(number);
            if (!QFile::exists(socket) && !QFile::exists(u"/tmp/.X%1-lock"_s.arg(number))) {
                server.emplace(socket);
                display = u":%1"_s.arg(number);
            }
        }
    }
    bool Ok() const { return server && server->Ok(); }

    std::optional<SilentServer> server;
    QString display;
};

TEST(SilentServers, aSilentX11DisplayEndsTheProgramWithItsLine) {
    const SilentDisplay silent;
    ASSERT_TRUE(silent.Ok()) << "no socket in /tmp/.X11-unix";
    const e2e::UserFolders folders;
    QProcessEnvironment env = e2e::CleanEnvironment(folders);
    env.insert(u"DISPLAY"_s, silent.display);

    QProcess program;
    Start(program, env);
    const QStringList lines = LinesOfEnded(program);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.first().contains(u"не отвечает: X11 (DISPLAY=%1)"_s.arg(silent.display)))
        << lines.first().toStdString();
}

TEST(SilentServers, aSilentWaylandCompositorEndsTheProgramWithItsLine) {
    const e2e::UserFolders folders;
    ASSERT_TRUE(folders.Ok());
    const SilentServer compositor(folders.RuntimeDir() + u"/wayland-silent"_s);
    ASSERT_TRUE(compositor.Ok());
    QProcessEnvironment env = e2e::CleanEnvironment(folders);
    env.insert(u"WAYLAND_DISPLAY"_s, u"wayland-silent"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);

    QProcess program;
    Start(program, env);
    const QStringList lines = LinesOfEnded(program);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.first().contains(u"не отвечает: Wayland (WAYLAND_DISPLAY=wayland-silent)"_s))
        << lines.first().toStdString();
}

TEST(SilentServers, aStoppedXServerEndsTheProgramWithItsLine) {
    e2e::XServer server(QSize(640, 480));
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    // The server is the Xvfb process whose frame buffer lies in this server's own folder.
    const QByteArray frameBufferFolder = QFile::encodeName(QFileInfo(server.frameBufferFile()).path());
    pid_t pid = 0;
    for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        QFile commandLine(u"/proc/%1/cmdline"_s.arg(entry));
        if (commandLine.open(QIODevice::ReadOnly) &&
            commandLine.readAll().split('\0').contains(frameBufferFolder)) {
            pid = entry.toInt();
        }
    }
    ASSERT_GT(pid, 0) << "no Xvfb process found";
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{pid};

    QProcess program;
    Start(program, server.environment());
    const QStringList lines = LinesOfEnded(program);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.first().contains(u"не отвечает: X11 (DISPLAY=%1)"_s.arg(server.display())))
        << lines.first().toStdString();
}

class SilentBusTest : public ::testing::TestWithParam<bool> {};

TEST_P(SilentBusTest, aSilentSessionBusLeavesOutScreenReadersAndTheWindowComes) {
    const bool overTcp = GetParam();
    e2e::XServer server(QSize(800, 600));
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    const QTemporaryDir busFolder;
    ASSERT_TRUE(busFolder.isValid());
    const SilentServer unixBus(busFolder.filePath(u"bus"_s));
    const session_test::SilentTcpServer tcpBus;
    ASSERT_TRUE(overTcp ? tcpBus.Ok() : unixBus.Ok());
    QProcessEnvironment extra;
    extra.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, overTcp ? u"tcp:host=127.0.0.1,port=%1"_s.arg(tcpBus.Port())
                                                        : u"unix:path="_s + busFolder.filePath(u"bus"_s));

    e2e::App app(server, QStringLiteral(KL_APP_PATH), extra);
    // Far below the bus's own two minutes, beyond the program's own limit.
    ASSERT_FALSE(app.waitForWindow(u"Клетник"_s, 30s).isEmpty());
    e2e::LeftClick(server, QPoint(327, 18));
    EXPECT_EQ(app.waitForExit(10s), 0);
    const QStringList lines =
        QString::fromUtf8(app.process().readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.first().contains(u"D-Bus не отвечает"_s)) << lines.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(SilentServers, SilentBusTest, ::testing::Values(false, true),
                         [](const auto& row) { return std::string(row.param ? "Tcp" : "UnixSocket"); });

// ---- The line names the platform and the display actually tried ----

struct ForcedPlatformCase {
    const char* name;
    QStringList arguments;
    QStringList variables;
};
void PrintTo(const ForcedPlatformCase& row, std::ostream* out) {
    *out << row.name;
}

class ForcedWaylandTest : public ::testing::TestWithParam<ForcedPlatformCase> {};

TEST_P(ForcedWaylandTest, namesWaylandNotTheWorkingX11Display) {
    e2e::XServer server(QSize(640, 480));
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    QProcessEnvironment env = server.environment();
    env.insert(u"WAYLAND_DISPLAY"_s, u"no-compositor-here"_s);
    for (const QString& variable : GetParam().variables) {
        env.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    }

    QProcess program;
    Start(program, env, GetParam().arguments);
    const QStringList lines = LinesOfEnded(program);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.first().endsWith(u"не отвечает: Wayland (WAYLAND_DISPLAY=no-compositor-here)"_s))
        << lines.first().toStdString();
    EXPECT_FALSE(lines.first().contains(server.display())) << lines.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Started, ForcedWaylandTest,
    ::testing::Values(ForcedPlatformCase{"ByTheEnvironment", {}, {u"QT_QPA_PLATFORM=wayland"_s}},
                      ForcedPlatformCase{"ByTheCommandLine", {u"-platform"_s, u"wayland"_s}, {}},
                      ForcedPlatformCase{"ByTheCommandLineOverTheEnvironment",
                                         {u"--platform"_s, u"wayland"_s},
                                         {u"QT_QPA_PLATFORM=xcb"_s}}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- Standard error a pipe that nobody reads ----

TEST(ClosedStandardError, withoutADisplayTheProgramStillEndsWithStatusOne) {
    const e2e::UserFolders folders;
    QProcess program;
    Start(program, e2e::CleanEnvironment(folders), {}, true);
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
}

// The clean environment on `folders` on the server, without a runtime folder, as a setpriv or su session
// gives.
QProcessEnvironment WithoutRuntimeFolder(const e2e::XServer& server, const e2e::UserFolders& folders,
                                         const QString& temporaryFolder) {
    QProcessEnvironment env = server.EnvironmentFor(folders);
    env.remove(u"XDG_RUNTIME_DIR"_s);
    env.insert(u"TMPDIR"_s, temporaryFolder);
    return env;
}

TEST(ClosedStandardError, withoutARuntimeFolderTheProgramRunsOn) {
    e2e::XServer server(QSize(800, 600));
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    const e2e::UserFolders folders;
    const QTemporaryDir temporary;
    ASSERT_TRUE(folders.Ok() && temporary.isValid());
    QProcess program;
    Start(program, WithoutRuntimeFolder(server, folders, temporary.path()), {}, true);
    ASSERT_TRUE(e2e::WaitFor([&] { return !e2e::WindowsTitled(server, u"Клетник"_s).isEmpty(); }, 30s))
        << "no window; the program " << (program.state() == QProcess::NotRunning ? "ended" : "runs");
    e2e::LeftClick(server, QPoint(327, 18));
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

TEST(ClosedStandardError, whenTheXServerDiesTheProgramEndsWithStatusOne) {
    std::optional<e2e::XServer> server(std::in_place, QSize(800, 600));
    ASSERT_TRUE(server->ok()) << server->error().toStdString();
    const e2e::UserFolders folders;
    QProcess program;
    Start(program, server->EnvironmentFor(folders), {}, true);
    ASSERT_TRUE(e2e::WaitFor([&] { return !e2e::WindowsTitled(*server, u"Клетник"_s).isEmpty(); }, 30s));
    server.reset();
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
}

// ---- No runtime folder made ----

TEST(SessionEndToEnd, withoutXdgRuntimeDirNoFolderIsMade) {
    e2e::XServer server(QSize(800, 600));
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    const e2e::UserFolders folders;
    const QTemporaryDir temporary;
    ASSERT_TRUE(folders.Ok() && temporary.isValid());
    QProcess program;
    Start(program, WithoutRuntimeFolder(server, folders, temporary.path()));
    ASSERT_TRUE(e2e::WaitFor([&] { return !e2e::WindowsTitled(server, u"Клетник"_s).isEmpty(); }, 30s));
    e2e::LeftClick(server, QPoint(327, 18));
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(e2e::FolderContents(temporary.path()), QStringList());
    EXPECT_EQ(folders.Written(), QStringList());
    EXPECT_FALSE(QString::fromUtf8(program.readAllStandardError()).contains(u"runtime"_s));
}

} // namespace
