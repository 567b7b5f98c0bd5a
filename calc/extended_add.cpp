// Addition and subtraction beyond the inline far case: the near case of cancellation, a far
// smaller operand, results at the ends of the range, and operands not both normal numbers.

#include "calc/extended.h"

#include <bit>

namespace vozedu::internal {

namespace {

// a + b, b negated first when negateB, for two finite operands. Sum and difference are one
// computation, without a branch on the signs, which are as likely to agree as not: the larger
// exponent's significand and the other one aligned beneath it, both one place down so that a
// carry stays inside 128 bits, are added in two's complement; a difference that comes out
// negative (equal exponents only) is negated and takes the other sign. What falls off the 128
// bits of the aligned operand is kept as a sticky lowest bit, which a left shift by the one or
// two places that can then be needed moves harmlessly.
Extended AddFinite(const Unpacked& a, const Unpacked& b, bool negateB) {
    const bool bSign = b.sign != negateB;
    const bool bFirst = b.exp > a.exp;
    const int32_t exp = bFirst ? b.exp : a.exp;
    const uint64_t big = bFirst ? b.sig : a.sig;
    const uint64_t small = bFirst ? a.sig : b.sig;
    bool sign = bFirst ? bSign : a.sign;
    const uint32_t shift = static_cast<uint32_t>(exp - (bFirst ? a.exp : b.exp)) + 1;

    const uint64_t uHi = big >> 1, uLo = big << 63;
    uint64_t sHi, sLo;
    if (shift < 64) [[likely]] {
        sHi = small >> shift;
        sLo = small << (64 - shift);
    } else {
        sHi = 0;
        sLo = shift < 128 ? (small >> (shift - 64)) | (((small << (63 - (shift - 64))) << 1) != 0) : 1;
    }
    const uint64_t sub = a.sign != bSign;
    const uint64_t mask = 0 - sub;
    uint64_t lo = uLo + (sLo ^ mask);
    uint64_t hi = uHi + (sHi ^ mask) + (lo < uLo);
    lo += sub;
    hi += lo < sub;
    const uint64_t negative = sub & (hi >> 63);
    const uint64_t flip = 0 - negative;
    lo = (lo ^ flip) + negative;
    hi = (hi ^ flip) + (lo < negative);
    sign = sign != (negative != 0);

    int lz;
    if (hi != 0) [[likely]] {
        lz = std::countl_zero(hi);
        hi = (hi << lz) | ((lo >> 1) >> (63 - lz));
        lo <<= lz;
    } else {
        if (lo == 0) return Zero(false);  // equal magnitudes: +0, as rounding to nearest asks
        lz = 64 + std::countl_zero(lo);
        hi = lo << (lz - 64);
        lo = 0;
    }
    return RoundPack(sign, exp + 1 - lz, hi, lo);
}

} // namespace

Extended AddNormalRest(Extended a, Extended b, bool negateB) {
    const auto [seBig, big, small, d, sub] = Order(a, b, negateB);
    if (d < 2 && sub) {
        // The near case, a difference with exponents at most one apart: exact in 65 bits, the
        // bit shifted out of the smaller operand (d = 1) borrowed from the larger. Equal
        // exponents can give a negative difference, negated with the sign. Below 2^63 the
        // difference moves up by its leading zeros and needs no rounding; at 2^63 or above
        // (d = 1 only) the shifted-out bit is exactly half of the last place, a tie.
        const uint64_t bit = small & d;
        uint64_t h = big - (small >> d) - bit;
        const uint64_t negative = 0 - uint64_t{big < small && d == 0};
        h = (h ^ negative) - negative;
        const int lz = std::countl_zero(h | 1);
        const uint64_t sig = ((h << lz) | ((bit << 62) >> (63 - lz))) + (bit & h & (h >> 63));
        const uint32_t se = (seBig ^ (static_cast<uint32_t>(negative) & 0x8000)) - static_cast<uint32_t>(lz);
        if (h != 0 && static_cast<uint32_t>(lz) < (seBig & 0x7FFF)) [[likely]] {
            return Extended::FromBits(static_cast<uint16_t>(se), sig);
        }
    }
    return AddFinite(UnpackNormal(a), UnpackNormal(b), negateB);
}

// The far sum as AddNormal forms it: hi:lo, in [2^125, 2^128), counts units of 2^-63 of the
// larger operand's last place.
Extended RoundFarSum(uint32_t signExponent, uint64_t hi, uint64_t lo) {
    const int lz = std::countl_zero(hi);
    const uint64_t sig = lz == 0 ? hi : (hi << lz) | (lo >> (64 - lz));
    return RoundPack((signExponent & 0x8000) != 0, static_cast<int32_t>(signExponent & 0x7FFF) + 1 - lz,
                     sig, lo << lz);
}

Extended AddAny(Extended a, Extended b, bool negateB) {
    const Unpacked ua = Unpack(a);
    Unpacked ub = Unpack(b);
    ub.sign ^= negateB;
    if (ua.kind == Kind::Finite && ub.kind == Kind::Finite) return AddFinite(ua, ub, false);
    if (ua.kind == Kind::QuietNaN || ub.kind == Kind::QuietNaN) return PropagateNaN(a, ua, b, ub);
    if (ua.kind == Kind::Inf || ub.kind == Kind::Inf) {
        if (ua.kind == Kind::Inf && ub.kind == Kind::Inf && ua.sign != ub.sign)
            Raise(FpErrorKind::InvalidOperation);
        return Extended::Infinity(ua.kind == Kind::Inf ? ua.sign : ub.sign);
    }
    // At least one zero: the other operand, or a zero that is negative only if both are.
    if (ub.kind != Kind::Zero) return Repack(ub);
    return ua.kind == Kind::Zero ? Zero(ua.sign && ub.sign) : Repack(ua);
}

} // namespace vozedu::internal
