// Conversions: from floats and integers, to floats, to integral values.

#include "calc/extended.h"

#include <bit>

namespace vozedu {

using namespace internal;

namespace {

// sig / 2^shift rounded to nearest, ties to even; shared by the narrowing conversions.
inline uint64_t RoundShiftRight(uint64_t sig, int32_t shift) {
    if (shift <= 0) return sig;
    if (shift > 64) return 0;  // below half of the last place, or exactly half of an even 0
    const uint64_t q = shift == 64 ? 0 : sig >> shift;
    const uint64_t rem = shift == 64 ? sig : sig & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    return q + (rem > half || (rem == half && (q & 1) != 0));
}

} // namespace

Extended Extended::FromSpecialSingle(float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const bool sign = (bits >> 31) != 0;
    const int32_t exp = (bits >> 23) & 0xFF;
    const uint64_t frac = bits & 0x7FFFFF;
    if (exp == 0xFF) {
        if (frac == 0) return Extended::Infinity(sign);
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

float Extended::ToSingleAny() const {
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
    if (u.kind != Kind::Finite) return u.kind == Kind::Inf ? Extended::Infinity(u.sign) : Zero(u.sign);
    const int32_t e = u.exp - kBias;
    if (e >= 63) return Repack(u);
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

uint64_t Extended::RoundToUInt64() const noexcept {
    if (sig_ == 0) return 0;
    return RoundShiftRight(sig_ << std::countl_zero(sig_), 63 - BinaryExponent());
}

int Extended::BinaryExponent() const noexcept {
    const int32_t exp = BiasedExponent() == 0 ? 1 : BiasedExponent();
    return exp - std::countl_zero(sig_) - kBias;
}

} // namespace vozedu
