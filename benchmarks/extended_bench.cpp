// Time per operation of the software extended arithmetic, and per formula of the run as the
// run evaluates it, with the machine's long double as the yardstick (the x87 unit on x86). Operands are taken in turn from a table so that nothing
// can be folded or hoisted out of the loop.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "calc/extended.h"
#include "calc/run_formulas.h"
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

// The run's formulas as the run evaluates them (Stored: the doubles where they decide the float,
// the extended arithmetic where they do not), against the same formula on the x87 unit from
// float to float. Operands are the floats of survey coordinates, as the run meets them.
const std::vector<float>& Coordinates() {
    static const std::vector<float> table = [] {
        std::vector<float> t;
        std::mt19937 rng(5);
        for (size_t i = 0; i < kCount + 8; ++i) {
            t.push_back(static_cast<float>(std::uniform_int_distribution<int>(4750000, 5250000)(rng) / 1000.0));
        }
        return t;
    }();
    return table;
}

template <size_t Arity, class Formula>
void FloatFormula(benchmark::State& state, const Formula& formula) {
    const std::vector<float>& f = Coordinates();
    size_t i = 0;
    for (auto _ : state) {
        const float* in = f.data() + i;
        float r;
        if constexpr (Arity == 2) r = formula(in[0], in[1]);
        if constexpr (Arity == 3) r = formula(in[0], in[1], in[2]);
        if constexpr (Arity == 4) r = formula(in[0], in[1], in[2], in[3]);
        benchmark::DoNotOptimize(r);
        i = (i + 1) & (kCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

template <class Formula>
auto StoredBy(const Formula& formula) {
    return [&formula](auto... in) { return vozedu::Stored(formula, in...); };
}

using LD = long double;
namespace fm = vozedu::formulas;
void RunMidpoint(benchmark::State& s) { FloatFormula<2>(s, StoredBy(fm::kMidpoint)); }
void X87Midpoint(benchmark::State& s) {
    FloatFormula<2>(s, [](float a, float b) { return static_cast<float>((LD{a} + LD{b}) / 2); });
}
void RunSlope(benchmark::State& s) { FloatFormula<4>(s, StoredBy(fm::kSlope)); }
void X87Slope(benchmark::State& s) {
    FloatFormula<4>(s, [](float ay, float by, float ax, float bx) {
        return static_cast<float>((LD{ay} - LD{by}) / (LD{ax} - LD{bx}));
    });
}
void RunIntercept(benchmark::State& s) { FloatFormula<3>(s, StoredBy(fm::kIntercept)); }
void X87Intercept(benchmark::State& s) {
    FloatFormula<3>(s, [](float my, float k, float mx) { return static_cast<float>(LD{my} - LD{k} * LD{mx}); });
}
void RunCrossing(benchmark::State& s) { FloatFormula<4>(s, StoredBy(fm::kCrossingX)); }
void X87Crossing(benchmark::State& s) {
    FloatFormula<4>(s, [](float b2, float b1, float k1, float k2) {
        return static_cast<float>((LD{b2} - LD{b1}) / (LD{k1} - LD{k2}));
    });
}
void RunDistance(benchmark::State& s) { FloatFormula<4>(s, StoredBy(fm::kDistance)); }
void X87Distance(benchmark::State& s) {
    FloatFormula<4>(s, [](float x, float cx, float y, float cy) {
        const LD dx = LD{x} - LD{cx}, dy = LD{y} - LD{cy};
        LD sum = dx * dx + dy * dy, r;
#if defined(__x86_64__) || defined(__i386__)
        asm("fsqrt" : "=t"(r) : "0"(sum));
#else
        r = std::sqrt(sum);
#endif
        return static_cast<float>(r);
    });
}

// The running sums, each step's stored float the next step's operand: latency.
template <class Step>
void FloatChain(benchmark::State& state, const Step& step) {
    const std::vector<float>& f = Coordinates();
    size_t i = 0;
    float sum = 0;
    for (auto _ : state) {
        sum = step(sum, f[i], f[i + 1]);
        i = (i + 1) & (kCount - 1);
        if (i == 0) sum = 0;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
void RunSumChained(benchmark::State& s) {
    FloatChain(s, [](float sum, float x, float) { return vozedu::Stored(fm::kSum, sum, x); });
}
void X87SumChained(benchmark::State& s) {
    FloatChain(s, [](float sum, float x, float) { return static_cast<float>(LD{sum} + LD{x}); });
}
void RunSquaresChained(benchmark::State& s) {
    FloatChain(s, [](float sum, float x, float y) { return vozedu::Stored(fm::kSquares, x, 5000.0f, y, 5000.0f, sum); });
}
void X87SquaresChained(benchmark::State& s) {
    FloatChain(s, [](float sum, float x, float y) {
        const LD dx = LD{x} - 5000.0L, dy = LD{y} - 5000.0L;
        return static_cast<float>(dx * dx + LD{sum} + dy * dy);
    });
}

BENCHMARK(RunMidpoint);
BENCHMARK(X87Midpoint);
BENCHMARK(RunSlope);
BENCHMARK(X87Slope);
BENCHMARK(RunIntercept);
BENCHMARK(X87Intercept);
BENCHMARK(RunCrossing);
BENCHMARK(X87Crossing);
BENCHMARK(RunDistance);
BENCHMARK(X87Distance);
BENCHMARK(RunSumChained);
BENCHMARK(X87SumChained);
BENCHMARK(RunSquaresChained);
BENCHMARK(X87SquaresChained);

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
