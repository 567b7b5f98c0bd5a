#include "calc/extended.h"

#include <bit>
#include <cmath>

#include "calc/wide_int.h"

namespace vozedu {

namespace {

constexpr int32_t kBias = 16383;
constexpr int32_t kMaxExp = 0x7FFF;
constexpr uint64_t kIntBit = uint64_t{1} << 63;
constexpr uint64_t kQuietBit = uint64_t{1} << 62;
constexpr uint64_t kHalf = uint64_t{1} << 63;  // the rounding bit of an extra word

const char* MessageOf(FpErrorKind kind) {
    switch (kind) {
    case FpErrorKind::InvalidOperation: return "Invalid floating point operation";
    case FpErrorKind::DivisionByZero: return "Floating point division by zero";
    case FpErrorKind::Overflow: return "Floating point overflow";
    }
    return "";
}

[[noreturn]] void Raise(FpErrorKind kind) { throw FloatingPointError(kind); }

constexpr Extended Pack(bool sign, int32_t exp, uint64_t sig) {
    return Extended::FromBits(static_cast<uint16_t>((sign ? 0x8000 : 0) | exp), sig);
}
constexpr Extended Zero(bool sign) { return Pack(sign, 0, 0); }
constexpr Extended Infinity(bool sign) { return Pack(sign, kMaxExp, kIntBit); }

// An operand taken apart. Every special case of the encoding is decided here, once: the
// encodings the 387 and later reject (unnormals, pseudo-infinities, pseudo-NaNs) and signalling
// NaNs are invalid operations; a denormal or pseudo-denormal is normalised, its exponent going
// to 0 or below, so that the operations see only normalised significands.
enum class Kind { Zero, Finite, Inf, QuietNaN };
struct Unpacked {
    bool sign;
    Kind kind;
    int32_t exp;  // biased; for Finite the significand has its integer bit set
    uint64_t sig;
};

inline Unpacked Unpack(Extended x) {
    const bool sign = x.SignBit();
    int32_t exp = x.BiasedExponent();
    uint64_t sig = x.Significand();
    if (exp != 0 && exp != kMaxExp && (sig & kIntBit) != 0) return {sign, Kind::Finite, exp, sig};
    if (exp == kMaxExp) {
        if ((sig & kIntBit) == 0) Raise(FpErrorKind::InvalidOperation);
        if (sig == kIntBit) return {sign, Kind::Inf, exp, sig};
        if ((sig & kQuietBit) == 0) Raise(FpErrorKind::InvalidOperation);
        return {sign, Kind::QuietNaN, exp, sig};
    }
    if (exp != 0) {
        if ((sig & kIntBit) == 0) Raise(FpErrorKind::InvalidOperation);
        return {sign, Kind::Finite, exp, sig};
    }
    if (sig == 0) return {sign, Kind::Zero, 0, 0};
    const int shift = std::countl_zero(sig);
    return {sign, Kind::Finite, 1 - shift, sig << shift};
}

// Of two operands of which at least one is a quiet NaN, the x87 result: a quiet NaN as it
// stands, of two the one with the larger significand, of equal significands the positive one.
Extended PropagateNaN(Extended a, const Unpacked& ua, Extended b, const Unpacked& ub) {
    if (ua.kind != Kind::QuietNaN) return b;
    if (ub.kind != Kind::QuietNaN) return a;
    if (ua.sig != ub.sig) return ua.sig > ub.sig ? a : b;
    return a.SignExponent() < b.SignExponent() ? a : b;
}

// (hi:lo) >> n, with every bit shifted out ORed into the lowest bit so that rounding still
// sees that the value lies above the truncated one.
void ShiftRightJam(uint64_t& hi, uint64_t& lo, int32_t n) {
    if (n == 0) return;
    if (n < 64) {
        lo = (hi << (64 - n)) | (lo >> n) | ((lo << (64 - n)) != 0);
        hi >>= n;
    } else if (n == 64) {
        lo = hi | (lo != 0);
        hi = 0;
    } else if (n < 128) {
        lo = (hi >> (n - 64)) | (((hi << (128 - n)) | lo) != 0);
        hi = 0;
    } else {
        lo = (hi | lo) != 0;
        hi = 0;
    }
}

// Below the normal range the value is denormalised before its single rounding, as the x87 does
// with underflow masked: a tiny result becomes subnormal or zero without a word.
Extended RoundPackTiny(bool sign, int32_t exp, uint64_t sig, uint64_t extra) {
    ShiftRightJam(sig, extra, 1 - exp);
    sig += extra > kHalf || (extra == kHalf && (sig & 1) != 0);
    // A denormal that rounds up to the integer bit is the smallest normal number.
    return Pack(sign, (sig & kIntBit) != 0 ? 1 : 0, sig);
}

// The one rounding step every operation ends in. The exact result is
// (sig + extra / 2^64) * 2^(exp - kBias - 63) with sig normalised, extra holding the bits below
// (its lowest bit possibly a sticky bit); it is rounded to nearest, ties to even, and a rounded
// exponent beyond the range is the overflow trap.
inline Extended RoundPack(bool sign, int32_t exp, uint64_t sig, uint64_t extra) {
    if (exp <= 0) [[unlikely]] return RoundPackTiny(sign, exp, sig, extra);
    const uint64_t up = extra > kHalf || (extra == kHalf && (sig & 1) != 0);
    sig += up;
    if (sig < up) [[unlikely]] {  // all ones rounded up: the next power of two
        sig = kIntBit;
        ++exp;
    }
    if (exp >= kMaxExp) [[unlikely]] Raise(FpErrorKind::Overflow);
    return Pack(sign, exp, sig);
}

Extended Normalised(const Unpacked& u) { return RoundPack(u.sign, u.exp, u.sig, 0); }

// sig / 2^shift rounded to nearest, ties to even; shared by the narrowing conversions.
inline uint64_t RoundShiftRight(uint64_t sig, int32_t shift) {
    if (shift <= 0) return sig;
    if (shift > 64) return 0;  // below half of the last place, or exactly half of an even 0
    const uint64_t q = shift == 64 ? 0 : sig >> shift;
    const uint64_t rem = shift == 64 ? sig : sig & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    return q + (rem > half || (rem == half && (q & 1) != 0));
}

// A significand moved n places below the other operand's, as the words hi:lo beneath it. Up to
// 64 places nothing is lost; what falls off the 128 bits is kept as a sticky lowest bit.
inline wide::U128 Align(uint64_t sig, int32_t n) {
    if (n < 64) [[likely]] return {sig >> n, n == 0 ? 0 : sig << (64 - n)};
    if (n < 128) return {0, (sig >> (n - 64)) | (n > 64 && (sig << (128 - n)) != 0)};
    return {0, 1};
}

inline Extended AddMagnitudes(bool sign, const Unpacked& a, const Unpacked& b) {
    const bool aFirst = a.exp >= b.exp;
    const int32_t exp = aFirst ? a.exp : b.exp;
    const uint64_t big = aFirst ? a.sig : b.sig;
    const wide::U128 small = Align(aFirst ? b.sig : a.sig, aFirst ? a.exp - b.exp : b.exp - a.exp);
    const uint64_t sum = big + small.hi;
    // A carry out of the top bit moves everything one place down; selected, not branched on,
    // since it is as likely as not.
    const bool carry = sum < big;
    const uint64_t hi = carry ? (sum >> 1) | kIntBit : sum;
    const uint64_t lo = carry ? (sum << 63) | (small.lo >> 1) | (small.lo & 1) : small.lo;
    return RoundPack(sign, exp + (carry ? 1 : 0), hi, lo);
}

// |a| - |b| with the sign of the larger; equal magnitudes give +0, as rounding to nearest asks.
inline Extended SubtractMagnitudes(const Unpacked& a, const Unpacked& b) {
    if (a.exp == b.exp && a.sig == b.sig) return Zero(false);
    const bool aFirst = a.exp > b.exp || (a.exp == b.exp && a.sig > b.sig);
    const Unpacked& big = aFirst ? a : b;
    const Unpacked& small = aFirst ? b : a;
    const wide::U128 s = Align(small.sig, big.exp - small.exp);
    uint64_t lo = 0 - s.lo;
    uint64_t hi = big.sig - s.hi - (s.lo != 0);
    // A shift of more than one place happens only when the operands were within one place of
    // each other, and then nothing was jammed: the shift below is exact.
    if (hi == 0) [[unlikely]] {
        const int shift = std::countl_zero(lo);
        return RoundPack(big.sign, big.exp - 64 - shift, lo << shift, 0);
    }
    const int shift = std::countl_zero(hi);
    hi = (hi << shift) | ((lo >> 1) >> (63 - shift));
    lo <<= shift;
    return RoundPack(big.sign, big.exp - shift, hi, lo);
}

Extended AddSigned(Extended a, Extended b, bool negateB) {
    const Unpacked ua = Unpack(a);
    Unpacked ub = Unpack(b);
    ub.sign ^= negateB;
    if (ua.kind == Kind::Finite && ub.kind == Kind::Finite) {
        return ua.sign == ub.sign ? AddMagnitudes(ua.sign, ua, ub) : SubtractMagnitudes(ua, ub);
    }
    if (ua.kind == Kind::QuietNaN || ub.kind == Kind::QuietNaN) return PropagateNaN(a, ua, b, ub);
    if (ua.kind == Kind::Inf || ub.kind == Kind::Inf) {
        if (ua.kind == Kind::Inf && ub.kind == Kind::Inf && ua.sign != ub.sign)
            Raise(FpErrorKind::InvalidOperation);
        return Infinity(ua.kind == Kind::Inf ? ua.sign : ub.sign);
    }
    // At least one zero: the other operand, or a zero that is negative only if both are.
    if (ub.kind != Kind::Zero) return Normalised(ub);
    return ua.kind == Kind::Zero ? Zero(ua.sign && ub.sign) : Normalised(ua);
}

// The rounding information of a remainder r of a division by d, as an extra word: zero, below,
// exactly at or above half of the last place.
uint64_t ExtraFromRemainder(uint64_t r, uint64_t d) {
    if (r == 0) return 0;
    const uint64_t rest = d - r;
    if (r < rest) return 1;
    return r == rest ? kHalf : kHalf | 1;
}

// floor(sqrt(hi:lo)) for hi:lo in [2^126, 2^128), with the remainder's rounding information.
// A double gives the first 50 or so bits; one correction step from the exact remainder and a
// final exact adjustment make the result independent of how good that estimate is.
struct RootResult {
    uint64_t root;
    uint64_t extra;
};
RootResult SquareRoot128(uint64_t hi, uint64_t lo) {
    const double estimate = std::sqrt(static_cast<double>(hi)) * 4294967296.0;
    uint64_t r = estimate >= 18446744073709551615.0 ? ~uint64_t{0}
                                                    : static_cast<uint64_t>(estimate);
    if (r < kIntBit) r = kIntBit;

    // Signed remainder N - r^2 as magnitude and sign.
    auto remainder = [&](uint64_t root, bool& negative) {
        const wide::U128 sq = wide::Mul(root, root);
        negative = sq.hi > hi || (sq.hi == hi && sq.lo > lo);
        wide::U128 d = negative ? wide::U128{sq.hi - hi - (sq.lo < lo), sq.lo - lo}
                                : wide::U128{hi - sq.hi - (lo < sq.lo), lo - sq.lo};
        return d;
    };
    bool negative = false;
    wide::U128 d = remainder(r, negative);
    if (d.hi < r) {  // the estimate is close: one Newton step, done in the remainder
        const uint64_t step = wide::Div(d.hi, d.lo, r).quotient / 2;
        r = negative ? r - step : (r > ~uint64_t{0} - step ? ~uint64_t{0} : r + step);
        d = remainder(r, negative);
    }
    while (negative) {  // r^2 > N
        --r;
        d = remainder(r, negative);
    }
    // Now 0 <= N - r^2; (r + 1)^2 <= N exactly when N - r^2 >= 2r + 1.
    auto remainderAtLeast2rPlus1 = [&](const wide::U128& rem, uint64_t root) {
        const uint64_t twoRHi = root >> 63, twoRLo = (root << 1) | 1;
        return rem.hi > twoRHi || (rem.hi == twoRHi && rem.lo >= twoRLo);
    };
    while (r != ~uint64_t{0} && remainderAtLeast2rPlus1(d, r)) {
        ++r;
        d = remainder(r, negative);
    }
    // A square root is never halfway between two integers: (r + 1/2)^2 is not an integer.
    // The root lies above r + 1/2 exactly when N - r^2 > r.
    uint64_t extra = 0;
    if (d.hi != 0 || d.lo != 0) extra = (d.hi != 0 || d.lo > r) ? (kHalf | 1) : 1;
    return {r, extra};
}

} // namespace

FloatingPointError::FloatingPointError(FpErrorKind kind)
    : std::runtime_error(MessageOf(kind)), kind_(kind) {}

Extended Extended::FromSpecialSingle(float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const bool sign = (bits >> 31) != 0;
    const int32_t exp = (bits >> 23) & 0xFF;
    const uint64_t frac = bits & 0x7FFFFF;
    if (exp == 0xFF) {
        if (frac == 0) return Infinity(sign);
        if ((frac & 0x400000) == 0) Raise(FpErrorKind::InvalidOperation);
        return Pack(sign, kMaxExp, kIntBit | (frac << 40));
    }
    if (exp == 0) {
        if (frac == 0) return Zero(sign);
        const int shift = std::countl_zero(frac);
        return Pack(sign, kBias - 126 - (shift - 40), frac << shift);
    }
    return FromSingle(value);
}

Extended Extended::FromInt(int32_t value) noexcept {
    const uint64_t magnitude = static_cast<uint64_t>(value < 0 ? -int64_t{value} : int64_t{value});
    const Extended x = FromUInt64(magnitude);
    return value < 0 ? -x : x;
}

Extended Extended::FromUInt64(uint64_t value) noexcept {
    if (value == 0) return Zero(false);
    const int shift = std::countl_zero(value);
    return Pack(false, kBias + 63 - shift, value << shift);
}

float Extended::ToSingle() const {
    const Unpacked u = Unpack(*this);
    const uint32_t sign = u.sign ? 0x80000000u : 0;
    const int32_t exp = u.exp - kBias + 127;
    if (u.kind == Kind::Finite && exp >= 1) [[likely]] {
        const uint64_t m = RoundShiftRight(u.sig, 40);
        // The integer bit of m adds one to the exponent field, and a rounding carry into 2^24
        // adds one more, leaving the fraction 0: the sum is the encoding either way.
        const uint64_t bits = (static_cast<uint64_t>(exp - 1) << 23) + m;
        if (bits >= 0x7F800000u) Raise(FpErrorKind::Overflow);
        return std::bit_cast<float>(sign | static_cast<uint32_t>(bits));
    }
    switch (u.kind) {
    case Kind::Zero: return std::bit_cast<float>(sign);
    case Kind::Inf: return std::bit_cast<float>(sign | 0x7F800000u);
    case Kind::QuietNaN:  // the top fraction bits, cut, as a store does
        return std::bit_cast<float>(sign | 0x7F800000u | static_cast<uint32_t>((u.sig >> 40) & 0x7FFFFF));
    case Kind::Finite: break;
    }
    // Below the normal range the value is denormalised before its one rounding; rounding up
    // into 2^23 gives the smallest normal encoding by itself.
    return std::bit_cast<float>(sign | static_cast<uint32_t>(RoundShiftRight(u.sig, 40 + 1 - exp)));
}

Extended Extended::RoundToInteger() const {
    const Unpacked u = Unpack(*this);
    if (u.kind == Kind::QuietNaN) return *this;
    if (u.kind != Kind::Finite) return u.kind == Kind::Inf ? Infinity(u.sign) : Zero(u.sign);
    const int32_t e = u.exp - kBias;
    if (e >= 63) return Normalised(u);
    const uint64_t m = RoundShiftRight(u.sig, 63 - e);
    if (m == 0) return Zero(u.sign);
    const int shift = std::countl_zero(m);
    return Pack(u.sign, kBias + 63 - shift, m << shift);
}

uint64_t Extended::ToUInt64() const noexcept {
    if (sig_ == 0) return 0;
    const int32_t e = BinaryExponent();
    if (e < 0) return 0;
    const int normaliser = std::countl_zero(sig_);
    return (sig_ << normaliser) >> (63 - e);
}

int Extended::BinaryExponent() const noexcept {
    const int32_t exp = BiasedExponent() == 0 ? 1 : BiasedExponent();
    return exp - std::countl_zero(sig_) - kBias;
}

Extended operator+(Extended a, Extended b) { return AddSigned(a, b, false); }
Extended operator-(Extended a, Extended b) { return AddSigned(a, b, true); }

namespace {

Extended MultiplyFinite(bool sign, const Unpacked& a, const Unpacked& b) {
    wide::U128 p = wide::Mul(a.sig, b.sig);
    // Two significands of [2^63, 2^64) give a product of [2^126, 2^128): at most one place to
    // normalise.
    const bool low = (p.hi & kIntBit) == 0;
    if (low) {
        p.hi = (p.hi << 1) | (p.lo >> 63);
        p.lo <<= 1;
    }
    return RoundPack(sign, a.exp + b.exp - kBias + 1 - (low ? 1 : 0), p.hi, p.lo);
}

} // namespace

Extended operator*(Extended a, Extended b) {
    const Unpacked ua = Unpack(a), ub = Unpack(b);
    const bool sign = ua.sign != ub.sign;
    if (ua.kind == Kind::Finite && ub.kind == Kind::Finite) [[likely]] return MultiplyFinite(sign, ua, ub);
    if (ua.kind == Kind::QuietNaN || ub.kind == Kind::QuietNaN) return PropagateNaN(a, ua, b, ub);
    if (ua.kind == Kind::Inf || ub.kind == Kind::Inf) {
        if (ua.kind == Kind::Zero || ub.kind == Kind::Zero) Raise(FpErrorKind::InvalidOperation);
        return Infinity(sign);
    }
    return Zero(sign);
}

namespace {

Extended DivideFinite(bool sign, const Unpacked& a, const Unpacked& b) {
    int32_t exp = a.exp - b.exp + kBias;
    if (b.sig == kIntBit) return RoundPack(sign, exp, a.sig, 0);  // a power of two: exact
    // The dividend is placed so that the quotient has exactly 64 bits; its remainder tells the
    // rounding, so one division suffices.
    uint64_t hi = a.sig, lo = 0;
    if (a.sig >= b.sig) {
        lo = hi << 63;
        hi >>= 1;
    } else {
        --exp;
    }
    const wide::DivResult q = wide::Div(hi, lo, b.sig);
    return RoundPack(sign, exp, q.quotient, ExtraFromRemainder(q.remainder, b.sig));
}

} // namespace

Extended operator/(Extended a, Extended b) {
    const Unpacked ua = Unpack(a), ub = Unpack(b);
    const bool sign = ua.sign != ub.sign;
    if (ua.kind == Kind::Finite && ub.kind == Kind::Finite) [[likely]] return DivideFinite(sign, ua, ub);
    if (ua.kind == Kind::QuietNaN || ub.kind == Kind::QuietNaN) return PropagateNaN(a, ua, b, ub);
    if (ua.kind == Kind::Inf) {
        if (ub.kind == Kind::Inf) Raise(FpErrorKind::InvalidOperation);
        return Infinity(sign);
    }
    if (ub.kind == Kind::Inf) return Zero(sign);
    if (ub.kind == Kind::Zero) {
        Raise(ua.kind == Kind::Zero ? FpErrorKind::InvalidOperation : FpErrorKind::DivisionByZero);
    }
    return Zero(sign);
}

Extended Sqrt(Extended x) {
    const Unpacked u = Unpack(x);
    if (u.kind == Kind::QuietNaN) return x;
    if (u.kind == Kind::Zero) return Zero(u.sign);
    if (u.sign) Raise(FpErrorKind::InvalidOperation);
    if (u.kind == Kind::Inf) return Infinity(false);
    // x = sig * 2^(e - 63); an integer N = sig * 2^63 or sig * 2^64 in [2^126, 2^128) makes the
    // remaining power of two even.
    const int32_t e = u.exp - kBias;
    const bool odd = (e & 1) != 0;
    const uint64_t hi = odd ? u.sig : u.sig >> 1;
    const uint64_t lo = odd ? 0 : u.sig << 63;
    const RootResult root = SquareRoot128(hi, lo);
    const int32_t half = (e - (odd ? 127 : 126)) / 2;
    return RoundPack(false, half + kBias + 63, root.root, root.extra);
}

bool operator==(Extended a, Extended b) {
    const Unpacked ua = Unpack(a), ub = Unpack(b);
    if (ua.kind == Kind::QuietNaN || ub.kind == Kind::QuietNaN) Raise(FpErrorKind::InvalidOperation);
    if (ua.kind == Kind::Zero && ub.kind == Kind::Zero) return true;
    return ua.kind == ub.kind && ua.sign == ub.sign && ua.exp == ub.exp && ua.sig == ub.sig;
}

bool operator<(Extended a, Extended b) {
    const Unpacked ua = Unpack(a), ub = Unpack(b);
    if (ua.kind == Kind::Finite && ub.kind == Kind::Finite) {
        if (ua.sign != ub.sign) return ua.sign;
        const bool below = ua.exp != ub.exp ? ua.exp < ub.exp : ua.sig < ub.sig;
        const bool equal = ua.exp == ub.exp && ua.sig == ub.sig;
        return !equal && below != ua.sign;
    }
    if (ua.kind == Kind::QuietNaN || ub.kind == Kind::QuietNaN) Raise(FpErrorKind::InvalidOperation);
    if (ua.kind == Kind::Zero && ub.kind == Kind::Zero) return false;
    if (ua.sign != ub.sign) return ua.sign;
    // Same sign: order the magnitudes, zero below every finite value below infinity.
    auto rank = [](const Unpacked& u) { return static_cast<int>(u.kind); };
    int order = rank(ua) - rank(ub);
    if (order == 0 && ua.kind == Kind::Finite) {
        order = ua.exp != ub.exp ? (ua.exp < ub.exp ? -1 : 1)
                                 : (ua.sig == ub.sig ? 0 : (ua.sig < ub.sig ? -1 : 1));
    }
    return ua.sign ? order > 0 : order < 0;
}

} // namespace vozedu
