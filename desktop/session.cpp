// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/session.h"

#include "desktop/platform_kind.h"
#include "desktop/probes.h"
#include "desktop/wayland.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <QtGlobal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace desktop {

using namespace Qt::StringLiterals;

namespace {

using namespace std::chrono_literals;

// A server busy with a loaded machine still answers its first request well within this; a user would not
// wait longer for a window.
constexpr std::chrono::milliseconds kDisplayAnswerLimit = 5s;
// The bus only adds screen-reader support: starting without it beats a long wait.
constexpr std::chrono::milliseconds kBusAnswerLimit = 2500ms;
// A bus address that libdbus knows no transport for, so that a connection fails at once.
constexpr char kNoBus[] = "disabled:";
// Qt makes its runtime folder below the temporary folder, and no folder can be made below the null device.
constexpr char kNowhere[] = "/dev/null";
// Longer values are cut in the one line.
constexpr qsizetype kLongestShownValue = 200;
// What Qt needs of the process's own limits to start and run, with room to spare: about ten descriptors at
// rest (the display, its event loop's wake-ups, the images it shares with the X server), more while plugins
// load; about 110 MB of address space on a small screen, and the frames of a 4K screen on top. Below these
// it fails in ways that look like a silent display, or hangs half started.
constexpr rlim_t kFewestDescriptors = 32;
constexpr rlim_t kLeastAddressSpace = rlim_t{256} * 1024 * 1024;
// The scale factors the windows are laid out for: the toolbar and the dialogs stay usable on a desktop
// screen.
constexpr double kSmallestScaleFactor = 0.1;
constexpr double kLargestScaleFactor = 10;

// A message of Qt's, kept until the platform is up. The file, function and category names that a message's
// context points to are string literals, so that keeping the pointers is safe.
struct HeldMessage {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};

struct Held {
    QtMessageHandler previous = nullptr;
    std::vector<HeldMessage> messages;
    QByteArray failureLine;
    // The probe's connection to the display, open until Qt has its own.
    OpenSocket display;
    // TMPDIR as it was, while it points nowhere.
    std::optional<std::optional<QByteArray>> temporaryFolder;
};

Held& HeldState() {
    static Held state;
    return state;
}

// A failed write (standard error closed) changes nothing for the program.
void WriteLine(const QByteArray& line) {
    std::fputs(line.constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

[[noreturn]] void EndWithoutDesktop(const QByteArray& line) {
    WriteLine(line);
    std::_Exit(1);
}

void HoldBack(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        // Only the platform's start can end the process this early, and the user is told why in one line;
        // Qt's own explanation (reinstalling) would mislead. No abort, so no core dump either.
        EndWithoutDesktop(HeldState().failureLine);
    }
    HeldState().messages.push_back(
        {type, context.file, context.line, context.function, context.category, text});
}

// A descriptor 0-2 closed at start would be taken by the first file the program opens, the display's
// connection among them, and a message meant for standard error would be written into that connection.
void OpenClosedStandardStreams() {
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) == -1 && errno == EBADF) {
            // The lowest free descriptor is this one.
            const int opened = ::open("/dev/null", O_RDWR);
            if (opened >= 0 && opened != descriptor) {
                ::close(opened);
            }
        }
    }
}

// An outside value as the one line shows it: no control character can break the line.
QString Shown(const char* value) {
    QString shown = QString::fromLocal8Bit(value).left(kLongestShownValue);
    for (QChar& character : shown) {
        if (character.category() == QChar::Other_Control) {
            character = u'?';
        }
    }
    return shown;
}

