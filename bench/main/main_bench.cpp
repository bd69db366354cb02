// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One animation tick of the main window against the paint box's flush of an unchanged buffer alone, on Qt's
// offscreen platform with a 1920 x 1050 screen (1920 x 1080 less a 30-pixel task bar), the animation running
// so that the board fills the window.

#include "platform/application.h"
#include "platform/paint_box.h"
#include "platform/timer.h"
#include "ui/about/about_dialog.h"
#include "ui/main/main_window.h"
#include "ui/settings/settings_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <benchmark/benchmark.h>

namespace {

Main::TForm1* form = nullptr;

void WholeTick(benchmark::State& state) {
    for (auto _ : state) {
        form->Timer1Timer(form->Timer1);
    }
    state.SetLabel(std::to_string(form->im->Width()) + "x" + std::to_string(form->im->Height()));
}
BENCHMARK(WholeTick)->Unit(benchmark::kMicrosecond);

void FlushAlone(benchmark::State& state) {
    for (auto _ : state) {
        form->im->Flush();
    }
    state.SetLabel(std::to_string(form->im->Width()) + "x" + std::to_string(form->im->Height()));
}
BENCHMARK(FlushAlone)->Unit(benchmark::kMicrosecond);

// Keeps the mean time of every benchmark so that their ratio can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                seconds[run.run_name.function_name] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
            }
        }
    }
    std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    {
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) {
            return 1;
        }
        file.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1050,
                        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    }
    const QByteArray platform = "offscreen:configfile=" + config.toLocal8Bit();
    setenv("QT_QPA_PLATFORM", platform.constData(), 1);
    setenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit().constData(), 0);

    platform::Application application(argc, argv);
    Main::TForm1 window;
    form = &window;
    Main::Form1 = form;
    Make::Form2 = new Make::TForm2(form->Board, form);
    About::Form3 = new About::TForm3(form);
    form->show();
    if (!QTest::qWaitForWindowExposed(form)) {
        return 1;
    }
    // Start the animation, then hold the timer still: the benchmark runs the ticks itself.
    form->findChild<QToolButton*>(QStringLiteral("ToolButton2"))->click();
    form->Timer1->SetEnabled(false);
    QCoreApplication::sendPostedEvents();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    if (reporter.seconds.count("WholeTick") != 0 && reporter.seconds.count("FlushAlone") != 0) {
        std::printf("whole tick / flush alone: %.2f (target <= 1.5)\n",
                    reporter.seconds["WholeTick"] / reporter.seconds["FlushAlone"]);
    }
    return 0;
}
