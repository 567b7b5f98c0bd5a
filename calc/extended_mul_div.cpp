// Multiplication and division of operands that are not both normal numbers.

#include "calc/extended.h"

namespace vozedu::internal {

// Finite pairs go to MultiplyFinite, and a quiet NaN wins over everything else. The sign is the
// XOR of the operand signs, even for infinities and zeros: -Inf * 2 gives -Inf.
Extended MultiplyAny(Extended a, Extended b) {
    const Unpacked ua = Unpack(a), ub = Unpack(b);
    const bool sign = ua.sign != ub.sign;
    if (ua.kind == Kind::Finite && ub.kind == Kind::Finite) return MultiplyFinite(sign, ua, ub);
    if (ua.kind == Kind::QuietNaN || ub.kind == Kind::QuietNaN) return PropagateNaN(a, ua, b, ub);
    if (ua.kind == Kind::Inf || ub.kind == Kind::Inf) {
        // Infinity times zero raises InvalidOperation, and the signed infinity below follows only
        // if Raise returns.
        if (ua.kind == Kind::Zero || ub.kind == Kind::Zero) Raise(FpErrorKind::InvalidOperation);
        return Extended::Infinity(sign);
    }
    // No NaN or infinity is left and the two are not both finite, so at least one is zero.
    return Zero(sign);
}

Extended DivideAny(Extended a, Extended b) {
    const Unpacked ua = Unpack(a), ub = Unpack(b);
    const bool sign = ua.sign != ub.sign;
    if (ua.kind == Kind::Finite && ub.kind == Kind::Finite) return DivideFinite(sign, ua, ub);
    if (ua.kind == Kind::QuietNaN || ub.kind == Kind::QuietNaN) return PropagateNaN(a, ua, b, ub);
    if (ua.kind == Kind::Inf) {
        // Inf / Inf raises InvalidOperation; Inf over a finite number or a zero gives a signed
        // infinity.
        if (ub.kind == Kind::Inf) Raise(FpErrorKind::InvalidOperation);
        return Extended::Infinity(sign);
    }
    // A finite number or a zero over an infinity gives a signed zero.
    if (ub.kind == Kind::Inf) return Zero(sign);
    if (ub.kind == Kind::Zero) {
        // 0 / 0 raises InvalidOperation, and a nonzero finite number over zero raises
        // DivisionByZero.
        Raise(ua.kind == Kind::Zero ? FpErrorKind::InvalidOperation : FpErrorKind::DivisionByZero);
    }
    return Zero(sign);
}

} // namespace vozedu::internal
