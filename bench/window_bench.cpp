// Calculate with 10^4 to 10^6 lines in the input box, on the offscreen platform: the line list of the
// box (laying out its blocks), the run, and the report appended to the output box; and with the
// paint of the output box that follows, which lays out the drawing line.

#include <benchmark/benchmark.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>

#include <cmath>
#include <cstdio>
#include <memory>

#include "app/Application.h"
#include "app/uMainCalc.h"
#include "platform/command_line.h"
#include "platform/text_box.h"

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

// A fresh text each time: nothing of the box is laid out yet when Calculate is pressed.
void BM_CalculateFreshText(benchmark::State& state) {
    const auto w = ShownWindow();
    const QString text = PointLines(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        w->Min->setPlainText(text);
        w->Mut->clear();
        state.ResumeTiming();
        w->Bok->click();
    }
    if (!g_error.isEmpty()) state.SkipWithError(g_error.toStdString().c_str());
    state.counters["report_lines"] = static_cast<double>(w->Mut->blockCount() - 1);
}
BENCHMARK(BM_CalculateFreshText)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same text pressed again: the box's layout is still there.
void BM_CalculateAgain(benchmark::State& state) {
    const auto w = ShownWindow();
    w->Min->setPlainText(PointLines(static_cast<int>(state.range(0))));
    w->Bok->click();
    for (auto _ : state) {
        state.PauseTiming();
        w->Mut->clear();
        state.ResumeTiming();
        w->Bok->click();
    }
    if (!g_error.isEmpty()) state.SkipWithError(g_error.toStdString().c_str());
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
        const vozedu::platform::TextBoxLines lines(*w->Min);
        benchmark::DoNotOptimize(lines.Count());
    }
}
BENCHMARK(BM_LineListFreshText)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
