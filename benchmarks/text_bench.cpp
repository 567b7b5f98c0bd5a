// Time per call of the coordinate reader and the number writer, with the C library's strtof
// and snprintf("%.17g") as yardsticks: they do the comparable job, not the same one.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "calc/number_reading.h"
#include "calc/number_writing.h"

namespace {

constexpr size_t kCount = 1024;

// Coordinates as people type them: a few integer digits and up to four decimals, some
// negative, now and then an exponent.
const std::vector<std::string>& Texts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> out;
        std::mt19937_64 rng(7);
        std::uniform_real_distribution<double> value(-20000.0, 20000.0);
        char buf[64];
        for (size_t i = 0; i < kCount; ++i) {
            if (i % 16 == 0) {
                std::snprintf(buf, sizeof buf, "%.6e", value(rng));
            } else {
                std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(rng() % 5), value(rng));
            }
            out.emplace_back(buf);
        }
        return out;
    }();
    return texts;
}

// The floats those texts read as, the numbers a report writes.
const std::vector<float>& Floats() {
    static const std::vector<float> floats = [] {
        std::vector<float> out;
        for (const std::string& t : Texts()) out.push_back(std::strtof(t.c_str(), nullptr));
        return out;
    }();
    return floats;
}

void StrToSingleCall(benchmark::State& state) {
    const auto& texts = Texts();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vozedu::StrToSingle(texts[i]));
        i = (i + 1) & (kCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void StrtofCall(benchmark::State& state) {
    const auto& texts = Texts();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::strtof(texts[i].c_str(), nullptr));
        i = (i + 1) & (kCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void SingleToStrCall(benchmark::State& state) {
    const auto& floats = Floats();
    size_t i = 0;
    for (auto _ : state) {
        std::string s = vozedu::SingleToStr(floats[i]);
        benchmark::DoNotOptimize(s.data());
        i = (i + 1) & (kCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void SnprintfCall(benchmark::State& state) {
    const auto& floats = Floats();
    size_t i = 0;
    char buf[64];
    for (auto _ : state) {
        // Into a string as well, so that both sides pay for the result.
        std::snprintf(buf, sizeof buf, "%.17g", static_cast<double>(floats[i]));
        std::string s(buf);
        benchmark::DoNotOptimize(s.data());
        i = (i + 1) & (kCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(StrToSingleCall);
BENCHMARK(StrtofCall);
BENCHMARK(SingleToStrCall);
BENCHMARK(SnprintfCall);

}  // namespace

BENCHMARK_MAIN();
