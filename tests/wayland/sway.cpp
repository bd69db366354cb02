// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/wayland/sway.h"

#include <csignal>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

namespace wayland_test {

using namespace Qt::StringLiterals;

namespace {

// The user that sway runs as when the tests run as root, as in CI.
const QString kUser = u"nobody"_s;
const QString kGroup = u"nogroup"_s;

struct ToolRun {
    bool ok = false;
    QByteArray out;
};

ToolRun RunTool(const QStringList& command, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProgram(command.first());
    process.setArguments(command.mid(1));
    process.start();
    // waitForFinished is false after 20 seconds and also for a tool that could not start; both
    // give the default result, with ok false. The second wait lets the killed tool end before the
    // QProcess is destroyed.
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // A tool that exits with an error still has its output in `out`, so callers must look at ok
    // first.
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
            process.readAllStandardOutput()};
}

// Searches depth first, the node itself before its children and tiled children before floating
// ones; the first match wins. An empty object means no match. `appId` must not be empty: a node
// without an app_id reads as an empty string and would match.
QJsonObject FindView(const QJsonObject& node, const QString& appId) {
    if (node.value(u"app_id"_s).toString() == appId) {
        return node;
    }
    for (const QString& children : {u"nodes"_s, u"floating_nodes"_s}) {
        for (const QJsonValue& child : node.value(children).toArray()) {
            if (QJsonObject found = FindView(child.toObject(), appId); !found.isEmpty()) {
                return found;
            }
        }
    }
    return {};
}

} // namespace

QString SwayMissingPieces() {
    QStringList missing;
    for (const QString& tool : {u"sway"_s, u"swaymsg"_s, u"grim"_s, u"wtype"_s, u"setpriv"_s}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            missing.append(tool);
        }
    }
    if (!missing.isEmpty()) {
        return u"not installed: "_s + missing.join(u", "_s) + u" (tools/deps.sh test installs them)"_s;
    }
    return MissingPieces();
}

QStringList AsUser(const QStringList& command) {
    if (::geteuid() != 0) {
        return command;
    }
    // The "--" ends setpriv's own options, so those of `command` reach the command: sway --config
    // F becomes setpriv --reuid=nobody --regid=nogroup --clear-groups -- sway --config F.
    return QStringList{u"setpriv"_s, u"--reuid="_s + kUser, u"--regid="_s + kGroup, u"--clear-groups"_s,
                       u"--"_s} +
           command;
}

bool GiveToUser(const QString& path) {
    if (::geteuid() != 0) {
        return true;
    }
    return QProcess::execute(u"chown"_s, {u"-R"_s, kUser + u':' + kGroup, path}) == 0;
}

Sway::Sway(QSize output, const QStringList& config) : x_(output) {
    if (!x_.ok()) {
        error_ = x_.error();
        return;
    }
    // Has to come before sway starts: under root the new folders belong to root, while sway runs
    // as kUser and needs to write in them.
    if (!folders_.Ok() || !GiveToUser(folders_.Path())) {
        error_ = u"no temporary user folders for sway"_s;
        return;
    }
    const QString configFile = QDir(folders_.Path()).filePath(u"sway.config"_s);
    QFile file(configFile);
    // For an output of 1280 by 800 the second line reads "output X11-1 resolution 1280x800
    // position 0 0 scale 1". The caller's lines follow the fixed ones.
    const QStringList lines =
        QStringList{
            u"xwayland disable"_s,
            u"output %1 resolution %2x%3 position 0 0 scale 1"_s.arg(Output())
                .arg(output.width())
                .arg(output.height()),
        } +
        config;
    if (!file.open(QIODevice::WriteOnly) || file.write((lines.join(u'\n') + u'\n').toUtf8()) < 0) {
        error_ = u"cannot write "_s + configFile;
        return;
    }
    // Closing flushes the buffered text, so sway reads a complete file.
    file.close();
    QProcessEnvironment environment = e2e::CleanEnvironment(folders_);
    // No GPU, no input devices, no seat manager: a window on the X server drawn by pixman.
    environment.insert(u"WLR_BACKENDS"_s, u"x11"_s);
    environment.insert(u"DISPLAY"_s, x_.display());
    environment.insert(u"WLR_RENDERER"_s, u"pixman"_s);
    environment.insert(u"WLR_LIBINPUT_NO_DEVICES"_s, u"1"_s);
    const QString log = QDir(folders_.Path()).filePath(u"sway.log"_s);
    server_.emplace(AsUser({u"sway"_s, u"--config"_s, configFile}), environment, folders_.Path(), log);
    if (!server_->error().isEmpty()) {
        error_ = server_->error();
        return;
    }
    // Up once both its Wayland socket and its IPC socket are there and sway answers on the latter.
    const bool up = e2e::WaitFor(
        [this] {
            // A dead sway ends the wait early; the check of Running() after the wait turns that
            // into an error.
            if (!server_->Running()) {
                return true;
            }
            const QDir runtime(RuntimeDir());
            // QDir lists sockets only under the System filter, not as ordinary files. The pattern
            // also fits the lock file beside a display socket, so of wayland-1 and wayland-1.lock
            // only the first may stay.
            QStringList displays = runtime.entryList({u"wayland-*"_s}, QDir::System);
            displays.removeIf([](const QString& name) { return name.endsWith(u".lock"_s); });
            const QStringList sockets = runtime.entryList({u"sway-ipc.*.sock"_s}, QDir::System);
            if (displays.isEmpty() || sockets.isEmpty()) {
                return false;
            }
            // Both names must be set before Message(), which hands them to swaymsg through
            // ToolEnvironment(). The values of the last poll then serve all later calls.
            display_ = displays.first();
            socket_ = runtime.filePath(sockets.first());
            return Message({u"-t"_s, u"get_outputs"_s}).has_value();
        },
        20s);
    if (!up || !server_->Running()) {
        error_ = u"sway did not come up:\n"_s + Log();
    }
}

