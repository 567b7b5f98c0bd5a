#pragma once
// A double with a bound on its distance from the exact value of the formula that computed it:
// the run's shortcut past the extended arithmetic, which still defines every result.
//
// The run's formulas take 32-bit floats, work in extended precision and store a 32-bit float.
// A double holds each float exactly, and for formulas a few operations deep its range holds
// every intermediate value, so the same formula in doubles, each operation adding its rounding
// error to the bound, gives an interval that holds the exact value. The extended evaluation
// errs by terms of the same form: where the double rounds, its own rounding is 2^11 times
// smaller; where the double is exact on operands that are not, the extended unit may still
// round, and the bound takes that term in as well. Propagated alike, its errors stay within
// the bound, so the extended result lies within twice the bound of the double; three times
// leaves room for the rounding of the bound's own arithmetic. When no rounding boundary of the
// floats lies that near, the float the extended result rounds to is the float the double
// rounds to; when one does, or an operation could trap, the formula is evaluated in Extended
// after all. The bound stays 0 while every step is exact, on exact operands, so that ties (the
// midpoint of two floats, say) are decided as exactly as the extended unit decides them.
//
// The error-free sum below needs each operation rounded on its own: whatever includes this is
// compiled without contraction of a * b + c into a fused multiply-add.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "calc/extended.h"

namespace vozedu {

struct Bounded {
    double v = 0;
    double e = 0;  // |exact - v| <= e; 0 when v is exact

