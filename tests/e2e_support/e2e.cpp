// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/e2e_support/e2e.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <signal.h>
#include <sys/types.h>

namespace e2e {

namespace {

// QProcess wants an application object; the end-to-end tests need no more than a core one.
void EnsureCoreApplication() {
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "e2e";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
}

std::uint32_t BigEndian32(const uchar* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

} // namespace

XServer::XServer(QSize screen, bool windowManager) : size_(screen) {
    EnsureCoreApplication();
    if (!frameBufferDir_.isValid()) {
        error_ = QStringLiteral("no temporary folder for the frame buffer");
        return;
    }
    // -displayfd 1 makes Xvfb pick a free display and print its number on standard output.
    const QString geometry = QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height());
    server_.setProgram(QStringLiteral("Xvfb"));
    server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                          QStringLiteral("0"), geometry, QStringLiteral("-fbdir"), frameBufferDir_.path(),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.start();
    if (!server_.waitForStarted(10000)) {
        error_ = QStringLiteral("Xvfb did not start: ") + server_.errorString();
        return;
    }
    QByteArray number;
    QElapsedTimer clock;
    clock.start();
    while (!number.contains('\n') && clock.elapsed() < 15000 && server_.state() == QProcess::Running) {
        server_.waitForReadyRead(200);
        number += server_.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        error_ =
            QStringLiteral("Xvfb gave no display: ") + QString::fromLocal8Bit(server_.readAllStandardError());
        return;
    }
    display_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());

    if (windowManager) {
        windowManager_.setProcessEnvironment(environment());
        windowManager_.setProgram(QStringLiteral("openbox"));
        windowManager_.setArguments({QStringLiteral("--sm-disable")});
        windowManager_.start();
        if (!windowManager_.waitForStarted(10000)) {
            error_ = QStringLiteral("openbox did not start");
            return;
        }
        // The window manager is ready once it has announced itself on the root window.
        const bool announced = WaitFor([this] {
            const RunResult probe = Run(*this, {QStringLiteral("xprop"), QStringLiteral("-root"),
                                                QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            return probe.exitCode == 0 && probe.out.contains(QStringLiteral("window id"));
        });
        if (!announced) {
            error_ = QStringLiteral("openbox did not take over the display");
        }
    }
}

XServer::~XServer() {
    for (QProcess* process : {&windowManager_, &server_}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(3000)) {
                process->kill();
                process->waitForFinished(3000);
            }
        }
    }
}

QProcessEnvironment XServer::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

QString XServer::frameBufferFile() const {
    return frameBufferDir_.filePath(QStringLiteral("Xvfb_screen0"));
}

RunResult Run(const XServer& server, const QStringList& command, std::chrono::milliseconds timeout) {
    RunResult result;
    if (command.isEmpty()) {
        return result;
    }
    QProcess process;
    process.setProcessEnvironment(server.environment());
    process.start(command.first(), command.mid(1));
    if (!process.waitForStarted(10000)) {
        result.err = process.errorString();
        return result;
    }
    if (!process.waitForFinished(static_cast<int>(timeout.count()))) {
        process.kill();
        process.waitForFinished(3000);
        result.err = QStringLiteral("timed out");
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

QString Xdotool(const XServer& server, const QStringList& args) {
    return Run(server, QStringList{QStringLiteral("xdotool")} + args).out.trimmed();
}

QImage GrabScreen(const XServer& server) {
    // Xvfb keeps its screen as an XWD file: a big-endian header, a colour map, then the pixels.
    QFile file(server.frameBufferFile());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray data = file.readAll();
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    if (data.size() < 100) {
        return {};
    }
    const auto field = [bytes](int index) { return BigEndian32(bytes + 4 * index); };
    const std::uint32_t headerSize = field(0);
    const std::uint32_t width = field(4);
    const std::uint32_t height = field(5);
    const std::uint32_t byteOrder = field(7);
    const std::uint32_t bitsPerPixel = field(11);
    const std::uint32_t bytesPerLine = field(12);
    const std::uint32_t colours = field(19);
    const std::uint64_t pixelsAt = std::uint64_t{headerSize} + std::uint64_t{colours} * 12u;
    if (bitsPerPixel != 32 || byteOrder != 0 ||
        pixelsAt + std::uint64_t{bytesPerLine} * height > static_cast<std::uint64_t>(data.size())) {
        return {};
    }
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::memcpy(image.scanLine(static_cast<int>(y)), bytes + pixelsAt + std::uint64_t{y} * bytesPerLine,
                    std::size_t{width} * 4u);
    }
    return image;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    QElapsedTimer clock;
    clock.start();
    while (true) {
        if (condition()) {
            return true;
        }
        if (clock.elapsed() > timeout.count()) {
            return false;
        }
        QThread::msleep(20);
    }
}

void MovePointerTo(const XServer& server, QPoint to) {
    Xdotool(server, {QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())});
}

void LeftClick(const XServer& server, QPoint at) {
    Xdotool(server, {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                     QStringLiteral("click"), QStringLiteral("1")});
}

void PressKeys(const XServer& server, const QStringList& keys) {
    Xdotool(server, QStringList{QStringLiteral("key")} + keys);
}

void TypeText(const XServer& server, const QString& text) {
    Xdotool(server, {QStringLiteral("type"), text});
}

