// The square root, rounded once from the exact integer root.

#include "calc/extended.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vozedu {

using namespace internal;

namespace {

// (aHi:aLo) > (bHi:bLo) for the small high words of a remainder and its thresholds here, which
// cannot overflow when the borrow is added to one of them.
bool Above(uint64_t aHi, uint64_t aLo, uint64_t bHi, uint64_t bLo) { return bHi < aHi + (bLo < aLo); }

// The root of N = sig * 2^64 when odd, else sig * 2^63, in [2^126, 2^128): the integer part
// q = floor(S) of S = sqrt(N), in [2^63, 2^64), and the rounding information of the rest.
//
// The double square root of sig / 2, scaled by 2^32 or sqrt(2) * 2^32, is S to within
// 3.6 * 2^-53 relative, so y, kept below 2^64, and its integer part r0 are within 2^13 of S.
// One Newton step, r0 + (N - r0^2) / (2 r0), lies in [S, S + 2^-38] (it exceeds S by
// (S - r0)^2 / (2 r0)). Its correction is formed in fixed point with 40 fraction bits: the
// exact remainder (less than 2^78 in magnitude) cut to its top 64 bits, in error by less than 1, times 2^118 / y from a
// double division (relative error below 1.6 * 2^-53), high word only. The correction is below
// 2^13 + 1 and so in error by less than 3 of its 2^-40 units; the step is S to within
// (-4, 8) units. Fraction bits at least 16 units from an integer and from the midpoint thus
// give q and the side of q + 1/2 that S lies on, and S is not an integer. Otherwise (perfect
// squares among them) the step lowered by 2^-30 lies in (S - 1, S), so its floor r1 is q or
// q - 1, and the exact remainder N - r1^2 decides against three thresholds at once: whether q
// is r1 + 1, and whether S lies above r1 + 1/2 or r1 + 3/2, the midpoints either q can round
// up from.
struct RootResult {
    uint64_t root;
    uint64_t extra;
};
// q and the rounding information from r1, which is q or q - 1, and the exact remainder.
RootResult ExactRoot(uint64_t hi, uint64_t lo, uint64_t r1) {
    // 0 <= N - r1^2 < 4 r1 + 4.
    const wide::U128 sq1 = wide::Mul(r1, r1);
    const uint64_t dLo = lo - sq1.lo;
    const uint64_t dHi = hi - sq1.hi - (lo < sq1.lo);
    const uint64_t twoHi = r1 >> 63, twoLo = r1 << 1;
    const uint64_t threeLo = twoLo + r1, threeHi = twoHi + (threeLo < r1);
    const bool next = Above(dHi, dLo, twoHi, twoLo);                                  // q = r1 + 1
    const bool aboveHalf = Above(dHi, dLo, 0, r1);                                    // S > r1 + 1/2
    const bool aboveThreeHalves = Above(dHi, dLo, threeHi + (threeLo > ~uint64_t{1}), threeLo + 2);
    // A square root is never halfway between two integers: (q + 1/2)^2 is not an integer.
    const bool up = next ? aboveThreeHalves : aboveHalf;
    const bool exact = (next ? (dHi ^ twoHi) | (dLo ^ (twoLo | 1)) : dHi | dLo) == 0;
    return {r1 + next, up ? (kHalf | 1) : uint64_t{!exact}};
}

Extended RootOf(uint64_t sig, bool odd, int32_t exp) {
    static constexpr double kScale[2] = {0x1p32, 0x1.6a09e667f3bcdp32};  // 2^32, sqrt(2) * 2^32
    const double estimate = std::sqrt(static_cast<double>(static_cast<int64_t>(sig >> 1))) * kScale[odd];
    const double y = std::min(std::max(estimate, 0x1p63), 0x1p64 - 2048.0);
    // y in [2^63, 2^64) is an integer, its significand field moved up under the integer bit.
    const uint64_t r0 = (std::bit_cast<uint64_t>(y) << 11) | kIntBit;
    const uint64_t inverse = static_cast<uint64_t>(static_cast<int64_t>(0x1p118 / y)) & ~uint64_t{1};
    const uint64_t halfInverse = inverse >> 1;

    // (N - r0^2) / 2^15 + 2^63, positive, so that an unsigned product serves: the high word of
    // its product with 2^118 / r0 is the correction times 2^40, plus halfInverse. Both terms
    // are cut to 64 bits before the difference, which is then less than 1 from the exact one.
    const wide::U128 sq0 = wide::Mul(r0, r0);
    const uint64_t scaled = (sig << (48 + static_cast<int>(odd))) + kIntBit;  // N / 2^15 + 2^63
    const uint64_t product = wide::Mul(scaled - ((sq0.hi << 49) | (sq0.lo >> 15)), inverse).hi;
    const int64_t step = static_cast<int64_t>(product - halfInverse);
    // The fraction bits of the step place S unless they lie within 16 units of an integer or
    // of a midpoint, where only the exact remainder can; the step then rounds as S does.
    constexpr uint64_t kMidpoint = uint64_t{1} << 39;
    if (((static_cast<uint64_t>(step) - 16) & (kMidpoint - 1)) <= kMidpoint - 32) [[likely]] {
        const uint64_t rounded = r0 + static_cast<uint64_t>(static_cast<int64_t>(product + (kMidpoint - halfInverse)) >> 40);
        if (rounded != 0) [[likely]] return Pack(false, exp, rounded);  // 0: rounded up to 2^64
    }
    const uint64_t hi = odd ? sig : sig >> 1;
    const uint64_t lo = odd ? 0 : sig << 63;
    const RootResult root = ExactRoot(hi, lo, r0 + static_cast<uint64_t>((step - (int64_t{1} << 10)) >> 40));
    return RoundPack(false, exp, root.root, root.extra);
}

} // namespace

Extended Sqrt(Extended x) {
    // A positive normal number, the common case, needs none of the checks of Unpack.
    const Unpacked u = static_cast<uint32_t>(x.SignExponent() - 1) < uint32_t{kMaxExp - 1} &&
                               (x.Significand() & kIntBit) != 0
                           ? UnpackNormal(x)
                           : Unpack(x);
    if (u.kind == Kind::QuietNaN) return x;
    if (u.kind == Kind::Zero) return Zero(u.sign);
    if (u.sign) Raise(FpErrorKind::InvalidOperation);
    if (u.kind == Kind::Inf) return Extended::Infinity(false);
    // x = sig * 2^(e - 63); an integer N = sig * 2^63 or sig * 2^64 in [2^126, 2^128) makes the
    // remaining power of two even.
    const int32_t e = u.exp - kBias;
    const bool odd = (e & 1) != 0;
    return RootOf(u.sig, odd, ((e - 126 - static_cast<int32_t>(odd)) >> 1) + kBias + 63);
}

} // namespace vozedu
