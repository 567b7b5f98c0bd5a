// Addition and subtraction of operands that are not both normal numbers.

#include "calc/extended.h"

#include <bit>

namespace vozedu::internal {

Extended AddNormalRest(Extended a, Extended b, bool negateB) {
    return AddFinite(UnpackNormal(a), UnpackNormal(b), negateB);
}

// hi:lo in [2^125, 2^128) in units of 2^-127 of the larger operand's exponent.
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
