#pragma once
// 80-bit double-extended arithmetic in software.
//
// Every digit of the report depends on every rounding, so the arithmetic cannot be left to the
// compiler: MSVC's long double is a 64-bit double and ARM has no x87 unit. This type reproduces
// the x87 unit under the control word 0x1332 bit for bit: 64-bit significand precision, rounding
// to nearest with ties to even, invalid operation, division by zero and overflow trapped (raised
// here as FloatingPointError), underflow, denormal operands and inexact results not trapped.

#include <bit>
#include <cstdint>
#include <stdexcept>

namespace vozedu {

enum class FpErrorKind { InvalidOperation, DivisionByZero, Overflow };

// One of the three trapped arithmetic events; what() is the text the user is shown.
class FloatingPointError : public std::runtime_error {
public:
    explicit FloatingPointError(FpErrorKind kind);
    FpErrorKind Kind() const noexcept { return kind_; }

private:
    FpErrorKind kind_;
};

class Extended {
public:
    // +0.
    constexpr Extended() noexcept = default;

    // The raw encoding: bit 15 of signExponent is the sign, bits 0..14 the biased exponent
    // (bias 16383); the significand carries its integer bit explicitly in bit 63.
    static constexpr Extended FromBits(uint16_t signExponent, uint64_t significand) noexcept {
        Extended x;
        x.se_ = signExponent;
        x.sig_ = significand;
        return x;
    }
    static constexpr Extended Infinity(bool negative) noexcept {
        return FromBits(negative ? 0xFFFF : 0x7FFF, uint64_t{1} << 63);
    }
    constexpr uint16_t SignExponent() const noexcept { return se_; }
    constexpr uint64_t Significand() const noexcept { return sig_; }

    // Widening is exact. A signalling NaN raises an invalid operation, as loading one does.
    static Extended FromSingle(float value) {
        const uint32_t bits = std::bit_cast<uint32_t>(value);
        const uint32_t exp = (bits >> 23) & 0xFF;
        if (exp == 0 || exp == 0xFF) return FromSpecialSingle(value);
        return FromBits(static_cast<uint16_t>((bits >> 16 & 0x8000) | (exp - 127 + 16383)),
                        uint64_t{1} << 63 | uint64_t{bits & 0x7FFFFF} << 40);
    }
    static Extended FromInt(int32_t value) noexcept;
    static Extended FromUInt64(uint64_t value) noexcept;

    // Rounds to a 32-bit float: nearest, ties to even, subnormal below 2^-126. A finite value
    // whose rounded magnitude reaches 2^128 raises overflow; an infinity is stored as it is.
    float ToSingle() const;

    // Rounds to an integral value, to nearest, ties to even.
    Extended RoundToInteger() const;

    // The value as an unsigned integer. Only for integral values in [0, 2^64).
    uint64_t ToUInt64() const noexcept;
    // The value rounded to an integer, to nearest, ties to even: RoundToInteger().ToUInt64() in
    // one step. Only for finite values in [0, 2^63).
    uint64_t RoundToUInt64() const noexcept;

    constexpr bool SignBit() const noexcept { return (se_ & 0x8000) != 0; }
    constexpr int BiasedExponent() const noexcept { return se_ & 0x7FFF; }
    constexpr bool IsZero() const noexcept { return BiasedExponent() == 0 && sig_ == 0; }
    // Any encoding with the largest exponent that is not an infinity counts as a NaN here.
    constexpr bool IsInf() const noexcept {
        return BiasedExponent() == 0x7FFF && sig_ == 0x8000000000000000u;
    }
    constexpr bool IsNaN() const noexcept { return BiasedExponent() == 0x7FFF && !IsInf(); }
    constexpr bool IsFinite() const noexcept { return BiasedExponent() != 0x7FFF; }

    // The e with 2^e <= |x| < 2^(e+1). Only for finite, non-zero values.
    int BinaryExponent() const noexcept;

    // Sign operations touch nothing but the sign bit and never trap.
    constexpr Extended operator-() const noexcept { return FromBits(se_ ^ 0x8000, sig_); }
    friend constexpr Extended Abs(Extended x) noexcept { return FromBits(x.se_ & 0x7FFF, x.sig_); }

