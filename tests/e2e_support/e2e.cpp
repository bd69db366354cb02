// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/e2e_support/e2e.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>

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

using namespace Qt::StringLiterals;

namespace {

// QProcess wants an application object; the end-to-end tests need no more than a core one.
void EnsureCoreApplication() {
    if (QCoreApplication::instance() == nullptr) {
        // QCoreApplication keeps references to argc and argv for as long as it lives, so these are
        // static like the object itself; locals would dangle once this function returned.
        static int argc = 1;
        static char name[] = "e2e";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
}

// Each byte is widened to 32 unsigned bits before the shift, since a first byte of 0x80 or more
// would otherwise be shifted into the sign bit of an int. The bytes 00 00 05 00 give 1280.
std::uint32_t BigEndian32(const uchar* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

} // namespace

// An early return leaves ok_ false, which is how callers learn of a failure: the constructor
// itself neither throws nor reports.
UserFolders::UserFolders() {
    if (!root_.isValid()) {
        return;
    }
    const QDir root(root_.path());
    for (const QString& folder : {u"home/.config"_s, u"home/.local/share"_s, u"home/.cache"_s,
                                  u"home/.local/state"_s, u"runtime"_s}) {
        if (!root.mkpath(folder)) {
            return;
        }
    }
    // Qt and Wayland accept a runtime folder only if no one else may enter it.
    if (!QFile::setPermissions(RuntimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        return;
    }
    // The baseline for Written() is taken last, once the folders exist. mkpath also makes the
    // parents, so it holds seven paths: home, .config, .local, .local/share, .local/state, .cache
    // and runtime. A folder added to the list above is covered without further change.
    made_ = FolderContents(root_.path());
    ok_ = true;
}

QString UserFolders::RuntimeDir() const {
    return root_.filePath(u"runtime"_s);
}

// The environment comes in by value and insert replaces, so these six variables win over whatever
// the caller had set, and the caller's own copy stays as it was.
QProcessEnvironment UserFolders::Apply(QProcessEnvironment environment) const {
    environment.insert(u"HOME"_s, root_.filePath(u"home"_s));
    environment.insert(u"XDG_CONFIG_HOME"_s, root_.filePath(u"home/.config"_s));
    environment.insert(u"XDG_DATA_HOME"_s, root_.filePath(u"home/.local/share"_s));
    environment.insert(u"XDG_CACHE_HOME"_s, root_.filePath(u"home/.cache"_s));
    environment.insert(u"XDG_STATE_HOME"_s, root_.filePath(u"home/.local/state"_s));
    environment.insert(u"XDG_RUNTIME_DIR"_s, RuntimeDir());
    return environment;
}

void UserFolders::ApplyHere() const {
    // Applied to an empty environment, Apply yields just the variables it sets, so the loop
    // overwrites those and leaves the rest of this process's environment alone.
    const QProcessEnvironment folders = Apply({});
    for (const QString& name : folders.keys()) {
        ::setenv(name.toLocal8Bit().constData(), QFile::encodeName(folders.value(name)).constData(), 1);
    }
}

// Only paths are compared, both lists coming from FolderContents on the same root and so spelled
// alike. Something made and removed again before the call does not show up.
QStringList UserFolders::Written() const {
    QStringList written = FolderContents(root_.path());
    written.removeIf([this](const QString& path) { return made_.contains(path); });
    return written;
}

QProcessEnvironment CleanEnvironment(const UserFolders& folders) {
    const QProcessEnvironment developer = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment clean;
    // The tools are found on the search path; a sanitizer build wants its options, such as the leak
    // suppressions, in every process it runs.
    for (const QString& name : {u"PATH"_s, u"LD_LIBRARY_PATH"_s, u"TMPDIR"_s, u"ASAN_OPTIONS"_s,
                                u"UBSAN_OPTIONS"_s, u"LSAN_OPTIONS"_s}) {
        // A variable the developer has not set stays unset instead of being passed on as an empty
        // string, which some programs treat differently.
        if (developer.contains(name)) {
            clean.insert(name, developer.value(name));
        }
    }
    clean.insert(u"LANG"_s, u"C.UTF-8"_s);
    return folders.Apply(clean);
}

// Failure is recorded in error_, and ok() is simply whether that is empty, so each path that gives
// up must set it before returning.
XServer::XServer(QSize screen, bool windowManager) : size_(screen) {
    EnsureCoreApplication();
    if (!folders_.Ok()) {
        error_ = u"no temporary user folders"_s;
        return;
    }
    if (!frameBufferDir_.isValid()) {
        error_ = u"no temporary folder for the frame buffer"_s;
        return;
    }
    // -displayfd 1 makes Xvfb pick a free display and print its number on standard output.
    const QString geometry = u"%1x%2x24"_s.arg(screen.width()).arg(screen.height());
    // The geometry reads width x height x depth, such as 1280x800x24. Xvfb stores a pixel of depth
    // 24 in 32 bits, which is the layout GrabScreen insists on.
    server_.setProgram(u"Xvfb"_s);
    // Without -noreset the server would reset whenever its last client left. Each Run is a
    // short-lived client, so on a display without a window manager the root window's properties
    // could vanish between two commands.
    server_.setArguments({u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, geometry, u"-fbdir"_s,
                          frameBufferDir_.path(), u"-nolisten"_s, u"tcp"_s, u"-noreset"_s});
    server_.setProcessEnvironment(CleanEnvironment(folders_));
    // Standard output must carry nothing but the display number, which is parsed below; standard
    // error is kept apart for the failure message.
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.start();
    if (!server_.waitForStarted(10000)) {
        error_ = u"Xvfb did not start: "_s + server_.errorString();
        return;
    }
    QByteArray number;
    QElapsedTimer clock;
    clock.start();
    // The number may arrive in pieces, "1" and then "2\n" for display 12, so only the newline
    // shows that it is complete. The loop also ends when the server dies, which spares the test
    // the full 15 seconds.
    while (!number.contains('\n') && clock.elapsed() < 15000 && server_.state() == QProcess::Running) {
        server_.waitForReadyRead(200);
        number += server_.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        error_ = u"Xvfb gave no display: "_s + QString::fromLocal8Bit(server_.readAllStandardError());
        return;
    }
    // "12\n" becomes ":12". This has to be set before environment() is called below, because
    // EnvironmentFor copies display_ into DISPLAY.
    display_ = u":"_s + QString::fromLatin1(number.trimmed());

    if (windowManager) {
        windowManager_.setProcessEnvironment(environment());
        windowManager_.setProgram(u"openbox"_s);
        windowManager_.setArguments({u"--sm-disable"_s});
        windowManager_.start();
        if (!windowManager_.waitForStarted(10000)) {
            error_ = u"openbox did not start"_s;
            return;
        }
        // The window manager is ready once it has announced itself on the root window.
        const bool announced = WaitFor([this] {
            // xprop can end with status 0 for a property that is not set, so the printed text is
            // checked as well as the status.
            const RunResult probe = Run(*this, {u"xprop"_s, u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s});
            return probe.exitCode == 0 && probe.out.contains(u"window id"_s);
        });
        if (!announced) {
            error_ = u"openbox did not take over the display"_s;
        }
    }
}

XServer::~XServer() {
    // The window manager is a client of the server and goes first, while its display still exists.
    // Each process is asked to end and is killed only if it has not done so within 3 seconds. The
    // temporary folders are members declared before the processes, so they are removed after both
    // are gone.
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
    return EnvironmentFor(folders_);
}

QProcessEnvironment XServer::EnvironmentFor(const UserFolders& folders) const {
    QProcessEnvironment env = CleanEnvironment(folders);
    env.insert(u"DISPLAY"_s, display_);
    return env;
}

QString XServer::frameBufferFile() const {
    return frameBufferDir_.filePath(u"Xvfb_screen0"_s);
}

// An exitCode of -1 stands for every way of not ending normally: an empty command, a program that
// did not start, a timeout or a crash. In the first three cases out stays empty.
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
    // A command that overruns is killed and reaped here, and what it had printed until then is
    // dropped.
    if (!process.waitForFinished(static_cast<int>(timeout.count()))) {
        process.kill();
        process.waitForFinished(3000);
        result.err = u"timed out"_s;
        return result;
    }
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is mapped to -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

QString Xdotool(const XServer& server, const QStringList& args) {
    // value(0) returns an empty string for an empty list, where first() would not be allowed.
    const bool search = args.value(0) == u"search"_s;
    RunResult result = Run(server, QStringList{u"xdotool"_s} + args);
    // A search walks the whole window tree, and a window that goes away meanwhile (a window manager that
    // is starting makes and drops many) fails it: the walk is made again.
    for (int retry = 0; retry < 5 && search && result.exitCode != 0 && result.err.contains(u"BadWindow"_s);
         ++retry) {
        result = Run(server, QStringList{u"xdotool"_s} + args);
    }
    // A search that finds nothing ends with status 1 and says nothing.
    const bool foundNothing =
        search && result.exitCode == 1 && result.out.trimmed().isEmpty() && result.err.trimmed().isEmpty();
    // A timeout or a failed start arrives here as -1 and throws too. Only a search that ended with
    // status 1 and printed nothing at all passes, and returns an empty string. After retries, it
    // is the last run that is judged.
    if (result.exitCode != 0 && !foundNothing) {
        throw std::runtime_error(u"xdotool %1 failed (status %2): %3"_s.arg(args.join(u' '))
                                     .arg(result.exitCode)
                                     .arg(result.err.trimmed())
                                     .toStdString());
    }
    return result.out.trimmed();
}

QImage GrabScreen(const XServer& server) {
    // Xvfb keeps its screen as an XWD file: a big-endian header, a colour map, then the pixels.
    QFile file(server.frameBufferFile());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray data = file.readAll();
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    // The last header field read below is number 19, which ends at byte 80, so this check covers
    // each of those reads.
    if (data.size() < 100) {
        return {};
    }
    // The header is a run of 32-bit values, so field(4) starts at byte 16.
    const auto field = [bytes](int index) { return BigEndian32(bytes + 4 * index); };
    const std::uint32_t headerSize = field(0);
    const std::uint32_t width = field(4);
    const std::uint32_t height = field(5);
    const std::uint32_t byteOrder = field(7);
    const std::uint32_t bitsPerPixel = field(11);
    const std::uint32_t bytesPerLine = field(12);
    const std::uint32_t colours = field(19);
    // The pixels follow the header and a colour map of 12 bytes per entry: a header of 160 bytes
    // with 256 colours puts them at 160 + 3072 = 3232. The sum is made in 64 bits so that large
    // header values cannot wrap.
    const std::uint64_t pixelsAt = std::uint64_t{headerSize} + std::uint64_t{colours} * 12u;
    // The rows are copied without conversion, so another depth or byte order has to be refused.
    // The size check keeps a file that is shorter than its header claims from being read past its
    // end; at offset 3232, 800 rows of 5120 bytes need 4099232 bytes. Callers get a null image in
    // either case.
    if (bitsPerPixel != 32 || byteOrder != 0 ||
        pixelsAt + std::uint64_t{bytesPerLine} * height > static_cast<std::uint64_t>(data.size())) {
        return {};
    }
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    // Rows are copied one at a time because the file's bytesPerLine may include padding and need
    // not equal the image's own line length.
    for (std::uint32_t y = 0; y < height; ++y) {
        std::memcpy(image.scanLine(static_cast<int>(y)), bytes + pixelsAt + std::uint64_t{y} * bytesPerLine,
                    std::size_t{width} * 4u);
    }
    return image;
}

// The condition is tested before the clock, so it runs at least once even with a timeout of zero.
// The timeout does not interrupt a condition that is under way, so a slow one can make the wait
// longer. An exception from the condition, such as one from Xdotool, ends the wait and reaches the
// caller.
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
        // This sleep runs no event loop: events for objects of this thread are handled only if the
        // condition sees to it, as the ones that call waitForReadyRead do for their process.
        QThread::msleep(20);
    }
}

void MovePointerTo(const XServer& server, QPoint to) {
    Xdotool(server, {u"mousemove"_s, QString::number(to.x()), QString::number(to.y())});
}

void LeftClick(const XServer& server, QPoint at) {
    // Move and click go to xdotool as one chained command, so no other call from the test can come
    // between them.
    Xdotool(server, {u"mousemove"_s, QString::number(at.x()), QString::number(at.y()), u"click"_s, u"1"_s});
}

void PressKeys(const XServer& server, const QStringList& keys) {
    Xdotool(server, QStringList{u"key"_s} + keys);
}

void TypeText(const XServer& server, const QString& text) {
    Xdotool(server, {u"type"_s, text});
}

QStringList WindowsTitled(const XServer& server, const QString& title) {
    // xdotool takes a POSIX extended expression: only its own special characters are escaped.
    QString pattern;
    for (const QChar c : title) {
        // A title such as "Save (1)?" becomes "Save \(1\)\?", and the anchors added below keep
        // longer titles that merely contain it from matching.
        if (u".[]{}()*+?^$|\\"_s.contains(c)) {
            pattern += QLatin1Char('\\');
        }
        pattern += c;
    }
    // xdotool prints one id per line. Splitting an empty string would give a list with one empty
    // entry, so empty parts are skipped and no match means an empty list.
    return Xdotool(server, {u"search"_s, u"--onlyvisible"_s, u"--name"_s, u"^%1$"_s.arg(pattern)})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool WaitForWindowGone(const XServer& server, const QString& title, std::chrono::milliseconds timeout) {
    return WaitFor([&] { return WindowsTitled(server, title).isEmpty(); }, timeout);
}

QString ActiveWindow(const XServer& server) {
    // While the keyboard passes from one window to the next, some window managers name none, which xdotool
    // reports as an error.
    const RunResult active = Run(server, {u"xdotool"_s, u"getactivewindow"_s});
    // Run is used instead of Xdotool because a failure is an expected answer here, and Xdotool
    // would throw on it.
    return active.exitCode == 0 ? active.out.trimmed() : QString();
}

QString WindowTitle(const XServer& server, const QString& id) {
    return Xdotool(server, {u"getwindowname"_s, id});
}

bool WindowViewable(const XServer& server, const QString& id) {
    // Run again, not Xdotool: for a window that has gone, xwininfo's output lacks this text and
    // the answer is false, whereas WindowTitle throws.
    return Run(server, {u"xwininfo"_s, u"-id"_s, id}).out.contains(u"Map State: IsViewable"_s);
}

QRect ClientRect(const XServer& server, const QString& id) {
    const RunResult info = Run(server, {u"xwininfo"_s, u"-id"_s, id});
    // The result is optional because zero and negative numbers are valid positions, for instance
    // for a window partly off the left edge, and so cannot mark a missing line. Matching is
    // case-sensitive, which keeps "Width:" from finding xwininfo's "Border width:".
    const auto number = [&info](const QString& label) -> std::optional<int> {
        const QRegularExpressionMatch match =
            QRegularExpression(QRegularExpression::escape(label) + u"\\s*(-?\\d+)"_s).match(info.out);
        if (!match.hasMatch()) {
            return std::nullopt;
        }
        return match.captured(1).toInt();
    };
    const auto left = number(u"Absolute upper-left X:"_s);
    const auto top = number(u"Absolute upper-left Y:"_s);
    const auto width = number(u"Width:"_s);
    const auto height = number(u"Height:"_s);
    if (info.exitCode != 0 || !left || !top || !width || !height) {
        return {};
    }
    return QRect(*left, *top, *width, *height);
}

QRect AnnouncedWorkArea(const XServer& server) {
    const auto cardinals = [&server](const QString& property) {
        QList<int> values;
        const QString out = Run(server, {u"xprop"_s, u"-root"_s, property}).out;
        // xprop prints a set property as "_NET_WORKAREA(CARDINAL) = 0, 24, 1280, 776". A property
        // that is not set has no equals sign and gives an empty list.
        const qsizetype equals = out.indexOf(QLatin1Char('='));
        if (equals < 0) {
            return values;
        }
        for (const QString& value : out.mid(equals + 1).split(QLatin1Char(','))) {
            values.append(value.trimmed().toInt());
        }
        return values;
    };
    const QList<int> areas = cardinals(u"_NET_WORKAREA"_s);
    const QList<int> desktop = cardinals(u"_NET_CURRENT_DESKTOP"_s);
    // The property holds four numbers for each desktop, so desktop 2 starts at index 8. If the
    // list is too short for the current desktop, the first area is used; with fewer than four
    // numbers in all, the result is an empty rectangle.
    qsizetype at = desktop.isEmpty() ? 0 : desktop.first() * 4;
    if (at + 4 > areas.size()) {
        at = 0;
    }
    if (areas.size() < at + 4) {
        return {};
    }
    return QRect(areas.at(at), areas.at(at + 1), areas.at(at + 2), areas.at(at + 3));
}

// The number asked for must differ from the present one, or the wait would succeed at once and
// prove nothing: 4 becomes 5, and anything else becomes 4. The new number stays in force
// afterwards, so a test must not count on a fixed number of desktops.
bool WindowManagerRoundTrip(const XServer& server) {
    const int desktops = Xdotool(server, {u"get_num_desktops"_s}).toInt();
    const QString wanted = QString::number(desktops == 4 ? 5 : 4);
    Xdotool(server, {u"set_num_desktops"_s, wanted});
    return WaitFor([&] { return Xdotool(server, {u"get_num_desktops"_s}) == wanted; });
}

namespace {

// Starts one of the test's own X clients, which says "ready" once the server has what it set up; false if it
// never does.
bool StartHelper(QProcess& process, const QString& program, const QStringList& arguments) {
    // The caller sets the process environment beforehand, since it takes effect only at the start.
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        return false;
    }
    QByteArray said;
    // Output is gathered over the passes because "ready\n" may come in pieces. The wait also ends
    // when the helper exits, so its return value does not tell success from failure; the text is
    // looked at again below.
    WaitFor([&] {
        process.waitForReadyRead(50);
        said += process.readAllStandardOutput();
        return said.contains("ready\n") || process.state() == QProcess::NotRunning;
    });
    return said.contains("ready\n");
}

// The helper is killed outright. Waiting for it afterwards reaps it before the QProcess is
// destroyed.
void StopHelper(QProcess& process) {
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

Panel::Panel(const XServer& server, int height, int width, Edge edge) {
    process_.setProcessEnvironment(server.environment());
    QStringList arguments{QString::number(height)};
    // The helper's arguments are positional, so "bottom" needs a width before it even when that is
    // 0. A height of 30 alone gives "30", with a width of 400 "30 400", and at the bottom with no
    // width "30 0 bottom".
    if (width > 0 || edge == Edge::Bottom) {
        arguments.append(QString::number(width));
    }
    if (edge == Edge::Bottom) {
        arguments.append(u"bottom"_s);
    }
    ok_ = StartHelper(process_, QStringLiteral(KL_DOCK_PATH), arguments);
}

Panel::~Panel() {
    StopHelper(process_);
}

XSettingsDaemon::XSettingsDaemon(const XServer& server, int dpi) {
    process_.setProcessEnvironment(server.environment());
    ok_ = StartHelper(process_, QStringLiteral(KL_XSETTINGS_PATH), {QString::number(dpi)});
}

XSettingsDaemon::~XSettingsDaemon() {
    StopHelper(process_);
}

bool XSettingsDaemon::SetDpi(int dpi) {
    // The running helper takes a new value as a line on its standard input and answers "set". As
    // in StartHelper, the wait also ends if the helper exits, hence the second look at the text.
    process_.write(QByteArray::number(dpi) + '\n');
    QByteArray said;
    return WaitFor([&] {
               process_.waitForReadyRead(50);
               said += process_.readAllStandardOutput();
               return said.contains("set\n") || process_.state() == QProcess::NotRunning;
           }) &&
           said.contains("set\n");
}

bool MergeResourceDpi(const XServer& server, int dpi) {
    // The shell is needed for the pipe. A pipeline's status is that of its last command, so the
    // result is xrdb's.
    return Run(server, {u"sh"_s, u"-c"_s, u"echo 'Xft.dpi: %1' | xrdb -merge"_s.arg(dpi)}).exitCode == 0;
}

QStringList FolderContents(const QString& folder) {
    QStringList found;
    // QDir::System brings in entries such as sockets, pipes and broken links. Links to folders are
    // listed but not followed, so the walk stays below the folder.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        found.append(it.next());
    }
    // The iterator promises no order; sorting makes the lists comparable from run to run.
    found.sort();
    return found;
}

// Only a reference to the server is kept, so the XServer must outlive the App. The program gets
// folders separate from the window manager's, so Folders().Written() does not pick up what the
// latter writes.
App::App(const XServer& server, const QString& program, const QProcessEnvironment& extraEnvironment,
         const QStringList& arguments)
    : server_(server) {
    if (!folders_.Ok()) {
        throw std::runtime_error("no temporary user folders for the program");
    }
    QProcessEnvironment env = server.EnvironmentFor(folders_);
    // Inserted last, so a test can override anything set before, DISPLAY and the user folders
    // included.
    env.insert(extraEnvironment);
    process_.setProcessEnvironment(env);
    process_.setProgram(program);
    process_.setArguments(arguments);
    process_.start();
    if (!process_.waitForStarted(10000)) {
        throw std::runtime_error(
            u"%1 did not start: %2"_s.arg(program, process_.errorString()).toStdString());
    }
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
                Xdotool(server_, {u"search"_s, u"--onlyvisible"_s, u"--name"_s, u"^%1$"_s.arg(title)})
                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // If several windows match, the first id xdotool prints is taken.
            if (!ids.isEmpty()) {
                id = ids.first();
            }
            // Once the program has ended no window can come, so the wait stops early and returns
            // an empty id, unless this pass found one.
            return !id.isEmpty() || !running();
        },
        timeout);
    return id;
}