// Ends the process with the one line where the display that Qt would start on accepts the connection but
// does not answer; Qt would wait for it forever.
void EndIfDisplayIsSilent(const QList<QByteArray>& platforms, const DisplayEnvironment& environment) {
    for (qsizetype tried = 0; tried < platforms.size(); ++tried) {
        std::optional<std::vector<Endpoint>> endpoints;
        std::string greeting;
        switch (KindOfPlatform(platforms[tried])) {
        case PlatformKind::X11:
            if (environment.x11Display != nullptr && !X11ScreenNumberIsPlain(environment.x11Display)) {
                EndWithoutDesktop(
                    u"Клетник: в DISPLAY=%1 неверный номер экрана"_s.arg(Shown(environment.x11Display))
                        .toUtf8());
            }
            endpoints = X11Endpoints(environment.x11Display != nullptr ? environment.x11Display : "");
            greeting = X11Greeting();
            break;
        case PlatformKind::Wayland:
            endpoints = WaylandEndpoints(environment.waylandSocket, environment.waylandDisplay,
                                         environment.runtimeDir);
            greeting = WaylandGreeting();
            break;
        case PlatformKind::Other:
            break;
        }
        // A platform that waits on no server, or an address this cannot follow: Qt goes on as it would.
        if (!endpoints) {
            return;
        }
        Reply reply = Probe(*endpoints, greeting, kDisplayAnswerLimit);
        switch (reply.answer) {
        case Answer::Answered:
            HeldState().display = std::move(reply.connection);
            return;
        case Answer::Silent:
            EndWithoutDesktop(NoDesktopSessionLine(platforms.first(tried + 1), environment));
        case Answer::Unreachable:
            // Qt fails there at once and tries the next.
            break;
        }
    }
}

// Ends the process with a line that names the limit, where a limit of the process's own leaves Qt too little
// to start; a soft limit below what is needed is first raised as far as the hard limit allows.
void EndIfLimitsAreTooTight() {
    struct Needed {
        int resource;
        rlim_t least;
        QString (*line)(rlim_t limit);
    };
    const Needed needed[] = {
        {RLIMIT_NOFILE, kFewestDescriptors,
         [](rlim_t limit) {
             return u"Клетник: процессу разрешено открыть слишком мало файлов (ulimit -n %1), нужно не меньше %2"_s
                 .arg(limit)
                 .arg(kFewestDescriptors);
         }},
        {RLIMIT_AS, kLeastAddressSpace,
         [](rlim_t limit) {
             return u"Клетник: процессу разрешено слишком мало памяти (ulimit -v %1), нужно не меньше %2 КБ"_s
                 .arg(limit / 1024)
                 .arg(kLeastAddressSpace / 1024);
         }},
    };
    for (const Needed& limit : needed) {
        rlimit current{};
        if (::getrlimit(limit.resource, &current) != 0 || current.rlim_cur == RLIM_INFINITY ||
            current.rlim_cur >= limit.least) {
            continue;
        }
        const rlim_t raised =
            current.rlim_max == RLIM_INFINITY ? limit.least : std::min(current.rlim_max, limit.least);
        current.rlim_cur = raised;
        if (raised < limit.least || ::setrlimit(limit.resource, &current) != 0) {
            EndWithoutDesktop(limit.line(current.rlim_max).toUtf8());
        }
    }
}

// Qt takes any number for its scale factor; zero, a negative or a huge one leaves no usable window, or none.
void EndIfScaleFactorIsUnusable() {
    const QByteArray given = qgetenv("QT_SCALE_FACTOR");
    if (given.isEmpty()) {
        return;
    }
    bool ok = false;
    const double factor = given.toDouble(&ok);
    // Qt ignores a text that is no number at all.
    if (!ok) {
        return;
    }
    if (!(factor >= kSmallestScaleFactor && factor <= kLargestScaleFactor)) {
        EndWithoutDesktop(u"Клетник: QT_SCALE_FACTOR=%1 — масштаб должен быть числом от %2 до %3"_s
                              .arg(Shown(given.constData()), QLocale::c().toString(kSmallestScaleFactor),
                                   QLocale::c().toString(kLargestScaleFactor))
                              .toUtf8());
    }
}

void ReadySessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Without a bus, none may be launched for the program; a bus that is given and answers is used.
    if (address == nullptr) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", kNoBus);
        return;
    }
    const std::optional<std::vector<Endpoint>> endpoints = SessionBusEndpoints(address);
    if (endpoints &&
        Probe(*endpoints, SessionBusGreeting(::getuid()), kBusAnswerLimit).answer == Answer::Silent) {
        WriteLine(SilentBusLine(address));
        qputenv("DBUS_SESSION_BUS_ADDRESS", kNoBus);
    }
}

// Qt's start looks for a file in the runtime folder and, without XDG_RUNTIME_DIR, makes one in the
// temporary folder; the program writes nothing anywhere, so the temporary folder points nowhere meanwhile.
void KeepRuntimeFolderUnmade() {
    // A runtime folder that does not exist counts as none: Qt would make it, or one in the temporary folder
    // where it cannot. The program starts no other process that could miss the variable.
    if (const QByteArray given = qgetenv("XDG_RUNTIME_DIR"); !given.isEmpty()) {
        struct stat folder {};
        if (::stat(given.constData(), &folder) == 0 && S_ISDIR(folder.st_mode)) {
            return;
        }
        qunsetenv("XDG_RUNTIME_DIR");
    }
    const char* temporary = std::getenv("TMPDIR");
    HeldState().temporaryFolder =
        temporary != nullptr ? std::optional<QByteArray>(temporary) : std::optional<QByteArray>();
    qputenv("TMPDIR", kNowhere);
}

void RestoreTemporaryFolder() {
    Held& state = HeldState();
    if (!state.temporaryFolder) {
        return;
    }
    if (*state.temporaryFolder) {
        qputenv("TMPDIR", **state.temporaryFolder);
    } else {
        qunsetenv("TMPDIR");
    }
    // Qt's warnings about the runtime folder it could not make: there was none to make.
    std::erase_if(state.messages, [](const HeldMessage& message) {
        return message.text.startsWith(u"QStandardPaths: "_s) && message.text.contains(u"runtime"_s);
    });
    state.temporaryFolder.reset();
}

} // namespace

DisplayEnvironment DisplayEnvironment::Current() {
    return {std::getenv("QT_QPA_PLATFORM"), std::getenv("XDG_SESSION_TYPE"), std::getenv("WAYLAND_DISPLAY"),
            std::getenv("WAYLAND_SOCKET"),  std::getenv("XDG_RUNTIME_DIR"),  std::getenv("DISPLAY")};
}

int& ReadySession(int& argc, char** argv) {
    OpenClosedStandardStreams();
    // Standard error may be a pipe whose reader has gone (a launcher, a `| head`): the write fails, and that
    // is no reason to die.
    std::signal(SIGPIPE, SIG_IGN);
    KeepSettingsInMemory();
    const DisplayEnvironment environment = DisplayEnvironment::Current();
    const QList<QByteArray> platforms = PlatformsQtTries(argc, argv, environment);
    EndIfLimitsAreTooTight();
    EndIfScaleFactorIsUnusable();
    EndIfDisplayIsSilent(platforms, environment);
    ReadySessionBus();
    KeepRuntimeFolderUnmade();
    HeldState().failureLine = NoDesktopSessionLine(platforms, environment);
    HeldState().previous = qInstallMessageHandler(HoldBack);
    return argc;
}

void SessionStarted() {
    // The Wayland app id: the name of the desktop file, by which the desktop finds the program's name and
    // icon.
    QGuiApplication::setDesktopFileName(u"io.github.klyetnik.klyetnik"_s);
    Held& state = HeldState();
    state.display = OpenSocket();
    RestoreTemporaryFolder();
    // A platform that starts without a screen (linuxfb without a frame buffer) has nowhere to show a window.
    if (QGuiApplication::primaryScreen() == nullptr) {
        EndWithoutDesktop(
            u"Клетник: платформа %1 не нашла ни одного экрана"_s.arg(QGuiApplication::platformName())
                .toUtf8());
    }
    if (state.previous == nullptr) {
        return;
    }
    qInstallMessageHandler(state.previous);
    for (const HeldMessage& message : state.messages) {
        state.previous(message.type,
                       QMessageLogContext(message.file, message.line, message.function, message.category),
                       message.text);
    }
    state.messages.clear();
    state.previous = nullptr;
}