Sway::~Sway() {
    // Empty if the constructor returned early. The X server x_ is a member and outlives this body,
    // so sway still has its display while it shuts down.
    if (server_) {
        server_->Signal(SIGTERM);
        server_->WaitForExit(5s);
    }
}

QString Sway::Output() {
    // The name wlroots gives the first output of its X11 backend.
    return u"X11-1"_s;
}

QProcessEnvironment Sway::ToolEnvironment() const {
    QProcessEnvironment environment = e2e::CleanEnvironment(folders_);
    // The bare socket name is enough here, since these tools share sway's own folders.
    environment.insert(u"WAYLAND_DISPLAY"_s, display_);
    environment.insert(u"SWAYSOCK"_s, socket_);
    return environment;
}

QProcessEnvironment Sway::ClientEnvironment(const e2e::UserFolders& folders) const {
    QProcessEnvironment environment = e2e::CleanEnvironment(folders);
    // The client keeps a runtime folder of its own and finds sway's socket by its full path.
    environment.insert(u"WAYLAND_DISPLAY"_s, QDir(RuntimeDir()).filePath(display_));
    environment.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
    return environment;
}

std::optional<QString> Sway::Message(const QStringList& arguments) const {
    // swaymsg also exits with an error when sway rejects a command, so a value means that sway
    // accepted it, even if the text is empty.
    const ToolRun run = RunTool(QStringList{u"swaymsg"_s} + arguments, ToolEnvironment());
    if (!run.ok) {
        return std::nullopt;
    }
    return QString::fromUtf8(run.out);
}

QJsonObject Sway::Tree() const {
    const std::optional<QString> tree = Message({u"-r"_s, u"-t"_s, u"get_tree"_s});
    // Text that does not parse ends as an empty object too, so callers have a single failure to
    // test for.
    return tree ? QJsonDocument::fromJson(tree->toUtf8()).object() : QJsonObject();
}

QJsonObject Sway::View(const QString& appId) const {
    return FindView(Tree(), appId);
}

QImage Sway::Screenshot() const {
    const ToolRun run = RunTool({u"grim"_s, u"-t"_s, u"ppm"_s, u"-"_s}, ToolEnvironment());
    if (!run.ok) {
        return {};
    }
    // One fixed pixel format lets two screenshots be compared with ==, which is false for images
    // of different formats.
    return QImage::fromData(run.out, "PPM").convertToFormat(QImage::Format_RGB32);
}

bool Sway::Type(const QStringList& arguments) const {
    return RunTool(QStringList{u"wtype"_s} + arguments, ToolEnvironment()).ok;
}

// Three commands in order, on the current seat; the first that fails stops the rest. Layout
// coordinates are logical: at output scale 2, the device pixel (512, 384) of a screenshot is
// clicked as (256, 192).
bool Sway::Click(QPoint at) const {
    return Message({u"seat"_s, u"-"_s, u"cursor"_s, u"set"_s, QString::number(at.x()),
                    QString::number(at.y())}) &&
           Message({u"seat"_s, u"-"_s, u"cursor"_s, u"press"_s, u"button1"_s}) &&
           Message({u"seat"_s, u"-"_s, u"cursor"_s, u"release"_s, u"button1"_s});
}

QString Sway::Log() const {
    QFile file(QDir(folders_.Path()).filePath(u"sway.log"_s));
    // A log that cannot be opened reads as empty, like one with nothing in it yet.
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

} // namespace wayland_test