int App::waitForExit(std::chrono::milliseconds timeout) {
    // waitForFinished also returns false for a process that has already ended, so the state
    // decides whether this was really a timeout.
    if (!process_.waitForFinished(static_cast<int>(timeout.count())) &&
        process_.state() != QProcess::NotRunning) {
        return -1;
    }
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

QImage GrabStillScreen(const XServer& server, App& app) {
    const auto pid = static_cast<pid_t>(app.process().processId());
    // processId() is 0 when the program is not running, and kill with pid 0 would stop the test's
    // own process group.
    if (pid <= 0 || ::kill(pid, SIGSTOP) != 0) {
        return {};
    }
    // Once two readings agree, the server has drawn all the program sent before it stopped.
    QImage shot;
    QImage previous;
    // The first pass has no earlier picture to compare with, so at least two readings are made.
    // Nothing between the two signals may return early or throw, or the program would stay paused.
    WaitFor([&] {
        previous = shot;
        shot = GrabScreen(server);
        return !previous.isNull() && shot == previous;
    });
    ::kill(pid, SIGCONT);
    // If no two readings agreed in time, this is the last one made, which may be null.
    return shot;
}

} // namespace e2e

// Window managers besides openbox, and their workspaces.
namespace e2e {

using namespace Qt::StringLiterals;

PrivateBus::PrivateBus() {
    process_.setStandardErrorFile(QProcess::nullDevice());
    // --nofork keeps the daemon a direct child, so that the destructor can stop it;
    // --print-address makes it write its address to standard output.
    process_.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address"_s});
    if (!process_.waitForStarted(10000)) {
        return;
    }
    WaitFor(
        [&] {
            process_.waitForReadyRead(100);
            return process_.canReadLine();
        },
        10s);
    // Only a complete line is taken, as part of an address would be useless. In every other case
    // address_ stays empty.
    if (process_.canReadLine()) {
        address_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
    }
}

PrivateBus::~PrivateBus() {
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }
}