    // Bit-for-bit identity, for tests and tables; no trap.
    constexpr bool SameBits(Extended other) const noexcept {
        return se_ == other.se_ && sig_ == other.sig_;
    }

private:
    // Zeros, subnormals, infinities and NaNs.
    static Extended FromSpecialSingle(float value);
    // Every value whose rounding is not a normal float, and the overflow.
    float ToSingleAny() const;

    uint64_t sig_ = 0;
    uint16_t se_ = 0;
};

// Rounded once from the exact root; a negative operand other than -0 is an invalid operation.
inline Extended Sqrt(Extended x);

// Ordered comparisons: a NaN operand raises an invalid operation; +0 equals -0.
inline bool operator==(Extended a, Extended b);
inline bool operator<(Extended a, Extended b);
inline bool operator>(Extended a, Extended b) { return b < a; }
inline bool operator<=(Extended a, Extended b) { return !(b < a); }
inline bool operator>=(Extended a, Extended b) { return !(a < b); }

} // namespace vozedu

// The common case of each operation is inline, so that a formula's chain of operations does not
// make a call at every step.
#include "calc/extended_internal.h"

namespace vozedu {

inline float Extended::ToSingle() const {
    // A normal number that lands in the range of normal floats: the significand's top 24 bits,
    // rounded at the 40 below them. The integer bit adds one to the exponent field, and a
    // rounding carry into 2^24 adds one more, leaving the fraction 0: the sum is the encoding
    // either way, and only the largest exponent can then reach the overflow.
    const uint32_t exp = static_cast<uint32_t>(BiasedExponent() - internal::kBias + 127);
    if (exp - 1 < 254 && (sig_ & internal::kIntBit) != 0) [[likely]] {
        const uint64_t rest = sig_ & ((uint64_t{1} << 40) - 1);
        const uint64_t q = sig_ >> 40;
        const uint64_t half = uint64_t{1} << 39;
        const uint64_t bits = (uint64_t{exp - 1} << 23) + q + (rest > half || (rest == half && (q & 1) != 0));
        if (bits < 0x7F800000u) [[likely]] {
            return std::bit_cast<float>(static_cast<uint32_t>(bits) | (SignBit() ? 0x80000000u : 0));
        }
    }
    return ToSingleAny();
}

// Two normal numbers compare by their encodings; everything else goes the long way.
inline bool operator==(Extended a, Extended b) {
    if (internal::BothNormal(a, b)) [[likely]] return a.SameBits(b);
    return internal::EqualAny(a, b);
}
inline bool operator<(Extended a, Extended b) {
    if (internal::BothNormal(a, b)) [[likely]] {
        if (a.SignBit() != b.SignBit()) return a.SignBit();
        const bool below = a.BiasedExponent() != b.BiasedExponent() ? a.BiasedExponent() < b.BiasedExponent()
                                                                    : a.Significand() < b.Significand();
        return !a.SameBits(b) && below != a.SignBit();
    }
    return internal::LessAny(a, b);
}

// A positive normal number is the common case; everything else takes the long way.
inline Extended Sqrt(Extended x) {
    using namespace internal;
    if (static_cast<uint32_t>(x.SignExponent() - 1) < uint32_t{kMaxExp - 1} && (x.Significand() & kIntBit) != 0)
        [[likely]] {
        return SqrtFinite(UnpackNormal(x));
    }
    return SqrtAny(x);
}

inline Extended operator+(Extended a, Extended b) {
    using namespace internal;
    if (BothNormal(a, b)) [[likely]] return AddNormal(a, b, false);
    return AddAny(a, b, false);
}
inline Extended operator-(Extended a, Extended b) {
    using namespace internal;
    if (BothNormal(a, b)) [[likely]] return AddNormal(a, b, true);
    return AddAny(a, b, true);
}
inline Extended operator*(Extended a, Extended b) {
    using namespace internal;
    if (BothNormal(a, b)) [[likely]] {
        return MultiplyFinite(a.SignBit() != b.SignBit(), UnpackNormal(a), UnpackNormal(b));
    }
    return MultiplyAny(a, b);
}
inline Extended operator/(Extended a, Extended b) {
    using namespace internal;
    if (BothNormal(a, b)) [[likely]] {
        return DivideFinite(a.SignBit() != b.SignBit(), UnpackNormal(a), UnpackNormal(b));
    }
    return DivideAny(a, b);
}

} // namespace vozedu