    // A non-finite input is never decided here: the extended operations have their traps.
    static Bounded From(float f) {
        return {f, std::isfinite(f) ? 0.0 : std::numeric_limits<double>::infinity()};
    }
};

namespace bounded {

// Twice the unit roundoff of double and of extended precision: one operation's relative error
// in each, with room to spare.
inline constexpr double kUnit = 0x1p-52;
inline constexpr double kExtendedUnit = 0x1p-63;
inline constexpr double kUnknown = std::numeric_limits<double>::infinity();

// The rounding error of s = a + b, exactly (Knuth's two-sum).
inline double SumError(double a, double b, double s) {
    const double bVirtual = s - a;
    return (a - (s - bVirtual)) + (b - bVirtual);
}

// The significant bits of a double: from its leading bit to its last set one. For a zero it
// is 1, and for a subnormal, never met here, more than it has, which only makes a product
// count as inexact.
inline int SignificantBits(double x) {
    const uint64_t significand = (std::bit_cast<uint64_t>(x) & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    return 53 - std::countr_zero(significand);
}

// The rounding term of an operation: the double's, or where the double was exact, the extended
// unit's, unless its operands were exact too.
inline double Rounding(bool exact, bool exactOperands, double result) {
    return exact ? (exactOperands ? 0 : std::abs(result) * kExtendedUnit) : std::abs(result) * kUnit;
}

// How near a rounding boundary of the floats may lie to a value with bound e for the doubles
// to decide it.
inline double Reach(double e) { return 3 * e; }

}  // namespace bounded

inline Bounded operator+(Bounded a, Bounded b) {
    const double s = a.v + b.v;
    const double carried = a.e + b.e;
    return {s, carried + bounded::Rounding(bounded::SumError(a.v, b.v, s) == 0, carried == 0, s)};
}
inline Bounded operator-(Bounded a) { return {-a.v, a.e}; }
inline Bounded operator-(Bounded a, Bounded b) { return a + -b; }
inline Bounded Abs(Bounded a) { return {std::abs(a.v), a.e}; }

// A product of significands of 53 bits together is exact; others count as rounded, which at
// worst leaves an exact tie to the extended arithmetic.
inline Bounded operator*(Bounded a, Bounded b) {
    const double p = a.v * b.v;
    const double carried = std::abs(a.v) * b.e + std::abs(b.v) * a.e + a.e * b.e;
    const bool exact = bounded::SignificantBits(a.v) + bounded::SignificantBits(b.v) <= 53;
    return {p, carried + bounded::Rounding(exact, carried == 0, p)};
}

// |a/b - a.v/b.v| <= (a.e + |q| b.e) / |b|, and |b| >= |b.v| - b.e; a divisor whose interval
// holds 0 is left to the extended division, which may trap. A division by an exact power of two
// is exact, which the midpoint of a chord relies on.
inline Bounded operator/(Bounded a, Bounded b) {
    const double q = a.v / b.v;
    const double below = std::abs(b.v) - b.e;
    if (!(below > 0)) return {q, bounded::kUnknown};
    const double rounding = std::abs(q) * bounded::kUnit;
    if (a.e == 0 && b.e == 0) [[likely]] {  // exact operands: no second division for the bound
        const bool powerOfTwo = (std::bit_cast<uint64_t>(b.v) & ((uint64_t{1} << 52) - 1)) == 0;
        return {q, powerOfTwo ? 0 : rounding};
    }
    return {q, (a.e + std::abs(q) * b.e) / below + rounding};
}

// |sqrt(x) - sqrt(x.v)| = |x - x.v| / (sqrt(x) + sqrt(x.v)) <= x.e / sqrt(x.v), for x >= 0.
inline Bounded Sqrt(Bounded a) {
    if (a.v == 0 && a.e == 0) return a;
    const double r = std::sqrt(a.v);
    if (!(a.v - a.e > 0)) return {r, bounded::kUnknown};
    return {r, a.e / r + r * bounded::kUnit};
}

// The float that the extended evaluation stores, when the interval decides it: false when a
// rounding boundary lies within it, or the float is not a normal one (or zero, exactly), so
// that only the extended rounding can tell.
inline bool ToSingle(Bounded x, float& out) {
    const float f = static_cast<float>(x.v);
    const float a = std::abs(f);
    if (!(a >= std::numeric_limits<float>::min() && a <= std::numeric_limits<float>::max())) {
        // Only an exact zero is decided outside the normal floats.
        if (!(x.v == 0 && x.e == 0)) return false;
        out = f;
        return true;
    }
    if (x.e != 0) {
        // A normal float's binade is the double's: the rounding boundary of the floats nearest to
        // x.v is where the 29 bits below the float's last place read 1000...0, and the bits say
        // how many places of the double away it is. The boundaries of the neighbouring binades
        // are further still.
        const uint64_t bits = std::bit_cast<uint64_t>(x.v);
        const uint64_t low = bits & ((uint64_t{1} << 29) - 1);
        constexpr uint64_t kBoundary = uint64_t{1} << 28;
        const uint64_t places = low > kBoundary ? low - kBoundary : kBoundary - low;
        const double place = std::bit_cast<double>(bits & 0x7FF0000000000000u) * 0x1p-52;
        if (!(bounded::Reach(x.e) < static_cast<double>(places) * place)) return false;
    }
    out = f;
    return true;
}

// Whether x > y for the extended value, when the interval decides it.
inline bool Greater(Bounded x, double y, bool& greater) {
    if (x.e == 0 ? !(x.v == x.v) : !(std::abs(x.v - y) > bounded::Reach(x.e))) return false;
    greater = x.v > y;
    return true;
}

// A float as a value of the number type N, so that a formula can be written once for both.
template <class N> N From(float f);
template <> inline Bounded From<Bounded>(float f) { return Bounded::From(f); }
template <> inline Extended From<Extended>(float f) { return Extended::FromSingle(f); }

// The float that formula(N(in)...) stores, for a formula written for any N: by the doubles
// where they decide it, by the extended arithmetic, which defines it, where they do not.
template <class Formula, class... Floats>
float Stored(const Formula& formula, Floats... in) {
    float out;
    if (ToSingle(formula(From<Bounded>(in)...), out)) [[likely]] return out;
    return formula(From<Extended>(in)...).ToSingle();
}

}  // namespace vozedu