QList<QByteArray> PlatformsQtTries(int argc, const char* const* argv, const DisplayEnvironment& environment) {
    QByteArray chosen;
    // Qt takes the last of the arguments, with one dash or two, that has a value after it.
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-platform" || argument == "--platform") {
            chosen = argv[i + 1];
        }
    }
    if (chosen.isEmpty() && environment.qpaPlatform != nullptr) {
        chosen = environment.qpaPlatform;
    }
    QList<QByteArray> platforms;
    if (!chosen.isEmpty()) {
        for (const QByteArray& entry : chosen.split(';')) {
            // Arguments for the plugin follow its name after a colon.
            const qsizetype colon = entry.indexOf(':');
            platforms.append(colon < 0 ? entry : entry.left(colon));
        }
        return platforms;
    }
    if (environment.waylandDisplay != nullptr || qstrcmp(environment.sessionType, "wayland") == 0) {
        platforms.append(QByteArrayLiteral("wayland"));
    }
    platforms.append(QByteArrayLiteral("xcb"));
    return platforms;
}

PlatformKind KindOfPlatform(const QByteArray& plugin) {
    if (plugin.startsWith("xcb")) {
        return PlatformKind::X11;
    }
    if (plugin.startsWith("wayland")) {
        return PlatformKind::Wayland;
    }
    return PlatformKind::Other;
}

QByteArray NoDesktopSessionLine(const QList<QByteArray>& platforms, const DisplayEnvironment& environment) {
    QStringList tried;
    bool anyGiven = false;
    for (const QByteArray& platform : platforms) {
        const auto named = [&anyGiven](const QString& kind, const QString& variable, const char* value) {
            if (value == nullptr || *value == '\0') {
                return u"%1 (%2 не задан)"_s.arg(kind, variable);
            }
            anyGiven = true;
            return u"%1 (%2=%3)"_s.arg(kind, variable, Shown(value));
        };
        switch (KindOfPlatform(platform)) {
        case PlatformKind::X11:
            tried.append(named(u"X11"_s, u"DISPLAY"_s, environment.x11Display));
            break;
        case PlatformKind::Wayland:
            tried.append(named(u"Wayland"_s, u"WAYLAND_DISPLAY"_s, environment.waylandDisplay));
            break;
        case PlatformKind::Other:
            anyGiven = true;
            tried.append(Shown(platform.constData()));
            break;
        }
    }
    const QString line =
        !anyGiven ? u"Клетник: нужен графический сеанс рабочего стола (X11 или Wayland), а дисплей "
                    u"не задан: нет ни DISPLAY, ни WAYLAND_DISPLAY"_s
                  : u"Клетник: нужен графический сеанс рабочего стола (X11 или Wayland), а дисплей "
                    u"не отвечает: %1"_s.arg(tried.join(u", "_s));
    return line.toUtf8();
}

QByteArray SilentBusLine(const char* address) {
    return u"Клетник: сеансовая шина D-Bus не отвечает, программа работает без поддержки программ чтения с "
           u"экрана: DBUS_SESSION_BUS_ADDRESS=%1"_s.arg(Shown(address))
               .toUtf8();
}

void KeepSettingsInMemory() {
    // No folder can be made below the null device, so settings are neither found nor saved there.
    const QString nowhere = u"/dev/null/settings"_s;
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
            QSettings::setPath(format, scope, nowhere);
        }
    }
}

void LoadQtTranslations(QCoreApplication& application) {
    auto* translator = new QTranslator(&application);
    if (translator->load(QLocale(), u"qtbase"_s, u"_"_s,
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

int FinishSession(int exitCode) {
    if (CurrentPlatform() == PlatformKind::Wayland) {
        wayland::EndProcess(exitCode);
    }
    return exitCode;
}

} // namespace desktop
