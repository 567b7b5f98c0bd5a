// Time per operation of the software extended arithmetic, with the machine's long double as
// the yardstick (the x87 unit on x86). Operands are taken in turn from a table so that nothing
// can be folded or hoisted out of the loop.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "calc/extended.h"
#include "tests/support/x87_bits.h"

namespace {

using vozedu::Extended;

constexpr size_t kCount = 1024;  // a power of two, to step through the table with a mask

struct Table {
    std::vector<Extended> a, b;
    std::vector<long double> la, lb;
};

long double ToLong(Extended x) {
#if VOZEDU_HAVE_X87
    return vozedu::x87::ToLong(x);
#else
    // Elsewhere long double is another format; any value of the same size will do for timing.
    const int e = x.BiasedExponent() - 16383 - 63;
    const long double m = static_cast<long double>(x.Significand());
    return (x.SignBit() ? -1 : 1) * std::ldexp(m, e);
#endif
}

// Positive and negative values of the size of coordinates and their squares, with full
// significands, so that every operation has to round.
const Table& Operands() {
    static const Table table = [] {
        Table t;
        std::mt19937_64 rng(20240601);
        const auto draw = [&] {
            const uint16_t sign = (rng() & 1) ? 0x8000 : 0;
            const int e = 16383 + static_cast<int>(rng() % 40) - 10;
            return Extended::FromBits(static_cast<uint16_t>(sign | e), rng() | (uint64_t{1} << 63));
        };
        for (size_t i = 0; i < kCount; ++i) {
            t.a.push_back(draw());
            t.b.push_back(draw());
            t.la.push_back(ToLong(t.a.back()));
            t.lb.push_back(ToLong(t.b.back()));
        }
        return t;
    }();
    return table;
}

template <class Op>
void Binary(benchmark::State& state, Op op) {
    const Table& t = Operands();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(op(t.a[i], t.b[i]));
        i = (i + 1) & (kCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

template <class Op>
void BinaryLong(benchmark::State& state, Op op) {
    const Table& t = Operands();
    size_t i = 0;
    for (auto _ : state) {
        long double r = op(t.la[i], t.lb[i]);
        benchmark::DoNotOptimize(r);
        i = (i + 1) & (kCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void ExtendedAdd(benchmark::State& s) { Binary(s, [](Extended a, Extended b) { return a + b; }); }
void ExtendedMultiply(benchmark::State& s) { Binary(s, [](Extended a, Extended b) { return a * b; }); }
void ExtendedDivide(benchmark::State& s) { Binary(s, [](Extended a, Extended b) { return a / b; }); }
void LongDoubleAdd(benchmark::State& s) {
    BinaryLong(s, [](long double a, long double b) { return a + b; });
}
void LongDoubleMultiply(benchmark::State& s) {
    BinaryLong(s, [](long double a, long double b) { return a * b; });
}
void LongDoubleDivide(benchmark::State& s) {
    BinaryLong(s, [](long double a, long double b) { return a / b; });
}

// The same operations in a dependent chain, as the run's formulas use them: each result is
// an operand of the next, so this is the latency rather than the throughput. The chain starts
// again at every pass through the table, so that it never drifts out of range.
template <class T, class Op>
void Chained(benchmark::State& state, const std::vector<T>& operands, T start, Op op) {
    size_t i = 0;
    T x = start;
    for (auto _ : state) {
        x = op(x, operands[i]);
        i = (i + 1) & (kCount - 1);
        if (i == 0) x = start;
    }
    benchmark::DoNotOptimize(x);
    state.SetItemsProcessed(state.iterations());
}

// Factors near 1, so that a chain of products stays in range.
const std::vector<Extended>& Factors() {
    static const std::vector<Extended> factors = [] {
        std::vector<Extended> f;
        std::mt19937_64 rng(99);
        for (size_t i = 0; i < kCount; ++i) {
            f.push_back(Extended::FromBits(static_cast<uint16_t>(16382 + (rng() & 1)), rng() | (uint64_t{1} << 63)));
        }
        return f;
    }();
    return factors;
}
const std::vector<long double>& LongFactors() {
    static const std::vector<long double> factors = [] {
        std::vector<long double> f;
        for (Extended x : Factors()) f.push_back(ToLong(x));
        return f;
    }();
    return factors;
}

const Extended kOne = Extended::FromBits(16383, uint64_t{1} << 63);

void ExtendedAddChained(benchmark::State& s) {
    Chained(s, Operands().a, kOne, [](Extended x, Extended y) { return x + y; });
}
void LongDoubleAddChained(benchmark::State& s) {
    Chained(s, Operands().la, 1.0L, [](long double x, long double y) { return x + y; });
}
void ExtendedMultiplyChained(benchmark::State& s) {
    Chained(s, Factors(), kOne, [](Extended x, Extended y) { return x * y; });
}
void LongDoubleMultiplyChained(benchmark::State& s) {
    Chained(s, LongFactors(), 1.0L, [](long double x, long double y) { return x * y; });
}
void ExtendedDivideChained(benchmark::State& s) {
    Chained(s, Factors(), kOne, [](Extended x, Extended y) { return x / y; });
}
void LongDoubleDivideChained(benchmark::State& s) {
    Chained(s, LongFactors(), 1.0L, [](long double x, long double y) { return x / y; });
}

void ExtendedSqrt(benchmark::State& state) {
    const Table& t = Operands();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Sqrt(Abs(t.a[i])));
        i = (i + 1) & (kCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void LongDoubleSqrt(benchmark::State& state) {
    const Table& t = Operands();
    size_t i = 0;
    for (auto _ : state) {
        long double x = std::fabs(t.la[i]);
#if defined(__x86_64__) || defined(__i386__)
        long double r;
        asm("fsqrt" : "=t"(r) : "0"(x));  // the instruction itself, without errno handling
#else
        long double r = std::sqrt(x);
#endif
        benchmark::DoNotOptimize(r);
        i = (i + 1) & (kCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void ExtendedToSingle(benchmark::State& state) {
    const Table& t = Operands();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.a[i].ToSingle());
        i = (i + 1) & (kCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void LongDoubleToSingle(benchmark::State& state) {
    const Table& t = Operands();
    size_t i = 0;
    for (auto _ : state) {
        float r = static_cast<float>(t.la[i]);
        benchmark::DoNotOptimize(r);
        i = (i + 1) & (kCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(ExtendedAdd);
BENCHMARK(LongDoubleAdd);
BENCHMARK(ExtendedMultiply);
BENCHMARK(LongDoubleMultiply);
BENCHMARK(ExtendedDivide);
BENCHMARK(LongDoubleDivide);
BENCHMARK(ExtendedAddChained);
BENCHMARK(LongDoubleAddChained);
BENCHMARK(ExtendedMultiplyChained);
BENCHMARK(LongDoubleMultiplyChained);
BENCHMARK(ExtendedDivideChained);
BENCHMARK(LongDoubleDivideChained);
BENCHMARK(ExtendedSqrt);
BENCHMARK(LongDoubleSqrt);
BENCHMARK(ExtendedToSingle);
BENCHMARK(LongDoubleToSingle);

}  // namespace

BENCHMARK_MAIN();
