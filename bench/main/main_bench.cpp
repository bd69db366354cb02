// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One animation tick of the main window against two ways of putting an unchanged frame on the screen: the
// paint box's flush with nothing new drawn (the fixed cost of Qt's paint and flush of the window), and a
// window of the same size whose paint copies a ready-made full-window image into its backing store, as
// tools/measure-fps.sh's full-frame window does. On Qt's offscreen platform, with the animation running so
// that the board fills the window, for a 1920 x 1050 and a 3840 x 2130 screen (1920 x 1080 and 3840 x 2160
// less a 30-pixel task bar); each size runs in a process of its own.
//
// Usage: main_bench [--screen=WxH] [benchmark flags]

#include "platform/application.h"
#include "platform/paint_box.h"
#include "platform/timer.h"
#include "ui/main/main_window.h"
#include "ui/main/start_up.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

Main::TForm1* form = nullptr;
QWidget* readyFrameWindow = nullptr;

std::string SizeLabel() {
    return std::to_string(form->im->Width()) + "x" + std::to_string(form->im->Height());
}

void WholeTick(benchmark::State& state) {
    for (auto _ : state) {
        form->Timer1Timer(form->Timer1);
    }
    state.SetLabel(SizeLabel());
}
BENCHMARK(WholeTick)->Unit(benchmark::kMicrosecond);

void FlushUnchanged(benchmark::State& state) {
    for (auto _ : state) {
        form->im->Flush();
    }
    state.SetLabel(SizeLabel());
}
BENCHMARK(FlushUnchanged)->Unit(benchmark::kMicrosecond);

void ReadyFrame(benchmark::State& state) {
    for (auto _ : state) {
        readyFrameWindow->repaint();
    }
    state.SetLabel(SizeLabel());
}
BENCHMARK(ReadyFrame)->Unit(benchmark::kMicrosecond);

// A borderless window over the same screen whose paint copies one ready-made image of the whole window.
class ReadyFrameWindow : public QWidget {
public:
    explicit ReadyFrameWindow(const QRect& geometry) {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(geometry);
        image_ = QImage(geometry.size() * devicePixelRatioF(), QImage::Format_RGB32);
        image_.setDevicePixelRatio(devicePixelRatioF());
        image_.fill(Qt::blue);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, image_);
    }

private:
    QImage image_;
};

// Keeps the wall and CPU time per iteration of every benchmark, the fastest repetition of each, so that
// their ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                const auto iterations = static_cast<double>(run.iterations);
                Keep(wall, run.run_name.function_name, run.real_accumulated_time / iterations);
                Keep(cpu, run.run_name.function_name, run.cpu_accumulated_time / iterations);
            }
        }
    }
    std::map<std::string, double> wall;
    std::map<std::string, double> cpu;

private:
    static void Keep(std::map<std::string, double>& times, const std::string& name, double seconds) {
        const auto [entry, inserted] = times.try_emplace(name, seconds);
        if (!inserted && seconds < entry->second) {
            entry->second = seconds;
        }
    }
};

// Runs this program once per screen size, each with --screen and the caller's flags.
int RunEverySize(int argc, char** argv) {
    for (const char* size : {"1920x1050", "3840x2130"}) {
        std::string screen = std::string("--screen=") + size;
        std::vector<char*> args{argv[0], screen.data()};
        args.insert(args.end(), argv + 1, argv + argc);
        args.push_back(nullptr);
        pid_t child = 0;
        int status = 0;
        if (posix_spawn(&child, argv[0], nullptr, nullptr, args.data(), environ) != 0 ||
            waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "the run at %s failed\n", size);
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int width = 0;
    int height = 0;
    if (argc < 2 || std::sscanf(argv[1], "--screen=%dx%d", &width, &height) != 2) {
        return RunEverySize(argc, argv);
    }
    // The size flag is this program's own.
    argv[1] = argv[0];
    --argc;
    ++argv;

    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    {
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) {
            return 1;
        }
        file.write(QStringLiteral(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": %1, "height": %2,
                        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                       .arg(width)
                       .arg(height)
                       .toUtf8());
    }
    const QByteArray platform = "offscreen:configfile=" + config.toLocal8Bit();
    setenv("QT_QPA_PLATFORM", platform.constData(), 1);
    setenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit().constData(), 0);

    platform::Application application(argc, argv);
    const Main::Forms forms = Main::CreateForms();
    form = forms.get();
    form->show();
    if (!QTest::qWaitForWindowExposed(form)) {
        return 1;
    }
    // Start the animation, then hold the timer still: the benchmark runs the ticks itself.
    form->findChild<QToolButton*>(QStringLiteral("ToolButton2"))->click();
    form->Timer1->SetEnabled(false);
    QCoreApplication::sendPostedEvents();

    ReadyFrameWindow ready(form->geometry());
    readyFrameWindow = &ready;
    ready.show();
    if (!QTest::qWaitForWindowExposed(&ready)) {
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (auto* times : {&reporter.wall, &reporter.cpu}) {
        if (times->count("WholeTick") == 0 || times->count("FlushUnchanged") == 0 ||
            times->count("ReadyFrame") == 0) {
            continue;
        }
        const double tick = (*times)["WholeTick"];
        std::printf("%dx%d screen, %s time: whole tick / flush of an unchanged frame: %.1f; whole tick / "
                    "ready-made full frame: %.2f (target <= 1.0)\n",
                    width, height, times == &reporter.wall ? "wall" : "CPU",
                    tick / (*times)["FlushUnchanged"], tick / (*times)["ReadyFrame"]);
    }
    return 0;
}
