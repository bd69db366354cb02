// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/wayland/weston.h"

#include "tests/e2e_support/e2e.h"
#include "tests/main/board_rule.h"

#include <csignal>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wayland_test {

using namespace Qt::StringLiterals;

namespace {

QString Executable(const QString& name) {
    return QStandardPaths::findExecutable(name);
}

bool IsBoardColour(QRgb pixel, board::Color first, board::Color second) {
    const board::Color colour = board::FromPixel(pixel);
    return colour == first || colour == second;
}

} // namespace

// Collects every missing piece before answering, so that one message names them all rather than
// just the first.
QString MissingPieces() {
    QStringList missing;
    for (const QString& tool : {u"weston"_s, u"weston-screenshooter"_s}) {
        if (Executable(tool).isEmpty()) {
            missing.append(tool);
        }
    }
    const QString plugin =
        QLibraryInfo::path(QLibraryInfo::PluginsPath) + u"/platforms/libqwayland-generic.so"_s;
    if (!QFileInfo::exists(plugin)) {
        missing.append(u"Qt's Wayland platform plugin "_s + plugin);
    }
    if (missing.isEmpty()) {
        return {};
    }
    return u"not installed: "_s + missing.join(u", "_s) + u" (tools/deps.sh test installs them)"_s;
}

