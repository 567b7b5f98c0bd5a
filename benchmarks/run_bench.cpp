// The whole calculation, from text lines to report lines kept in memory, for a few sizes of
// input; the per_point counter is the time per input point.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "calc/circle_run.h"
#include "tests/support/vector_lines.h"
#include "calc/extended.h"

namespace {

using Lines = vozedu::test_support::VectorLines;

// Points measured on a circle of radius 250 round (5000, 3000) with a few millimetres of
// noise, written to the millimetre. They come in no particular order round the circle: taken
// in order, a million points would lie closer together than the millimetre and give the run
// equal chords and parallel bisectors.
std::vector<std::string> CirclePoints(int n) {
    std::mt19937_64 rng(static_cast<uint64_t>(n));
    std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
    std::uniform_real_distribution<double> noise(-0.005, 0.005);
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(n));
    char buf[64];
    for (int i = 0; i < n; ++i) {
        const double t = angle(rng);
        const double r = 250.0 + noise(rng);
        std::snprintf(buf, sizeof buf, "%.3f %.3f", 5000.0 + r * std::cos(t), 3000.0 + r * std::sin(t));
        lines.emplace_back(buf);
    }
    return lines;
}

void WholeRun(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Lines lines(CirclePoints(n));
    vozedu::TCircleCalc calc;
    std::vector<std::string> report;
    const vozedu::AddLineFn addLine = [&report](const std::string& line) { report.push_back(line); };
    try {
        // Once beforehand: an input that ends in an arithmetic error would time the error path.
        calc.Run(lines, addLine);
    } catch (const vozedu::FloatingPointError& error) {
        state.SkipWithError(error.what());
        return;
    }
    if (report.size() != 9) {
        state.SkipWithError("the run did not write the nine report lines");
        return;
    }
    for (auto _ : state) {
        report.clear();
        calc.Run(lines, addLine);
        benchmark::DoNotOptimize(report.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_point"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(WholeRun)->Arg(3)->Arg(64)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
