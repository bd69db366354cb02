// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Runs the real main window's animation for many ticks in-process, on a 1920 x 1080 offscreen screen with a
// 30-pixel task bar, and checks that the resident memory stays where it was after the first 1,000 ticks.
//
//   soak_test [ticks]     (default 100000)
//
// Exits 0 when the memory grew by less than 1 MB, 1 when it grew more, 2 when the run itself went wrong.

#include "desktop/session.h"
#include "platform/application.h"
#include "platform/paint_box.h"
#include "platform/timer.h"
#include "tests/main/board_rule.h"
#include "ui/main/main_window.h"
#include "ui/main/start_up.h"
#include "ui/settings/settings_dialog.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <QBackingStore>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <qpa/qplatformbackingstore.h>
#include <qpa/qwindowsysteminterface.h>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || (defined(__has_feature) && __has_feature(address_sanitizer))
// Freed memory waits in the sanitizer's quarantine, 256 MB of it by default, before it is used again: a
// few kilobytes a tick would fill it for the first hundred thousand ticks and look like growth. A small one
// is full before the first reading. ASAN_OPTIONS may still set it otherwise.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=1";
}
#endif

namespace {

using namespace Qt::StringLiterals;

constexpr long kDefaultTicks = 100'000;
constexpr long kBaselineTicks = 1'000;
constexpr long kAllowedGrowth = 1024 * 1024;

// The screen and the work area the program meets on a common desktop: a task bar 30 pixels tall along the
// bottom. The offscreen platform takes its screens from a configuration file.
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kTaskBar = 30;

// Resident memory of this process in bytes, as the kernel counts it.
long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

double Megabytes(long bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

bool WriteScreenConfig(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray json =
        QStringLiteral(R"({"screens": [{"name": "soak", "x": 0, "y": 0, "width": %1, )"
                       R"("height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
            .arg(kScreenWidth)
            .arg(kScreenHeight)
            .toUtf8();
    return file.write(json) == json.size();
}

int Fail(const char* why) {
    std::fprintf(stderr, "soak_test: %s\n", why);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    long ticks = kDefaultTicks;
    if (argc > 1) {
        char* end = nullptr;
        ticks = std::strtol(argv[1], &end, 10);
        if (*end != '\0' || ticks < kBaselineTicks) {
            std::fprintf(stderr, "usage: soak_test [ticks >= %ld]\n", kBaselineTicks);
            return 2;
        }
    }

    QTemporaryDir privateDir;
    const QString config = privateDir.filePath(u"screen.json"_s);
    if (!privateDir.isValid() || !WriteScreenConfig(config)) {
        return Fail("cannot write the screen configuration");
    }
    setenv("QT_QPA_PLATFORM",
           (u"offscreen:configfile="_s + QDir::toNativeSeparators(config)).toLocal8Bit().constData(), 1);
    setenv("QT_FONT_DPI", "96", 0);
    setenv("XDG_RUNTIME_DIR", QDir::toNativeSeparators(privateDir.path()).toLocal8Bit().constData(), 0);

    // Start-up as the entry point does it.
    desktop::KeepSettingsInMemory();
    platform::Application application(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen->geometry() != QRect(0, 0, kScreenWidth, kScreenHeight)) {
        return Fail("the offscreen platform did not take the screen size");
    }
    QWindowSystemInterface::handleScreenGeometryChange(screen, screen->geometry(),
                                                       QRect(0, 0, kScreenWidth, kScreenHeight - kTaskBar));
    QWindowSystemInterface::flushWindowSystemEvents();

    // Any error box would stop the run: count them instead.
    int errors = 0;
    platform::SetMessageHook([&errors](QWidget*, const QString& text) {
        ++errors;
        std::fprintf(stderr, "soak_test: error box \"%s\"\n", qPrintable(text));
    });

    long baseline = 0;
    long final = 0;
    double seconds = 0;
    QSize paintBox;
    QString onScreen;
    {
        const Main::Forms form1 = Main::CreateForms();
        // Time moves only when the run moves it.
        std::int64_t now = 0;
        form1->Timer1->SetClockForTests([&now] { return now; });
        form1->show();
        if (!QTest::qWaitForWindowActive(form1.get())) {
            return Fail("the main window never became active");
        }

        // Space on the main window's platform window, as the user starts the animation.
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
                form1->windowHandle(), type, Qt::Key_Space, Qt::NoModifier, u" "_s);
        }
        QCoreApplication::processEvents();
        auto* countdown = form1->Timer1->findChild<QTimer*>();
        if (!form1->Timer1->Enabled() || countdown == nullptr || !countdown->isActive()) {
            return Fail("Space did not start the animation");
        }
        paintBox = QSize(form1->im->Width(), form1->im->Height());
        std::printf("window %dx%d, paint box %dx%d device pixels, %ld ticks\n", form1->width(),
                    form1->height(), paintBox.width(), paintBox.height(), ticks);

        const auto started = std::chrono::steady_clock::now();
        for (long tick = 1; tick <= ticks; ++tick) {
            // One interval passes and the timer's event arrives, as the event loop delivers it; then the loop
            // handles whatever the tick posted.
            now += form1->Timer1->Interval();
            QTimerEvent event(countdown->timerId());
            QCoreApplication::sendEvent(countdown, &event);
            QCoreApplication::processEvents();
            if (tick == kBaselineTicks) {
                baseline = ResidentBytes();
            }
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        final = ResidentBytes();

        // The last tick's board is what the window's backing store holds.
        const QRect area(form1->im->mapTo(form1.get(), QPoint(0, 0)), form1->im->size());
        onScreen =
            testing_board::BoardMismatch(form1->backingStore()->handle()->toImage(), area,
                                         form1->Board.CellSize, form1->Board.Color1, form1->Board.Color2);
    }
    platform::SetMessageHook({});

    const long growth = final - baseline;
    std::printf("RSS after %ld ticks: %ld bytes (%.2f MB)\n", kBaselineTicks, baseline, Megabytes(baseline));
    std::printf("RSS after %ld ticks: %ld bytes (%.2f MB)\n", ticks, final, Megabytes(final));
    std::printf("difference: %+ld bytes (%+.2f MB)\n", growth, Megabytes(growth));
    std::printf("run time: %.1f s, %.0f ticks per second\n", seconds, static_cast<double>(ticks) / seconds);

    if (paintBox.width() < kScreenWidth - 4 || paintBox.height() < kScreenHeight - kTaskBar - 4) {
        return Fail("the paint box is smaller than the work area");
    }
    if (!onScreen.isEmpty()) {
        std::fprintf(stderr, "soak_test: %s\n", qPrintable(onScreen));
        return Fail("the screen does not show the last tick's board");
    }
    if (errors != 0) {
        return Fail("the animation raised errors");
    }
    if (growth >= kAllowedGrowth) {
        std::printf("FAILED: the resident memory grew by 1 MB or more\n");
        return 1;
    }
    return 0;
}