Child::Child(const QStringList& command, const QProcessEnvironment& environment, const QString& folder,
             const QString& outputFile)
    : outputFile_(outputFile) {
    // The name is looked up in the test process's own PATH, not in that of `environment`, because
    // execve() takes a path and does no search. An empty command falls into the same error as an
    // unknown program.
    const QString program = command.isEmpty() ? QString() : Executable(command.first());
    if (program.isEmpty()) {
        error_ = u"no program "_s + command.value(0);
        return;
    }
    // Everything the child needs is made before the fork: after it, only system calls.
    std::vector<std::string> arguments{program.toStdString()};
    for (const QString& argument : command.mid(1)) {
        arguments.push_back(argument.toStdString());
    }
    std::vector<std::string> variables;
    for (const QString& variable : environment.toStringList()) {
        variables.push_back(variable.toStdString());
    }
    // These pointers lead into the strings of `arguments` and `variables`, so neither vector may
    // change from here to the fork. execve() needs both arrays closed by a null pointer.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    const std::string directory = QFile::encodeName(folder).toStdString();
    // The close-on-exec flag does not pass to the copies dup2() makes, so the program inherits
    // just its three standard streams. Output and error share this one append-mode descriptor and
    // keep their order in the file.
    const int output =
        ::open(QFile::encodeName(outputFile).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (output < 0 || input < 0) {
        error_ = u"cannot open "_s + outputFile;
    } else {
        pid_ = ::fork();
        if (pid_ == 0) {
            // A test that dies must not leave a compositor behind.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::dup2(input, STDIN_FILENO);
            ::dup2(output, STDOUT_FILENO);
            ::dup2(output, STDERR_FILENO);
            // If the folder cannot be entered or the program cannot be executed, the child ends
            // with code 127. The parent learns of that from WaitForExit(), while error() stays
            // empty.
            if (::chdir(directory.c_str()) == 0) {
                ::execve(argv[0], argv.data(), envp.data());
            }
            ::_exit(127);
        }
        if (pid_ < 0) {
            error_ = u"fork failed"_s;
        }
    }
    // The parent drops its own descriptors on every path, including the one where only one of the
    // two files opened; a forked child keeps its copies.
    if (output >= 0) {
        ::close(output);
    }
    if (input >= 0) {
        ::close(input);
    }
}

Child::~Child() {
    // Running() also collects a child that has already ended, so the signal goes only to a process
    // whose number is still its own.
    if (Running()) {
        ::kill(pid_, SIGKILL);
        // Waits without WNOHANG, so the killed process is collected and leaves no zombie.
        Reap(0);
    }
}

// True means there is nothing left to wait for: the child was never started, or its status is
// stored. The status is fetched once, since the system may give the number to another process
// afterwards. With WNOHANG, waitpid() returns 0 for a live child, which gives false.
bool Child::Reap(int options) {
    if (pid_ <= 0 || status_) {
        return true;
    }
    int status = 0;
    if (::waitpid(pid_, &status, options) == pid_) {
        status_ = status;
        return true;
    }
    return false;
}

QString Child::Printed() const {
    QFile file(outputFile_);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

bool Child::Running() {
    return !Reap(WNOHANG);
}

int Child::WaitForExit(std::chrono::milliseconds timeout) {
    // Each poll of Running() may store `status_`, which is read below. A child that exits with 3
    // gives 3; one that was killed, never started or is still running gives -1. Running out of
    // time does not stop the child.
    e2e::WaitFor([this] { return !Running(); }, timeout);
    if (!status_ || !WIFEXITED(*status_)) {
        return -1;
    }
    return WEXITSTATUS(*status_);
}

void Child::Signal(int signal) {
    // This check also covers a child that was never started: its `pid_` is -1, and kill() with -1
    // would signal every process the user may reach.
    if (Running()) {
        ::kill(pid_, signal);
    }
}

Weston::Weston(QSize output, const QString& xDisplay) {
    if (!folders_.Ok()) {
        error_ = u"no temporary user folders"_s;
        return;
    }
    QProcessEnvironment environment = e2e::CleanEnvironment(folders_);
    if (!xDisplay.isEmpty()) {
        environment.insert(u"DISPLAY"_s, xDisplay);
    }
    const QStringList command{
        u"weston"_s,
        xDisplay.isEmpty() ? u"--backend=headless-backend.so"_s : u"--backend=x11-backend.so"_s,
        u"--socket="_s + Socket(),
        u"--width="_s + QString::number(output.width()),
        u"--height="_s + QString::number(output.height()),
        // The headless backend draws nothing unless told to; pixman needs no GPU.
        u"--use-pixman"_s,
        u"--no-config"_s,
        // Only with the debug extension does weston let a client take screenshots.
        u"--debug"_s,
        u"--log="_s + QDir(RuntimeDir()).filePath(u"weston.log"_s),
        // The protocol log shows when the desktop shell has its panel and background up.
        u"--logger-scopes=log,proto"_s,
    };
    server_.emplace(command, environment, RuntimeDir(), QDir(RuntimeDir()).filePath(u"weston.out"_s));
    if (!server_->error().isEmpty()) {
        error_ = server_->error();
        return;
    }
    // The wait also ends when weston exits early, so that a failed start does not take the full 20
    // seconds.
    const bool ready =
        e2e::WaitFor([this] { return !server_->Running() || Log().contains(u"desktop_ready"_s); }, 20s);
    // `ready` is true for a weston that has died as well, hence the second look at whether it
    // still runs.
    if (!ready || !server_->Running()) {
        error_ = u"weston did not come up with its desktop shell:\n"_s + Log();
    }
}

Weston::~Weston() {
    if (server_) {
        // SIGTERM lets weston shut down by itself. If it is still running after 5 seconds, the
        // destructor of `server_` kills it, and as `folders_` is declared first, its folders
        // outlive the process.
        server_->Signal(SIGTERM);
        server_->WaitForExit(5s);
    }
}

QString Weston::Socket() {
    return u"wayland-klyetnik"_s;
}

QProcessEnvironment Weston::ClientEnvironment(const e2e::UserFolders& folders) const {
    QProcessEnvironment environment = e2e::CleanEnvironment(folders);
    environment.insert(u"WAYLAND_DISPLAY"_s, Socket());
    // A client looks for the socket name in this folder, so it must be weston's even when
    // `folders` belongs to another user.
    environment.insert(u"XDG_RUNTIME_DIR"_s, RuntimeDir());
    environment.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
    return environment;
}

QImage Weston::Screenshot() const {
    // The screenshooter names its file after the time and writes it into its working folder.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        return {};
    }
    Child shooter({u"weston-screenshooter"_s}, ClientEnvironment(), folder.path(),
                  folder.filePath(u"screenshooter.out"_s));
    // On a timeout the return destroys `shooter` before `folder`, so the process is killed before
    // its working folder is removed.
    if (shooter.WaitForExit(10s) != 0) {
        return {};
    }
    const QStringList shots = QDir(folder.path()).entryList({u"*.png"_s}, QDir::Files);
    if (shots.size() != 1) {
        return {};
    }
    return QImage(folder.filePath(shots.first())).convertToFormat(QImage::Format_RGB32);
}

QString Weston::Log() const {
    QFile file(QDir(RuntimeDir()).filePath(u"weston.log"_s));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromLocal8Bit(file.readAll());
}

QRect PaintArea(const QRect& window, bool toolbar) {
    // With the toolbar the top inset is 37 + 2 = 39. A window of 800x600 at (0, 0) gives an area
    // of 796x559 at (2, 39), or 796x596 at (2, 2) without the toolbar.
    return window.adjusted(2, toolbar ? 39 : 2, -2, -2);
}

std::optional<QRect> MaximisedWindowOnScreen(const QImage& screen, int cell, board::Color first,
                                             board::Color second) {
    if (screen.isNull()) {
        return std::nullopt;
    }
    // The panel's frame along the bottom edge of the screen: a window that reaches past it shows board there.
    if (IsBoardColour(screen.pixel(screen.width() / 2, screen.height() - 1), first, second)) {
        return std::nullopt;
    }
    // Tries each possible top edge, since the height kept by the compositor is unknown. On a
    // 1024x768 screen, top 32 gives a 1024x736 window and a 1020x695 area that starts at row 71,
    // so row 70 must not be board.
    for (int top = 0; top < screen.height() / 2; ++top) {
        const QRect window(0, top, screen.width(), screen.height() - top);
        const QRect area = PaintArea(window, true);
        // Just above the paint box lies the panel's frame, never the board.
        if (IsBoardColour(screen.pixel(area.center().x(), area.top() - 1), first, second)) {
            continue;
        }
        // A coarse look first, then every pixel.
        const QRect sample(area.width() / 2 - 2 * cell, area.height() / 2 - 2 * cell, 4 * cell, 4 * cell);
        if (testing_board::BoardMismatch(screen, area, cell, first, second, sample).isEmpty() &&
            testing_board::BoardMismatch(screen, area, cell, first, second).isEmpty()) {
            return window;
        }
    }
    return std::nullopt;
}

std::optional<int> BoardCellOnScreen(const QImage& screen, const QRect& area, board::Color first,
                                     board::Color second) {
    if (screen.isNull()) {
        return std::nullopt;
    }
    // The cell size is not known yet, so the sample has a fixed size, centred in the area and
    // counted from its corner.
    const QRect sample(area.width() / 2 - 200, area.height() / 2 - 200, 400, 400);
    // Sizes are tried upwards and the first full match wins. The whole area is compared only for a
    // size that already fits the sample, which keeps up to 400 attempts affordable.
    for (int cell = 1; cell <= 400; ++cell) {
        if (testing_board::BoardMismatch(screen, area, cell, first, second, sample).isEmpty() &&
            testing_board::BoardMismatch(screen, area, cell, first, second).isEmpty()) {
            return cell;
        }
    }
    return std::nullopt;
}

} // namespace wayland_test
