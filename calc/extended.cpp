// The trapped errors, the rounding of tiny results, the choice between NaNs and the comparisons.

#include "calc/extended.h"

#include <bit>

namespace vozedu {

namespace {

const char* MessageOf(FpErrorKind kind) {
    switch (kind) {
    case FpErrorKind::InvalidOperation: return "Invalid floating point operation";
    case FpErrorKind::DivisionByZero: return "Floating point division by zero";
    case FpErrorKind::Overflow: return "Floating point overflow";
    }
    return "";
}

} // namespace

FloatingPointError::FloatingPointError(FpErrorKind kind)
    : std::runtime_error(MessageOf(kind)), kind_(kind) {}

namespace internal {

void Raise(FpErrorKind kind) { throw FloatingPointError(kind); }

namespace {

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

} // namespace

Extended RoundPackTiny(bool sign, int32_t exp, uint64_t sig, uint64_t extra) {
    ShiftRightJam(sig, extra, 1 - exp);
    sig += extra > kHalf || (extra == kHalf && (sig & 1) != 0);
    // A denormal that rounds up to the integer bit is the smallest normal number.
    return Pack(sign, (sig & kIntBit) != 0 ? 1 : 0, sig);
}

// Of two operands of which at least one is a quiet NaN, the x87 result: a quiet NaN as it
// stands, of two the one with the larger significand, of equal significands the positive one.
Extended PropagateNaN(Extended a, const Unpacked& ua, Extended b, const Unpacked& ub) {
    if (ua.kind != Kind::QuietNaN) return b;
    if (ub.kind != Kind::QuietNaN) return a;
    if (ua.sig != ub.sig) return ua.sig > ub.sig ? a : b;
    return a.SignExponent() < b.SignExponent() ? a : b;
}

bool EqualAny(Extended a, Extended b) {
    const Unpacked ua = Unpack(a), ub = Unpack(b);
    if (ua.kind == Kind::QuietNaN || ub.kind == Kind::QuietNaN) Raise(FpErrorKind::InvalidOperation);
    if (ua.kind == Kind::Zero && ub.kind == Kind::Zero) return true;
    return ua.kind == ub.kind && ua.sign == ub.sign && ua.exp == ub.exp && ua.sig == ub.sig;
}

bool LessAny(Extended a, Extended b) {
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
    // Same sign: the magnitudes in the order of their kinds, as the kinds are declared.
    auto rank = [](const Unpacked& u) { return static_cast<int>(u.kind); };
    int order = rank(ua) - rank(ub);
    if (order == 0 && ua.kind == Kind::Finite) {
        order = ua.exp != ub.exp ? (ua.exp < ub.exp ? -1 : 1)
                                 : (ua.sig == ub.sig ? 0 : (ua.sig < ub.sig ? -1 : 1));
    }
    return ua.sign ? order > 0 : order < 0;
}

} // namespace internal

} // namespace vozedu
