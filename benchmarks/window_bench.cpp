// Calculate with 10^4 to 10^6 lines in the input box, on the display if there is one, as far as the
// user waits for it: the line list of the box (laying out its blocks), the run, the report
// appended to the output box, and the events that follow until the window is idle again, among
// them the output box's layout and first paint of the report. And loading a file of up to 10^6
// points into the input box, until the window has painted it.

#include <benchmark/benchmark.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/Application.h"
#include "app/uMainCalc.h"
#include "platform/command_line.h"
#include "app/text_box.h"

namespace {

// n points near a circle, one "x y" line each, as a user would paste them: in no order round the
// circle (7919 is prime to every power of ten), so that a million of them, which in order would
// lie closer than a float tells their chords apart, still give a report.
QString PointLines(int n) {
    QString text;
    char line[64];
    for (long long i = 0; i < n; ++i) {
        const long long k = i * 7919;
        const double t = 2 * 3.14159265358979 *
                         (static_cast<double>(k % n) + 0.3 * static_cast<double>(k % 11) / 11.0) / n;
        const double r = 800 + 0.5 * static_cast<double>((i * 104729) % 17 - 8);
        std::snprintf(line, sizeof line, "%.4f %.4f\n", r * std::cos(t), r * std::sin(t));
        text += QLatin1String(line);
    }
    return text;
}

// An error box would wait for a click that never comes; a benchmark records it instead.
QString g_error;

std::unique_ptr<TFcirc> ShownWindow() {
    g_error.clear();
    static_cast<TApplication*>(QCoreApplication::instance())->ShowErrorBox =
        [](const QString& text, const QString&) { g_error = text; };
    auto w = std::make_unique<TFcirc>();
    w->DoCreate();
    w->show();
    QCoreApplication::processEvents();
    return w;
}

// Until the window is idle again: what a press of Calculate or a load posted, the paint of the
// boxes among it, is done.
void Settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// A fresh text each time: nothing of the box is laid out yet when Calculate is pressed.
void BM_CalculateFreshText(benchmark::State& state) {
    const auto w = ShownWindow();
    const QString text = PointLines(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        w->Min->setPlainText(text);
        w->Mut->clear();
        Settle();
        state.ResumeTiming();
        w->Bok->click();
        Settle();
    }
    if (!g_error.isEmpty()) state.SkipWithError(g_error.toStdString().c_str());
    state.counters["report_lines"] = static_cast<double>(w->Mut->blockCount() - 1);
}
BENCHMARK(BM_CalculateFreshText)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Calculate pressed again and again on the lines the input box holds, the output box emptied
// between presses.
void PressAgain(benchmark::State& state, TFcirc& w) {
    for (auto _ : state) {
        state.PauseTiming();
        w.Mut->clear();
        Settle();
        state.ResumeTiming();
        w.Bok->click();
        Settle();
    }
    if (!g_error.isEmpty()) state.SkipWithError(g_error.toStdString().c_str());
}

// A file of n points, as PointLines writes them, in the temporary folder.
std::filesystem::path PointFile(const char* name, int n) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / name;
    std::ofstream(file, std::ios::binary) << PointLines(n).toStdString();
    return file;
}

// The same text pressed again: the box's layout is still there.
void BM_CalculateAgain(benchmark::State& state) {
    const auto w = ShownWindow();
    w->Min->setPlainText(PointLines(static_cast<int>(state.range(0))));
    w->Bok->click();
    PressAgain(state, *w);
}
BENCHMARK(BM_CalculateAgain)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// What the user waits for: Calculate, then the output box painted with the end of the report in
// view, where the drawing line is laid out if Calculate has not done it.
void BM_CalculateAndPaint(benchmark::State& state) {
    const auto w = ShownWindow();
    w->Min->setPlainText(PointLines(static_cast<int>(state.range(0))));
    w->Bok->click();
    for (auto _ : state) {
        state.PauseTiming();
        w->Mut->clear();
        w->Mut->viewport()->repaint();
        state.ResumeTiming();
        w->Bok->click();
        w->Mut->viewport()->repaint();
    }
    if (!g_error.isEmpty()) state.SkipWithError(g_error.toStdString().c_str());
}
BENCHMARK(BM_CalculateAndPaint)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The line list alone, of a freshly filled box.
void BM_LineListFreshText(benchmark::State& state) {
    const auto w = ShownWindow();
    const QString text = PointLines(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        w->Min->setPlainText(text);
        state.ResumeTiming();
        const vozedu::app::TextBoxLines lines(*w->Min);
        benchmark::DoNotOptimize(lines.Count());
    }
}
BENCHMARK(BM_LineListFreshText)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A file of points loaded into the input box, as the file argument loads it, until the window has
// painted it; then Calculate on the loaded lines.
void BM_LoadFile(benchmark::State& state) {
    const auto w = ShownWindow();
    const std::filesystem::path file =
        PointFile("vozedu_window_bench_points.txt", static_cast<int>(state.range(0)));
    const QString example = w->Min->toPlainText();
    for (auto _ : state) {
        state.PauseTiming();
        w->Min->setPlainText(example);
        Settle();
        state.ResumeTiming();
        vozedu::app::LoadTextBox(*w->Min, file.string());
        Settle();
    }
    std::filesystem::remove(file);
    state.counters["blocks"] = w->Min->blockCount();
}
BENCHMARK(BM_LoadFile)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_CalculateLoadedFile(benchmark::State& state) {
    const auto w = ShownWindow();
    const std::filesystem::path file =
        PointFile("vozedu_window_bench_loaded.txt", static_cast<int>(state.range(0)));
    vozedu::app::LoadTextBox(*w->Min, file.string());
    std::filesystem::remove(file);
    Settle();
    PressAgain(state, *w);
}
BENCHMARK(BM_CalculateLoadedFile)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
