#pragma once
// The inside of Extended: an operand taken apart, the one rounding step every operation ends in,
// and the common case of each operation, which the operators in extended.h inline. Only the
// extended arithmetic itself uses this; extended.h includes it after the class, which it needs.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "calc/wide_int.h"

namespace vozedu::internal {

inline constexpr int32_t kBias = 16383;
inline constexpr int32_t kMaxExp = 0x7FFF;
inline constexpr uint64_t kIntBit = uint64_t{1} << 63;
inline constexpr uint64_t kQuietBit = uint64_t{1} << 62;
inline constexpr uint64_t kHalf = uint64_t{1} << 63;  // the rounding bit of an extra word

[[noreturn]] void Raise(FpErrorKind kind);

constexpr Extended Pack(bool sign, int32_t exp, uint64_t sig) {
    return Extended::FromBits(static_cast<uint16_t>((sign ? 0x8000 : 0) | exp), sig);
}
constexpr Extended Zero(bool sign) { return Pack(sign, 0, 0); }

// The kinds of operand in the order of their magnitudes: zero below every finite value below
// infinity. The ordered comparison ranks operands of one sign by this order, so it must not
// change; a NaN, last, is never ranked.
enum class Kind { Zero, Finite, Inf, QuietNaN };

// An operand taken apart. Every special case of the encoding is decided here, once: the
// encodings the 387 and later reject (unnormals, pseudo-infinities, pseudo-NaNs) and signalling
// NaNs are invalid operations; a denormal or pseudo-denormal is normalised, its exponent going
// to 0 or below, so that the operations see only normalised significands.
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

// Both operands normal numbers: an exponent inside the range and the integer bit set. This is
// the case the operations inline; every other encoding goes the long way through Unpack.
inline bool BothNormal(Extended a, Extended b) {
    const auto normal = [](Extended x) {
        return static_cast<uint32_t>(x.BiasedExponent() - 1) < uint32_t{kMaxExp - 1} &&
               (x.Significand() & kIntBit) != 0;
    };
    return normal(a) && normal(b);
}
inline Unpacked UnpackNormal(Extended x) {
    return {x.SignBit(), Kind::Finite, x.BiasedExponent(), x.Significand()};
}

// Below the normal range the value is denormalised before its single rounding, as the x87 does
// with underflow masked: a tiny result becomes subnormal or zero without a word.
Extended RoundPackTiny(bool sign, int32_t exp, uint64_t sig, uint64_t extra);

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

// A finite operand packed again, normalised: a denormal operand comes out as the subnormal or
// normal encoding of its value.
inline Extended Repack(const Unpacked& u) { return RoundPack(u.sign, u.exp, u.sig, 0); }

// The cases AddNormal leaves, out of line: the near case and a far smaller operand, and the
// rounding of a far sum whose result leaves the range or rounds up to the next power of two.
Extended AddNormalRest(Extended a, Extended b, bool negateB);
Extended RoundFarSum(uint32_t signExponent, uint64_t hi, uint64_t lo);

// Two normal operands of a sum, b negated first when negateB, as the larger exponent's sign
// and exponent and significand, the other significand, the distance between the exponents
// and whether the signs differ.
struct Ordered {
    uint32_t seBig;
    uint64_t big, small;
    uint32_t d;
    bool sub;
};
inline Ordered Order(Extended a, Extended b, bool negateB) {
    const uint32_t seA = a.SignExponent(), seB = b.SignExponent() ^ (negateB ? 0x8000u : 0u);
    const uint32_t ea = seA & 0x7FFF, eb = seB & 0x7FFF;
    const bool bFirst = eb > ea;
    return {bFirst ? seB : seA, bFirst ? b.Significand() : a.Significand(),
            bFirst ? a.Significand() : b.Significand(), bFirst ? eb - ea : ea - eb,
            ((seA ^ seB) & 0x8000) != 0};
}

// a + b, b negated first when negateB, for two normal numbers. The far case, operands of one
// sign or exponents at least two apart and the smaller operand within 64 places of the larger,
// is the common one and needs no count of leading zeros: both significands one place down, the
// aligned one within the 128 bits exactly, the sum or difference lies in [2^125, 2^128), so it
// is moved up by 0, 1 or 2 places. Sum and difference are formed side by side and the signs
// select one; each of the three normalisations is rounded beside the others, two of them from
// the low word alone, and the top bits select one, so that the rounding does not wait for the
// normalisation. Everything else takes AddNormalRest.
inline Extended AddNormal(Extended a, Extended b, bool negateB) {
    const auto [seBig, big, small, d, sub] = Order(a, b, negateB);
    if (d < 64 && (!sub || d >= 2)) [[likely]] {
        const uint64_t uHi = big >> 1, uLo = big << 63;
        const uint64_t sHi = (small >> 1) >> d, sLo = small << (63 - d);
        const uint64_t loAdd = uLo + sLo;
        const uint64_t hiAdd = uHi + sHi + (loAdd < uLo);
        const uint64_t loSub = uLo - sLo;
        const uint64_t hiSub = uHi - sHi - (uLo < sLo);
        const uint64_t hi = sub ? hiSub : hiAdd;
        const uint64_t lo = sub ? loSub : loAdd;
        // Rounded in place: half of lo or more rounds up, exactly half only to even.
        const uint64_t keep = (hi + (lo >> 63)) & ~uint64_t{lo == kHalf};
        // One or two places up: the rounding word moves with them, and the rounding is decided
        // from lo alone before hi is known. A carry out of all ones wraps the result to 0.
        const uint64_t up1 = (lo << 1) > kHalf - (lo >> 63);
        const uint64_t up2 = (lo << 2) > kHalf - ((lo >> 62) & 1);
        const uint64_t once = 2 * hi + ((lo >> 63) + up1);
        const uint64_t twice = 4 * hi + ((lo >> 62) + up2);
        const bool top = (hi >> 63) != 0, next = ((hi >> 62) & 1) != 0;
        const uint64_t sig = top ? keep : next ? once : twice;
        const uint32_t se = top ? seBig + 1 : next ? seBig : seBig - 1;
        if (sig != 0 && (se & 0x7FFF) - 1 < uint32_t{kMaxExp - 1}) [[likely]] {
            return Extended::FromBits(static_cast<uint16_t>(se), sig);
        }
        return RoundFarSum(seBig, hi, lo);
    }
    return AddNormalRest(a, b, negateB);
}

inline Extended MultiplyFinite(bool sign, const Unpacked& a, const Unpacked& b) {
    const wide::U128 p = wide::Mul(a.sig, b.sig);
    // Two significands of [2^63, 2^64) give a product of [2^126, 2^128): at most one place to
    // normalise, taken without a branch, as either is as likely as the other.
    const uint64_t low = (p.hi >> 63) ^ 1;
    const uint64_t hi = (p.hi << low) | ((p.lo >> 63) & low);
    const uint64_t lo = p.lo << low;
    return RoundPack(sign, a.exp + b.exp - kBias + 1 - static_cast<int32_t>(low), hi, lo);
}

// The rounding information of a remainder r of a division by d, as an extra word: zero, below,
// exactly at or above half of the last place.
inline uint64_t ExtraFromRemainder(uint64_t r, uint64_t d) {
    if (r == 0) return 0;
    const uint64_t rest = d - r;
    if (r < rest) return 1;
    return r == rest ? kHalf : kHalf | 1;
}

inline Extended DivideFinite(bool sign, const Unpacked& a, const Unpacked& b) {
    int32_t exp = a.exp - b.exp + kBias;
    if (b.sig == kIntBit) return RoundPack(sign, exp, a.sig, 0);  // a power of two: exact
    // The dividend is placed so that the quotient has exactly 64 bits; its remainder tells the
    // rounding, so one division suffices. Which place that is, is selected, not branched on.
    const uint64_t above = a.sig >= b.sig;
    const uint64_t hi = a.sig >> above;
    const uint64_t lo = (a.sig << 63) & (0 - above);
    exp -= static_cast<int32_t>(above ^ 1);
    const wide::DivResult q = wide::Div(hi, lo, b.sig);
    return RoundPack(sign, exp, q.quotient, ExtraFromRemainder(q.remainder, b.sig));
}

// The square root of a positive finite operand, rounded once from the root of the integer
// N = sig * 2^64 (exponent odd) or sig * 2^63, in [2^126, 2^128), which makes the remaining
// power of two even. S = sqrt(N) lies in [2^63, 2^64); q = floor(S).
//
// The double square root of sig / 2, scaled by 2^32 or sqrt(2) * 2^32, is S to within
// 3.6 * 2^-53 relative, so y, kept in [2^63, 2^64 - 2048] and an integer there, is within 2^13
// of S; r0 = y. One Newton step, r0 + (N - r0^2) / (2 r0), lies in [S, S + 2^-38] (it exceeds
// S by (S - r0)^2 / (2 r0)). Its correction is formed in fixed point with 40 fraction bits:
// (N - r0^2) / 2^15 (less than 2^63 in magnitude) from both terms cut to one word, so within 1
// of the exact quotient, times 2^118 / y, high word only. That factor comes from the double
// square root and a double division beside it, and from the rounding of the constants, the
// scaling and the bounds on y: relative error below 13 * 2^-53. The correction is below
// 2^13 + 1 and so in error by less than 15 of its 2^-40 units; the step is S to within
// (-15, 19) units. Fraction bits at least 32 units from an integer and from the midpoint thus
// give q and the side of q + 1/2 that S lies on (S is then not an integer): the step rounds as
// S does. Otherwise, perfect squares among them, the step lowered by 2^-30 lies in (S - 1, S),
// its floor is q or q - 1, and RootExact decides from the exact remainder.
Extended RootExact(uint64_t sig, bool odd, int32_t exp, uint64_t r1);
inline Extended SqrtFinite(const Unpacked& u) {
    const int32_t e = u.exp - kBias;
    const bool odd = (e & 1) != 0;
    const int32_t exp = ((e - 126 - static_cast<int32_t>(odd)) >> 1) + kBias + 63;
    const uint64_t sig = u.sig;

    static constexpr double kScale[2] = {0x1p32, 0x1.6a09e667f3bcdp32};  // 2^32, sqrt(2) * 2^32
    static constexpr double kInverse[2] = {0x1p86, 0x1.6a09e667f3bcdp85};  // 2^118 / kScale
    const double half = static_cast<double>(static_cast<int64_t>(sig >> 1));
    const double root = std::sqrt(half);
    const double y = std::min(std::max(root * kScale[odd], 0x1p63), 0x1p64 - 2048.0);
    // y in [2^63, 2^64) is an integer, its significand field moved up under the integer bit.
    const uint64_t r0 = (std::bit_cast<uint64_t>(y) << 11) | kIntBit;
    // 2^118 / y as root * (2^118 / kScale) / half, the division beside the square root.
    const double reciprocal = kInverse[odd] / half;
    const uint64_t inverse = static_cast<uint64_t>(static_cast<int64_t>(root * reciprocal)) & ~uint64_t{1};
    const uint64_t halfInverse = inverse >> 1;

    // (N - r0^2) / 2^15 + 2^63 is positive, so that an unsigned product serves: the high word of
    // its product with 2^118 / r0 is the correction times 2^40, plus halfInverse.
    const wide::U128 sq0 = wide::Mul(r0, r0);
    const uint64_t scaled = (sig << (48 + static_cast<int>(odd))) + kIntBit;  // N / 2^15 + 2^63
    const uint64_t product = wide::Mul(scaled - ((sq0.hi << 49) | (sq0.lo >> 15)), inverse).hi;
    const int64_t step = static_cast<int64_t>(product - halfInverse);
    constexpr uint64_t kMidpoint = uint64_t{1} << 39;
    if (((static_cast<uint64_t>(step) - 32) & (kMidpoint - 1)) <= kMidpoint - 64) [[likely]] {
        const uint64_t rounded =
            r0 + static_cast<uint64_t>(static_cast<int64_t>(product + (kMidpoint - halfInverse)) >> 40);
        if (rounded != 0) [[likely]] return Pack(false, exp, rounded);  // 0: rounded up to 2^64
    }
    return RootExact(sig, odd, exp, r0 + static_cast<uint64_t>((step - (int64_t{1} << 10)) >> 40));
}

// Of two operands of which at least one is a quiet NaN, the x87 result.
Extended PropagateNaN(Extended a, const Unpacked& ua, Extended b, const Unpacked& ub);

// The operations for every other operand: zeros, denormals, infinities, NaNs and the encodings
// that raise an invalid operation. Each file of the family holds its own.
Extended AddAny(Extended a, Extended b, bool negateB);
Extended MultiplyAny(Extended a, Extended b);
Extended DivideAny(Extended a, Extended b);
Extended SqrtAny(Extended x);
bool EqualAny(Extended a, Extended b);
bool LessAny(Extended a, Extended b);

} // namespace vozedu::internal