WindowManager::WindowManager(const XServer& server, const QString& name) {
    QStringList command{name};
    if (name == u"xfwm4"_s) {
        command << u"--compositor=off"_s;
    }
    QProcessEnvironment environment = server.environment();
    // KDE's, GNOME's and Xfce's window managers look for their settings on a session bus.
    if (name == u"kwin_x11"_s || name == u"metacity"_s || name == u"xfwm4"_s) {
        // The bus has to be up before the window manager starts, since its address is handed over
        // in the environment. It is a member so that it outlasts the window manager, which the
        // destructor stops first.
        bus_ = std::make_unique<PrivateBus>();
        if (bus_->address().isEmpty()) {
            error_ = u"no session bus for "_s + name;
            return;
        }
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus_->address());
    }
    if (name == u"fluxbox"_s) {
        // No wallpaper: fluxbox's helper for it pops up a message box when it finds no program to show one.
        const QDir home(server.environment().value(u"HOME"_s));
        // The file goes into the HOME that the window manager is started with, and must be there
        // before it starts. Leaving this block closes the file, which writes out the buffered
        // line.
        QFile overlay(home.filePath(u".fluxbox/overlay"_s));
        if (!home.mkpath(u".fluxbox"_s) || !overlay.open(QIODevice::WriteOnly) ||
            overlay.write("background: none\n") < 0) {
            error_ = u"no fluxbox overlay"_s;
            return;
        }
    }
    process_.setProcessEnvironment(environment);
    // With both channels merged, readAll() puts all that the window manager printed into the error
    // message below.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(command.first(), command.mid(1));
    if (!process_.waitForStarted(10000)) {
        error_ = name + u" did not start: "_s + process_.errorString();
        return;
    }
    // The probe only asks whether some window manager has announced itself, so it tells nothing on
    // a server that already runs one.
    const bool announced = WaitFor(
        [&] {
            const RunResult probe = Run(server, {u"xprop"_s, u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s});
            return probe.exitCode == 0 && probe.out.contains(u"window id"_s);
        },
        30s);
    if (!announced) {
        error_ = name + u" did not take over the display: "_s + QString::fromLocal8Bit(process_.readAll());
    }
}

