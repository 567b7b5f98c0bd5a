// The square root: the operands the inline common case leaves, and the exact decision near an
// integer or a midpoint.

#include "calc/extended.h"

namespace vozedu {

namespace internal {

namespace {

// (aHi:aLo) > (bHi:bLo) for the small high words of a remainder and its thresholds here, which
// cannot overflow when the borrow is added to one of them.
bool Above(uint64_t aHi, uint64_t aLo, uint64_t bHi, uint64_t bLo) { return bHi < aHi + (bLo < aLo); }

} // namespace

// r1 is q or q - 1. 0 <= N - r1^2 < 4 r1 + 4 decides against three thresholds at once: whether
// q is r1 + 1, and whether S lies above r1 + 1/2 or r1 + 3/2, the midpoints either q can round
// up from. A square root is never halfway between two integers: (q + 1/2)^2 is not an integer.
Extended RootExact(uint64_t sig, bool odd, int32_t exp, uint64_t r1) {
    const uint64_t hi = odd ? sig : sig >> 1;
    const uint64_t lo = odd ? 0 : sig << 63;
    const wide::U128 sq1 = wide::Mul(r1, r1);
    const uint64_t dLo = lo - sq1.lo;
    const uint64_t dHi = hi - sq1.hi - (lo < sq1.lo);
    const uint64_t twoHi = r1 >> 63, twoLo = r1 << 1;
    const uint64_t threeLo = twoLo + r1, threeHi = twoHi + (threeLo < r1);
    const bool next = Above(dHi, dLo, twoHi, twoLo);
    const bool aboveHalf = Above(dHi, dLo, 0, r1);
    const bool aboveThreeHalves = Above(dHi, dLo, threeHi + (threeLo > ~uint64_t{1}), threeLo + 2);
    const bool up = next ? aboveThreeHalves : aboveHalf;
    const bool exact = (next ? (dHi ^ twoHi) | (dLo ^ (twoLo | 1)) : dHi | dLo) == 0;
    return RoundPack(false, exp, r1 + next, up ? (kHalf | 1) : uint64_t{!exact});
}

Extended SqrtAny(Extended x) {
    const Unpacked u = Unpack(x);
    if (u.kind == Kind::QuietNaN) return x;
    if (u.kind == Kind::Zero) return Zero(u.sign);
    if (u.sign) Raise(FpErrorKind::InvalidOperation);
    if (u.kind == Kind::Inf) return Extended::Infinity(false);
    return SqrtFinite(u);
}

} // namespace internal

} // namespace vozedu