QStringList WindowsTitled(const XServer& server, const QString& title) {
    // xdotool takes a POSIX extended expression: only its own special characters are escaped.
    QString pattern;
    for (const QChar c : title) {
        if (QStringLiteral(".[]{}()*+?^$|\\").contains(c)) {
            pattern += QLatin1Char('\\');
        }
        pattern += c;
    }
    return Xdotool(server, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--name"), QStringLiteral("^%1$").arg(pattern)})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool WaitForWindowGone(const XServer& server, const QString& title, std::chrono::milliseconds timeout) {
    return WaitFor([&] { return WindowsTitled(server, title).isEmpty(); }, timeout);
}

QString ActiveWindow(const XServer& server) {
    return Xdotool(server, {QStringLiteral("getactivewindow")});
}

QString WindowTitle(const XServer& server, const QString& id) {
    return Xdotool(server, {QStringLiteral("getwindowname"), id});
}

bool WindowViewable(const XServer& server, const QString& id) {
    return Run(server, {QStringLiteral("xwininfo"), QStringLiteral("-id"), id})
        .out.contains(QStringLiteral("Map State: IsViewable"));
}

QRect ClientRect(const XServer& server, const QString& id) {
    const RunResult info = Run(server, {QStringLiteral("xwininfo"), QStringLiteral("-id"), id});
    const auto number = [&info](const QString& label) -> std::optional<int> {
        const QRegularExpressionMatch match =
            QRegularExpression(QRegularExpression::escape(label) + QStringLiteral("\\s*(-?\\d+)"))
                .match(info.out);
        if (!match.hasMatch()) {
            return std::nullopt;
        }
        return match.captured(1).toInt();
    };
    const auto left = number(QStringLiteral("Absolute upper-left X:"));
    const auto top = number(QStringLiteral("Absolute upper-left Y:"));
    const auto width = number(QStringLiteral("Width:"));
    const auto height = number(QStringLiteral("Height:"));
    if (info.exitCode != 0 || !left || !top || !width || !height) {
        return {};
    }
    return QRect(*left, *top, *width, *height);
}

QRect AnnouncedWorkArea(const XServer& server) {
    const auto cardinals = [&server](const QString& property) {
        QList<int> values;
        const QString out = Run(server, {QStringLiteral("xprop"), QStringLiteral("-root"), property}).out;
        const qsizetype equals = out.indexOf(QLatin1Char('='));
        if (equals < 0) {
            return values;
        }
        for (const QString& value : out.mid(equals + 1).split(QLatin1Char(','))) {
            values.append(value.trimmed().toInt());
        }
        return values;
    };
    const QList<int> areas = cardinals(QStringLiteral("_NET_WORKAREA"));
    const QList<int> desktop = cardinals(QStringLiteral("_NET_CURRENT_DESKTOP"));
    qsizetype at = desktop.isEmpty() ? 0 : desktop.first() * 4;
    if (at + 4 > areas.size()) {
        at = 0;
    }
    if (areas.size() < at + 4) {
        return {};
    }
    return QRect(areas.at(at), areas.at(at + 1), areas.at(at + 2), areas.at(at + 3));
}

bool WindowManagerRoundTrip(const XServer& server) {
    const int desktops = Xdotool(server, {QStringLiteral("get_num_desktops")}).toInt();
    const QString wanted = QString::number(desktops == 4 ? 5 : 4);
    Xdotool(server, {QStringLiteral("set_num_desktops"), wanted});
    return WaitFor([&] { return Xdotool(server, {QStringLiteral("get_num_desktops")}) == wanted; });
}

Panel::Panel(const XServer& server, int height, int width) {
    process_.setProcessEnvironment(server.environment());
    QStringList arguments{QString::number(height)};
    if (width > 0) {
        arguments.append(QString::number(width));
    }
    process_.start(QStringLiteral(KL_DOCK_PATH), arguments);
    if (!process_.waitForStarted(10000)) {
        return;
    }
    QByteArray said;
    WaitFor([&] {
        process_.waitForReadyRead(50);
        said += process_.readAllStandardOutput();
        return said.contains("ready\n") || process_.state() == QProcess::NotRunning;
    });
    ok_ = said.contains("ready\n");
}

Panel::~Panel() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QStringList FolderContents(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        found.append(it.next());
    }
    found.sort();
    return found;
}

App::App(const XServer& server, const QString& program, const QProcessEnvironment& extraEnvironment)
    : server_(server) {
    QProcessEnvironment env = server.environment();
    env.insert(extraEnvironment);
    process_.setProcessEnvironment(env);
    process_.setProgram(program);
    process_.start();
    process_.waitForStarted(10000);
}

App::~App() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QString App::waitForWindow(const QString& title, std::chrono::milliseconds timeout) {
    QString id;
    WaitFor(
        [&] {
            const QStringList ids =
                Xdotool(server_, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--name"), QStringLiteral("^%1$").arg(title)})
                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (!ids.isEmpty()) {
                id = ids.first();
            }
            return !id.isEmpty() || !running();
        },
        timeout);
    return id;
}

int App::waitForExit(std::chrono::milliseconds timeout) {
    if (!process_.waitForFinished(static_cast<int>(timeout.count())) &&
        process_.state() != QProcess::NotRunning) {
        return -1;
    }
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

QImage GrabStillScreen(const XServer& server, App& app) {
    const auto pid = static_cast<pid_t>(app.process().processId());
    if (pid <= 0 || ::kill(pid, SIGSTOP) != 0) {
        return {};
    }
    // Once two readings agree, the server has drawn all the program sent before it stopped.
    QImage shot;
    QImage previous;
    WaitFor([&] {
        previous = shot;
        shot = GrabScreen(server);
        return !previous.isNull() && shot == previous;
    });
    ::kill(pid, SIGCONT);
    return shot;
}

} // namespace e2e