WindowManager::~WindowManager() {
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }
}

namespace {

// The first 32-bit value of a property, as xprop prints it, or -1.
qint64 FirstCardinal(const XServer& server, const QStringList& where, const QString& property) {
    const RunResult result = Run(server, QStringList{u"xprop"_s} + where + QStringList{property});
    // Only digits are matched, so -1 cannot be a real value. "_NET_WM_DESKTOP(CARDINAL) = 2" gives
    // 2, and 4294967295, which an int could not hold, fits the 64-bit result.
    const QRegularExpressionMatch match = QRegularExpression(u"= (\\d+)"_s).match(result.out);
    return result.exitCode == 0 && match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

} // namespace

qint64 DesktopOf(const XServer& server, const QString& id) {
    return FirstCardinal(server, {u"-id"_s, id}, u"_NET_WM_DESKTOP"_s);
}

qint64 CurrentDesktop(const XServer& server) {
    return FirstCardinal(server, {u"-root"_s}, u"_NET_CURRENT_DESKTOP"_s);
}

bool KeeperSettled(const XServer& server, const QString& id) {
    // A property not yet set gives -1 and so counts as not settled.
    return FirstCardinal(server, {u"-id"_s, id}, u"_KLYETNIK_SETTLED"_s) == 1;
}

bool WaitUntilSettled(const XServer& server, const QStringList& ids, std::chrono::milliseconds timeout) {
    // What the window manager does with the program's last requests, the program hears of first.
    WindowManagerRoundTrip(server);
    // All windows must be settled within the same pass; one that was settled earlier is asked
    // again each time. An empty list succeeds at once.
    return WaitFor(
        [&] {
            return std::all_of(ids.begin(), ids.end(),
                               [&](const QString& id) { return KeeperSettled(server, id); });
        },
        timeout);
}

QRect FrameRect(const XServer& server, const QString& id) {
    const QString extents = Run(server, {u"xprop"_s, u"-id"_s, id, u"_NET_FRAME_EXTENTS"_s}).out;
    const QStringList numbers = extents.section(u'=', 1).split(u',');
    const QRect client = ClientRect(server, id);
    // Without the property the split gives a single empty entry, and the client area is returned
    // as the frame. An unknown window gives an empty rectangle.
    if (numbers.size() != 4 || client.isEmpty()) {
        return client;
    }
    // The property lists left, right, top, bottom, while QMargins takes left, top, right, bottom,
    // hence the indices 0, 2, 1, 3. Extents of 1, 1, 20, 5 around a client of 400x300 at (101,
    // 120) give a frame of 402x325 at (100, 100).
    return client.marginsAdded(QMargins(numbers[0].trimmed().toInt(), numbers[2].trimmed().toInt(),
                                        numbers[1].trimmed().toInt(), numbers[3].trimmed().toInt()));
}

} // namespace e2e
