// The square root, rounded once from the exact integer root.

#include "calc/extended.h"

#include <bit>
#include <cmath>

namespace vozedu {

using namespace internal;

namespace {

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

Extended Sqrt(Extended x) {
    const Unpacked u = Unpack(x);
    if (u.kind == Kind::QuietNaN) return x;
    if (u.kind == Kind::Zero) return Zero(u.sign);
    if (u.sign) Raise(FpErrorKind::InvalidOperation);
    if (u.kind == Kind::Inf) return Extended::Infinity(false);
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

} // namespace vozedu
